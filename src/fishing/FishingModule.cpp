#include "fishing/FishingModule.h"

#include "core/DataManager.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {
bool g_initialised = false;
}

void BY_Init() {
    SystemConst* sc = SystemConst::getInstance();
    sc->loadSettings();
    sc->m_scaleX = 0.625f;
    sc->m_scaleY = 0.5625f;
    // The game preloads no sounds.
}

namespace fishing {

void setRoomType(int roomType) {
    SystemConst::getInstance()->m_roomType = roomType;
}

bool inScene() {
    return s_isInBuyu;
}

void exitGame() {
    UILayer::doExitGame();
}

eng::Scene* getBaseScene() {
    if (!g_initialised) {
        g_initialised = true;
        BY_Init();
    }
    SystemConst::getInstance()->loadSettings();
    GameCenter::getInstance()->m_offline = false;
    return HelloWorld::createScene();
}

void resetInitForTest() {
    g_initialised = false;
}

}  // namespace fishing

void installFishingModule() {
    FishingEntryHooks hooks;
    hooks.inScene = fishing::inScene;
    hooks.exitGame = fishing::exitGame;
    hooks.getBaseScene = fishing::getBaseScene;
    hooks.setRoomType = fishing::setRoomType;
    setFishingEntryHooks(std::move(hooks));
    // "more_game" of the long shoot request: 1 when player attribute 30 is 0, which the player state
    // keeps as the hall's prize panel being allowed.
    ServiceRegistry::get().fishing.moreGameFlag = [] {
        return DataManager::getInstance()->getHallPrizePanelAllowed() ? 1 : 0;
    };
}
