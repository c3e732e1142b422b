/*
 * Builds the connect screen and the play scene, and hands their layers to the singletons
 * GameCenter and SystemConst, through which other code reaches them. The connect screen loads the
 * fish tables, installs a new worker and asks for the connection. The worker reports by a status
 * callback: status 1 sends the room request, while 2 and 3 bring up a tip and the go button, with
 * those screen changes passed through the render queue. The play scene builds its layers on its
 * first enter, and on exit it clears its registrations and ends the visit.
 */
#include "fishing/play/Scenes.h"

#include "core/GameConfig.h"
#include "core/ProcessSettings.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/RenderQueue.h"
#include "engine/SpriteFrameCache.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/StateControl.h"
#include "fishing/state/SystemConst.h"
#include "fishing/ui/PrizeBox.h"

namespace {

// Set by init and cleared by the destructor only while it still names the dying layer, so a newer
// connect screen stays registered when an older one is destroyed after it.
HelloWorld* g_current = nullptr;

// A square window counts as landscape, because the width must be strictly smaller for the scenes
// to be turned.
bool portraitWindow() {
    const eng::Size s = eng::Director::getInstance()->getWinSize();
    return s.width < s.height;
}

// The window centre in the play scene's own coordinates (it is turned by 90 degrees in a portrait
// window).
eng::Vec2 playSceneCentre() {
    // A window 600 wide and 1000 high gives (-500, 300): the two halves change places and the x
    // value is negated. One 1000 wide and 600 high gives the plain centre (500, 300).
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    return portraitWindow() ? eng::Vec2{-win.height / 2, win.width / 2}
                            : eng::Vec2{win.width / 2, win.height / 2};
}

}  // namespace

// ---- connect screen ----

eng::Scene* HelloWorld::createScene() {
    // The resolution is set before HelloWorld::create, whose init places its sprites by the window
    // size, and set again each time the scene is entered.
    updateDesignResolutionSize(true);
    eng::Scene* scene = eng::Scene::create();
    scene->setOnEnterCallback([] { updateDesignResolutionSize(true); });
    HelloWorld* layer = HelloWorld::create();
    if (layer) scene->addChild(layer);
    MessageLayer* messages = MessageLayer::create();
    scene->addChild(messages);
    // Both singletons get the same message layer. GameScene::onEnter replaces both pointers with
    // the play scene's own.
    SystemConst::getInstance()->m_messageLayer = messages;
    GameCenter::getInstance()->m_messageLayer = messages;
    scene->setAnchorPoint({0.5f, 0.5f});
    if (portraitWindow()) scene->setRotation(90.f);
    return scene;
}

HelloWorld* HelloWorld::current() {
    return g_current;
}

// Callbacks given out earlier hold a weak pointer to m_alive and test its value too. Writing false
// first makes them do nothing even while the destructor is still running and the flag itself still
// exists.
HelloWorld::~HelloWorld() {
    *m_alive = false;
    if (g_current == this) g_current = nullptr;
    GameCenter* gc = GameCenter::getInstance();
    if (gc->m_tipsLayer && gc->m_tipsLayer->getParent() == nullptr) gc->m_tipsLayer = nullptr;
    if (NetWorkWorker* worker = SystemConst::getInstance()->getNetWorker())
        worker->m_statusCallback = nullptr;
}

bool HelloWorld::init() {
    if (!eng::Layer::init()) return false;
    g_current = this;
    SystemConst* sc = SystemConst::getInstance();
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    setChannelSuffix("");
    auto* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("res/UI/UI1.plist", "res/UI/UI1.png");
    frames->addSpriteFramesWithFile("res/UI/UI2.plist", "res/UI/UI2.png");
    frames->addSpriteFramesWithFile("res/UI/UI3.plist", "res/UI/UI3.png");
    frames->addSpriteFramesWithFile("res/UI/UI4.plist", "res/UI/UI4.png");
    frames->addSpriteFramesWithFile("res/UI/UI5.plist", "res/UI/UI5.png");

    m_background = eng::Sprite::create("res/bg/03_800.png");
    m_background->setPosition({win.width / 2, win.height / 2});
    m_background->setAnchorPoint({0.5f, 0.5f});
    addChild(m_background, 1);

    std::weak_ptr<bool> alive = m_alive;
    auto* returnItem = eng::MenuItemImage::create(
        "res/btn_login_return.png", "res/btn_login_return.png", [alive](eng::Ref*) {
            if (alive.expired() || !*alive.lock()) return;
            if (NetWorkWorker* worker = SystemConst::getInstance()->getNetWorker()) {
                // The callback is taken off before close(), so that a status raised by closing
                // does not reach a screen that is on its way out.
                worker->m_statusCallback = nullptr;
                worker->close();
            }
            GameCenter::getInstance()->clearJobs();
            eng::Director::getInstance()->popScene();
        });
    m_returnButton = returnItem;
    eng::Menu* returnMenu = eng::Menu::create(returnItem);
    // With the menu at the origin, the item's position below is in the layer's own coordinates.
    returnMenu->setPosition({0, 0});
    returnItem->setPosition({-100.f, 550.f});
    addChild(returnMenu, 10);

    m_logo = eng::Sprite::create("res/logo-02.png");
    m_logo->setPosition({win.width / 2, win.height / 2 + 80});
    m_logo->setAnchorPoint({0.5f, 0.5f});
    addChild(m_logo, 2);

    // The tables are filled before connectToServer is called further down, so they are in place
    // before the server can answer and a play scene can start using them.
    sc->m_routeTable = eng::readPlistFile("res/fish/new_points.plist");
    sc->m_fishImageTable = eng::readPlistFile("res/fish/FishImageFileName.plist")["fishTeamID"];
    sc->m_fishBodyTable = eng::readPlistFile("res/fish/fish_body_chipmunk.plist");

    GameCenter::getInstance()->init();

    // A new worker starts with an empty job queue; the old one is closed and let go.
    GameCenter::getInstance()->clearJobs();
    sc->setNetWorker(std::make_unique<NetWorkWorker>(nullptr));
    GameCenter::getInstance()->connectToServer();

    showLoginForm();

    m_tipsLayer = TipsLayer::create(false);
    m_tipsLayer->setVisible(false);
    addChild(m_tipsLayer, PlayZ::kTips);
    return true;
}

void HelloWorld::showLoginForm() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_goButton = eng::MenuItemImage::create("res/new/jsys_splash_togame_btn_normal.png",
                                            "res/new/jsys_splash_togame_btn_down.png",
                                            [this](eng::Ref* sender) { gofunc(sender); });
    eng::Menu* menu = eng::Menu::create(m_goButton);
    menu->alignItemsHorizontallyWithPadding(50.f);
    menu->setPosition({win.width / 2, win.height / 3});
    menu->setAnchorPoint({0.5f, 0.5f});
    addChild(menu, 1);
    setGoButtonVisible(false);
}

// The box is made on the first call and then reused. If creation fails the pointer stays null, and
// the next call tries again.
void HelloWorld::test() {
    // Kept for the life of the process, past the layers it was shown on.
    static PrizeBox* box = nullptr;
    if (!box) {
        box = PrizeBox::create();
        if (!box) return;
        box->retain();
    }
    // A node can have only one parent, so a box that still sits on a layer is left there and only
    // its scroll is started.
    if (!box->getParent()) addChild(box, 10);
    box->addScrollAnimation(3, 300);
}

// When the setting is absent or 0 this returns at once and the button keeps the visibility it has,
// so the calls that hide or show it elsewhere in this class take effect only with a non-zero
// setting.
void HelloWorld::setGoButtonVisible(bool visible) {
    if (GameConfig::getInstance()->getIntValue("buyu_set_gobuttonvisible", 0) == 0) return;
    if (m_goButton) m_goButton->setVisible(visible);
}

// With a live link the room request goes out directly. Otherwise the status callback is installed
// again, since status 1 removes it, and the link is restarted; onNet then sends the same request
// when status 1 arrives.
void HelloWorld::gofunc(eng::Ref*) {
    setGoButtonVisible(false);
    NetWorkWorker* worker = SystemConst::getInstance()->getNetWorker();
    if (!worker) return;
    if (worker->isConnected()) {
        GameCenter::getInstance()->sceneBeforeGoRoom();
        POSTOFFICE::Send_Get_User_info();
    } else {
        worker->m_statusCallback = netCallback();
        worker->reInitNetWork();
    }
}

// The worker does not belong to this layer and may call after it has gone. The lambda therefore
// tests the flag before it touches the captured this pointer.
std::function<void(int)> HelloWorld::netCallback() {
    std::weak_ptr<bool> alive = m_alive;
    return [this, alive](int status) {
        if (!alive.expired() && *alive.lock()) onNet(status);
    };
}

void HelloWorld::onEnter() {
    eng::Layer::onEnter();
    // Needed on every enter, because onNet drops the callback on status 1 and this screen may be
    // entered again after a play scene.
    if (NetWorkWorker* worker = SystemConst::getInstance()->getNetWorker())
        worker->m_statusCallback = netCallback();
    GameCenter* gc = GameCenter::getInstance();
    // The offline mark is cleared as it is read, so one loss of the link shows the tip on one
    // enter only.
    if (gc->m_offline) {
        gc->m_offline = false;
        if (m_tipsLayer) {
            m_tipsLayer->showCloseTip(0);
            m_tipsLayer->setVisible(true);
        }
        eng::Audio::getInstance().pauseBackgroundMusic();
    }
}

void HelloWorld::onNet(int status) {
    std::weak_ptr<bool> alive = m_alive;
    // The layer can be destroyed between the post and the moment the queue runs the function, so
    // the flag is tested again there and not just in netCallback.
    auto onRender = [alive](std::function<void()> fn) {
        eng::RenderQueue::getInstance().post([alive, fn] {
            if (!alive.expired() && *alive.lock()) fn();
        });
    };
    switch (status) {
        case 1:
            // From here on a status no longer drives this screen, until onEnter or gofunc installs
            // the callback again.
            if (NetWorkWorker* worker = SystemConst::getInstance()->getNetWorker())
                worker->m_statusCallback = nullptr;
            GameCenter::getInstance()->sceneBeforeGoRoom();
            POSTOFFICE::Send_Get_User_info();
            onRender([this] {
                if (m_tipsLayer) m_tipsLayer->setVisible(false);
            });
            break;
        case 2:
            onRender([this] {
                // A tip that is already showing is left alone, so a status 2 that follows a status
                // 3 does not replace tip 11 with tip 0.
                if (m_tipsLayer && !m_tipsLayer->isVisible()) {
                    m_tipsLayer->showCloseTip(0);
                    m_tipsLayer->setVisible(true);
                }
                setGoButtonVisible(true);
            });
            break;
        case 3:
            onRender([this] {
                if (m_tipsLayer) {
                    m_tipsLayer->showCloseTip(11);
                    m_tipsLayer->setVisible(true);
                }
                setGoButtonVisible(true);
            });
            break;
        default:
            break;
    }
}

// ---- play scene ----

bool GameScene::init() {
    // No layers are made here. They wait for onEnter, so a scene that is created but not yet shown
    // does not overwrite the layer pointers in the singletons.
    if (!eng::Scene::init()) return false;
    updateDesignResolutionSize(true);
    return true;
}

GameScene::~GameScene() {
    GameCenter* gc = GameCenter::getInstance();
    if (gc->m_playScene == this) gc->m_playScene = nullptr;
}

void GameScene::onEnter() {
    eng::Scene::onEnter();
    if (m_uiLayer) return;  // built once; a later enter only resumes it
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    gc->m_playScenePending = false;
    // Ids left in the first seat's list from an earlier visit would count towards the in-flight
    // limit in TouchLayer::shootOnce and block new shots.
    if (!gc->m_bulletsInFlight.empty()) gc->m_bulletsInFlight[0].clear();
    updateDesignResolutionSize(true);

    GameBgLayer* bg = GameBgLayer::create();
    addChild(bg, PlayZ::kBackground);
    FishLayer* fish = FishLayer::create();
    addChild(fish, PlayZ::kFish);
    TouchLayer* touch = TouchLayer::create();
    addChild(touch, PlayZ::kTouch);
    UserLayer* user = UserLayer::create();
    addChild(user, PlayZ::kUser);
    EffectLayer* effect = EffectLayer::create();
    addChild(effect, PlayZ::kEffect);
    StateControl* state = StateControl::create();
    addChild(state, PlayZ::kStateControl);
    // m_uiLayer doubles as the mark that the scene is built: the test at the top of this method
    // relies on it being null until now.
    m_uiLayer = UILayer::create(this);
    addChild(m_uiLayer, PlayZ::kUI);

    // The pointers are filled before intoShip() and before m_inPlayScene is set, so code that acts
    // on either finds this scene's layers and not older ones.
    gc->m_fishLayer = fish;
    gc->m_userLayer = user;
    gc->m_effectLayer = effect;
    gc->m_stateControl = state;
    sc->m_userLayer = user;
    sc->m_touchLayer = touch;
    sc->m_effectLayer = effect;
    sc->m_bgLayer = bg;
    sc->m_uiLayer = m_uiLayer;

    gc->m_sceneState = 1;
    sc->m_sceneStatePending = true;
    effect->intoShip();
    gc->m_inPlayScene = true;

    MessageLayer* messages = MessageLayer::create();
    addChild(messages, PlayZ::kMessage);
    sc->m_messageLayer = messages;
    gc->m_messageLayer = messages;

    gc->m_playScene = this;
    if (portraitWindow()) setRotation(90.f);
}

void GameScene::onExit() {
    GameCenter* gc = GameCenter::getInstance();
    // Worked out before the next line clears the pointer. A null pointer also counts as current,
    // for the case where the visit was already left; if another scene is registered, the visit
    // belongs to that one and must not be ended here.
    const bool current = !gc->m_playScene || gc->m_playScene == this;
    if (gc->m_playScene == this) gc->m_playScene = nullptr;
    // The visit ends with the scene (when no way out ended it already): nothing keeps a pointer into
    // this scene once it has left.
    if (current) gc->endVisit();
    // The tips layer is a child of this scene in this case and goes with it, so the shared pointer
    // must not outlast it.
    if (gc->m_tipsLayer && gc->m_tipsLayer->getParent() == this) gc->m_tipsLayer = nullptr;
    eng::Scene::onExit();
}

// ---- background ----

bool GameBgLayer::init() {
    if (!eng::Layer::init()) return false;
    m_pictures = {"res/bg/03_800.png", "res/bg/ditu06_800.png", "res/bg/dd_800.png", "res/bg/dp_800.png",
                  "res/bg/dragon.png"};
    m_background = eng::Sprite::create("res/bg/ditu06_800.png");
    m_background->setPosition(playSceneCentre());
    addChild(m_background, 1);
    // The sprite already shows the picture of index 1, but the index stays -1. A first
    // changeBackground(1) is thus not taken for a repeat and still starts the music and posts its
    // message.
    m_index = -1;
    return true;
}

void GameBgLayer::changeBackground(int index) {
    // A repeat of the current index stops here, so the music does not start over. Valid values are
    // 0 to 4, the positions in m_pictures.
    if (index == m_index || index < 0 || index >= static_cast<int>(m_pictures.size())) return;
    m_index = index;
    GameCenter::getInstance()->updateSetDragonPic();
    m_background->setTexture(m_pictures[index]);
    eng::Audio& audio = eng::Audio::getInstance();
    // Indexes 0 and 4 change only the picture and leave the music as it is.
    switch (index) {
        case 1:
            NetWorkWorker::postMessage("{\"jobType\":\"DragonHouse\",\"jobData\":{\"flag\":\"false\"}}");
            audio.playBackgroundMusic("res/sound/bg01.ogg", true);
            break;
        case 2:
            audio.stopBackgroundMusic();
            audio.playBackgroundMusic("res/sound/bg02.ogg", true);
            break;
        case 3:
            audio.stopBackgroundMusic();
            audio.playBackgroundMusic("res/sound/bg03.ogg", true);
            break;
        default:
            break;
    }
}

void GameBgLayer::removeTurnTable() {
    if (!m_turnTable) return;
    m_turnTable->removeFromParent();
    m_turnTable = nullptr;
}

void GameBgLayer::generateTurnTable(const rapidjson::Value& document) {
    // The old wheel goes first, so the layer holds at most one.
    if (m_turnTable) {
        m_turnTable->removeFromParent();
        m_turnTable = nullptr;
    }
    TurnTabel* wheel = TurnTabel::create();
    wheel->setPosition(playSceneCentre());
    wheel->setAnchorPoint({0.5f, 0.5f});
    // The wheel must be on the layer before initMsgType runs, because a missing parent afterwards
    // is the sign that it removed itself.
    addChild(wheel, 10);
    wheel->initMsgType(document);
    // A draw of an unknown kind removes its wheel at once: nothing is kept of it then.
    m_turnTable = wheel->getParent() ? wheel : nullptr;
}
