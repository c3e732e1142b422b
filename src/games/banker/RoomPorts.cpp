#include "games/banker/RoomPorts.h"

#include <map>

#include "core/Log.h"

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

void clearRoomRequests() {
    for (auto& [name, set] : requestSets()) set = {};
}

namespace {
std::function<void(const std::string&)>& traceSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

void roomTrace(const std::string& line) {
    if (traceSink())
        traceSink()(line);
    else
        Log::log(3, "%s", line.c_str());
}

void setRoomTraceSink(std::function<void(const std::string&)> sink) {
    traceSink() = std::move(sink);
}

}  // namespace banker
