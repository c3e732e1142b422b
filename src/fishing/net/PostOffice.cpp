/*
 * Builds the game's requests as JSON texts and applies the server's messages to the game state. A
 * Send_ method has its text made by the matching text method and gives it to DealSend(), which
 * posts it as a "Send" job for the worker. In the other direction the worker's job handler calls
 * DealMessage(), which picks a branch by "type", updates GameCenter and SystemConst, and then
 * tells the UI layer if there is one. Torpedo kinds count from 0 on the wire and from 1 in the
 * game, so they are shifted by one on the way out and back.
 */
#include "fishing/net/PostOffice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/Log.h"
#include "core/Saturate.h"
#include "core/ServiceRegistry.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/net/Request.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {

std::string real(double v) {
    char buf[64];
    // Always six decimals: 1.5 becomes "1.500000". The largest float needs 47 characters with its
    // sign, so the shot's direction fits the buffer.
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

// The torpedo requests keep to their old 199 characters; a longer one is not sent.
void sendTorpedo(const std::string& text) {
    // A text of exactly the limit still goes out; only a longer one is dropped.
    if (text.size() > POSTOFFICE::kTorpedoTextLimit) {
        Log::log(Log::kWarn, "fishing: torpedo request of %zu characters not sent", text.size());
        return;
    }
    POSTOFFICE::DealSend(text);
}

const char* stockMember(int wireKind) {
    static const char* kStock[] = {"qtbullet", "bybullet", "goldbullet", "bjbullet", "hzbullet"};
    // Takes the wire kind, so 0 is "qtbullet" and 4 is "hzbullet". Any other number gives null,
    // which callers must test before using the name.
    return wireKind >= 0 && wireKind <= 4 ? kStock[wireKind] : nullptr;
}

UILayer* uiLayer() {
    return SystemConst::getInstance()->m_uiLayer;
}

void setStock(int wireKind, const std::string& value) {
    // Replaces the stock by the server's value; an unknown kind changes nothing.
    if (const char* member = stockMember(wireKind)) GameCenter::getInstance()->setPlayerText(member, value);
}

void topBoard(const rapidjson::Value& message) {
    GameCenter* gc = GameCenter::getInstance();
    EffectLayer* effect = gc->m_effectLayer;
    // A board that arrives before the room was requested or before its view exists is dropped, not
    // stored for later.
    if (!gc->m_roomRequested || !effect || !effect->m_topBoard || !message.IsObject() ||
        !message.HasMember("content"))
        return;
    struct Entry {
        std::string name, num;
        long long amount;
    };
    std::vector<Entry> entries;
    // The content is a list of name|amount pairs split by commas. "a|50,b|120,c" gives b with 120,
    // then a with 50; c has no amount and is left out.
    for (const std::string& entry : GameCenter::split(COMMON::getStrValue(message, "content"), ",")) {
        if (entry.empty()) continue;
        const std::vector<std::string> parts = GameCenter::split(entry, "|");
        if (parts.size() < 2) continue;
        entries.push_back({parts[0], parts[1], std::strtoll(parts[1].c_str(), nullptr, 10)});
    }
    // The sort is by number, as texts would put "50" above "120". It is stable, so equal amounts
    // keep the server's order, and the amount's own text is what gets stored.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.amount > b.amount; });
    gc->m_topBoard.SetArray();
    auto& a = gc->m_topBoard.GetAllocator();
    for (const Entry& e : entries) {
        rapidjson::Value o(rapidjson::kObjectType);
        o.AddMember("name", rapidjson::Value(e.name.c_str(), a), a);
        o.AddMember("num", rapidjson::Value(e.num.c_str(), a), a);
        gc->m_topBoard.PushBack(o, a);
    }
    effect->m_topBoard->upDate();
}

// A server amount of the message; a message without it is logged and changes no balance.
bool amountOf(const rapidjson::Value& message, const char* name, long long& out) {
    // Callers must test the result before they touch a balance; a false return means there is no
    // amount to apply.
    if (COMMON::getAmount(message, name, out)) return true;
    Log::log(Log::kWarn, "fishing: \"%s\" without its \"%s\" leaves the balance",
             COMMON::getStrValue(message, "type").c_str(), name);
    return false;
}

void setSceneState(int number, int state) {
    GameCenter* gc = GameCenter::getInstance();
    // A negative number keeps the current scene and changes only its state, as the calls with -1
    // do.
    if (number >= 0) gc->m_sceneNumber = number;
    gc->m_sceneState = state;
    SystemConst::getInstance()->m_sceneStatePending = true;
}

}  // namespace

void POSTOFFICE::DealSend(const std::string& text) {
    rapidjson::Document check;
    check.Parse(text.c_str(), text.size());
    // The text is spliced into the job as it stands, so it must be one complete JSON value by
    // itself. Without this check 1,"x":2 would parse inside the wrapper and add a second member to
    // the job.
    if (check.HasParseError()) return;
    NetWorkWorker::postMessage("{\"jobType\":\"Send\",\"jobData\":" + text + "}");
}

std::string POSTOFFICE::textGetUserInfo() {
    return FishingRequest("get_user_info").text("ACTION_NAME", "USER_ACTION").finish();
}

std::string POSTOFFICE::textAuth(const std::string& roleId, const std::string& authKey) {
    return FishingRequest("auth")
        .text("roleid", roleId)
        .text("authkey", authKey)
        .text("ACTION_NAME", "USER_ACTION")
        .finish();
}

std::string POSTOFFICE::textLogin(const std::string& userName, const std::string& password, int platType,
                                  const std::string& loginKey) {
    // plat_type travels as a text although it is an integer here, while room_type in
    // textIntoShip() is written with number(). Swapping the two calls would change the form on the
    // wire.
    return FishingRequest("login")
        .text("user_name", userName)
        .text("password", password)
        .text("plat_type", std::to_string(platType))
        .text("ACTION_NAME", "USER_ACTION")
        .text("authkey", loginKey)
        .finish();
}

std::string POSTOFFICE::textIntoShip(int roomType) {
    // The one request here whose action is "SHIP_ACTION"; the others use "USER_ACTION".
    return FishingRequest("into_ship")
        .number("room_type", roomType)
        .text("ACTION_NAME", "SHIP_ACTION")
        .finish();
}

std::string POSTOFFICE::textShoot(int bulletValue, float direction, const std::string& bulletId,
                                  bool longForm, bool moreGame, bool prizePanel) {
    FishingRequest r("shoot");
    r.text("bullet_id", bulletId)
        .text("direction", real(direction))
        .text("bullet_type", std::to_string(bulletValue));
    // The two flags count only in the long form and go in before ACTION_NAME; in the short form
    // their values are ignored.
    if (longForm) r.text("more_game", moreGame ? "1" : "0").text("prize_panel", prizePanel ? "1" : "0");
    return r.text("ACTION_NAME", "USER_ACTION").finish();
}

std::string POSTOFFICE::textHit(const std::string& fishId, const std::string& bulletId, eng::Vec2 point) {
    return FishingRequest("hit")
        .text("bullet_id", bulletId)
        .text("fish_id", fishId)
        .text("point", real(point.x) + "," + real(point.y))
        .text("ACTION_NAME", "USER_ACTION")
        .finish();
}

std::string POSTOFFICE::textBuyBullet(int coin) {
    return FishingRequest("exchange").number("coin", coin).text("ACTION_NAME", "USER_ACTION").finish();
}

std::string POSTOFFICE::textChat(const std::string& content) {
    return FishingRequest("chat").text("content", content).text("ACTION_NAME", "USER_ACTION").finish();
}

std::string POSTOFFICE::textShootYuLei(int kind) {
    // The game's kind 1 goes out as "0", the index stockMember() uses when the answer comes back.
    return FishingRequest("explode")
        .text("explodetype", std::to_string(kind - 1))
        .text("ACTION_NAME", "USER_ACTION")
        .finish();
}

std::string POSTOFFICE::textGiveYuLei(const std::string& userId) {
    return FishingRequest("send_explode").text("user_id", userId).text("ACTION_NAME", "USER_ACTION").finish();
}

std::string POSTOFFICE::textGiveYuLeiSure(int kind, int number, const std::string& userId) {
    return FishingRequest("send_explode_confirm")
        .text("explodetype", std::to_string(kind - 1))
        .text("number", std::to_string(number))
        .text("user_id", userId)
        .text("ACTION_NAME", "USER_ACTION")
        .finish();
}

void POSTOFFICE::Send_Get_User_info() {
    DealSend(textGetUserInfo());
}

void POSTOFFICE::Send_Auth(const std::string& roleId, const std::string& authKey) {
    DealSend(textAuth(roleId, authKey));
}

void POSTOFFICE::Send_Login(const std::string& userName, const std::string& password, int platType) {
    // The fishing login key is a setting, never logged.
    const std::string key = GameConfig::getInstance()->getValue("buyu_login_key", "");
    DealSend(textLogin(userName, password, platType, key));
}

void POSTOFFICE::Send_Into_Ship_Normal(int roomType) {
    DealSend(textIntoShip(roomType));
    // Set as soon as the request is posted, without waiting for the answer, so topBoard() accepts
    // a board that arrives before the "into_ship" reply.
    GameCenter::getInstance()->m_roomRequested = true;
}

void POSTOFFICE::Send_Shoot(int bulletValue, float direction, const std::string& bulletId) {
    const int roomType = SystemConst::getInstance()->m_roomType;
    const DataManager* player = DataManager::getInstance();
    // The long form needs room type 2 or 3 and function bit 38 not disabled. The 1LL matters here
    // and for bit 36: both shifts are too wide for a 32-bit int.
    const bool longForm = (roomType == 2 || roomType == 3) && !player->disableFuncMask(1LL << 38);
    const bool moreGame = callService(ServiceRegistry::get().fishing.moreGameFlag) == 1;
    const bool prizePanel = !player->disableFuncMask(1LL << 36);
    Log::log(Log::kDebug, "JniNetUtil %s", bulletId.c_str());
    DealSend(textShoot(bulletValue, direction, bulletId, longForm, moreGame, prizePanel));
}

void POSTOFFICE::Send_Hit(const std::string& fishId, const std::string& bulletId, eng::Vec2 point) {
    DealSend(textHit(fishId, bulletId, point));
}

void POSTOFFICE::Send_BugBullte(int coin) {
    DealSend(textBuyBullet(coin));
}

void POSTOFFICE::Send_ChatSend(const std::string& content) {
    DealSend(textChat(content));
}

void POSTOFFICE::Send_ShootYuLei(int kind) {
    // Torpedo requests go through the length check first, unlike the other requests, which call
    // DealSend() directly.
    sendTorpedo(textShootYuLei(kind));
}

void POSTOFFICE::Send_GiveYuLei(const std::string& userId) {
    sendTorpedo(textGiveYuLei(userId));
}

void POSTOFFICE::Send_GiveYuLeiSure(int kind, int number, const std::string& userId) {
    sendTorpedo(textGiveYuLeiSure(kind, number, userId));
}

// ---- server messages ----

void POSTOFFICE::splitMsgGetUsersFromShip(rapidjson::Document& document, const rapidjson::Value& message) {
    static const char* kMembers[] = {"bullet",  "ex",        "level",    "new_task",    "pearls",
                                     "piece_c", "pk_juan",   "ship_id",  "ship_number", "use_bullet",
                                     "user_id", "user_name", "cb_status"};
    // The list is emptied before the message is looked at, so a message that is not an object
    // leaves an empty array and not the old seats.
    document.SetArray();
    auto& a = document.GetAllocator();
    if (!message.IsObject()) return;
    for (int n = 1; n <= 4; ++n) {
        const std::string suffix = std::to_string(n);
        // The members carry their seat number as a suffix, and "bullet" decides whether a seat is
        // taken. With only bullet1 and bullet3 present the list has two entries, so an entry's
        // position is not its seat number.
        if (!message.HasMember(("bullet" + suffix).c_str())) continue;
        rapidjson::Value seat(rapidjson::kObjectType);
        for (const char* member : kMembers) {
            // Read with the suffix and stored without it: "user_id3" becomes "user_id" of the
            // third seat's entry. Each value is stored as a text.
            const std::string value = COMMON::getStrValue(message, (member + suffix).c_str());
            seat.AddMember(rapidjson::Value(member, a), rapidjson::Value(value.c_str(), a), a);
        }
        document.PushBack(seat, a);
    }
}

void POSTOFFICE::DealMessage(const rapidjson::Value& message) {
    const std::string type = COMMON::getStrValue(message, "type");
    // A message with no type matches no branch, so it ends here before any state is looked up.
    if (type.empty()) return;
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    UILayer* ui = uiLayer();

    if (type == "refresh_dragon") {
        // Fish that arrive outside the play scene are dropped.
        if (gc->m_inPlayScene) gc->addFish(message);
    } else if (type == "login") {
        if (COMMON::getIntValue(message, "status") == 1)
            sc->m_userName = COMMON::getStrValue(message, "user_name");
        else
            gc->showTips(5);
    } else if (type == "get_user_info") {
        // The player's data has to be in place before sceneBeforeGoGame() below moves the game on.
        if (message.IsObject()) copyJson(gc->m_player, message);
        gc->m_userInfoFlag = true;
        gc->sceneBeforeGoGame(sc->m_roomType);
    } else if (type == "into_ship") {
        // A refused entry leaves the room data, the request flag and the scene as they were.
        if (COMMON::getIntValue(message, "status") != 1) return;
        if (message.IsObject()) {
            copyJson(gc->m_room, message);
            copyJson(gc->m_roomSettings, message);
        }
        gc->m_roomRequested = true;
        gc->sceneGoGame();
    } else if (type == "get_users_from_ship") {
        splitMsgGetUsersFromShip(gc->m_seatList, message);
        gc->m_seatListFlag = true;
        // The same message may carry the board; without a "content" member topBoard() returns at
        // once.
        topBoard(message);
    } else if (type == "top_board") {
        topBoard(message);
    } else if (type == "exchange") {
        gc->upDateBuyMsg(message);
    } else if (type == "pk_result" || type == "dd_end") {
        setSceneState(1, 0);
    } else if (type == "bullet_update") {
        gc->setUserBulletInfo(message);
    } else if (type == "guess_pearl_step1") {
        // Sets the state directly and opens the box at once, without the pending flag that
        // setSceneState() raises.
        gc->m_sceneState = 2;
        gc->showGuessPearlBox(COMMON::getIntValue(message, "prize_type"),
                              COMMON::getIntValue(message, "prize_value"),
                              COMMON::getStrValue(message, "user_id"));
    } else if (type == "dp_step1") {
        if (message.IsObject()) copyJson(gc->m_dpPrize, message);
        setSceneState(-1, 7);
    } else if (type == "dd_step1") {
        if (message.IsObject()) copyJson(gc->m_ddPrize, message);
        setSceneState(-1, 6);
    } else if (type == "dp_end") {
        // The scene goes back first, so it also does so when the user is unknown or the amount is
        // missing and the branch returns early.
        setSceneState(1, 0);
        const std::string userId = COMMON::getStrValue(message, "user_id");
        const int index = gc->getUserIndex(userId);
        if (index < 0) return;
        long long won = 0;
        if (!amountOf(message, "bullet", won)) return;
        _tRoomUser& seat = *gc->m_seats[index];
        const bool mine = gc->isMainUser(userId);
        // For the main user the player's own balance is the base, not the seat's copy. With 500
        // held, 480 on the seat and 100 won, both end at 600. Other users build on their seat's
        // balance.
        const long long total = core::saturatingAdd(mine ? gc->playerBullet() : seat.balance, won);
        seat.balance = total;
        if (mine) gc->setPlayerBullet(total);
        if (seat.infoBox) seat.infoBox->setCoinCount(total);
    } else if (type == "other_shoot_own_ship") {
        const int index = gc->getUserIndex(COMMON::getStrValue(message, "user_id"));
        // An unknown user is skipped, and so is the main seat, so the player's own shot is not
        // handled as someone else's.
        if (index >= 0 && index != gc->m_mainSeat) gc->otherShootInfo(message);
    } else if (type == "fish_dead") {
        gc->killFish(message);
    } else if (type == "other_into_own_ship") {
        gc->userJoin(message);
    } else if (type == "other_left_own_ship") {
        gc->userLeft(message);
    } else if (type == "send_explode") {
        const int status = COMMON::getIntValue(message, "status");
        // The receiver's name is read only on success; the panel gets an empty name otherwise.
        const std::string name = status == 1 ? COMMON::getStrValue(message, "recv_username") : std::string();
        if (ui) ui->showGiveSure(status, name);
    } else if (type == "send_explode_confirm") {
        const int status = COMMON::getIntValue(message, "status");
        // A refused gift changes neither balance nor stock; only the result is shown.
        if (status != 1) {
            if (ui) ui->showGiveResult(status);
            return;
        }
        const int kind = COMMON::getIntValue(message, "explodetype");
        const std::string number = COMMON::getStrValue(message, "explodenum");
        long long bullets = 0;
        const bool paid = amountOf(message, "bullets", bullets);
        // A missing amount skips the balance but not the stock update below. The amount is
        // subtracted here, while the "explode" branch adds its own.
        if (_tRoomUser* main = paid ? gc->getMainUserItem() : nullptr) {
            const long long total = core::saturatingSub(gc->playerBullet(), bullets);
            gc->setPlayerBullet(total);
            if (main->infoBox) main->infoBox->setCoinCount(total);
        }
        // "explodenum" is the new stock itself and replaces the old one, unlike "num" in
        // "update_explode", which is added to it.
        setStock(kind, number);
        if (ui) {
            ui->onLeiCountChange();
            ui->showGiveResult(status);
        }
    } else if (type == "recv_explode") {
        setStock(COMMON::getIntValue(message, "explodetype"), COMMON::getStrValue(message, "explodenum"));
        if (ui) ui->onLeiCountChange();
    } else if (type == "explode") {
        if (COMMON::getIntValue(message, "status") != 1) {
            if (ui) ui->onShotRefused(COMMON::getStrValue(message, "user_id"));
            return;
        }
        const int kind = COMMON::getIntValue(message, "explodetype");
        const std::string num = COMMON::getStrValue(message, "num");
        const std::string userId = COMMON::getStrValue(message, "user_id");
        long long bullets = 0;
        const bool paid = amountOf(message, "bullets", bullets);
        const int index = gc->getUserIndex(userId);
        // Turns the wire kind back into the game's: 0 on the wire is 1 here. The shot is shown for
        // any user, while stock and balance below change only for the main one.
        if (ui) ui->shootYuLei(kind + 1, false, gc->getUserPosition(index), bullets);
        if (gc->isMainUser(userId)) {
            setStock(kind, num);
            if (ui) ui->onLeiCountChange();
            // The index is tested before m_seats is used, and a message without its amount leaves
            // the balance alone.
            if (index >= 0 && paid) {
                const long long total = core::saturatingAdd(gc->playerBullet(), bullets);
                gc->setPlayerBullet(total);
                gc->m_seats[index]->balance = total;
                if (gc->m_seats[index]->infoBox) gc->m_seats[index]->infoBox->setCoinCount(total);
            }
        }
    } else if (type == "update_explodeprice") {
        // strtod gives 0 for a text that does not start with a number, so such a price becomes 0.
        const double qt = std::strtod(COMMON::getStrValue(message, "qtPrice").c_str(), nullptr);
        const double gold = std::strtod(COMMON::getStrValue(message, "goldPrice").c_str(), nullptr);
        // The prices are kept for the torpedo panel also before the UI layer exists.
        UILayer::onChangePrice(static_cast<float>(qt), static_cast<float>(gold));
    } else if (type == "show_prize_panel") {
        if (ui) ui->showPrizePanel(true);
    } else if (type == "update_explode") {
        const std::string userId = COMMON::getStrValue(message, "user_id");
        const int kind = COMMON::getIntValue(message, "explodetype");
        const int num = COMMON::getIntValue(message, "num");
        if (ui) ui->onLeiDiaoL(gc->getUserPosition(gc->getUserIndex(userId)), kind);
        if (gc->isMainUser(userId)) {
            if (const char* member = stockMember(kind)) {
                // Here "num" is a change, not a total: a stock of 7 and a num of 3 give "10". The
                // stock is widened before the addition so the sum cannot overflow an int, and a
                // member the player's data lacks is not created.
                if (gc->m_player.IsObject() && gc->m_player.HasMember(member))
                    gc->setPlayerText(
                        member, std::to_string(
                                    static_cast<long long>(COMMON::getIntValue(gc->m_player, member)) + num));
            }
            if (ui) ui->onLeiCountChange();
        }
    }
}
