// What the betting rooms read of the player and how they reach the server, as one set of functions
// filled at start-up (from the player state and the request senders) and by tests; plus the rooms'
// trace lines (states, bets sent, results), which the runner prints.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
};
// The set of the room named room (created empty on first use; the reference stays valid).
RoomRequests& roomRequests(const std::string& room);
// The fruit machine's set: roomRequests("fruit").
RoomRequests& fruitRequests();
// Empties every room's set (tests).
void clearRoomRequests();

void roomTrace(const std::string& line);
void setRoomTraceSink(std::function<void(const std::string&)> sink);

}  // namespace banker
