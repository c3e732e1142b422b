// A whole round of the fruit machine over the link, against the test gateway on loopback: the
// warp to the room brings its enter answer (701), which makes the room; a tap during betting goes
// out as 700 with the whole stake, the unit and the round id and is answered (700, 704); the round
// end (703) runs the light and the next round's betting opens with round R + 1; the exit box sends
// the warp to the hall. Without a round end the room returns to the hall after its guard.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "LoopbackRoomFixture.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "core/TC_Tea.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/SlotScene.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "support/EngineFixture.h"
#include "ui/MsgBoxUI.h"
#include "ui/ToastUI.h"

namespace {

constexpr uint16_t kFruitScene = 301;
constexpr uint16_t kFruitMap = 3001;
constexpr uint32_t kRound = 5000;

class SlotRoundEndToEnd : public bankertest::LoopbackRoomFixture {
protected:
    void SetUp() override {
        LoopbackRoomFixture::SetUp();
        banker::playerFacts().coins = [] { return 1000000LL; };
        banker::playerFacts().vipLevel = [] { return 3; };
        startLink({scripted ? "fruit_round.txt" : "", kFruitScene, &registerSlotScene},
                  [this] { installReplies(); });
    }
    void installReplies() {
        gateway.setAuthAnswer(0, "ok", "fruit-session");
        gateway.setReply(204, [this](const peers::TestGateway::Received& r) {
            auto warp = decode(r);
            std::vector<std::string> out;
            if (!warp) return out;
            uint16_t map = static_cast<uint16_t>(warp->Body<CSProto::CMD_WARPCS>().mapId);
            if (map == kFruitScene) {
                CSProto::packs enter;
                enter.cmd = 701;
                auto& m = enter.Body<CSProto::CMD_VELKORA_ENTERDATASC>();
                m = {};
                m.mapId = kFruitMap;
                m.state.roundIndex = kRound;
                m.state.status = 1;
                m.state.countdown = 12;
                m.bettingAllowed = 1;
                out.push_back(peers::TestGateway::gameFrame(enter, gateway.sessionKey()));
            } else if (map == 1) {
                CSProto::packs back;
                back.cmd = 204;
                back.Body<CSProto::CMD_WARPSC>() = {};
                back.Body<CSProto::CMD_WARPSC>().mapId = 1;
                out.push_back(peers::TestGateway::gameFrame(back, gateway.sessionKey()));
            }
            return out;
        });
        gateway.setReply(700, [this](const peers::TestGateway::Received& r) {
            auto bet = decode(r);
            std::vector<std::string> out;
            if (!bet) return out;
            const auto& b = bet->Body<CSProto::CMD_VELKORA_BET_ONCS>();
            long long total = 0;
            CSProto::packs refresh;
            refresh.cmd = 704;
            auto& own = refresh.Body<CSProto::CMD_VELKORA_REFRESH_SELF_BETSC>();
            own = {};
            own.roundIndex = b.roundIndex;
            own.ownBets.count = b.bets.count;
            for (int i = 0; i < b.bets.count; ++i) {
                own.ownBets.items[i] = b.bets.items[i];
                total += b.bets.items[i].value;
            }
            own.ownTotal = static_cast<int32_t>(total);
            CSProto::packs answer;
            answer.cmd = 700;
            answer.Body<CSProto::CMD_VELKORA_BET_ONSC>() = {};
            answer.Body<CSProto::CMD_VELKORA_BET_ONSC>().ownTotal = static_cast<int32_t>(total);
            bool first = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                first = bets.empty();
                bets.push_back({b.betUnit, b.roundIndex,
                                std::vector<CSProto::PROPERTY>(b.bets.items, b.bets.items + b.bets.count)});
            }
            out.push_back(peers::TestGateway::gameFrame(answer, gateway.sessionKey()));
            // The board as the server holds it, once (a refresh makes the room send its board again).
            if (first) out.push_back(peers::TestGateway::gameFrame(refresh, gateway.sessionKey()));
            return out;
        });
    }
    SlotScene* room() const { return running<SlotScene>(); }
    size_t betCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return bets.size();
    }
    void sendRoundEnd(uint32_t round, int result) {
        CSProto::packs end;
        end.cmd = 703;
        auto& m = end.Body<CSProto::CMD_VELKORA_ROUND_ENDSC>();
        m = {};
        m.state.roundIndex = round;
        m.state.status = 1;
        m.state.countdown = 30;
        m.result = static_cast<uint8_t>(result);
        gateway.sendRaw(peers::TestGateway::gameFrame(end, gateway.sessionKey()));
    }
    void enterRoom() {
        ASSERT_NE(warpInto<SlotScene>(), nullptr);  // the hall's card
        ASSERT_EQ(room()->getStatus(), SlotScene::kBetting);
        ASSERT_EQ(room()->getRoundId(), kRound);
    }

    struct Bet {
        int unit;
        uint32_t round;
        std::vector<CSProto::PROPERTY> bets;
    };
    bool scripted = false;
    std::mutex mutex;
    std::vector<Bet> bets;
};

TEST_F(SlotRoundEndToEnd, OneRoundFromTheHallsWarpToTheNextBettingPhaseAndBack) {
    enterRoom();
    SlotScene* r = room();
    ASSERT_TRUE(r->addBetCoin(r->getBetCoinNum(), 0, true));
    ASSERT_TRUE(waitFor([&] { return betCount() == 1; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(bets[0].round, kRound);
        EXPECT_EQ(bets[0].unit, r->getBetUnit());
        ASSERT_EQ(bets[0].bets.size(), 1u);
        EXPECT_EQ(bets[0].bets[0].type, 31);
        EXPECT_EQ(bets[0].bets[0].value, r->getBetCoinNum());
    }
    // The refresh (704) of the current round keeps the board as the server holds it.
    ASSERT_TRUE(waitFor(
        [&] { return r->book().bet(0) == r->getBetCoinNum() && r->getStatus() == SlotScene::kBetting; },
        200000));
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == SlotScene::kRolling; }, 15 * 60));
    sendRoundEnd(kRound, 24);
    ASSERT_TRUE(waitFor([&] { return r->getStatus() == SlotScene::kResultKnown; }));
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == SlotScene::kBetting; }, 40 * 60));
    EXPECT_EQ(r->getRoundId(), kRound + 1);
    EXPECT_FALSE(r->book().hasBetThisRound());
    EXPECT_TRUE(r->book().hasLastBets());

    // Leaving through the exit box: the warp to map 1 goes out and is answered.
    size_t before = gateway.receivedCount();
    auto* box = dynamic_cast<MsgBoxUI*>(r->getChildByTag(MsgBoxUI::kExitTag));
    EXPECT_EQ(box, nullptr);
    eng::ui::Widget* back = dynamic_cast<eng::ui::Widget*>(
        r->getLayoutRoot()->getChildByName("Panel_top")->getChildByName("Button_back"));
    ASSERT_NE(back, nullptr);
    eng::ui::simulateClick(back);
    box = dynamic_cast<MsgBoxUI*>(r->getChildByTag(MsgBoxUI::kExitTag));
    ASSERT_NE(box, nullptr);
    box->pressButton(MsgBoxUI::kOk);
    // The server's warp answer brings the hall.
    ASSERT_TRUE(waitFor([&] { return inHall(); }));
    bool warped = false;
    auto all = gateway.received();
    for (size_t i = before; i < all.size(); ++i) warped |= all[i].gameCmd == 204;
    EXPECT_TRUE(warped);
}

TEST_F(SlotRoundEndToEnd, WithoutARoundEndTheRoomReturnsToTheHallAfterItsGuard) {
    enterRoom();
    SlotScene* r = room();
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == SlotScene::kRolling; }, 15 * 60));
    ASSERT_TRUE(stepUntil([&] { return inHall(); }, 25 * 60));
    bool toldMissing = false;
    for (const auto& l : trace) toldMissing |= l == "room SlotScene status 9";
    EXPECT_TRUE(toldMissing);
}

class ScriptedFruitRound : public SlotRoundEndToEnd {
protected:
    ScriptedFruitRound() { scripted = true; }
};

TEST_F(ScriptedFruitRound, TheGatewayScriptPlaysARoundWithChatBankerChargeAndTopWinner) {
    enterRoom();
    SlotScene* r = room();
    // The enter answer's banker and the refresh's totals; the queue of two.
    EXPECT_TRUE(r->bankerQueue().present());
    EXPECT_EQ(r->bankerQueue().current().name, "庄家甲");
    ASSERT_TRUE(
        waitFor([&] { return r->book().roomTotal(0) == 300000 && r->bankerQueue().list().size() == 2; }));
    long long shownBefore = r->book().shown();
    ASSERT_TRUE(r->addBetCoin(r->getBetCoinNum(), 2, true));
    // The answers: the board as the server holds it, the charge during betting, then the round end.
    ASSERT_TRUE(waitFor([&] { return r->getStatus() != SlotScene::kBetting; }));
    EXPECT_EQ(r->book().bet(2), r->getBetCoinNum());
    EXPECT_EQ(r->book().shown(), shownBefore - r->getBetCoinNum() + 500);
    EXPECT_EQ(r->getResultIndex(), 3);
    ASSERT_TRUE(stepUntil([&] { return r->getStatus() == SlotScene::kBetting; }, 40 * 60));
    EXPECT_EQ(r->getRoundId(), kRound + 1);
    runFrames(30);
    // History lines, the chat line and the banker's balance line reached the list.
    EXPECT_EQ(r->chatListSize(), 4);
    bool winnerShown = false, banner = false;
    for (const auto& l : trace) {
        winnerShown |= l.rfind("room SlotScene top winner 大赢家", 0) == 0;
        banner |= l == "room SlotScene banker banner fruit_balance_noti_w";
    }
    EXPECT_TRUE(winnerShown);
    EXPECT_TRUE(banner);
}

}  // namespace
