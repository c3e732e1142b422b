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

// The requests of a light-ring room with a banker.
struct RoomRequests {
    std::function<void(const int* ids, const long long* amounts, int count, uint8_t unit, uint32_t round)> bet;
    std::function<void()> keepAlive;
    std::function<void()> signUpBanker;
    std::function<void()> quitBanker;
    std::function<void(uint16_t map, uint16_t value, const char* text)> warp;
    // True when the line was a moderator command handled without an echo.
    std::function<bool(const std::string& text)> chat;
    std::function<void(uint16_t code, uint32_t round, uint8_t secondsLeft, uint8_t a, uint8_t b, uint32_t lastCommand,
                       uint32_t lastRound)>
        roundIdError;
    // The banker's prize area (rooms where the banker chooses one).
    std::function<void(uint8_t area)> setPrize;
};
RoomRequests& fruitRequests();
RoomRequests& sharkRequests();
RoomRequests& carRequests();

void roomTrace(const std::string& line);
void setRoomTraceSink(std::function<void(const std::string&)> sink);

}  // namespace banker
