#include "games/banker/RoomPorts.h"

#include "core/Log.h"

namespace banker {

PlayerFacts& playerFacts() {
    static PlayerFacts facts;
    return facts;
}

RoomRequests& fruitRequests() {
    static RoomRequests requests;
    return requests;
}

RoomRequests& sharkRequests() {
    static RoomRequests requests;
    return requests;
}

RoomRequests& carRequests() {
    static RoomRequests requests;
    return requests;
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

void setRoomTraceSink(std::function<void(const std::string&)> sink) { traceSink() = std::move(sink); }

}  // namespace banker
