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

namespace {

std::string point(eng::Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f,%.1f", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

}  // namespace

bool CallLog::called(const std::string& prefix) const {
    for (const std::string& c : m_calls)
        if (c.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// ---- fish ----

void FishLayer::addFish(const std::string& routeKey, const std::string& fishId) {
    note("addFish(" + routeKey + "," + fishId + ")");
    m_fish[fishId] = routeKey;
    std::unique_ptr<TargetRoute> route = COMMON::getFishRoute(routeKey);
    m_positions[fishId] = route && !route->points.empty() ? route->points.front() : eng::Vec2{0, 0};
}

eng::Vec2 FishLayer::killFish(const std::string& fishId) {
    note("killFish(" + fishId + ")");
    const auto it = m_fish.find(fishId);
    if (it == m_fish.end()) return {kUnknownX, kUnknownX};
    m_fish.erase(it);
    const eng::Vec2 at = m_positions[fishId];
    m_positions.erase(fishId);
    return at;
}

// ---- seats ----

void UserBox::setButtonStatus(int status) {
    m_status = status;
    note("setButtonStatus(" + std::to_string(status) + ")");
}

void UserBox::setGunValue(int value, bool mine) {
    m_gunValue = value;
    note("setGunValue(" + std::to_string(value) + "," + (mine ? "1" : "0") + ")");
}

void UserBox::setGunPicture(const std::string& bulletType) {
    note("setGunPicture(" + bulletType + ")");
}

void UserBox::fireGun(float angle) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "fireGun(%.4f)", static_cast<double>(angle));
    note(buf);
}

void UserBox::toggleAngel(bool on) {
    note(std::string("toggleAngel(") + (on ? "1" : "0") + ")");
}

void UserInfoBox::setInfo(const rapidjson::Value& seat, int position) {
    m_coins = COMMON::getInt64(seat, "bullet");
    note("setInfo(" + COMMON::getStrValue(seat, "user_id") + "," + std::to_string(position) + ")");
}

void UserInfoBox::setCoinCount(long long count) {
    m_coins = count;
    note("setCoinCount(" + std::to_string(count) + ")");
}

void UserInfoBox::setBulletInfo(const rapidjson::Value& message) {
    m_coins = COMMON::getInt64(message, "value");
    note("setBulletInfo(" + std::to_string(m_coins) + ")");
}

void UserInfoBox::setPearls(int pearls) {
    note("setPearls(" + std::to_string(pearls) + ")");
}

void UserInfoBox::setEx(int ex) {
    note("setEx(" + std::to_string(ex) + ")");
}

void UserInfoVipBox::setInfo(const rapidjson::Value& seat) {
    m_name = COMMON::getStrValue(seat, "user_name");
    note("setInfo(" + m_name + ")");
}

void UserInfoVipBox::setVipLevel(long long level) {
    note("setVipLevel(" + std::to_string(level) + ")");
}

void UserLayer::setMainBoat(int mainSeat) {
    note("setMainBoat(" + std::to_string(mainSeat) + ")");
    COMMON::getGunColorSet(mainSeat);
}

UserBox* UserLayer::addUserBoad(int seat) {
    SystemConst* sc = SystemConst::getInstance();
    UserBox* box = UserBox::create();
    const int position = GameCenter::getInstance()->getUserPosition(seat);
    if (position >= 0 && position < static_cast<int>(sc->m_seatLayout.size())) {
        const _tSystemGunAttr& layout = sc->m_seatLayout[position];
        box->setPosition(layout.cannonPos);
        box->setRotation(layout.rotation);
        box->setColour(sc->m_seatColours[position]);
    }
    addChild(box, 1);
    while (static_cast<int>(sc->m_seatBoxes.size()) <= seat) sc->m_seatBoxes.push_back(nullptr);
    sc->m_seatBoxes[seat] = box;
    if (position == 0) sc->m_mainUserBox = box;
    note("addUserBoad(" + std::to_string(seat) + ")");
    return box;
}

UserInfoBox* UserLayer::addUserInfo(int seat) {
    UserInfoBox* box = UserInfoBox::create();
    box->setVisible(false);
    addChild(box, 2);
    SystemConst::getInstance()->m_seatInfoBoxes[seat] = box;
    note("addUserInfo(" + std::to_string(seat) + ")");
    return box;
}

UserInfoVipBox* UserLayer::addUserVip(int seat) {
    SystemConst* sc = SystemConst::getInstance();
    UserInfoVipBox* box = UserInfoVipBox::create();
    box->setVisible(false);
    addChild(box, 2);
    while (static_cast<int>(sc->m_seatNameBoxes.size()) <= seat) sc->m_seatNameBoxes.push_back(nullptr);
    sc->m_seatNameBoxes[seat] = box;
    note("addUserVip(" + std::to_string(seat) + ")");
    return box;
}

void UserLayer::showGuessPearlBox(int prizeType, int prizeValue, int seatIndex, std::function<void()> done) {
    note("showGuessPearlBox(" + std::to_string(prizeType) + "," + std::to_string(prizeValue) + "," +
         std::to_string(seatIndex) + ")");
    if (done) done();
}

// ---- effects ----

eng::Node* EffectLayer::addGuessTurntableLog(int seat) {
    eng::Node* marker = eng::Node::create();
    marker->setVisible(false);
    addChild(marker, 3);
    note("addGuessTurntableLog(" + std::to_string(seat) + ")");
    return marker;
}

void EffectLayer::addCoin(long long coin, int real, eng::Vec2 from, int seatPosition) {
    note("addCoin(" + std::to_string(coin) + "," + std::to_string(real) + "," + point(from) + "," +
         std::to_string(seatPosition) + ")");
}

void EffectLayer::addBigCoin(long long amount, int seatPosition) {
    m_bigCoin = eng::Node::create();
    addChild(m_bigCoin, 4);
    note("addBigCoin(" + std::to_string(amount) + "," + std::to_string(seatPosition) + ")");
}

void EffectLayer::addEX(eng::Vec2 at, int seatIndex) {
    note("addEX(" + point(at) + "," + std::to_string(seatIndex) + ")");
}

void EffectLayer::setDragonPic(int position, bool palace) {
    m_dragonPic = eng::Node::create();
    addChild(m_dragonPic, 4);
    note("setDragonPic(" + std::to_string(position) + "," + (palace ? "1" : "0") + ")");
}

void EffectLayer::removeDragonPic() {
    if (!m_dragonPic) return;
    m_dragonPic->removeFromParent();
    m_dragonPic = nullptr;
}

void EffectLayer::addGuessButton() {
    note("addGuessButton");
    if (!m_guessButton) {
        m_guessButton = guessButton::create();
        addChild(m_guessButton, 5);
    }
    SystemConst::getInstance()->m_guessButtonOnScreen = true;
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
    if (gc->m_effectLayer) gc->m_effectLayer->stopSchedules();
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
