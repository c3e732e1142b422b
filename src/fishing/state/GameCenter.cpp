/*
 * Keeps the state of one fishing room and applies the room's messages to it and to the layers of
 * the play scene. A visit starts with a room request; the answer pushes the play scene, setupUser
 * fills the four seats from the seat list, and the message handlers then update seats, player
 * record and effects. Handlers go from user id to seat index (getUserIndex) and, for what is drawn
 * at a place on screen, on to a position (getUserPosition). Layer and box pointers are borrowed
 * from the scene, so handlers test them for null, and endVisit has to run while those layers still
 * exist. Only the job queue is guarded by a mutex.
 */
#include "fishing/state/GameCenter.h"
#include "fishing/state/JsonMember.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <set>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/IniReader.h"
#include "core/Log.h"
#include "core/Saturate.h"
#include "core/ServiceRegistry.h"
#include "core/TalkingDataHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/net/PostOffice.h"
#include "fishing/net/PostOfficeCB.h"
#include "fishing/play/Bullet.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/play/UserTradeBox.h"
#include "fishing/state/Common.h"
#include "fishing/state/Pool.h"
#include "fishing/state/StateControl.h"
#include "fishing/state/SystemConst.h"

namespace {

constexpr const char* kGameConfigFile = "res/game_config.ini";

// The range check for seat numbers sent by the server; it has to pass before such a number indexes
// m_seats.
bool validSeat(int seat) {
    return seat >= 0 && seat <= 3;
}

}  // namespace

// The text is complete before the target is touched, so the source may even be a part of the
// target. If parsing fails the target ends up as JSON null, not half filled.
void copyJson(JsonDoc& target, const JsonValue& source) {
    // A copy by serialising and parsing, replacing the content.
    const std::string text = jsonText(source);
    target.Parse(text.c_str(), text.size());
    if (target.HasParseError()) target.SetNull();
}

// The key is the text of "what", so "ship_number" and "seat ship_number" are each logged once,
// with the first bad value only. The set has no lock of its own, so calls should stay on one
// thread.
void logBadServerIndex(const char* what, long long value) {
    static std::set<std::string> reported;
    if (!reported.insert(what).second) return;
    Log::log(Log::kWarn, "fishing: server index out of range (%s = %lld), message ignored", what, value);
}

// Created at the first call and never deleted, so no destructor runs at program exit.
GameCenter* GameCenter::getInstance() {
    static GameCenter* instance = new GameCenter();
    return instance;
}

// Four empty seats exist from the start, so a handler that runs before init still finds m_seats[0]
// to m_seats[3].
GameCenter::GameCenter() {
    for (int i = 0; i < 4; ++i) m_seats.push_back(std::make_unique<_tRoomUser>());
}

// endVisit runs first because it still needs the layer pointers and sets m_sceneState to 1; the
// lines after it then put back the first values, such as -1 for that state.
void GameCenter::resetForTest() {
    clearJobs();
    endVisit();
    // What outlives a visit.
    m_sceneNumber = -1;
    m_roomType = 0;
    m_player.SetNull();
    m_mainSeat = 0;
    m_curBulletValue = 0;
    m_mainGunColour.clear();
    m_sceneState = -1;
    m_tipsLayer = nullptr;
    m_offline = false;
    m_playScene = nullptr;
    m_playScenePending = false;
    m_gunValues.clear();
    if (m_goodAction) m_goodAction->release();
    if (m_badAction) m_badAction->release();
    m_goodAction = m_badAction = nullptr;
    m_indexReported = false;
}

// ---- job queue ----

void GameCenter::pushJob(std::unique_ptr<JsonDoc> job) {
    // The lock is held just for the append; the document is built by the caller beforehand and
    // belongs to the queue afterwards.
    std::lock_guard<std::mutex> lock(m_jobMutex);
    m_jobs.push_back(std::move(job));
}

// Ownership passes to the caller, and null tells a draining loop that the queue is empty. The
// front is moved out before pop_front, which destroys the slot.
std::unique_ptr<JsonDoc> GameCenter::takeJob() {
    std::lock_guard<std::mutex> lock(m_jobMutex);
    if (m_jobs.empty()) return nullptr;
    auto job = std::move(m_jobs.front());
    m_jobs.pop_front();
    return job;
}

void GameCenter::clearJobs() {
    std::lock_guard<std::mutex> lock(m_jobMutex);
    m_jobs.clear();
}

// A snapshot: another thread may push or take a job as soon as the lock is released.
size_t GameCenter::jobCount() {
    std::lock_guard<std::mutex> lock(m_jobMutex);
    return m_jobs.size();
}

// Forgets pointers without deleting what they point to. User ids, pearls and balances of the seats
// stay as they are; endVisit resets those itself.
void GameCenter::clearPlaySceneRegistry() {
    m_fishLayer = nullptr;
    m_userLayer = nullptr;
    m_effectLayer = nullptr;
    m_stateControl = nullptr;
    m_messageLayer = nullptr;
    m_inPlayScene = false;
    m_treasurePanel = nullptr;
    for (auto& seat : m_seats) {
        seat->seatBox = nullptr;
        seat->infoBox = nullptr;
        seat->vipBox = nullptr;
        seat->bettingMarker = nullptr;
    }
    SystemConst* sc = SystemConst::getInstance();
    sc->m_bgLayer = nullptr;
    sc->m_userLayer = nullptr;
    sc->m_touchLayer = nullptr;
    sc->m_effectLayer = nullptr;
    sc->m_uiLayer = nullptr;
    sc->m_messageLayer = nullptr;
    sc->setPlaySpace(nullptr);
    sc->m_mainUserBox = nullptr;
    sc->m_seatBoxes.clear();
    sc->m_seatInfoBoxes.clear();
    sc->m_seatNameBoxes.clear();
}

// The calls on the touch layer, effect layer and treasure panel come first, since
// clearPlaySceneRegistry further down sets those pointers to null. m_sceneNumber is left alone, so
// the caller can still tell whether a room was entered.
void GameCenter::endVisit() {
    SystemConst* sc = SystemConst::getInstance();
    // The play scene's timers stop with it; the treasure panel goes to its pool, and the pools go.
    if (TouchLayer* touch = sc->m_touchLayer) touch->onRemoveAutoGameSchedule();
    if (m_effectLayer) m_effectLayer->onRemoveSchedule();
    if (m_treasurePanel) {
        m_treasurePanel->onRemove();
        m_treasurePanel = nullptr;
    }
    Pool::getInstance()->drainAllPools();
    // The treasure game: no panel, no button, no bet waiting for its answer, no refusal to absorb.
    sc->m_guessButtonOnScreen = false;
    sc->m_treasurePanelOpen = false;
    sc->m_treasurePanelActive = false;
    // True stands for "no bet is open", so this flag starts at true while its neighbours start at
    // false.
    sc->m_treasureBetAnswered = true;
    sc->m_refusedBets = 0;
    sc->m_sceneStatePending = false;
    m_pendingTreasureStatus.SetNull();
    m_history1.clear();
    m_history2.clear();
    // The room: its requests and answers, its record, seats, prizes, chat and signs.
    m_userInfoFlag = m_roomRequested = m_seatListFlag = false;
    m_sceneState = 1;
    m_room.SetNull();
    m_roomSettings.SetNull();
    m_seatList.SetNull();
    m_topBoard.SetNull();
    m_ddPrize.SetNull();
    m_dpPrize.SetNull();
    m_dragonUser.clear();
    for (auto& l : m_bulletsInFlight) l.clear();
    m_chatQueue.clear();
    m_chatReceived = 0;
    m_menuSignShown = m_chatSignShown = m_menuOpen = m_chatOpen = false;
    clearPlaySceneRegistry();
    // Emptied in place: a callback of this visit still holding a seat finds it empty, not gone.
    for (auto& seat : m_seats) *seat = _tRoomUser();
    while (m_seats.size() < 4) m_seats.push_back(std::make_unique<_tRoomUser>());
}

// ---- life and scenes ----

void GameCenter::init() {
    // The seats are built anew here, not emptied in place as in endVisit, so every _tRoomUser
    // pointer taken earlier is invalid afterwards.
    loadGameConfig();
    m_sceneNumber = -1;
    m_roomType = 0;
    m_seats.clear();
    for (int i = 0; i < 4; ++i) m_seats.push_back(std::make_unique<_tRoomUser>());
}

// Reads the gun values that getGunTypeByValue searches. With a typecount of 3 the keys are type0,
// type1 and type2, and their order in the file becomes the gun type.
void GameCenter::loadGameConfig() {
    const std::string text = eng::FileUtils::getInstance().getStringFromFile(kGameConfigFile);
    const int count = IniReader::getIntValueByData("guntype", "typecount", text.c_str(), 0);
    // Without a usable count the table loaded earlier is kept, because the clear comes after this
    // test.
    if (count <= 0) return;
    m_gunValues.clear();
    for (int i = 0; i < count; ++i) {
        const std::string key = "type" + std::to_string(i);
        m_gunValues.push_back(IniReader::getIntValueByData("guntype", key.c_str(), text.c_str(), 0));
    }
}

// Authentication is sent for login type 0 only; with another type the call does nothing.
void GameCenter::sceneBeforeGoRoom() {
    if (SystemConst::getInstance()->m_setting.loginType != 0) return;
    const DataManager* player = DataManager::getInstance();
    POSTOFFICE::Send_Auth(std::to_string(player->getBornId()), player->getAuthkey());
}

void GameCenter::sceneBeforeGoGame(ROOMTYPE type) {
    m_roomType = type;
    POSTOFFICE::Send_Into_Ship_Normal(type);
    // Marks the request as sent; endVisit takes the mark back.
    m_roomRequested = true;
}

void GameCenter::sceneGoGame() {
    // One play scene at a time: a second room answer while one is up or on its way changes nothing.
    if (m_playScene || m_playScenePending) return;
    GameScene* scene = GameScene::create();
    // A failed creation leaves m_playScenePending false, so a later room answer can try again.
    if (!scene) return;
    // Set before the push, so that another room answer arriving before the scene has entered is
    // turned away by the test at the top.
    m_playScenePending = true;
    eng::Director::getInstance()->pushScene(scene);
    const int number = COMMON::getIntValue(m_room, "scene");
    // Only 1 to 4 are taken as scene numbers. Any other value leaves m_sceneNumber as it was, and
    // while that is -1 secneBackToHall pops no scene.
    if (number >= 1 && number <= 4) m_sceneNumber = number;
}

// The visit is ended before the scene is popped, because endVisit calls methods of the scene's
// layers. Outside a room the clean-up still runs, but neither the scene stack nor the music is
// touched.
void GameCenter::secneBackToHall() {
    const bool inRoom = m_sceneNumber != -1;
    endVisit();
    if (inRoom) {
        sceneGoBackLogin();
        eng::Audio::getInstance().pauseBackgroundMusic();
    }
}

void GameCenter::sceneGoBackLogin() {
    m_sceneNumber = -1;
    eng::Director* director = eng::Director::getInstance();
    // Pops only when a GameScene is on top, so a second call cannot take away the screen below it.
    if (dynamic_cast<GameScene*>(director->getTopScene())) director->popScene();
}

// The job has the form {"jobType":"Init","jobData":{"server":"...","plat":{...}}}.
void GameCenter::connectToServer() {
    const _tWorkSetting& s = SystemConst::getInstance()->m_setting;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("jobType");
    w.String("Init");
    w.Key("jobData");
    w.StartObject();
    w.Key("server");
    w.String(s.server.c_str(), static_cast<rapidjson::SizeType>(s.server.size()));
    w.Key("plat");
    const std::string plat = s.toJson();
    // RawValue writes the text unquoted and unchecked, so toJson has to return a complete JSON
    // object or the whole job becomes unreadable.
    w.RawValue(plat.c_str(), plat.size(), rapidjson::kObjectType);
    w.EndObject();
    w.EndObject();
    NetWorkWorker::postMessage(std::string(buffer.GetString(), buffer.GetSize()));
}

void GameCenter::queryConnectionCallback(eng::CallFunc* onGood, eng::CallFunc* onBad) {
    // The new actions are retained before the old ones are released; otherwise passing the same
    // action again could free it in between.
    if (onGood) onGood->retain();
    if (onBad) onBad->retain();
    if (m_goodAction) m_goodAction->release();
    if (m_badAction) m_badAction->release();
    // Stored before the job is posted, so the answer finds the actions of this query. A newer
    // query replaces the pair, and an answer still on its way then runs the new one.
    m_goodAction = onGood;
    m_badAction = onBad;
    NetWorkWorker::postMessage("{\"jobType\":\"Status\"}");
}

// Finishes a query started by queryConnectionCallback. The actions are not released here, so a
// further status report runs them again; a good link also asks for the user's record, with or
// without an action.
void GameCenter::networkerStatusCallback(bool good) {
    if (good) {
        if (m_goodAction) m_goodAction->update(1.f);
        POSTOFFICE::Send_Get_User_info();
    } else if (m_badAction) {
        m_badAction->update(1.f);
    }
}

// ---- queries ----

std::string GameCenter::getMyId() const {
    return COMMON::getStrValue(m_player, "user_id");
}

// False as long as there is no player record or its "user_id" is not a JSON string, so handlers
// treat everybody as another player until then.
bool GameCenter::isMainUser(const std::string& userId) const {
    if (!m_player.IsObject()) return false;
    const JsonValue* id = jsonMember(m_player, "user_id");
    return id && id->IsString() && userId == id->GetString();
}

bool GameCenter::isMainUserBulletEnough() const {
    // A balance equal to the bullet value is still enough for one shot.
    return COMMON::getInt64(m_player, "bullet") >= m_curBulletValue;
}

// Gives the first seat with this id. An empty id is never searched, because free seats have an
// empty id too and would match; it gets the configured fallback, like an unknown id.
int GameCenter::getUserIndex(const std::string& userId) {
    const int fallback = GameConfig::getInstance()->getIntValue("buyu_user_def_idx", -1);
    int result = fallback;
    if (!userId.empty()) {
        for (size_t i = 0; i < m_seats.size(); ++i) {
            if (m_seats[i]->userId == userId) {
                result = static_cast<int>(i);
                break;
            }
        }
    }
    if (!m_indexReported) {
        m_indexReported = true;
        TalkingDataHelper::getInstance()->reportCustomEvent(
            "onBuyuGetUserIndexFail", {{"nowRoomUserList_size", std::to_string(m_seats.size())}});
    }
    // The fallback comes from configuration and may lie beyond the seats; 7 with four seats
    // becomes -1. Callers therefore need to test for negative results only.
    if (result >= static_cast<int>(m_seats.size())) return -1;
    return result;
}

// The reverse lookup of m_seatOrder, which holds a seat index at each position. With the order {2,
// 3, 0, 1}, seat 0 is at position 2; an index not listed gives -1.
int GameCenter::getUserPosition(int index) const {
    const auto& order = SystemConst::getInstance()->m_seatOrder;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == index) return static_cast<int>(i);
    return -1;
}

int GameCenter::getMyUserPos() {
    return getUserPosition(getUserIndex(getMyId()));
}

// Unlike getUserIndex this knows no fallback: an unknown or empty id gives null. Should two seats
// carry the same id, the last one is returned.
_tRoomUser* GameCenter::getUserItem(const std::string& userId) {
    _tRoomUser* found = nullptr;
    if (userId.empty()) return nullptr;
    for (auto& seat : m_seats)
        if (seat->userId == userId) found = seat.get();
    return found;
}

// m_mainSeat is 0 until setupUser has run, so an early call returns seat 0, whose userId is still
// empty; compare the id before relying on it.
_tRoomUser* GameCenter::getMainUserItem() {
    if (!validSeat(m_mainSeat) || m_mainSeat >= static_cast<int>(m_seats.size())) return nullptr;
    return m_seats[m_mainSeat].get();
}

// Kinds count from 1, so kind 2 reads "bybullet". A kind outside 1 to 5 or a missing member counts
// as a stock of 0.
int GameCenter::getYuLeiKuCun(int kind) const {
    static const char* kStock[] = {"qtbullet", "bybullet", "goldbullet", "bjbullet", "hzbullet"};
    if (kind < 1 || kind > 5 || !m_player.IsObject() || !m_player.HasMember(kStock[kind - 1])) return 0;
    return COMMON::getIntValue(m_player, kStock[kind - 1]);
}

// Searches from the top for the highest type whose value is not above the given one, which needs
// ascending values. With {1, 10, 100}, 50 gives type 1 and 5 gives type 0; type 0 is also the
// answer for an empty table.
int GameCenter::getGunTypeByValue(int value) const {
    for (int i = static_cast<int>(m_gunValues.size()) - 1; i >= 1; --i)
        if (m_gunValues[i] <= value) return i;
    return 0;
}

int GameCenter::getGuessPearLimit() const {
    const int limit = COMMON::getIntValue(m_roomSettings, "guess_pearl_limit");
    // A limit that is zero or negative is replaced by 1000.
    return limit > 0 ? limit : 1000;
}

long long GameCenter::playerBullet() const {
    return COMMON::getInt64(m_player, "bullet");
}

void GameCenter::setPlayerText(const char* name, const std::string& value) {
    if (!m_player.IsObject()) return;
    JsonValue* member = jsonMember(m_player, name);
    if (!member) return;
    // SetString with an allocator copies the text into the player record, so the caller's string
    // may go away afterwards.
    member->SetString(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), m_player.GetAllocator());
}

// The balance is stored as text, so code reading "bullet" must go through a conversion, as
// playerBullet does.
void GameCenter::setPlayerBullet(long long value) {
    setPlayerText("bullet", std::to_string(value));
}

// ---- updates and handlers ----

void GameCenter::setupUser() {
    const int mainSeat = COMMON::getIntValue(m_player, "ship_number");
    // With a bad seat number nothing is changed at all, so the seats stay without boxes and
    // userJoin ignores joins.
    if (!validSeat(mainSeat)) {
        logBadServerIndex("ship_number", mainSeat);
        return;
    }
    m_mainSeat = mainSeat;
    if (m_userLayer) m_userLayer->setMainBoat(mainSeat);
    const auto& values = SystemConst::getInstance()->m_setting._valueList;
    m_curBulletValue = values.empty() ? 0 : values.front();
    for (int i = 0; i < 4; ++i) {
        _tRoomUser& seat = *m_seats[i];
        if (m_userLayer) {
            seat.seatBox = m_userLayer->addUserBoad(i);
            seat.infoBox = m_userLayer->addUserInfo(i);
            seat.vipBox = m_userLayer->addUserVip(i);
        }
        if (m_effectLayer) seat.bettingMarker = m_effectLayer->addGuessTurntableLog(i);
    }
    if (m_seatList.IsArray()) {
        for (const JsonValue& object : m_seatList.GetArray()) {
            const int seatNumber = COMMON::getIntValue(object, "ship_number");
            if (!validSeat(seatNumber)) {
                logBadServerIndex("seat ship_number", seatNumber);
                // One bad entry is skipped and the remaining players are still seated.
                continue;
            }
            const int position = getUserPosition(seatNumber);
            // Data is stored by seat number, while the info box gets the position on screen;
            // mixing the two up would show a player in the wrong corner.
            _tRoomUser& seat = *m_seats[seatNumber];
            if (seat.infoBox) seat.infoBox->setInfo(object, position);
            if (seat.vipBox) seat.vipBox->setInfo(object);
            seat.userId = COMMON::getStrValue(object, "user_id");
            if (seat.seatBox) seat.seatBox->setButtonStatus(true);
            if (seat.vipBox) seat.vipBox->setVisible(true);
            if (seat.infoBox) seat.infoBox->setVisible(true);
            seat.pearls = COMMON::getIntValue(object, "pearls");
            seat.ex = COMMON::getIntValue(object, "ex");
            if (seat.bettingMarker)
                seat.bettingMarker->setVisible(COMMON::getIntValue(object, "cb_status") == 1);
            seat.balance = COMMON::getInt64(object, "bullet");
            // Only the player's own gun is restored, from the value saveLastGunValue stored for
            // this account; 0 is used when none was saved.
            if (isMainUser(seat.userId) && seat.seatBox) {
                const int stored =
                    eng::UserDefault::getInstance().getIntegerForKey(getAccountKey("buyu_lastgunvalue"), 0);
                seat.seatBox->setGunValue(stored, true);
            }
        }
    }
    if (UserBox* box = m_seats[m_mainSeat]->seatBox) m_mainGunColour = box->getColour();
}

void GameCenter::addFish(const JsonValue& message) {
    // Fish of another scene are dropped, for example when the message was sent before a scene
    // change.
    if (COMMON::getIntValue(message, "scene") != m_sceneNumber || !m_fishLayer) return;
    const std::vector<std::string> types = split(COMMON::getStrValue(message, "types"), ",");
    const std::vector<std::string> ids = split(COMMON::getStrValue(message, "ids"), ",");
    // Types and ids are paired by place and the shorter list decides: three types with two ids add
    // two fish at most. A type without an available route is skipped along with its id.
    for (size_t i = 0; i < types.size() && i < ids.size(); ++i)
        if (COMMON::isFishRouteAvailable(types[i])) m_fishLayer->addFish(types[i], ids[i]);
}

// Replays another player's shot. The sender's direction is converted to this player's view, since
// the seats look at the water from different sides.
void GameCenter::otherShootInfo(const JsonValue& message) {
    const int s = getUserIndex(COMMON::getStrValue(message, "user_id"));
    if (s < 0) return;
    auto& boxes = SystemConst::getInstance()->m_seatBoxes;
    if (s >= static_cast<int>(boxes.size()) || !boxes[s]) return;
    UserBox* box = boxes[s];
    const eng::Vec2 start = box->getFireGunFlamePosition();
    const float d = std::strtof(COMMON::getStrValue(message, "direction").c_str(), nullptr);
    box->setGunValue(COMMON::getIntValue(message, "bullet_type"), false);
    const int m = m_mainSeat;
    const float pi = static_cast<float>(M_PI);
    float A = 0.f, B = 0.f;
    if (s != m) {
        const int lo = std::min(s, m), hi = std::max(s, m);
        // Which conversion applies depends on the pair of seats, not on who shoots: 0-1 and 2-3,
        // then 0-3 and 1-2, then the remaining pairs 0-2 and 1-3. A is for the gun, B for the
        // bullet. For seats 0 and 1 with d = pi/4, A is 3pi/4 and B is -pi/4, so the gun is turned
        // to pi/4 and the bullet to -3pi/4.
        if ((lo == 0 && hi == 1) || (lo == 2 && hi == 3)) {
            A = pi - d, B = -d;
        } else if ((lo == 0 && hi == 3) || (lo == 1 && hi == 2)) {
            A = d, B = d - pi;
        } else {
            A = pi - d, B = pi - d;
        }
    }
    box->fireGun(A - pi / 2);
    if (TouchLayer* touch = SystemConst::getInstance()->m_touchLayer) {
        Bullet* bullet = Bullet::create(box->getGunType(), box->getColour(), B - pi / 2,
                                        COMMON::getStrValue(message, "bullet_id"), false);
        if (bullet) {
            // A bullet that already has a parent is not added a second time.
            if (!bullet->getParent()) touch->addChild(bullet, 2);
            // The muzzle point is in the seat box's coordinates and goes through world space into
            // those of the touch layer, the bullet's parent.
            bullet->onGenerate(touch->convertToNodeSpace(box->convertToWorldSpace(start)));
        }
    }
}

void GameCenter::killFish(const JsonValue& message) {
    const std::string userId = COMMON::getStrValue(message, "user_id");
    const int index = getUserIndex(userId);
    const int position = getUserPosition(index);
    // This test also protects m_seats[index] below: an index that is not in m_seatOrder has no
    // position and ends here.
    if (position == -1 || !m_fishLayer) return;
    const eng::Vec2 at = m_fishLayer->killFish(COMMON::getStrValue(message, "fish_id"));
    // A fish the layer does not know pays nothing and counts nothing, so a repeated message for a
    // fish already gone has no further effect.
    if (FishLayer::isUnknown(at)) return;
    long long coin = 0;
    const bool paid = COMMON::getAmount(message, "coin", coin);
    if (!paid) Log::log(Log::kWarn, "fishing: fish_dead without its coin pays nothing");
    const int real = COMMON::getIntValue(message, "real_coin");
    if (paid && m_effectLayer) m_effectLayer->addCoin(coin, real, at, position);
    // The big coin depends on real_coin, but the amount shown is coin. A real_coin of 80 with a
    // coin of 400 shows 400; a real_coin of 90 shows only the normal coins.
    if (paid && (real == 80 || real == 100 || real == 200 || real == 300 || real == 500))
        showBigCoin(coin, position);
    _tRoomUser& seat = *m_seats[index];
    if (paid && coin > 0 && isMainUser(userId)) {
        // The sum stops at the 64-bit limit and does not wrap to a negative balance.
        const long long total = core::saturatingAdd(playerBullet(), coin);
        setPlayerBullet(total);
        if (seat.infoBox) seat.infoBox->setCoinCount(total);
    }
    // Independent of payment: the mere presence of "ex" counts one more, even if the coin was
    // missing. The seat's displayed count is refreshed by updateUserEx.
    if (message.IsObject() && message.HasMember("ex")) {
        seat.ex += 1;
        if (m_effectLayer) m_effectLayer->addEX({at.x, at.y - 50.f}, index);
    }
}

void GameCenter::setUserBulletInfo(const JsonValue& message) {
    const std::string userId = COMMON::getStrValue(message, "user_id");
    _tRoomUser* seat = getUserItem(userId);
    if (!seat) return;
    long long value = 0;
    // A missing amount is kept apart from an amount of 0: without it the balance stays, while
    // level, lucky flag and bullet info are still applied.
    const bool hasValue = COMMON::getAmount(message, "value", value);
    if (!hasValue) Log::log(Log::kWarn, "fishing: bullet_update without its value leaves the balance");
    const long long level = COMMON::getInt64(message, "level");
    if (isMainUser(userId) && m_player.IsObject()) {
        if (hasValue) setPlayerText("bullet", std::to_string(value));
        setPlayerText("use_bullet", COMMON::getStrValue(message, "use_bullet"));
    }
    if (hasValue) seat->balance = value;
    if (seat->infoBox) seat->infoBox->setBulletInfo(message);
    if (seat->vipBox) seat->vipBox->setVipLevel(level);
    if (seat->seatBox) seat->seatBox->toggleAngel(COMMON::getIntValue(message, "lucky_flag") == 1);
}

void GameCenter::userJoin(const JsonValue& message) {
    const int seatNumber = COMMON::getIntValue(message, "ship_number");
    if (!validSeat(seatNumber)) {
        logBadServerIndex("join ship_number", seatNumber);
        return;
    }
    const std::string userId = COMMON::getStrValue(message, "user_id");
    _tRoomUser& seat = *m_seats[seatNumber];
    // The player's own seat is filled by setupUser, so the own join is ignored. Without an info
    // box the seat has not been set up, and the join is dropped too.
    if (isMainUser(userId) || !seat.infoBox) return;
    seat.userId = userId;
    seat.infoBox->setVisible(true);
    if (seat.vipBox) seat.vipBox->setVisible(true);
    if (seat.seatBox) seat.seatBox->setButtonStatus(true);
    seat.infoBox->setInfo(message, getUserPosition(seatNumber));
    if (seat.vipBox) seat.vipBox->setInfo(message);
    seat.pearls = COMMON::getIntValue(message, "pearls");
    seat.ex = COMMON::getIntValue(message, "ex");
    // Runs after the id is stored, because the dragon picture is placed by looking that id up
    // among the seats.
    updateSetDragonPic();
}

void GameCenter::userLeft(const JsonValue& message) {
    _tRoomUser* seat = getUserItem(COMMON::getStrValue(message, "user_id"));
    if (!seat) return;
    if (seat->infoBox) seat->infoBox->setVisible(false);
    if (seat->vipBox) seat->vipBox->setVisible(false);
    if (seat->bettingMarker) seat->bettingMarker->setVisible(false);
    if (seat->seatBox) seat->seatBox->setButtonStatus(false);
    seat->pearls = 0;
    seat->ex = 0;
    // Cleared before updateSetDragonPic, so the player who left is no longer found in this seat.
    // An empty id is what marks the seat as free.
    seat->userId.clear();
    updateSetDragonPic();
}

void GameCenter::upDateBuyMsg(const JsonValue& message) {
    _tRoomUser* main = getMainUserItem();
    const std::string userId = COMMON::getStrValue(message, "user_id");
    // Only the player's own purchase counts. The test for an empty id keeps a message without one
    // from matching a main seat that is not filled yet.
    if (!main || userId.empty() || userId != main->userId) return;
    if (COMMON::getIntValue(message, "flag") != 0) {
        showTips(8);
        return;
    }
    if (m_roomSettings.IsObject()) {
        const std::string coin = COMMON::getStrValue(message, "plat_coin");
        auto& a = m_roomSettings.GetAllocator();
        // An existing member is overwritten, since AddMember does not look for duplicates and
        // would append a second "plat_coin".
        if (JsonValue* existing = jsonMember(m_roomSettings, "plat_coin"))
            existing->SetString(coin.c_str(), static_cast<rapidjson::SizeType>(coin.size()), a);
        else
            m_roomSettings.AddMember("plat_coin", rapidjson::Value(coin.c_str(), a), a);
    }
    if (m_effectLayer && m_effectLayer->m_tradeBox) m_effectLayer->m_tradeBox->ChangPlatCoin();
}

void GameCenter::updateSetDragonPic() {
    if (!m_effectLayer) return;
    // The old picture goes first in every case, so repeated calls do not pile up pictures, and it
    // stays away outside scenes 2 and 3 or without a dragon user.
    m_effectLayer->removeDragonPic();
    if ((m_sceneNumber == 2 || m_sceneNumber == 3) && !m_dragonUser.empty()) {
        const int index = getUserIndex(m_dragonUser);
        if (index >= 0) m_effectLayer->setDragonPic(getUserPosition(index), m_sceneNumber == 3);
    }
}

void GameCenter::addTipsArrayAround(const JsonValue& message) {
    if (!m_effectLayer || !m_effectLayer->m_tipsRing) return;
    const int t = COMMON::getIntValue(message, "chat_type");
    // Clearing bit 2 leaves zero just for types 0 and 2, which go to the tips ring. Others, such
    // as 1, 3 or 4, are queued as chat.
    if ((t & ~2) != 0) {
        auto copy = std::make_unique<JsonDoc>();
        // The message belongs to the caller, so the queue keeps a copy of its own.
        copyJson(*copy, message);
        m_chatQueue.push_back(std::move(copy));
        ++m_chatReceived;
        while (m_chatQueue.size() > kChatQueueLimit) m_chatQueue.pop_front();
        // With the menu open only the chat sign is added, and not while the chat itself is open.
        // With it closed both signs appear together, the menu sign leading to the chat sign. The
        // flags keep a sign from being added twice.
        if (m_menuOpen) {
            if (!m_chatOpen && !m_chatSignShown) {
                m_effectLayer->addChatSign();
                m_chatSignShown = true;
            }
        } else if (!m_menuSignShown && !m_chatSignShown) {
            m_effectLayer->addMenuSign();
            m_menuSignShown = true;
            m_effectLayer->addChatSign();
            m_chatSignShown = true;
        }
    } else {
        m_effectLayer->m_tipsRing->addMessage(message);
    }
}

void GameCenter::showGuessPearlBox(int prizeType, int prizeValue, const std::string& userId) {
    const int index = getUserIndex(userId);
    if (index < 0) return;
    if (isMainUser(userId)) eng::Audio::getInstance().playEffect("res/sound/p01.ogg");
    // The callback below keeps this raw pointer and may run after the visit has ended. That works
    // because endVisit empties seats in place; replacing the seat objects meanwhile would leave it
    // dangling.
    _tRoomUser* seat = m_seats[index].get();
    // Pearls are booked at once, but the info box shows the new count only when the callback runs.
    if (prizeType == 3) seat->pearls += prizeValue;
    if (m_userLayer)
        m_userLayer->showGuessPearlBox(prizeType, prizeValue, index, [seat] {
            if (seat->infoBox) seat->infoBox->setPearlCount(seat->pearls);
        });
}

void GameCenter::updateUserEx(int index) {
    if (index < 0 || index >= static_cast<int>(m_seats.size())) return;
    if (m_seats[index]->infoBox) m_seats[index]->infoBox->setLongCount(m_seats[index]->ex);
}

void GameCenter::onYuLeiExplore(int position, long long amount) {
    // -1 is getUserPosition's answer for a seat without a place on screen.
    if (position == -1) return;
    showBigCoin(amount, position);
}

void GameCenter::showBigCoin(long long amount, int position) {
    if (!m_effectLayer) return;
    m_effectLayer->removeBigCoin();
    m_effectLayer->addBigCoin(amount, position);
    eng::Audio::getInstance().playEffect("res/sound/o01.ogg");
}

void GameCenter::saveLastGunValue(int value) {
    // The key is built per account, so accounts on the same device keep separate gun values;
    // setupUser reads it back.
    eng::UserDefault::getInstance().setIntegerForKey(getAccountKey("buyu_lastgunvalue"), value);
    eng::UserDefault::getInstance().flush();
}

void GameCenter::showTips(int index) {
    SystemConst* sc = SystemConst::getInstance();
    // One tip at a time: while one is up, further requests are dropped and not queued.
    if (sc->m_tipUp) return;
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    TipsLayer* tips = TipsLayer::create(true);
    if (!tips) return;
    running->addChild(tips, PlayZ::kTips);
    tips->showCloseTip(index);
    m_tipsLayer = tips;
    sc->m_tipUp = true;
    tips->holdTipUp();
}

// Takes the tip down. The pointer is cleared, so a second call does nothing.
void GameCenter::nothing() {
    if (m_tipsLayer) m_tipsLayer->removeFromParent();
    m_tipsLayer = nullptr;
}

void GameCenter::showGTLayer(int x) {
    SystemConst* sc = SystemConst::getInstance();
    if (sc->m_treasurePanelOpen) return;
    NetWorkWorker::postMessage("{\"jobType\":\"GuessBox\",\"jobData\":{\"flag\":\"true\"}}");
    // A panel from an earlier opening is shown again and a new one is created only when there is
    // none; init(x) runs either way. The open flag is set before init, so a nested call returns at
    // the top.
    if (m_treasurePanel) {
        m_treasurePanel->setVisible(true);
        sc->m_treasurePanelOpen = true;
        m_treasurePanel->init(x);
    } else {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        guessTreasureLayer* panel = guessTreasureLayer::create();
        if (!running || !panel) return;
        running->addChild(panel, 11);
        m_treasurePanel = panel;
        sc->m_treasurePanelOpen = true;
        panel->init(x);
        if (!panel->isVisible()) panel->setVisible(true);
    }
    POSTOFFICECB::Send_cb_status(true);
}

void GameCenter::showBettingStatus(const JsonValue& status) {
    const int seat = getUserIndex(COMMON::getStrValue(status, "user_id"));
    if (seat < 0 || seat >= static_cast<int>(m_seats.size()) || !m_seats[seat]->bettingMarker) return;
    const JsonValue* flag = jsonMember(status, "flag");
    // A JSON boolean is read directly; all other forms, including a missing flag, go through
    // getIntValue.
    const bool on = flag && flag->IsBool() ? flag->GetBool() : COMMON::getIntValue(status, "flag") != 0;
    m_seats[seat]->bettingMarker->setVisible(on);
}

std::vector<std::string> GameCenter::split(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    // find would match an empty separator at the same place forever, so the text is returned
    // whole.
    if (separator.empty()) {
        out.push_back(text);
        return out;
    }
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) break;
        out.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    // The rest after the last separator is added even when empty: "a,b," gives "a", "b" and "",
    // and an empty text gives one empty entry, so the result never has zero entries.
    out.push_back(text.substr(from));
    return out;
}
