// The world of the server-link tests: fake clocks and frames (the engine fixture), a temporary
// resource root with the settings table the test writes, a quiet link, recorded UI requests and
// app events, a player-state stand-in that derives the message key from the authentication answer,
// and a scripted socket for what a real one cannot produce on demand.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/TalkingDataHelper.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "net/LinkSocket.h"
#include "net/LinkUi.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/TestGateway.h"
#include "platform/JavaHost.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"

namespace nettest {

// A pipe scripted by the test: connect results, send results (try-again, partial takes) and the
// bytes each receive hands out. Everything sent is kept in order.
struct ScriptedSocket : SM::LinkSocket {
    struct State {
        std::deque<int> connectResults;  // empty: 0
        std::deque<int> sendResults;     // empty: 0 (take as much as maxTake allows)
        size_t maxTake = SIZE_MAX;       // bytes a successful send takes at most
        std::deque<std::string> inbox;   // one element per receive; empty: try again
        bool peerClosed = false;
        std::string sent;
        int connects = 0;
        int sends = 0;
    };
    explicit ScriptedSocket(std::shared_ptr<State> s) : state(std::move(s)) {}
    void init(const std::string&, int) override {}
    int connect() override {
        ++state->connects;
        if (state->connectResults.empty()) return 0;
        int rc = state->connectResults.front();
        state->connectResults.pop_front();
        return rc;
    }
    int send(const char* data, size_t len, size_t& sent) override {
        ++state->sends;
        sent = 0;
        if (!state->sendResults.empty()) {
            int rc = state->sendResults.front();
            state->sendResults.pop_front();
            if (rc != 0) return rc;
        }
        sent = len < state->maxTake ? len : state->maxTake;
        state->sent.append(data, sent);
        return 0;
    }
    int recv(char* buffer, size_t len, size_t& got) override {
        got = 0;
        if (state->inbox.empty()) return state->peerClosed ? 0 : SM::LinkSocket::kAgain;
        std::string& front = state->inbox.front();
        got = front.size() < len ? front.size() : len;
        std::memcpy(buffer, front.data(), got);
        front.erase(0, got);
        if (front.empty()) state->inbox.pop_front();
        return 0;
    }
    std::shared_ptr<State> state;
};

// The gateway packets in a byte stream the client sent.
inline std::vector<std::string> splitFrames(const std::string& stream) {
    std::vector<std::string> frames;
    size_t at = 0;
    while (at + 2 <= stream.size()) {
        size_t len = (static_cast<uint8_t>(stream[at]) << 8) | static_cast<uint8_t>(stream[at + 1]);
        if (len < 6 || at + len > stream.size()) break;
        frames.push_back(stream.substr(at, len));
        at += len;
    }
    return frames;
}

inline int frameCmd(const std::string& frame) {
    return (static_cast<uint8_t>(frame[4]) << 8) | static_cast<uint8_t>(frame[5]);
}

// The game command of a client PROC frame deciphered under key; -1 when it does not decode.
int gameCmdOf(const std::string& frame, const std::string& key, uint32_t* seq = nullptr);

// A server game packet of a command that has no body (the head alone), encoded.
std::string bareGamePacket(uint16_t cmd, uint32_t seq = 0);

class LinkFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "config/Config.csv" with these lines and reloads the settings table.
    void writeConfig(const std::string& csv);
    // Starts the gateway and points the dispatcher at it.
    void startGateway();
    // Steps frames of dt 0 (the fake clocks stand still) until pred holds, woken by the link's traffic
    // (the loopback peer runs on its own thread meanwhile); false after maxMs of real time.
    static bool waitFor(const std::function<bool()>& pred, int maxMs = 20000);
    // Connects (one try) and waits until the link is authenticated.
    void connectAndAuthenticate();
    // Installs a scripted socket for the next connects.
    std::shared_ptr<ScriptedSocket::State> useScriptedSocket();

    MsgDispatcher* dispatcher() { return MsgDispatcher::getInstance(); }
    SM::Connector& connector() { return dispatcher()->getConnector(); }

    int events(const std::string& name) const;

    eng::test::TempRoots roots_;
    std::string dir_;
    peers::TestGateway gateway_;
    std::vector<SM::LinkMessageBox> boxes_;
    std::vector<std::string> toasts_;
    int logouts_ = 0;
    int startScreens_ = 0;
    std::vector<std::pair<std::string, eng::EventUserData>> events_;
    std::vector<eng::ListenerId> listeners_;
    MsgDispatcher::Callback playerState_;
};

}  // namespace nettest
