/*
 * Puts the engine's process-wide singletons and static defaults back to a starting state in one
 * fixed sequence of calls. The objects themselves live on; only their contents are reset, so
 * pointers to the singletons stay valid. A new engine-wide registry needs its own call here, or
 * its state carries over between tests.
 */
#include "engine/EngineReset.h"

#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/GLProgramCache.h"
#include "engine/IMEDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/RenderQueue.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Timeline.h"
#include "engine/Touch.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"

namespace eng {

void resetEngineForTests() {
    Director::getInstance()->reset();
    RenderQueue::getInstance().resetForTest();
    TimelineManager::getInstance()->releaseAll();
    ArmatureDataManager::getInstance()->clear();
    TouchInjector::reset();
    IMEDispatcher::getInstance()->reset();
    EventDispatcher::getInstance().resetForTest();
    NotificationCenter::getInstance().clear();
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->setDefaultTexture("");
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    GLProgramCache::getInstance()->reloadDefaultGLPrograms();
    // A static setting, not tied to any list view, so it must be restored explicitly.
    ui::ListView::setDefaultClippingItemsEnabled(true);
    ui::LayoutReader::getInstance()->resetForTest();
    OrbitCamera::clearAllOrbits();
}

}  // namespace eng
