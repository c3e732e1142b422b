// The bull fight over the link, against the test gateway on loopback with bull_road.txt: the warp to
// the room brings its enter answer (1701) with the chat history, the banker queue (the player in it:
// the keep-alive goes out) and the rank list; a tap during betting goes out as 1703 with the whole
// stake per area, the chip and the round; the answers (1703, 1713, 1708, chat, 1709, 1702) run the
// deal, the reveal and the result panel into the next round's betting; the banker sign-up and quit
// are answered; the quit panel sends the warp to the hall.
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
#include "games/banker/HBullFightScene.h"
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

constexpr uint16_t kBullScene = 1701;
constexpr uint32_t kRound = 7000;

class BullRoundEndToEnd : public bankertest::LoopbackRoomFixture {
protected:
    void SetUp() override {
        LoopbackRoomFixture::SetUp();
        banker::playerFacts().coins = [] { return 12345678LL; };
        banker::playerFacts().vipLevel = [] { return 3; };
        banker::playerFacts().objectId = [] { return 42u; };
        DataManager::getInstance()->setAccUniqKey("acct9");
        startLink({"bull_road.txt", kBullScene, &registerBullFightScene});
    }
    HBullFightScene* room() const { return running<HBullFightScene>(); }
    void enterRoom() {
        ASSERT_NE(warpInto<HBullFightScene>(), nullptr);  // the hall's card
        ASSERT_EQ(room()->getStatus(), HBullFightScene::kBet);
        ASSERT_EQ(room()->getRoundId(), kRound);
    }
};

TEST_F(BullRoundEndToEnd, ARoundFromTheWarpToTheNextBettingAndOutThroughTheQuitPanel) {
    enterRoom();
    HBullFightScene* r = room();
    // The queue with the player in it: the keep-alive goes out.
    ASSERT_TRUE(waitFor([&] { return !sent(1707).empty(); }));
    // The default chip on the first area.
    ASSERT_TRUE(eng::ui::simulateClick(r->firstAreaButton()));
    // The batch goes out after its quiet wait; the answers come back.
    runSeconds(1.0);
    ASSERT_TRUE(waitFor([&] { return r->ownTotal() > 0 && r->currentBanker().rounds == 4; }));
    auto bets = sent(1703);
    ASSERT_EQ(bets.size(), 1u);
    const auto& b = bets[0]->Body<CSProto::CMD_BULL_BET_ONCS>();
    EXPECT_EQ(b.roundIndex, kRound);
    EXPECT_EQ(b.betUnit, r->selectedChip() - 1);
    ASSERT_EQ(b.bets.count, 4);
    EXPECT_EQ(b.bets.items[0].value, r->stake(0));
    EXPECT_GT(r->stake(0), 0);
    EXPECT_EQ(r->ownTotal(), r->stake(0));
    // Other players' chips fly in over 3 s to the room's total.
    ASSERT_TRUE(stepUntil([&] { return r->areaTotal(0) == 5000000; }, 4 * 60));
    EXPECT_GT(r->chipsIn(1), 1);
    // The round's end waits for the countdown, then the deal, the reveal and the result panel. A
    // tap during the reveal places and sends nothing (checked on the wire once later requests have
    // arrived: the link keeps their order).
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == HBullFightScene::kReveal; }, 40 * 60));
    const long long stakeBefore = r->stake(0);
    ASSERT_TRUE(eng::ui::simulateClick(r->firstAreaButton()));
    EXPECT_EQ(r->stake(0), stakeBefore);
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == HBullFightScene::kClosing; }, 40 * 60));
    EXPECT_TRUE(tracedStart("room HBullFightScene result round 7000 hands 3 5 0 10 7 win 2000"));
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == HBullFightScene::kBet; }, 40 * 60));
    EXPECT_EQ(r->getRoundId(), kRound + 1);
    EXPECT_EQ(r->stake(0), 0);
    // The record took the history line, the room line and the notice; the held notice was released.
    runFrames(20);
    EXPECT_EQ(r->recordSize(), 3);
    // A sign-up with fewer coins than the banker minimum (20000000) sends nothing; a quit goes out.
    r->signupBanker();
    r->quitBanker();
    ASSERT_TRUE(waitFor([&] { return !sent(1705).empty(); }));
    EXPECT_TRUE(sent(1704).empty());
    // Out through the quit panel.
    ASSERT_TRUE(eng::ui::simulateClick(r->wayOut()));
    ASSERT_TRUE(eng::ui::simulateClick(r->quitButton()));
    ASSERT_TRUE(waitFor([&] { return inHall(); }));
    auto warps = sent(204);
    ASSERT_GE(warps.size(), 2u);
    EXPECT_EQ(warps.back()->Body<CSProto::CMD_WARPCS>().mapId, 1);
    EXPECT_EQ(sent(1703).size(), 1u);
}

}  // namespace
