// The gateway link as a source of news for pumpUntil: the dispatcher's connector waits on its socket.
// Header only: include it from test folders that link the server link.
#pragma once

#include <chrono>

#include "net/MsgDispatcher.h"
#include "support/Pump.h"

namespace eng::test {

inline int gatewayNews(std::chrono::milliseconds timeout) {
    return MsgDispatcher::getInstance()->getConnector().waitForTraffic(timeout);
}

// Frames of dt until pred holds or maxMs of real time passed, woken by the render queue and by the
// gateway link.
inline bool pumpLinkUntil(const std::function<bool()>& pred, int maxMs, float dt = 0.f) {
    return pumpUntil(pred, maxMs, dt, gatewayNews);
}

}  // namespace eng::test
