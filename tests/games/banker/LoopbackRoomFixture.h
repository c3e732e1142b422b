// What the betting rooms' end-to-end tests share: the test gateway on loopback, started from a room's
// gateway script (or from the replies a test installs), the session key taken from the gateway's
// auth answer, the app-wide handler that makes a room from its enter answer, the link up and the
// hall standing; then the room entered by the hall card's warp, and what the client sent decoded.
//
//   class WheelEndToEnd : public bankertest::LoopbackRoomFixture {
//       void SetUp() override {
//           LoopbackRoomFixture::SetUp();
//           startLink({"wheel_road.txt", 201, &registerBigWheelScene});
//       }
//   };
//   auto* room = warpInto<BigWheelScene>();
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RoomFixture.h"
#include "core/TC_Tea.h"
#include "engine/Director.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "support/GatewayPump.h"

namespace bankertest {

struct LoopbackRoom {
    // The gateway script under tools/peers/scripts; empty when the test installs its own replies.
    std::string script;
    // The map id of the hall card's warp into the room.
    uint16_t warpId;
    // Fills the room's requests with the real senders and its slot of the service registry.
    std::function<void()> registerRoom;
};

class LoopbackRoomFixture : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        dispatcher()->resetForTest();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        dispatcher()->resetForTest();
        gateway.stop();
        banker::clearRoomRequests();
        RoomFixture::TearDown();
    }

    // Registers the room, starts the gateway with its script (or with install's replies), connects
    // and waits for the link's authentication, then shows the hall.
    void startLink(const LoopbackRoom& room, const std::function<void()>& install = nullptr) {
        m_room = room;
        if (m_room.registerRoom) m_room.registerRoom();
        keyFromAuth = [](const KConnectProto::packs& g, const CSProto::packs&) {
            const auto& answer = g.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
            if (answer.result == 0) MsgHelper::BuildMessageEncryptKey(answer.sessionId.View());
        };
        dispatcher()->addObserver(&keyFromAuth, &keyFromAuth, KConnectProto::WX_CMD_NEW_UNIAUTH, -1);
        // The app-wide handler makes the room from its enter answer and brings the hall back.
        CommonMsgHelper::getInstance()->resetForTest();
        if (!m_room.script.empty()) {
            peers::GatewayScript script;
            std::string error;
            ASSERT_TRUE(
                script.loadFile(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/" + m_room.script, error))
                << error;
            script.install(gateway);
        } else if (install) {
            install();
        }
        ASSERT_TRUE(gateway.start());
        dispatcher()->setUrl(gateway.url());
        dispatcher()->connect();
        ASSERT_TRUE(waitFor([&] { return dispatcher()->getConnector().isAuthenticated(); }));
        director()->runWithScene(HallMark::create());
        runFrames(1, 0.f);
    }

    static MsgDispatcher* dispatcher() { return MsgDispatcher::getInstance(); }
    // Frames of dt 0 until pred holds, woken by the loopback peer's traffic (it works on its own
    // thread); false after maxMs of real time.
    static bool waitFor(const std::function<bool()>& pred, int maxMs = 60000) {
        return eng::test::pumpLinkUntil(pred, maxMs, 0.f);
    }

    // A request the client sent, decoded with the session key; null when it does not decode.
    std::unique_ptr<CSProto::packc> decode(const peers::TestGateway::Received& r) {
        std::string key = gateway.sessionKey();
        std::vector<char> plain = TC_Tea::decrypt(key.data(), r.payload.data(), r.payload.size());
        if (plain.empty()) return nullptr;
        auto p = std::make_unique<CSProto::packc>();
        unsigned int n = static_cast<unsigned int>(plain.size());
        try {
            p->Decode(plain.data(), n);
        } catch (...) {
            return nullptr;
        }
        return p;
    }
    // Every request of the command the gateway received, decoded, in order.
    std::vector<std::unique_ptr<CSProto::packc>> sent(int cmd) {
        std::vector<std::unique_ptr<CSProto::packc>> out;
        for (const auto& r : gateway.received())
            if (r.gameCmd == cmd)
                if (auto p = decode(r)) out.push_back(std::move(p));
        return out;
    }

    template <class Room>
    static Room* running() {
        return dynamic_cast<Room*>(director()->getRunningScene());
    }
    // The hall card's warp (or another map's): the room stands once its enter answer has come.
    template <class Room>
    Room* warpInto(uint16_t warpId = 0) {
        MsgHelper::SendWarpMsg(static_cast<int16_t>(warpId ? warpId : m_room.warpId), 0, "");
        if (!waitFor([] { return running<Room>() != nullptr; })) return nullptr;
        return running<Room>();
    }

    bool traced(const std::string& line) const {
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    }
    bool tracedStart(const std::string& prefix) const {
        return std::any_of(trace.begin(), trace.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    peers::TestGateway gateway;
    MsgDispatcher::Callback keyFromAuth;
    LoopbackRoom m_room;
};

}  // namespace bankertest
