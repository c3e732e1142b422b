// The fishing game's room state: the player's record, the room record and settings, the four seats,
// the registry of the play scene's layers, the job queue the worker drains every frame, and the
// handlers that turn room messages into seat and effect updates; with the scene changes (enter the
// play scene, return to the connect screen) and the queries the play code uses.
#pragma once

#include <rapidjson/document.h>

#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng {
class Node;
class Scene;
class CallFunc;
}  // namespace eng

class FishLayer;
class UserLayer;
class EffectLayer;
class StateControl;
class MessageLayer;
class TipsLayer;
class guessTreasureLayer;
class UserBox;
class UserInfoBox;
class UserInfoVipBox;

using JsonDoc = rapidjson::Document;
using JsonValue = rapidjson::Value;

typedef int ROOMTYPE;

// One seat of the room.
struct _tRoomUser {
    UserBox* seatBox = nullptr;
    UserInfoBox* infoBox = nullptr;
    UserInfoVipBox* vipBox = nullptr;
    std::string userId;
    int pearls = 0;
    int ex = 0;
    eng::Node* bettingMarker = nullptr;
    long long balance = 0;
};

class GameCenter {
public:
    static GameCenter* getInstance();

    // Life and scenes.
    void init();
    void loadGameConfig();
    void sceneBeforeGoRoom();
    void sceneBeforeGoGame(ROOMTYPE type);
    void sceneGoGame();
    void secneBackToHall();
    void sceneGoBackLogin();
    // Posts the "Init" job: the settings' server and their "plat" form (the connect screen opens
    // the link with it; the tips layer opens it again after a failed login).
    void connectToServer();
    void queryConnectionCallback(eng::CallFunc* onGood, eng::CallFunc* onBad);
    void networkerStatusCallback(bool good);

    // Queries.
    std::string getMyId() const;
    bool isMainUser(const std::string& userId) const;
    bool isMainUserBulletEnough() const;
    int getUserIndex(const std::string& userId);
    int getUserPosition(int index) const;
    int getMyUserPos();
    _tRoomUser* getUserItem(const std::string& userId);
    _tRoomUser* getMainUserItem();
    int getYuLeiKuCun(int kind) const;
    int getGunTypeByValue(int value) const;
    int getGuessPearLimit() const;

    // Updates and handlers.
    void setupUser();
    void addFish(const JsonValue& message);
    void otherShootInfo(const JsonValue& message);
    void killFish(const JsonValue& message);
    void setUserBulletInfo(const JsonValue& message);
    void userJoin(const JsonValue& message);
    void userLeft(const JsonValue& message);
    void upDateBuyMsg(const JsonValue& message);
    void updateSetDragonPic();
    void addTipsArrayAround(const JsonValue& message);
    void showGuessPearlBox(int prizeType, int prizeValue, const std::string& userId);
    void updateUserEx(int index);
    void onYuLeiExplore(int position, long long amount);
    void saveLastGunValue(int value);
    void showTips(int index);
    void nothing();
    void showGTLayer(int x);
    // A player's betting status ("user_id", "flag"): the seat's betting marker shown when the flag is
    // non-zero (a number, a text or a JSON boolean), hidden otherwise; nothing for a free seat.
    void showBettingStatus(const JsonValue& status);
    static std::vector<std::string> split(const std::string& text, const std::string& separator);

    // The job queue: parsed documents appended at the back, taken from the front, under the mutex.
    void pushJob(std::unique_ptr<JsonDoc> job);
    std::unique_ptr<JsonDoc> takeJob();
    void clearJobs();
    size_t jobCount();

    // The end of a visit, run by every way out of the game (its exit, a lost link of the hall or of
    // the fishing link, tip 5, the play scene's exit): the treasure panel goes, the pools drain, and
    // every flag, seat, pending answer and panel state of the room returns to its start, so that the
    // next visit plays like the first. The link, the job queue and the connect screen's offline
    // signal are the way out's own. Harmless when run again.
    void endVisit();
    // Forgets what a play scene registered, in both singletons (part of endVisit).
    void clearPlaySceneRegistry();

    // The player's main-seat bullet balance of the player record (64-bit), and writing it back as text.
    long long playerBullet() const;
    void setPlayerBullet(long long value);
    // Sets a member of the player record to a text when the member exists.
    void setPlayerText(const char* name, const std::string& value);

    JsonDoc m_topBoard;
    int m_sceneNumber = -1;
    ROOMTYPE m_roomType = 0;
    JsonDoc m_player;
    int m_mainSeat = 0;
    int m_curBulletValue = 0;
    std::string m_mainGunColour;
    JsonDoc m_seatList;
    std::deque<std::unique_ptr<_tRoomUser>> m_seats;
    std::string m_dragonUser;
    JsonDoc m_room;
    JsonDoc m_ddPrize;
    JsonDoc m_dpPrize;
    JsonDoc m_pendingTreasureStatus;
    std::vector<std::list<std::string>> m_bulletsInFlight{4};
    std::deque<std::unique_ptr<JsonDoc>> m_chatQueue;
    // Chat lines queued since the room was entered (the queue holds the newest of them).
    unsigned long long m_chatReceived = 0;
    FishLayer* m_fishLayer = nullptr;
    UserLayer* m_userLayer = nullptr;
    EffectLayer* m_effectLayer = nullptr;
    StateControl* m_stateControl = nullptr;
    MessageLayer* m_messageLayer = nullptr;
    int m_sceneState = -1;
    guessTreasureLayer* m_treasurePanel = nullptr;
    TipsLayer* m_tipsLayer = nullptr;
    std::vector<int> m_history1;
    std::vector<int> m_history2;
    JsonDoc m_roomSettings;
    bool m_userInfoFlag = false;
    bool m_roomRequested = false;
    bool m_seatListFlag = false;
    bool m_inPlayScene = false;
    bool m_offline = false;
    bool m_menuSignShown = false;
    bool m_chatSignShown = false;
    bool m_menuOpen = false;
    bool m_chatOpen = false;
    eng::Scene* m_playScene = nullptr;
    // A play scene was pushed and has not entered yet.
    bool m_playScenePending = false;
    std::vector<int> m_gunValues;

    // The most chat lines the chat queue keeps.
    static constexpr size_t kChatQueueLimit = 100;

    // Tests only: every member back to its first value.
    void resetForTest();

private:
    GameCenter();
    // The big coin of a kill or a torpedo: the current one, if any, is stopped and removed first.
    void showBigCoin(long long amount, int position);

    std::mutex m_jobMutex;
    std::deque<std::unique_ptr<JsonDoc>> m_jobs;
    eng::CallFunc* m_goodAction = nullptr;
    eng::CallFunc* m_badAction = nullptr;
    bool m_indexReported = false;
};

// Copies a JSON value into a document, replacing its content.
void copyJson(JsonDoc& target, const JsonValue& source);
// Logs an index that came from the server and is out of range, once per kind.
void logBadServerIndex(const char* what, long long value);
