/*
 * Holds the player facts, the request sets by room name and the trace sink that the betting rooms
 * share. Each lives in a function-local static built on first use, so start-up code can fill them
 * whatever the order in which source files are initialised.
 */
#include "games/banker/RoomPorts.h"

#include <map>

#include "core/Log.h"
#include "net/MsgHelper.h"

namespace banker {

PlayerFacts& playerFacts() {
    static PlayerFacts facts;
    return facts;
}

namespace {
std::map<std::string, RoomRequests>& requestSets() {
    static std::map<std::string, RoomRequests> sets;
    return sets;
}
}  // namespace

RoomRequests& roomRequests(const std::string& room) {
    return requestSets()[room];
}

RoomRequests& fruitRequests() {
    return roomRequests("fruit");
}

// Empties the sets in place instead of erasing them, so references handed out by roomRequests stay
// valid.
void clearRoomRequests() {
    for (auto& [name, set] : requestSets()) set = {};
}

RoomRequests& wheelRequests() {
    return roomRequests("wheel");
}

namespace {
std::function<void(const std::string&)>& traceSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

// The text goes through "%s", so a percent sign in a line is not read as a format.
void roomTrace(const std::string& line) {
    if (traceSink())
        traceSink()(line);
    else
        Log::log(3, "%s", line.c_str());
}

void setRoomTraceSink(std::function<void(const std::string&)> sink) {
    traceSink() = std::move(sink);
}

void fillCommonRequests(RoomRequests& req) {
    req.warp = [](uint16_t map, uint16_t value, const char* t) {
        MsgHelper::SendWarpMsg(static_cast<int16_t>(map), static_cast<int16_t>(value), t);
    };
    req.chat = &MsgHelper::SendRoomChatMsg;
    req.roundIdError = [](uint16_t code, uint32_t round, uint8_t left, uint8_t a, uint8_t b, uint32_t cmd,
                          uint32_t lastRound) {
        MsgHelper::SendRoundIdErrMsg(static_cast<int16_t>(code), static_cast<int32_t>(round), left, a, b,
                                     static_cast<int32_t>(cmd), static_cast<int32_t>(lastRound));
    };
}

}  // namespace banker
