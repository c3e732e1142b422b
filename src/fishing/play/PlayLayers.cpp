#include "fishing/play/PlayLayers.h"

#include <cstdio>

#include "core/ProcessSettings.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/play/Scenes.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"

bool CallLog::called(const std::string& prefix) const {
    for (const std::string& c : m_calls)
        if (c.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// ---- stand-ins of the side games ----

void AndroidGuessPearl::onGenerate(int a, int b, std::function<void()> done) {
    note("onGenerate(" + std::to_string(a) + "," + std::to_string(b) + ")");
    if (done) done();
}

void AndroidDPAction::onGenerate(int kind, std::function<void()> done) {
    note("onGenerate(" + std::to_string(kind) + ")");
    if (done) done();
}

// ---- UI ----

UILayer* UILayer::create(eng::Scene* scene) {
    return eng::createRef<UILayer>(scene);
}

bool UILayer::init(eng::Scene*) {
    return PlayLayer::init();
}

void UILayer::doExitGame() {
    SystemConst* sc = SystemConst::getInstance();
    GameCenter* gc = GameCenter::getInstance();
    sc->m_roomType = 1;
    if (NetWorkWorker* worker = sc->getNetWorker()) {
        worker->m_statusCallback = nullptr;
        worker->close();
    }
    eng::Audio::getInstance().pauseBackgroundMusic();
    // Back to the hall directly: the play scene (when it is up or on its way) and the connect screen,
    // each popped only while it is still on top, so a second exit in the same frame pops nothing.
    eng::Director* director = eng::Director::getInstance();
    if (dynamic_cast<GameScene*>(director->getTopScene())) director->popScene();
    HelloWorld* connect = HelloWorld::current();
    if (connect && connect->getParent() && connect->getParent() == director->getTopScene())
        director->popScene();
    gc->m_playScenePending = false;
    // The hall's design resolution again (the hall selects it too when it enters).
    updateDesignResolutionSize(false);
    gc->m_sceneNumber = -1;
    gc->m_offline = false;
    if (TouchLayer* touch = sc->m_touchLayer) touch->onRemoveAutoGameSchedule();
    if (gc->m_effectLayer) gc->m_effectLayer->onRemoveSchedule();
    Pool::getInstance()->drainAllPools();
    // Nothing of this visit is handled in the next one.
    gc->clearJobs();
    gc->m_userInfoFlag = gc->m_roomRequested = gc->m_seatListFlag = false;
}

void UILayer::showGiveSure(int status, const std::string& name) {
    note("showGiveSure(" + std::to_string(status) + "," + name + ")");
}

void UILayer::showGiveResult(int status) {
    note("showGiveResult(" + std::to_string(status) + ")");
}

void UILayer::shootYuLei(int kind, bool mine, int seatPosition, long long amount) {
    note("shootYuLei(" + std::to_string(kind) + "," + (mine ? "1" : "0") + "," +
         std::to_string(seatPosition) + "," + std::to_string(amount) + ")");
}

void UILayer::onLeiDiaoL(int seatPosition, int kind) {
    note("onLeiDiaoL(" + std::to_string(seatPosition) + "," + std::to_string(kind) + ")");
}

void UILayer::onChangePrice(double qt, double gold) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "onChangePrice(%.2f,%.2f)", qt, gold);
    note(buf);
}

void UILayer::showPrizePanel(int flag) {
    note("showPrizePanel(" + std::to_string(flag) + ")");
}

// ---- tips ----

TipsLayer* TipsLayer::create(bool flag) {
    return eng::createRef<TipsLayer>(flag);
}

bool TipsLayer::init(bool flag) {
    m_flag = flag;
    return eng::Layer::init();
}

void TipsLayer::showCloseTip(int tip) {
    m_tip = tip;
    note("showCloseTip(" + std::to_string(tip) + ")");
}

void TipsLayer::onButton() {
    note("onButton");
    SystemConst* sc = SystemConst::getInstance();
    GameCenter* gc = GameCenter::getInstance();
    if (m_tip == 0) {
        Pool::getInstance()->drainAllPools();
        gc->m_sceneState = 1;
        if (sc->m_setting.loginType != 2)
            if (NetWorkWorker* worker = sc->getNetWorker()) worker->reInitNetWork();
    } else if (m_tip == 5) {
        Pool::getInstance()->drainAllPools();
        gc->connectToServer();
    }
    sc->m_tipUp = false;
    m_holdsTipUp = false;
    sc->m_treasurePanelActive = false;
    if (m_flag) {
        if (gc->m_tipsLayer == this) gc->m_tipsLayer = nullptr;
        removeFromParent();
    } else {
        setVisible(false);
    }
}

void TipsLayer::onExit() {
    if (m_holdsTipUp) {
        m_holdsTipUp = false;
        SystemConst::getInstance()->m_tipUp = false;
        GameCenter* gc = GameCenter::getInstance();
        if (gc->m_tipsLayer == this) gc->m_tipsLayer = nullptr;
    }
    eng::Layer::onExit();
}

// ---- treasure panel ----

bool guessTreasureLayer::init() {
    if (!eng::Layer::init()) return false;
    m_wheel = guessTreasureTurnTable::create();
    addChild(m_wheel);
    m_wheel->m_pointer = eng::Node::create();
    m_wheel->addChild(m_wheel->m_pointer);
    return true;
}

void guessTreasureLayer::init(int x) {
    note("init(" + std::to_string(x) + ")");
    SystemConst::getInstance()->m_treasurePanelActive = true;
}

void guessTreasureLayer::onRemove() {
    note("onRemove");
    removeFromParent();
}
