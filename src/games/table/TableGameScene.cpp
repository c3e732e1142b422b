/*
 * Provides what the table scenes share: loading and placing the layout, message observers, the
 * back key, sound switches, the shop and background music. A derived scene calls initShape first,
 * since findNode has nothing to search until the root widget exists. Observers registered through
 * observe are removed in the destructor. Music runs between onEnter and onExit, while the trace
 * sink is one static slot common to all scenes.
 */
#include "games/table/TableGameScene.h"

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyCodes.h"
#include "engine/UserDefault.h"
#include "engine/ui/CheckBox.h"
#include "games/room/ShopOpener.h"
#include "hall/MallUI.h"
#include "ui/NodeHelper.h"
#include "ui/UIBase.h"

namespace {
// A function-local static is built on first use, so the sink can be set even during static
// initialisation.
std::function<void(const std::string&)>& traceSinkSlot() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

TableGameScene::~TableGameScene() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    // Removal by target misses observers registered under another object, so these are removed one
    // by one from their saved records.
    for (const auto& record : m_foreign) MsgDispatcher::getInstance()->deleteObserver(record);
}

void TableGameScene::setTraceSink(std::function<void(const std::string&)> sink) {
    traceSinkSlot() = std::move(sink);
}

bool TableGameScene::hasTraceSink() {
    return static_cast<bool>(traceSinkSlot());
}

void TableGameScene::trace(const std::string& line) {
    if (traceSinkSlot()) traceSinkSlot()(line);
}

eng::Node* TableGameScene::findNode(const std::string& name) const {
    return m_rootWidget ? NodeHelper::GetChildByNameRecursion(m_rootWidget, name) : nullptr;
}

// The design resolution is set before the window height is read, as the placement depends on it. A
// false result means the base scene or the layout failed, and the scene must not be used.
bool TableGameScene::initShape(const char* layoutFile, int tag, std::string music) {
    if (!eng::Scene::init()) return false;
    updateDesignResolutionSize(false);
    m_music = std::move(music);
    m_rootWidget = NodeHelper::CreateWidgetFromFile(layoutFile);
    if (!m_rootWidget) return false;
    const float winHeight = eng::Director::getInstance()->getWinSize().height;
    // Centres the layout vertically: a 720 high layout in an 800 high window sits at 40. A taller
    // layout gets a negative offset and overhangs equally at top and bottom.
    m_rootWidget->setPositionY((winHeight - m_rootWidget->getContentSize().height) / 2);
    addChild(m_rootWidget);
    setTag(tag);
    return true;
}

// A null target means the scene itself. For another target the record is kept as well, because the
// destructor cannot find it under this.
void TableGameScene::observe(int gameCmd, MsgDispatcher::Callback callback, void* target) {
    MsgDispatcher::sObserver record =
        table::observe(m_callbacks, target ? target : this, gameCmd, std::move(callback));
    if (record.target != this) m_foreign.push_back(std::move(record));
}

void TableGameScene::onBackKey(std::function<void()> fn) {
    // The listener holds only a weak reference, so once m_alive is released, a late key event
    // returns before reaching fn and whatever it captured.
    std::weak_ptr<bool> alive = m_alive;
    eng::Director::getInstance()->getEventDispatcher()->addKeyListener(
        [alive, fn = std::move(fn)](eng::KeyCode code, bool pressed) {
            // Acts on release, not on press, so one keystroke runs fn once.
            if (alive.expired() || pressed) return;
            if (code != eng::KeyCode::KEY_BACK && static_cast<int>(code) != 6) return;
            fn();
        },
        this);
}

// Both switches count as on until a value is stored. The handler keeps the key as a bare pointer,
// so it must be a string that outlives the box, such as a literal. Nodes that are null or not
// check boxes are skipped.
void TableGameScene::bindSoundSwitches(eng::Node* musicBox, eng::Node* effectBox) {
    auto bind = [](eng::Node* node, const char* key) {
        auto* box = dynamic_cast<eng::ui::CheckBox*>(node);
        if (!box) return;
        box->setSelected(eng::UserDefault::getInstance().getBoolForKey(key, true));
        box->addEventListener([box, key](eng::Ref*, eng::ui::CheckBox::EventType) {
            eng::UserDefault::getInstance().setBoolForKey(key, box->isSelected());
            AudioManager::UpdateMusicVolume();
        });
    };
    bind(musicBox, "bBgMusic");
    bind(effectBox, "bEffectMusic");
}

void TableGameScene::openMall(eng::Node* parent, int tab, int zOrder) {
    if (!parent) parent = this;
    // Must be read before openShop, which may add that very child. A shop already there keeps the
    // tab the player left it on, and a negative tab leaves a new shop on its initial one.
    const bool fresh = parent->getChildByName("Panel_mall") == nullptr;
    // Centred in its host, where it also comes to rest, without a switch animation.
    eng::Node* mall = room::openShop({parent, UIBase::kNone, zOrder, -1, false});
    if (auto* shop = dynamic_cast<MallUI*>(mall); shop && fresh && tab >= 0) shop->switchSubPanel(tab);
}

void TableGameScene::playEffect(const std::string& file) {
    eng::Audio::getInstance().playEffect(file);
}

void TableGameScene::onEnter() {
    eng::Scene::onEnter();
    updateDesignResolutionSize(false);
    if (!m_music.empty()) eng::Audio::getInstance().playBackgroundMusic(m_music, true);
    DataManager::getInstance()->setNeedDealBackDown(true);
}

// Takes back what onEnter set up, the music and the back-key flag, and also cuts off effects still
// playing, before the base class leaves the scene.
void TableGameScene::onExit() {
    eng::Audio::getInstance().stopAllEffects();
    eng::Audio::getInstance().stopBackgroundMusic();
    DataManager::getInstance()->setNeedDealBackDown(false);
    eng::Scene::onExit();
}
