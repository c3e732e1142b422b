// The big wheel over the link, against the test gateway on loopback with wheel_road.txt: the warp
// to the room brings its enter answer (601) with the chat history, the hero list and a page of
// online players; a tap during betting goes out as 600 with the server's area id, the units, the
// unit id and the round id; the answers (600, 606, chat, 209, 603 on the windmill's red) run the
// big wheel, the multiplier and the colour wheel, the settle with the win and the top winner, and
// the next round's betting; a round end without an area returns to the hall after the guard; the
// exit box sends the warp to the hall.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "LoopbackRoomFixture.h"
#include "core/DataManager.h"
#include "core/TC_Tea.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "games/banker/BigWheelScene.h"
#include "games/banker/RoomPorts.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "ui/MsgBoxUI.h"

namespace {

constexpr uint16_t kWheelScene = 201;
constexpr uint32_t kRound = 4000;

class BigWheelRoundEndToEnd : public bankertest::LoopbackRoomFixture {
protected:
    void SetUp() override {
        LoopbackRoomFixture::SetUp();
        banker::playerFacts().coins = [] { return 12345678LL; };
        banker::playerFacts().vipLevel = [] { return 3; };
        DataManager::getInstance()->setAccUniqKey("acct9");
        eng::UserDefault::getInstance().setIntegerForKey("acct9_iNewGuideSteps", 2);
        startLink({"wheel_road.txt", kWheelScene, &registerBigWheelScene});
    }
    BigWheelScene* room() const { return running<BigWheelScene>(); }
    void enterRoom() {
        ASSERT_NE(warpInto<BigWheelScene>(), nullptr);  // the hall's card
        ASSERT_EQ(room()->getStatus(), BigWheelScene::kBetting);
        ASSERT_EQ(room()->getRoundId(), kRound);
    }
};

TEST_F(BigWheelRoundEndToEnd, AWindmillRoundFromTheWarpToTheNextBettingAndBack) {
    enterRoom();
    BigWheelScene* r = room();
    // The hero list and the first online page came with the enter answer.
    ASSERT_TRUE(waitFor([&] { return r->totalPages() == 2; }));
    auto* ranks = dynamic_cast<eng::ui::ListView*>(
        r->getLayoutRoot()->getChildByName("Panel_recordrank")->getChildByName("ListView_rank"));
    ASSERT_NE(ranks, nullptr);
    EXPECT_EQ(ranks->getItems().size(), 2u);
    // One tap on the red 7.
    ASSERT_TRUE(eng::ui::simulateClick(r->betButton(0)));
    ASSERT_TRUE(waitFor([&] { return r->getStatus() != BigWheelScene::kBetting; }));
    auto bets = sent(600);
    ASSERT_EQ(bets.size(), 1u);
    const auto& b = bets[0]->Body<CSProto::CMD_LOTTERY_BET_ONCS>();
    EXPECT_EQ(b.roundId, kRound);
    EXPECT_EQ(b.betUnit, r->getBetUnit());
    ASSERT_EQ(b.bets.count, 1);
    EXPECT_EQ(b.bets.items[0].type, 5);
    EXPECT_EQ(b.bets.items[0].value, 1);
    // The round end closed betting at once: the windmill's red with multiplier 6.
    EXPECT_EQ(r->getStatus(), BigWheelScene::kBetClosed);
    EXPECT_EQ(r->smallWheelPlan(), 2);
    EXPECT_EQ(r->book().bet(0), 1);
    EXPECT_EQ(r->getNextRoundId(), kRound + 1);
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == BigWheelScene::kSettle; }, 60 * 60));
    EXPECT_EQ(r->timesWheel().valueAt(r->timesWheel().index()), 3);
    EXPECT_EQ(r->colourWheel().valueAt(r->colourWheel().index()), 0);
    EXPECT_TRUE(r->getNode(22)->isVisible());  // the win panel
    EXPECT_TRUE(tracedStart("room BigWheelScene top winner 大赢家 1500000"))
        << ::testing::PrintToString(trace);
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == BigWheelScene::kBetting; }, 20 * 60))
        << ::testing::PrintToString(trace);
    EXPECT_EQ(r->getRoundId(), kRound + 1);
    EXPECT_EQ(r->chargeShown(), 5);
    // The chat history and the chat line reached the list; nothing more went out for round 4000.
    runFrames(30);
    EXPECT_EQ(r->chatListSize(), 3);
    for (const auto& p : sent(600)) EXPECT_EQ(p->Body<CSProto::CMD_LOTTERY_BET_ONCS>().roundId, kRound);
    EXPECT_EQ(sent(600).size(), 1u);

    // Leaving through the exit box: the warp to map 1 goes out and the answer brings the hall.
    ASSERT_TRUE(eng::ui::simulateClick(r->wayOut()));
    auto* box = dynamic_cast<MsgBoxUI*>(r->getChildByTag(MsgBoxUI::kExitTag));
    ASSERT_NE(box, nullptr);
    box->pressButton(MsgBoxUI::kOk);
    ASSERT_TRUE(waitFor([&] { return inHall(); }));
    auto warps = sent(204);
    ASSERT_GE(warps.size(), 2u);
    EXPECT_EQ(warps.back()->Body<CSProto::CMD_WARPCS>().mapId, 1);
}

TEST_F(BigWheelRoundEndToEnd, ARoundEndWithoutAnAreaReturnsToTheHallAfterTheGuard) {
    enterRoom();
    BigWheelScene* r = room();
    CSProto::packs end;
    end.cmd = 603;
    auto& m = end.Body<CSProto::CMD_LOTTERY_ROUND_ENDSC>();
    m = {};
    m.round.roundId = kRound;
    m.round.status = 1;
    m.round.countdown = 30;
    m.result = 7;
    gateway.sendRaw(peers::TestGateway::gameFrame(end, gateway.sessionKey()));
    ASSERT_TRUE(waitFor([&] { return r->getStatus() == BigWheelScene::kBetClosed; }));
    EXPECT_FALSE(r->resultReceived());
    ASSERT_TRUE(stepUntil([&] { return inHall(); }, 30 * 60));
    EXPECT_TRUE(tracedStart("room BigWheelScene status 11"));
}

}  // namespace
