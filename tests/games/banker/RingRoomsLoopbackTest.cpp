// The shark and car rooms over the link, against the test gateway on loopback: the warp to a room
// brings its enter answer, which makes the room through the app-wide handler; a round whose end
// never comes stops the ring on the room's stand-in result after its guard and returns the room to
// the hall.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "LoopbackRoomFixture.h"
#include "core/TC_Tea.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"
#include "games/banker/CarScene.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/SharkScene.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/TestGateway.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "ui/NodeHelper.h"

namespace {

class RingRoomsLoopback : public bankertest::LoopbackRoomFixture {
protected:
    // The base set-up runs first, then the player facts, then the link, so both rooms find 2000000
    // coins and level 3 whenever an enter answer makes them. The reply table is filled by the last
    // callback handed to startLink, not here.
    void SetUp() override {
        LoopbackRoomFixture::SetUp();
        banker::playerFacts().coins = [] { return 2000000LL; };
        banker::playerFacts().vipLevel = [] { return 3; };
        startLink({"", 801,
                   [] {
                       registerSharkScene();
                       registerCarScene();
                   }},
                  [this] { installReplies(); });
    }
    // One handler for request 204 serves both rooms and picks the answer by the map id of the
    // decoded warp. A request that cannot be decoded, or any map other than 801 and 601, gets an
    // empty list, so no frame leaves this handler for it.
    void installReplies() {
        gateway.setAuthAnswer(0, "ok", "ring-session");
        gateway.setReply(204, [this](const peers::TestGateway::Received& r) {
            std::vector<std::string> out;
            auto warp = decode(r);
            if (!warp) return out;
            // The map id is not always the answer's command: map 801 is entered by command 801,
            // map 601 by command 1001.
            const int map = warp->Body<CSProto::CMD_WARPCS>().mapId;
            CSProto::packs enter;
            if (map == 801) {
                enter.cmd = 801;
                auto& m = enter.Body<CSProto::CMD_SHARK_ENTERDATASC>();
                // The body is reset before it is filled, so the fields not set below hold their
                // defaults.
                m = {};
                m.mapId = 801;
                // The test reads this number back through getRoundId, which proves that the room
                // was filled from this answer; the car's is 6300.
                m.state.roundIndex = 9300;
                m.state.status = 1;
                m.state.countdown = 8;
                m.bettingAllowed = 1;
            } else if (map == 601) {
                enter.cmd = 1001;
                auto& m = enter.Body<CSProto::CMD_CAR_ENTERDATASC>();
                m = {};
                m.mapId = 601;
                m.state.roundIndex = 6300;
                m.state.status = 1;
                m.state.countdown = 8;
            } else {
                return out;
            }
            // The enter answer goes in first because it makes the room; the queue, the banker and
            // the chat line after it need a room to reach.
            out.push_back(peers::TestGateway::gameFrame(enter, gateway.sessionKey()));
            if (map == 801) {
                // The queue and the current banker, each with exactly 100000 coins.
                CSProto::packs list;
                list.cmd = 809;
                auto& q = list.Body<CSProto::CMD_SHARK_CURBANKERLISTSC>();
                q = {};
                q.queue.count = 1;
                q.queue.items[0].coins = 100000;
                q.queue.items[0].nickname.Assign("排队一");
                out.push_back(peers::TestGateway::gameFrame(list, gateway.sessionKey()));
                CSProto::packs current;
                current.cmd = 810;
                auto& c = current.Body<CSProto::CMD_SHARK_UPDATE_CURBANKERSC>();
                c = {};
                c.bankerPresent = 1;
                c.banker.playerId = 9001;
                c.banker.coins = 100000;
                c.banker.nickname.Assign("庄家甲");
                out.push_back(peers::TestGateway::gameFrame(current, gateway.sessionKey()));
                // A chat line marked for the tables only: other rooms drop it, this one shows it.
                CSProto::packs chat;
                chat.cmd = 904;
                auto& line = chat.Body<CSProto::CMD_CHATSC>();
                line = {};
                line.channel = 2;
                line.tableLine = 1;
                line.name.Assign("路人");
                line.text.Assign("鲨鱼来了");
                out.push_back(peers::TestGateway::gameFrame(chat, gateway.sessionKey()));
            }
            return out;
        });
    }
};

// The handler above never sends a round end, so each room has to leave its rolling status through
// its own guard. Both rooms are played one after the other over one link, which also shows that
// the second warp works from the hall.
TEST_F(RingRoomsLoopback, WithoutARoundEndEachRoomStopsOnItsStandInResultAndReturnsToTheHall) {
    MsgHelper::SendWarpMsg(801, 0, "");
    // Sending the warp changes no scene by itself, so the test waits for the room. The cast gives
    // null for no scene as well as for a scene of another type, and the wait simply goes on.
    ASSERT_TRUE(waitFor([] { return dynamic_cast<SharkScene*>(director()->getRunningScene()) != nullptr; }));
    auto* shark = dynamic_cast<SharkScene*>(director()->getRunningScene());
    EXPECT_EQ(shark->getRoundId(), 9300u);
    // 100000 coins: the plain number on the current banker's panel, ten thousands in the queue list.
    auto labelText = [shark](const char* parent, const char* name) {
        auto* label = NodeHelper::find<eng::ui::Text>(
            NodeHelper::GetChildByNameRecursion(shark->getLayoutRoot(), parent), name);
        return label ? label->getString() : std::string("?");
    };
    ASSERT_TRUE(waitFor([&] { return labelText("Panel_banker", "Label_bankercoin") == "100000"; }, 200000));
    ASSERT_TRUE(waitFor([&] { return labelText("Panel_rankcell1", "Label_coin") == "10.0万"; }, 200000));
    ASSERT_TRUE(waitFor([&] { return shark->chatListSize() == 1; }, 200000));
    ASSERT_TRUE(stepUntil([&] { return shark->getStatus() == SharkScene::kRolling; }, 10 * 60));
    // Going back to the hall replaces the running scene and drops the director's hold on the room.
    // This extra reference keeps the object alive so that its result can still be read in the
    // hall; the release below gives it back.
    shark->retain();
    ASSERT_TRUE(stepUntil([&] { return inHall(); }, 25 * 60));
    EXPECT_EQ(shark->resultKind(), SharkScene::kMissingKind);
    shark->release();
    // 10 is the shark's result-missing status and 8, checked further down, the car's. The trace
    // proves that the room passed through it, which its state in the hall could not.
    EXPECT_TRUE(traced("room SharkScene status 10"));

    MsgHelper::SendWarpMsg(601, 0, "");
    ASSERT_TRUE(waitFor([] { return dynamic_cast<CarScene*>(director()->getRunningScene()) != nullptr; }));
    auto* car = dynamic_cast<CarScene*>(director()->getRunningScene());
    EXPECT_EQ(car->getRoundId(), 6300u);
    ASSERT_TRUE(stepUntil([&] { return car->getStatus() == CarScene::kRolling; }, 10 * 60));
    car->retain();
    ASSERT_TRUE(stepUntil([&] { return inHall(); }, 25 * 60));
    EXPECT_EQ(car->resultBadge(), CarScene::kMissingBadge);
    car->release();
    EXPECT_TRUE(traced("room CarScene status 8"));
}

}  // namespace
