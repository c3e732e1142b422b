// What the betting rooms read of the player and how they reach the server, as one set of functions
// filled at start-up (from the player state and the request senders) and by tests; plus the rooms'
// trace lines (states, bets sent, results), which the runner prints.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class Scene;
}

namespace banker {

struct PlayerFacts {
    std::function<long long()> coins;
    std::function<int()> vipLevel;
    std::function<uint32_t()> objectId;
    std::function<std::string()> name;
    // A payment result is being shown: the rooms leave their top coin label alone.
    std::function<bool()> waitPaySuccEnd;

    long long getCoin() const { return coins ? coins() : 0; }
    int getVip() const { return vipLevel ? vipLevel() : 0; }
    uint32_t getObjId() const { return objectId ? objectId() : 0; }
    std::string getName() const { return name ? name() : std::string(); }
    bool getWaitPaySuccEnd() const { return waitPaySuccEnd ? waitPaySuccEnd() : false; }
};
PlayerFacts& playerFacts();

// The requests of a betting room. Each room declares its own set under its name and fills it at
// start-up from the request senders (tests fill it with recorders); a room leaves empty what it
// never sends (a room without a banker its banker requests), and an empty function sends nothing.
//
//   banker::roomRequests("shark").bet = &MsgHelper::SendBetOnShark;   // at registration
//   auto& req = banker::roomRequests("shark");                          // in the room
//   if (req.bet) req.bet(ids, amounts, n, unit, round);
struct RoomRequests {
    std::function<void(const int* ids, const long long* amounts, int count, uint8_t unit, uint32_t round)>
        bet;
    std::function<void()> keepAlive;
    std::function<void()> signUpBanker;
    std::function<void()> quitBanker;
    std::function<void(uint16_t map, uint16_t value, const char* text)> warp;
    // Sends a room chat line; true when it was a moderator command taken without an echo (what
    // MsgHelper::SendRoomChatMsg returns, so the room clears its bar instead of waiting).
    std::function<bool(const std::string& text)> chat;
    std::function<void(uint16_t code, uint32_t round, uint8_t secondsLeft, uint8_t a, uint8_t b,
                       uint32_t lastCommand, uint32_t lastRound)>
        roundIdError;
    // A page of the room's online players (the big wheel: room id, page from 1).
    std::function<void(int32_t room, int16_t page)> onlinePage;
    // The banker's prize area (rooms where the banker chooses one).
    std::function<void(uint8_t area)> setPrize;
};
// The set of the room named room (created empty on first use; the reference stays valid).
RoomRequests& roomRequests(const std::string& room);
// The fruit machine's set: roomRequests("fruit").
RoomRequests& fruitRequests();
// The big wheel's set: roomRequests("wheel").
RoomRequests& wheelRequests();
// Empties every room's set (tests).
void clearRoomRequests();
// The requests every room sends alike, from the request senders: the warp, the room chat line and
// the round-id error report.
void fillCommonRequests(RoomRequests& req);

// A room's enter handler for the service registry: the room created and given the enter message,
// or null when it cannot be created.
//   ServiceRegistry::get().games.enterShark = banker::enterHandler<SharkScene,
//   CSProto::CMD_SHARK_ENTERDATASC>();
template <class Room, class EnterMsg>
std::function<eng::Scene*(const EnterMsg&)> enterHandler() {
    return [](const EnterMsg& m) -> eng::Scene* {
        Room* scene = Room::create();
        if (!scene) return nullptr;
        scene->initEnterMsg(m);
        return scene;
    };
}

void roomTrace(const std::string& line);
void setRoomTraceSink(std::function<void(const std::string&)> sink);

}  // namespace banker
