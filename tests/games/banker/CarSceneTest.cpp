// The car room on the fake clock with the bundled layout and tables: the late opening of an early
// entry and the countdown, the round end in each phase of a round, zero and non-zero wins, the
// minimum checked on every tap with the no-minimum flag and a charge, the bet sounds by place, the
// pond labels that roll only on a change, and the big-winner panel's pages, swipes and close.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "games/banker/CarScene.h"
#include "games/banker/RoomPorts.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

// Runs a CarScene without a network: SetUp puts lambdas in the room's request hooks, and they
// record each bet and round-id error in the fields below. Tests feed server messages in directly
// (enterMsg, roundEnd, setBetData), step the fake clock, then compare the recorded sends, the
// status and the trace.
class CarSceneTest : public bankertest::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        traceRoom = "CarScene";
        DataManager::getInstance()->setAccUniqKey("car1");
        auto& p = banker::playerFacts();
        // Reads the coins field at call time, so a test can change its balance after SetUp by
        // assigning coins before it enters the room.
        p.coins = [this] { return coins; };
        p.vipLevel = [] { return 3; };
        p.objectId = [] { return 42u; };
        auto& r = banker::roomRequests("car");
        r = {};
        // Each call overwrites the ids, amounts and round, so after several sends the fields
        // describe the last one only; sends counts them all.
        r.bet = [this](const int* ids, const long long* amounts, int n, uint8_t, uint32_t round) {
            sentIds.assign(ids, ids + n);
            sentAmounts.assign(amounts, amounts + n);
            sentRound = round;
            ++sends;
        };
        // Keeps only the first argument, the code; the round and the other fields of the report
        // are not checked.
        r.roundIdError = [this](uint16_t code, uint32_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t) {
            reportCodes.push_back(code);
        };
    }
    // The request hooks capture this fixture, so they are emptied here; otherwise they would
    // outlive the object they write to.
    void TearDown() override {
        banker::roomRequests("car") = {};
        RoomFixture::TearDown();
    }
    // Builds the answer for entering. Value-initialising leaves the own-bet count at 0, so the
    // player starts without stakes unless a test fills them in. Status and countdown are narrowed
    // to uint8_t, so a countdown has to stay within 0 to 255.
    static CSProto::CMD_CAR_ENTERDATASC enterMsg(uint32_t round, int status, int countdown,
                                                 bool noMinimum = false) {
        CSProto::CMD_CAR_ENTERDATASC m{};
        m.mapId = 601;
        m.state.roundIndex = round;
        m.state.status = static_cast<uint8_t>(status);
        m.state.countdown = static_cast<uint8_t>(countdown);
        m.state.jackpotCoins = 123456789;
        m.state.jackpotTime1 = 3725;
        m.state.jackpotTime2 = 59;
        m.noMinimum = noMinimum ? 1 : 0;
        return m;
    }
    // Differs from enterMsg on purpose: the jackpot goes from 123456789 to 223456789 and the
    // second time from 59 to 60, while the first time stays at 3725. The pond test relies on two
    // labels changing and one keeping its text.
    static CSProto::CMD_CAR_ROUND_ENDSC roundEnd(uint32_t round, int badge, long long win = 0) {
        CSProto::CMD_CAR_ROUND_ENDSC m{};
        m.state.roundIndex = round;
        m.state.status = 1;
        m.state.countdown = 30;
        m.state.jackpotCoins = 223456789;
        m.state.jackpotTime1 = 3725;
        m.state.jackpotTime2 = 60;
        m.result = static_cast<uint8_t>(badge);
        m.winnings = win;
        return m;
    }
    CarScene* enter(const CSProto::CMD_CAR_ENTERDATASC& m, long initSeconds = 0) {
        return RoomFixture::enter<CarScene>(m, initSeconds);
    }
    // Reads either label type by node name. A missing node or another type gives "?", since
    // dynamic_cast of null is null, so a wrong name fails the comparison instead of crashing.
    static std::string textOf(CarScene* room, const char* name) {
        eng::Node* n = room->find(name);
        if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(n)) return a->getString();
        if (auto* t = dynamic_cast<eng::ui::Text*>(n)) return t->getString();
        return "?";
    }

    // Well above the 500000 minimum, so a tap is refused for lack of coins only where a test
    // lowers this.
    long long coins = 2000000;
    std::vector<int> sentIds;
    std::vector<long long> sentAmounts;
    uint32_t sentRound = 0;
    int sends = 0;
    std::vector<uint16_t> reportCodes;
};

// Betting ends 3 s before the server's countdown does, and opens at 40 s left. Entering with 55
// waits 55 - 40 = 15 s and then shows 40 - 3 = 37; entering with 30 shows 27 at once; with 2 s of
// initialisation it shows 30 - 2 - 3 = 25.
TEST_F(CarSceneTest, AnEarlyEntryWaitsUntilFortySecondsAreLeftAndTheCountdownFollowsTheEntry) {
    struct Case {
        int countdown;
        long init;
        double waitSeconds;  // in status 0
        const char* shown;   // when betting opens
    } cases[] = {{55, 0, 15, "37"}, {30, 0, 0, "27"}, {30, 2, 0, "25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.countdown);
        director()->reset();
        CarScene* room = enter(enterMsg(600, 1, c.countdown), c.init);
        if (c.waitSeconds > 0) {
            EXPECT_EQ(room->getStatus(), CarScene::kStart);
            // Stops half a second before the opening is due; the next step ends half a second
            // after it, so opening too early or too late both fail.
            runSeconds(c.waitSeconds - 0.5);
            EXPECT_EQ(room->getStatus(), CarScene::kStart);
            runSeconds(1.0);
        }
        ASSERT_EQ(room->getStatus(), CarScene::kBetting);
        EXPECT_EQ(textOf(room, "AtlasLabel_countdown"), c.shown);
    }
    // Three seconds or less: betting on entering, closed on the next frame; a status other than 1
    // sets the end to now.
    director()->reset();
    // 3 - 3 leaves no betting time, so the room is already closed when it is first looked at.
    CarScene* late = enter(enterMsg(610, 1, 3));
    EXPECT_EQ(late->getStatus(), CarScene::kBetClosed);
    director()->reset();
    // With status 2 the 30 s countdown is not used: the deadline equals the current second and the
    // room stays in its start status.
    CarScene* other = enter(enterMsg(620, 2, 30));
    EXPECT_EQ(other->betDeadline(), eng::Clock::wallSeconds());
    EXPECT_EQ(other->getStatus(), CarScene::kStart);
}

// One round end is delivered from three different statuses and has to lead to the same run, stop
// and next round each time.
TEST_F(CarSceneTest, ARoundEndRunsTheRingToItsBadgeFromStartBettingOrTheClosedCount) {
    struct Case {
        const char* when;
        int status;
        bool closeFirst;
    } cases[] = {
        {"start (status 0)", 2, false}, {"betting (status 1)", 1, false}, {"closed (status 2)", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        director()->reset();
        // The trace grows from case to case; clearing it keeps an earlier round's statuses out of
        // the checks at the end of this one.
        trace.clear();
        CarScene* room = enter(enterMsg(600, c.status, 8));
        if (c.closeFirst) {
            // A countdown of 8 gives 8 - 3 = 5 s of betting, so 5.5 s is just past the close.
            runSeconds(5.5);
            ASSERT_EQ(room->getStatus(), CarScene::kBetClosed);
        }
        room->onRoundEnd(roundEnd(600, 74));
        EXPECT_NE(room->getStatus(), CarScene::kBetting);
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() == CarScene::kWinAnimation; }, 40 * 60));
        // The ring's own position and the badge shown to the player are separate values, and both
        // have to agree with the message's result.
        EXPECT_EQ(room->ring().code(room->ring().position()), 74);
        EXPECT_EQ(room->shownBadge(), 74);
        // More than three laps before the stop.
        EXPECT_EQ(room->runSteps(), 3 * room->ring().size() + 1);
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() == CarScene::kBetting; }, 30 * 60));
        // The message carried round 600; the room itself moves on to 601 when the next betting
        // starts.
        EXPECT_EQ(room->getRoundId(), 601u);
        auto s = statuses();
        EXPECT_EQ(std::count(s.begin(), s.end(), CarScene::kResultTimeout), 0);
        // A zero win goes from pay-out straight to betting.
        EXPECT_EQ((std::vector<int>(s.end() - 4, s.end())), (std::vector<int>{5, 6, 7, 1}));
    }
}

// A win of 20000 keeps the room in pay-out while it is counted. The wait is measured from the
// first frame in pay-out to the first in betting, in whole wall seconds, so the 3 and 7 s bounds
// are no finer than a second.
TEST_F(CarSceneTest, ANonZeroWinWaitsForItsCountAtMostSevenSeconds) {
    CarScene* room = enter(enterMsg(600, 1, 8));
    room->onRoundEnd(roundEnd(600, 71, 20000));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == CarScene::kPayOut; }, 40 * 60));
    const time_t paid = eng::Clock::wallSeconds();
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == CarScene::kBetting; }, 10 * 60));
    const double waited = std::difftime(eng::Clock::wallSeconds(), paid);
    EXPECT_GE(waited, 3.0);
    EXPECT_LE(waited, 7.0);
}

// Removes the minimum from the configuration to show that the room still refuses below 500000,
// then that the no-minimum flag or a charge lets the same tap through.
TEST_F(CarSceneTest, TheMinimumIsCheckedOnEveryTapUnlessTheRoomHasNoneAndAChargeLiftsIt) {
    // The shipped configuration without the car room's minimum.
    std::ifstream shipped(std::string(HC_RES_DIR) + "/config/Config.csv", std::ios::binary);
    std::string config, line;
    // rfind(key, 0) can match only at position 0, so it drops just the lines that begin with the
    // key. getline strips the line end, hence the one added back.
    while (std::getline(shipped, line))
        if (line.rfind("car_min_bet_coin", 0) != 0) config += line + "\n";
    roots.write("over/config/Config.csv", config);
    // The edited copy has to be found before the shipped file, and the reload has to come after
    // the path is added. The assertion on the missing key proves that both worked.
    eng::FileUtils::getInstance().addSearchPath(roots.dir() + "/over/", true);
    GameConfig::getInstance()->reloadCfg();
    ASSERT_FALSE(GameConfig::getInstance()->hasKey("car_min_bet_coin"));
    // 100000 below the minimum, so the result of the first tap depends on the flag alone.
    coins = 400000;
    struct Case {
        bool noMinimum;
        bool placed;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noMinimum);
        director()->reset();
        // Clears the toast of an earlier case, so the text read below can only come from this tap.
        ToastUI::resetForTest();
        CarScene* room = enter(enterMsg(600, 1, 30, c.noMinimum));
        ASSERT_EQ(room->getStatus(), CarScene::kBetting);
        EXPECT_EQ(room->tapBet(71), c.placed);
        if (!c.placed) {
            const std::string shown = ToastUI::getInstance()->getShownText();
            // 50万 is 50 x 10000 = 500000, the minimum in force although the key is gone.
            EXPECT_NE(shown.find("50万"), std::string::npos) << shown;
            // A charge of 200000 lifts the snapshot to 600000: the next tap is placed.
            room->onCredit(200000);
            EXPECT_TRUE(room->tapBet(71));
        }
    }
}

// The sound number is the area id less 70: area 71 plays 1 and area 78 plays 8. The last send then
// carries both areas together, not just the latest tap.
TEST_F(CarSceneTest, TheBetSoundFollowsTheButtonsPlaceAndTheBoardGoesOutWithTheAreaIds) {
    CarScene* room = enter(enterMsg(600, 1, 30, true));
    EXPECT_TRUE(room->tapBet(71));
    EXPECT_EQ(room->lastBetSound(), "music/sgj_bt1.ogg");
    EXPECT_TRUE(room->tapBet(78));
    EXPECT_EQ(room->lastBetSound(), "music/sgj_bt8.ogg");
    runSeconds(2);
    EXPECT_GE(sends, 1);
    EXPECT_EQ(sentIds, (std::vector<int>{71, 78}));
    EXPECT_EQ(sentRound, 600u);
    // Own bets of a round neither current nor next report the round-id error with the game code.
    CSProto::PROPERTY bet[] = {{71, 1000}};
    // 601 is the round after the current 600, so its bets are accepted without a status change;
    // 599 is already over and raises the error.
    room->setBetData(601, bet, 1);
    EXPECT_EQ(room->getStatus(), CarScene::kBetting);
    room->setBetData(599, bet, 1);
    EXPECT_EQ(room->getStatus(), CarScene::kRoundIdError);
    // This 601 is the game code, not the round 601 used above; a single entry shows that the call
    // for the next round reported nothing.
    EXPECT_EQ(reportCodes, (std::vector<uint16_t>{601}));
}

// The jackpot is shown in whole ten thousands: 123456789 becomes 12345, and after the round end
// 223456789 becomes 22345.
TEST_F(CarSceneTest, ThePondIsWrittenOnEnteringAndRollsLaterOnlyWhereItsTextChanges) {
    CarScene* room = enter(enterMsg(600, 1, 8));
    EXPECT_EQ(textOf(room, "AtlasLabel_totalbonus"), "12345");
    eng::Node* total = room->find("AtlasLabel_totalbonus");
    eng::Node* time1 = room->find("AtlasLabel_time1");
    eng::Node* time2 = room->find("AtlasLabel_time2");
    // No running action means that the first text was set directly, without a roll.
    EXPECT_EQ(total->getNumberOfRunningActions(), 0u);
    room->onRoundEnd(roundEnd(600, 72));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == CarScene::kBetting; }, 40 * 60));
    EXPECT_EQ(textOf(room, "AtlasLabel_totalbonus"), "12345");  // rolling out
    EXPECT_GT(total->getNumberOfRunningActions(), 0u);
    // 3725 arrived again, so the text is the same and no roll starts.
    EXPECT_EQ(time1->getNumberOfRunningActions(), 0u);
    runSeconds(1);
    // In status 6 the total (22345) and the second time (60 s: 0:1) rolled; the first time kept its
    // text and did not move.
    EXPECT_EQ(textOf(room, "AtlasLabel_totalbonus"), "22345");
    EXPECT_NE(textOf(room, "AtlasLabel_time2"), "");
    // The node's tag holds its resting height. Equality after the roll shows that the label came
    // back exactly, so repeated rounds don't make it drift.
    EXPECT_EQ(time1->getPositionY(), static_cast<float>(time1->getTag()));
    EXPECT_EQ(total->getPositionY(), static_cast<float>(total->getTag()));
    EXPECT_EQ(time2->getPositionY(), static_cast<float>(time2->getTag()));
}

// Checks how rows are split over two pages of four, how swipes move between them and how the panel
// closes. Ten rows fill only 4 + 4 = 8 places, while winnerCount still says 10.
TEST_F(CarSceneTest, TheBigWinnerPanelPagesOnlyBeyondFourRowsAndClosesAfterItsWait) {
    CarScene* room = enter(enterMsg(600, 1, 30));
    auto rows = [](int n) {
        std::vector<CSProto::OneRankData> out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Only the first row gets a rank above 999 and a win large enough for the
            // ten-thousands form; both are read back after the loop.
            out[static_cast<size_t>(i)].position = static_cast<int16_t>(i == 0 ? 1200 : i + 1);
            out[static_cast<size_t>(i)].firstValue = i == 0 ? 1500000 : 5000;
        }
        return out;
    };
    // Gives -1 when the item panel is not found, so a missing list can't pass for an empty one.
    auto itemCount = [room](const char* list) {
        eng::Node* c = NodeHelper::GetChildByNameRecursion(room->find(list), "Panel_itemlist");
        return c ? static_cast<int>(c->getChildrenCount()) : -1;
    };
    for (int n : {4, 5, 10}) {
        SCOPED_TRACE(n);
        auto r = rows(n);
        room->updateWinnerList(r.data(), n);
        EXPECT_EQ(room->winnerCount(), n);
        EXPECT_EQ(itemCount("Panel_list1"), std::min(n, 4));
        // 4 rows leave 0 for the second page, 5 leave 1, and 10 leave 6, capped at 4.
        EXPECT_EQ(itemCount("Panel_list2"), std::min(std::max(n - 4, 0), 4));
        EXPECT_EQ(room->find("Button_winnerrolright")->isVisible(), n > 4);
        room->openWinnerPanel();
        // The tabs are locked while the panel slides.
        auto* tab = dynamic_cast<eng::ui::Widget*>(
            NodeHelper::GetChildByNameRecursion(room->find("Panel_list1"), "Button_bigwinner"));
        ASSERT_NE(tab, nullptr);
        EXPECT_FALSE(tab->isEnabled());
        runSeconds(0.3);
        ASSERT_TRUE(room->winnerPanelOpen());
        EXPECT_TRUE(tab->isEnabled());
        room->swipeWinnerList(50);  // a left swipe
        runSeconds(0.5);
        // With four rows there is no second page, so the left swipe has to leave the panel on page
        // 0.
        EXPECT_EQ(room->winnerPage(), n > 4 ? 1 : 0);
        if (n > 4) {
            // Returning to page 0 is needed before the closing swipe below: from page 1 a right
            // swipe only turns the page back.
            room->swipeWinnerList(-50);  // back
            runSeconds(0.5);
            EXPECT_EQ(room->winnerPage(), 0);
        }
        room->swipeWinnerList(-50);  // a right swipe on page 0 closes
        runSeconds(0.3);
        EXPECT_FALSE(room->winnerPanelOpen());
    }
    // The first row's rank above 999 shows 999 and its win in ten thousands.
    eng::Node* first =
        NodeHelper::GetChildByNameRecursion(room->find("Panel_list1"), "Panel_itemlist")->getChildren()[0];
    EXPECT_EQ(
        dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(first, "Label_rank"))->getString(),
        "999");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(first, "Label_wincoin"))
                  ->getString(),
              "150万");
    // Left alone, an open panel closes after the wait plus at most half a second.
    room->swipePond(30);
    runSeconds(0.3);
    ASSERT_TRUE(room->winnerPanelOpen());
    // Counted from the swipe that opened it, this check falls at 0.3 + wait - 0.5, which is 0.2 s
    // before the wait is over. The next falls 1.1 s after it, leaving room for the extra half
    // second and the closing slide.
    runSeconds(room->winnerWaitSeconds() - 0.5);
    EXPECT_TRUE(room->winnerPanelOpen());
    runSeconds(1.3);
    EXPECT_FALSE(room->winnerPanelOpen());
}

}  // namespace

namespace {

// Betting closes after 5 s and the ring rolls with no result to stop at. The room gives up about
// 20 s later: still there at 19.5 s, back in the hall within the next 2 s.
TEST_F(CarSceneTest, WithoutARoundEndTheRingStopsOnBadge78AndTheRoomReturnsToTheHall) {
    CarScene* room = enter(enterMsg(600, 1, 8));
    eng::RefPtr<CarScene> kept(room);  // read after the hall has replaced it
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == CarScene::kRolling; }, 10 * 60));
    runSeconds(19.5);
    EXPECT_FALSE(inHall());
    ASSERT_TRUE(stepUntil([&] { return inHall(); }, 2 * 60));
    EXPECT_EQ(room->resultBadge(), CarScene::kMissingBadge);
    auto s = statuses();
    // The timeout status is entered once, so the return to the hall is not started again on later
    // frames.
    EXPECT_EQ(std::count(s.begin(), s.end(), CarScene::kResultTimeout), 1);
    // A round end of a later round while rolling counts the same.
    director()->reset();
    trace.clear();
    CarScene* other = enter(enterMsg(700, 1, 8));
    ASSERT_TRUE(stepUntil([&] { return other->getStatus() == CarScene::kRolling; }, 10 * 60));
    // Round 702 can't settle round 700, whose own result has evidently been missed, so the status
    // changes at once without waiting for the 20 s.
    other->onRoundEnd(roundEnd(702, 71));
    EXPECT_EQ(other->getStatus(), CarScene::kResultTimeout);
    // An earlier one is dropped.
    director()->reset();
    CarScene* third = enter(enterMsg(800, 1, 30));
    // 799 is below the current 800: its result belongs to a finished round and must not close the
    // betting that is open.
    third->onRoundEnd(roundEnd(799, 71));
    EXPECT_EQ(third->getStatus(), CarScene::kBetting);
}

}  // namespace

namespace {

// The comparison is inclusive: 500000 is enough and 499999 is not.
TEST_F(CarSceneTest, ATapExactlyAtTheMinimumIsPlacedOneCoinBelowIsNot) {
    struct Row {
        long long coins;
        bool placed;
    } rows[] = {{500000, true}, {499999, false}, {500001, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.coins);
        director()->reset();
        // Set before entering, because the room works from a snapshot of the balance and not from
        // this field at each tap.
        coins = r.coins;
        CarScene* room = enter(enterMsg(600, 1, 30));
        ASSERT_EQ(room->minCoins(), 500000);
        EXPECT_EQ(room->tapBet(71), r.placed);
        // The book is indexed by area id less 71, so index 0 is area 71. One placed tap stakes one
        // selected chip; a refused one must leave the stake at 0.
        EXPECT_EQ(room->book().bet(0), r.placed ? room->getBetCoinNum() : 0);
    }
}

// The first tap is sent at once and a second one soon after is held back. Closing on the local
// deadline has to flush the held one, or the server would miss a stake that the player sees on the
// board.
TEST_F(CarSceneTest, APendingSendGoesOutAtTheLocalCloseAndNoBetLeavesAfterTheRoundEnd) {
    CarScene* room = enter(enterMsg(600, 1, 12, true));
    ASSERT_TRUE(stepToJustBeforeClose(room->betDeadline()));
    ASSERT_EQ(room->getStatus(), CarScene::kBetting);
    EXPECT_TRUE(room->tapBet(72));
    ASSERT_EQ(sends, 1);
    EXPECT_TRUE(room->tapBet(72));
    EXPECT_TRUE(room->sendPending());
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == CarScene::kBetClosed; }, 60));
    ASSERT_EQ(sends, 2);
    EXPECT_EQ(sentRound, 600u);
    EXPECT_EQ(sentIds, (std::vector<int>{72}));
    // Two chips, not one: a send carries the whole stake of an area, so it replaces the earlier
    // amount and is not added to it.
    EXPECT_EQ(sentAmounts, (std::vector<long long>{2 * room->getBetCoinNum()}));
    room->onRoundEnd(roundEnd(600, 73));
    runSeconds(2);
    EXPECT_EQ(sends, 2);
}

// Unlike the local close, a round end discards the held send, because the server has already
// settled the round. Two taps are needed: the first goes out at once, only the second waits.
TEST_F(CarSceneTest, ARoundEndWhileBettingClosesItAndDropsTheWaitingSend) {
    CarScene* room = enter(enterMsg(600, 1, 30, true));
    EXPECT_TRUE(room->tapBet(71));
    EXPECT_TRUE(room->tapBet(71));
    ASSERT_EQ(sends, 1);
    ASSERT_TRUE(room->sendPending());
    room->onRoundEnd(roundEnd(600, 73));
    EXPECT_EQ(room->getStatus(), CarScene::kBetClosed);
    EXPECT_FALSE(room->sendPending());
    runSeconds(2);
    EXPECT_EQ(sends, 1);
}

TEST_F(CarSceneTest, TheDelayedOpeningIsStoppedByARoundEndAndByLeaving) {
    // 55 s left: betting opens 15 s later, unless the round ends first or the player leaves.
    {
        SCOPED_TRACE("a round end while waiting");
        CarScene* room = enter(enterMsg(600, 1, 55));
        ASSERT_EQ(room->getStatus(), CarScene::kStart);
        ASSERT_NE(room->getActionByTag(CarScene::kTagOpen), nullptr);
        room->onRoundEnd(roundEnd(600, 73));
        // Checked before time is stepped: the round end itself removes the timer action, it does
        // not merely ignore it when it fires.
        EXPECT_EQ(room->getActionByTag(CarScene::kTagOpen), nullptr);
        // One second past the 15 s wait, so a timer that had survived would have opened betting by
        // now.
        runSeconds(16);
        // Every opening of betting comes from the end of a pay-out (startRound), none from the timer.
        auto s = statuses();
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == CarScene::kBetting) {
                // Stops the test before s[i - 1] would wrap around at index 0.
                ASSERT_GT(i, 0u);
                EXPECT_EQ(s[i - 1], CarScene::kPayOut) << "betting opened at status entry " << i;
            }
    }
    {
        SCOPED_TRACE("leaving through the exit box");
        director()->reset();
        // The first block may have traced betting statuses of its own, and the count at the end
        // expects none.
        trace.clear();
        CarScene* room = enter(enterMsg(700, 1, 55));
        ASSERT_TRUE(eng::ui::simulateClick(room->wayOut()));
        auto* box = dynamic_cast<MsgBoxUI*>(room->getChildByTag(MsgBoxUI::kExitTag));
        ASSERT_NE(box, nullptr);
        // Confirming the box has to remove the opening timer at once; otherwise betting could open
        // while the player is on the way out.
        box->pressButton(MsgBoxUI::kOk);
        EXPECT_EQ(room->getActionByTag(CarScene::kTagOpen), nullptr);
        runSeconds(16);
        EXPECT_EQ(room->getStatus(), CarScene::kStart);
        auto s = statuses();
        EXPECT_EQ(std::count(s.begin(), s.end(), CarScene::kBetting), 0);
    }
}

// Own bets arrive by two routes, and both have to drop a negative amount while keeping the valid
// area beside it. Accepting -900000 with 2000 would make the total -898000.
TEST_F(CarSceneTest, NegativeOwnBetsFromTheServerAreRefusedForTheirArea) {
    struct Row {
        const char* when;
        bool atEntry;
    } rows[] = {{"the enter answer (1001)", true}, {"a refresh (1004)", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.when);
        director()->reset();
        trace.clear();
        CSProto::CMD_CAR_ENTERDATASC m = enterMsg(600, 1, 30, true);
        CSProto::PROPERTY own[] = {{72, -900000}, {73, 2000}};
        // The entry route needs the bets inside the message before the room exists; the refresh
        // route sends the same two after entering.
        if (r.atEntry) {
            m.ownBets.count = 2;
            m.ownBets.items[0] = own[0];
            m.ownBets.items[1] = own[1];
        }
        CarScene* room = enter(m);
        if (!r.atEntry) room->setBetData(600, own, 2);
        EXPECT_EQ(room->book().bet(1), 0);
        EXPECT_EQ(room->book().bet(2), 2000);
        EXPECT_EQ(room->book().total(), 2000);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "room CarScene: own bet -900000 on area 72 refused"),
                  1);
        // A negative stake must not raise the coins shown above what the player really has.
        EXPECT_LE(std::stoll(textOf(room, "Label_minecoin")), coins);
    }
}

// The repeats carry badge 75 instead of 73, so the badge shown tells which message was used: the
// first one wins.
TEST_F(CarSceneTest, ARoundEndDeliveredTwiceRunsItsRoundOnce) {
    CarScene* room = enter(enterMsg(600, 1, 30, true));
    room->onRoundEnd(roundEnd(600, 73, 0));
    room->onRoundEnd(roundEnd(600, 75, 0));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == CarScene::kBetting; }, 40 * 60));
    // By now the room is in round 601, so this third copy is a past round's result and must not
    // disturb the new betting.
    room->onRoundEnd(roundEnd(600, 75, 0));
    EXPECT_EQ(room->getStatus(), CarScene::kBetting);
    EXPECT_EQ(room->getRoundId(), 601u);
    EXPECT_EQ(room->shownBadge(), 73);
    auto s = statuses();
    // One stop and one pay-out show that the duplicate was not queued to run after the first.
    EXPECT_EQ(std::count(s.begin(), s.end(), CarScene::kStopping), 1);
    EXPECT_EQ(std::count(s.begin(), s.end(), CarScene::kPayOut), 1);
}

}  // namespace
