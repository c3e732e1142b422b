// The big wheel room on the fake clock with the bundled layout and tables: the opening of betting
// and its countdown, the round-id rule of round ends and server bets, the wheels' stops for the
// results (the windmill's two small wheels, a result without an area), the win count-up, the
// settle's end, betting in units (the limit, the cap, the unit switch, the request), and the room's
// displays (pool, records, windmill bars, hero list, online pages).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "core/DataManager.h"
#include "core/GameText.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/ProgressTimer.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "games/banker/BigWheelScene.h"
#include "games/banker/RoomPorts.h"
#include "ui/ToastUI.h"

namespace {

// The request hands over bare pointers, so the fixture copies ids and units into vectors here. The
// two run in parallel: ids[k] is the server's area and units[k] its count of units, not of coins.
struct SentBet {
    std::vector<int> ids;
    std::vector<long long> units;
    int unit;
    uint32_t round;
};

// Starts from a zeroed message, so a field that a test does not set, such as the windmill's
// charge, is 0. Status and countdown are narrowed to one byte, which keeps usable countdowns below
// 256.
CSProto::LotteryAllData allData(uint32_t round, int status, int countdown) {
    CSProto::LotteryAllData d{};
    d.roundId = round;
    d.status = static_cast<uint8_t>(status);
    d.countdown = static_cast<uint8_t>(countdown);
    return d;
}

// The room talks to the game through ports, and this fixture fills them with lambdas over its own
// members. A test changes coins or vip and the room sees it at its next question; what the room
// sends lands in bets, reports and pages.
class BigWheelSceneTest : public bankertest::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        traceRoom = "BigWheelScene";
        // The account key is the prefix of the stored settings. The tutorial key set below starts
        // with the same "acct1", so the two must be changed together or the tutorial opens over
        // the room.
        DataManager::getInstance()->setAccUniqKey("acct1");
        // The tutorial stays closed.
        eng::UserDefault::getInstance().setIntegerForKey("acct1_iNewGuideSteps", 2);
        auto& p = banker::playerFacts();
        // Captures this and not the value, so a test that assigns coins after SetUp is still
        // heard. The vip port works the same way.
        p.coins = [this] { return coins; };
        p.vipLevel = [this] { return vip; };
        p.name = [] { return std::string("player"); };
        auto& r = banker::wheelRequests();
        r.bet = [this](const int* ids, const long long* units, int n, uint8_t unit, uint32_t round) {
            bets.push_back(
                {std::vector<int>(ids, ids + n), std::vector<long long>(units, units + n), unit, round});
        };
        // Keeps four of the eight arguments in the order of Report's fields, because the struct is
        // filled by position. The three byte arguments carry nothing that a test checks.
        r.roundIdError = [this](uint16_t code, uint32_t round, uint8_t, uint8_t, uint8_t, uint32_t cmd,
                                uint32_t lastRound) {
            reports.push_back({code, round, cmd, lastRound});
        };
        r.onlinePage = [this](int32_t roomId, int16_t page) { pages.emplace_back(roomId, page); };
    }
    // Enters through the base fixture with map and room both 201. That number comes back in the
    // round-id report's code and in the online page request, so tests that compare with 201 depend
    // on it.
    BigWheelScene* enter(uint32_t round, int status, int countdown, uint8_t unit = 0) {
        CSProto::CMD_LOTTERY_ENTERSC m{};
        m.mapId = 201;
        m.roomId = 201;
        m.round = allData(round, status, countdown);
        m.lastBetUnit = unit;
        return RoomFixture::enter<BigWheelScene>(m);
    }
    // The id is that of the round that has ended, while status 1 and the countdown belong to the
    // round after it: an end for 1100 makes the room expect 1101. The win is cast to the wire's
    // signed field, so 0xffffffff travels as -1 with its bits unchanged.
    static CSProto::CMD_LOTTERY_ROUND_ENDSC roundEnd(uint32_t round, int result, int multiplier = 0,
                                                     uint32_t win = 0, int countdown = 40) {
        CSProto::CMD_LOTTERY_ROUND_ENDSC m{};
        m.round = allData(round, 1, countdown);
        m.result = static_cast<uint8_t>(result);
        m.windmillStep = static_cast<uint8_t>(multiplier);
        m.winnings = static_cast<int32_t>(win);
        return m;
    }
    // A dynamic_cast of a null node gives null, so a wrong number or a node that is no text yields
    // "?" and fails the comparison with a readable value instead of crashing.
    static std::string label(BigWheelScene* room, int id) {
        auto* t = dynamic_cast<eng::ui::Text*>(room->getNode(id));
        return t ? t->getString() : "?";
    }
    // Toasts queue behind one another, so the text may be the current message or still wait. A
    // toast that has already gone is not found, so ask soon after the action that raises it.
    static bool toasted(const std::string& text) {
        const ToastUI* t = ToastUI::getInstance();
        if (t->getCurrentMsg().text == text) return true;
        for (const auto& m : t->getQueue())
            if (m.text == text) return true;
        return false;
    }
    // Runs until the room is betting again after a round end (at most 30 s).
    bool untilBetting(BigWheelScene* room) {
        // The limit is in frames, 60 to the second. Call this after a round end has closed
        // betting: a room that is still in its old betting stage meets the condition without
        // having played the round.
        return stepUntil([&] { return room->getStatus() == BigWheelScene::kBetting; }, 30 * 60);
    }
    // The field order is that of the push_back in SetUp, which fills the struct by position. cmd
    // is the number of the message that carried the unexpected round id.
    struct Report {
        uint16_t code;
        uint32_t round, cmd, lastRound;
    };

    long long coins = 10000000;
    int vip = 3;
    std::vector<SentBet> bets;
    std::vector<Report> reports;
    std::vector<std::pair<int32_t, int16_t>> pages;
};

TEST_F(BigWheelSceneTest, FiftyFiveSecondsLeftWaitsFifteenThirtyOpensAtOnce) {
    BigWheelScene* room = enter(500, 1, 55);
    ASSERT_NE(room, nullptr);
    // Betting opens when 40 s are left, so 55 s on entry means a wait of 55 - 40 = 15 s. The two
    // runs below stop at 14.5 s and 15.5 s, on either side of it.
    EXPECT_EQ(room->getStatus(), BigWheelScene::kWaiting);
    runSeconds(14.5);
    EXPECT_EQ(room->getStatus(), BigWheelScene::kWaiting);
    runSeconds(1.0);
    ASSERT_EQ(room->getStatus(), BigWheelScene::kBetting);
    // The label counts to the local close and not to the server's end: 40 s left at the opening,
    // less 3 s, gives 37.
    EXPECT_EQ(label(room, 4), "00:37");

    director()->reset();
    BigWheelScene* soon = enter(600, 1, 30);
    EXPECT_EQ(soon->getStatus(), BigWheelScene::kBetting);
    // With 30 s left there is no wait, and the label again takes off the three seconds: 30 - 3 =
    // 27.
    EXPECT_EQ(label(soon, 4), "00:27");
    EXPECT_EQ(soon->getRoundId(), 600u);
    // Betting closes three seconds before the server's end.
    runSeconds(25.5);
    EXPECT_EQ(soon->getStatus(), BigWheelScene::kBetting);
    // 25.5 + 2.0 = 27.5 s have now passed, half a second beyond the local close at 27 s.
    runSeconds(2.0);
    EXPECT_NE(soon->getStatus(), BigWheelScene::kBetting);
    // Compares by order, since the statuses are numbered in the order of a round. The last one
    // traced must be the close or a later one, so a fall back to waiting would fail here.
    EXPECT_EQ(statuses().back() >= BigWheelScene::kBetClosed, true);
}

TEST_F(BigWheelSceneTest, RoundEndsOfEarlierCurrentAndLaterRounds) {
    // The same message means different things by the room's state and the distance of the ids.
    // Entered while betting, the room on 700 takes 700, ignores 699 and leaves on 701. Entered
    // during the wheel it takes 700 and also 705, because it has no betting of its own that a
    // newer id could contradict.
    struct Case {
        const char* what;
        int enterStatus;    // the server's status byte at entry (0: the wheel is turning)
        uint32_t endRound;  // the round end's id (the room is on 700)
        int statusAfter;
        bool toHall;
    } cases[] = {
        {"an earlier round is ignored", 1, 699, BigWheelScene::kBetting, false},
        {"the current round closes betting at once", 1, 700, BigWheelScene::kBetClosed, false},
        {"a later round while betting is a round-id error", 1, 701, BigWheelScene::kRoundIdError, true},
        {"entered during the wheel: the wheel opens", 0, 700, BigWheelScene::kWheelStopping, false},
        {"entered during the wheel: a newer round end still applies", 0, 705, BigWheelScene::kWheelStopping,
         false},
    };
    for (const auto& c : cases) {
        director()->reset();
        // Reports and trace belong to the fixture and outlive a room, so they are emptied for each
        // case. Otherwise the count of one report would include those of an earlier case.
        reports.clear();
        trace.clear();
        BigWheelScene* room = enter(700, c.enterStatus, 30);
        ASSERT_NE(room, nullptr) << c.what;
        room->onRoundEnd(roundEnd(c.endRound, 3));
        // Read before any frame has run, so the change of status must happen inside onRoundEnd
        // itself and not on a later tick.
        EXPECT_EQ(room->getStatus(), c.statusAfter) << c.what;
        // Leaving replaces the running scene, and this frame lets the director carry that out
        // before inHall is asked.
        runFrames(1);
        EXPECT_EQ(inHall(), c.toHall) << c.what;
        if (c.toHall) {
            ASSERT_EQ(reports.size(), 1u) << c.what;
            EXPECT_EQ(reports[0].code, 201);
            // 603 is the round end's own message number. The test of server bets below expects 606
            // for the same error raised by a bet refresh.
            EXPECT_EQ(reports[0].cmd, 603u);
            EXPECT_EQ(reports[0].lastRound, c.endRound);
        }
    }
}

TEST_F(BigWheelSceneTest, ServerBetsOfTheNextRoundAreIgnoredButStillToastAndRecordThemselves) {
    BigWheelScene* room = enter(800, 1, 30);
    ASSERT_NE(room, nullptr);
    // The room is on 800 and the message names 801. The next round's id is no error: the bets stay
    // out of the book, yet the message's number and round are remembered and the failure toast
    // comes.
    CSProto::CMD_LOTTERY_REFRESH_SELF_BETSC m{};
    m.roundId = 801;
    m.ownBets.count = 1;
    // The server numbers areas its own way: type 5 is local area 0 and type 8 is local area 6, the
    // windmill. The value counts units.
    m.ownBets.items[0].type = 5;
    m.ownBets.items[0].value = 7;
    room->onOwnBetsRefresh(m);
    // The 7 units belong to round 801 and must not appear in the book of round 800.
    EXPECT_EQ(room->book().bet(0), 0);
    EXPECT_EQ(room->lastMessageId(), 606u);
    EXPECT_EQ(room->lastMessageRound(), 801u);
    EXPECT_TRUE(toasted(GameText::getInstance()->getText("lottery_bet_fail_msg")));
    // The current round's statement is applied through the cap: 7 units on area 0, 999 on the
    // windmill.
    m.roundId = 800;
    // Entry 0 still holds type 5 with 7 units from the first message, so adding one entry gives
    // both areas.
    m.ownBets.count = 2;
    m.ownBets.items[1].type = 8;
    m.ownBets.items[1].value = 5000;
    // The level is raised before the message is applied so that the VIP limit stays out of the
    // way, and the 5000 units are cut by the fixed cap of 999.
    vip = 8;
    room->onOwnBetsRefresh(m);
    EXPECT_EQ(room->book().bet(0), 7);
    EXPECT_EQ(room->book().bet(6), 999);
    // Another round sends the player back to the hall.
    m.roundId = 812;
    // 812 is neither the running round nor the one after it, so this time the message counts as a
    // round-id error.
    room->onOwnBetsRefresh(m);
    runFrames(1);
    EXPECT_TRUE(inHall());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].cmd, 606u);
}

TEST_F(BigWheelSceneTest, TheBigWheelStopsOnTheResultsAreaAfterItsMinimumTurns) {
    // Pairs the server's result code with the local area where the wheel must stop. The codes
    // follow the numbering used in bets: 5 is area 0, 6 is area 1, 1 is area 2 and 3 is area 5.
    struct Case {
        int result, area;
    } cases[] = {{1, 2}, {3, 5}, {5, 0}, {6, 1}};
    for (const auto& c : cases) {
        director()->reset();
        BigWheelScene* room = enter(900, 1, 30);
        ASSERT_NE(room, nullptr);
        room->onRoundEnd(roundEnd(900, c.result));
        // Betting is accepted as well as the stopped wheel, so that a room which leaves the
        // stopped status quickly still ends the wait and does not use up the 30 s.
        ASSERT_TRUE(stepUntil(
            [&] {
                return room->getStatus() == BigWheelScene::kWheelStopped ||
                       room->getStatus() == BigWheelScene::kBetting;
            },
            30 * 60))
            << c.result;
        EXPECT_TRUE(room->bigWheelIdle());
        // The index is a place on the rim and valueAt gives the area painted there. Comparing
        // areas leaves the room free to choose among places that carry the same one.
        EXPECT_EQ(room->bigWheel().valueAt(room->bigWheel().index()), c.area) << c.result;
        // The accelerating turn, at least one constant turn and the decelerating one.
        EXPECT_GE(room->bigWheel().turns(), 3) << c.result;
        eng::Node* mask = room->getLayoutRoot()->getChildByName("Panel_wheelmask");
        ASSERT_NE(mask, nullptr);
        eng::Node* dark = mask->getChildByName("Image_dark");
        ASSERT_NE(dark, nullptr);
        // Each place covers 18 degrees, which makes 20 places, and the mask points at the middle
        // of one. For index 4 that is 4.5 * 18 = 81. The result is a whole number for any index,
        // so the cast loses nothing.
        EXPECT_FLOAT_EQ(dark->getRotation(), static_cast<int>((room->bigWheel().index() + 0.5f) * 18));
        ASSERT_TRUE(untilBetting(room));
        EXPECT_EQ(room->getRoundId(), 901u);
    }
}

TEST_F(BigWheelSceneTest, AWindmillNineTurnsTheMultiplierThenTheColourWheelToRed) {
    BigWheelScene* room = enter(1000, 1, 30);
    ASSERT_NE(room, nullptr);
    room->onRoundEnd(roundEnd(1000, 9, 6));
    // The plan is fixed as soon as the round end is taken, before a wheel turns. Result 9 needs
    // both small wheels: first the multiplier, then the colour.
    EXPECT_EQ(room->smallWheelPlan(), 2);
    // The limit is 40 s and not the usual 30, because the windmill round adds further wheels
    // before its settle.
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == BigWheelScene::kColourWheel; }, 40 * 60));
    // The multiplier wheel stopped on the index of 6.
    EXPECT_EQ(room->timesWheel().valueAt(room->timesWheel().index()), 3);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == BigWheelScene::kSettle; }, 40 * 60));
    EXPECT_EQ(room->colourWheel().valueAt(room->colourWheel().index()), 0);  // red
    EXPECT_GE(room->colourWheel().turns(), 3);
    std::vector<int> seen = statuses();
    // The last seven statuses must be 4 to 10 without a gap or a repeat, so none of the steps
    // between the close and the settle is skipped. Steps before them, such as the opening, are
    // left out.
    std::vector<int> tail(seen.end() - 7, seen.end());
    EXPECT_EQ(tail, (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    // The big effect panel's three seconds end the settle.
    EXPECT_FALSE(room->settleFinished());
    ASSERT_TRUE(untilBetting(room));
    EXPECT_TRUE(room->getLayoutRoot() != nullptr);
}

TEST_F(BigWheelSceneTest, AResultWithoutAnAreaIsNoResultAndReturnsToTheHallAfterTwentySeconds) {
    BigWheelScene* room = enter(1100, 1, 30);
    ASSERT_NE(room, nullptr);
    room->onRoundEnd(roundEnd(1100, 7));
    // Result 7 has no place on the wheel. Treating it as received would send the wheel towards an
    // area that does not exist, so the room goes on as if no result had come.
    EXPECT_FALSE(room->resultReceived());
    // The next round's data is still taken.
    EXPECT_EQ(room->getNextRoundId(), 1101u);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == BigWheelScene::kWheelOpen; }, 10 * 60));
    // The wait for a result is 20 s from the opening of the wheel. The room must still be there
    // after 19.5 s and gone after 20.5 s.
    runSeconds(19.5);
    EXPECT_FALSE(inHall());
    runSeconds(1.0);
    EXPECT_TRUE(inHall());
    EXPECT_TRUE(toasted(GameText::getInstance()->getText("commom_getrelmsg_timeout")));
}

TEST_F(BigWheelSceneTest, TheWinCountsUpInOneTwoOrThreeSecondsAndATouchFinishesIt) {
    // The values sit on the borders of the three durations: 999 is the last win of one second,
    // 1000 the first of two, and 100000 already takes three.
    struct Case {
        uint32_t win;
        double seconds;
    } cases[] = {{999, 1}, {1000, 2}, {100000, 3}};
    for (const auto& c : cases) {
        director()->reset();
        BigWheelScene* room = enter(1200, 1, 30);
        ASSERT_NE(room, nullptr);
        room->onRoundEnd(roundEnd(1200, 3, 0, c.win));
        // The count begins with the settle, so this wait must stop at that status for the timing
        // below to hold.
        ASSERT_TRUE(stepUntil(
            [&] {
                return room->getStatus() == BigWheelScene::kSettle ||
                       room->getStatus() == BigWheelScene::kBetting;
            },
            30 * 60));
        eng::Node* panel = room->getNode(22);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        // Stops 0.1 s before the end of the count, where the label must still differ from the win,
        // and then 0.1 s after it, where it must be exact. For 100000 that is 2.9 s and 3.1 s.
        runSeconds(c.seconds - 0.1);
        EXPECT_NE(label(room, 7), std::to_string(c.win)) << c.win;
        runSeconds(0.2);
        EXPECT_EQ(label(room, 7), std::to_string(c.win)) << c.win;
        // Two seconds later the panel hides.
        runSeconds(2.5);
        EXPECT_FALSE(panel->isVisible()) << c.win;
    }
    // A touch on the background finishes the count at once.
    director()->reset();
    BigWheelScene* room = enter(1300, 1, 30);
    room->onRoundEnd(roundEnd(1300, 3, 0, 100000));
    ASSERT_TRUE(stepUntil(
        [&] {
            return room->getStatus() == BigWheelScene::kSettle ||
                   room->getStatus() == BigWheelScene::kBetting;
        },
        30 * 60));
    // Node 24 is the background. The click reaches it through its touch handler, as a player's
    // touch would.
    auto* bg = dynamic_cast<eng::ui::Widget*>(room->getNode(24));
    ASSERT_NE(bg, nullptr);
    ASSERT_TRUE(eng::ui::simulateClick(bg));
    // No frame runs between the click and this line, so the handler must write the final number
    // itself. Left alone, 100000 would need three seconds.
    EXPECT_EQ(label(room, 7), "100000");
}

TEST_F(BigWheelSceneTest, TheLightsTwinkleFiveTimesOrUntilBetting) {
    BigWheelScene* room = enter(1400, 1, 30);
    ASSERT_NE(room, nullptr);
    room->lighttwinkle(5);
    EXPECT_EQ(room->twinkleCount(), 5);
    runSeconds(0.6);  // two plays of half a second
    EXPECT_EQ(room->twinkleCount(), 4);
    // 0.6 + 2.2 = 2.8 s, past the five plays of half a second that end at 2.5 s.
    runSeconds(2.2);
    EXPECT_EQ(room->twinkleCount(), 0);  // back to the normal lights
    // A count of -1 means without end: nothing is counted down, so the value is still -1 after 5
    // s, until lightNormal sets it to 0.
    room->lighttwinkle(-1);
    runSeconds(5);
    EXPECT_EQ(room->twinkleCount(), -1);
    room->lightNormal();
    EXPECT_EQ(room->twinkleCount(), 0);
}

TEST_F(BigWheelSceneTest, TheSettleEndsAtOnceOrNineSecondsBeforeTheNextEnd) {
    // No win and no windmill: the next frame bets.
    BigWheelScene* room = enter(1500, 1, 30);
    ASSERT_NE(room, nullptr);
    // Win and multiplier keep their default of 0, so the settle has neither a count-up nor an
    // effect panel to wait for.
    room->onRoundEnd(roundEnd(1500, 3));
    ASSERT_TRUE(untilBetting(room));
    std::vector<int> seen = statuses();
    ASSERT_GE(seen.size(), 2u);
    // The last status is the new betting, so the one before it must be the settle: even an empty
    // settle is entered and not jumped over.
    EXPECT_EQ(seen[seen.size() - 2], BigWheelScene::kSettle);
    EXPECT_EQ(room->getRoundId(), 1501u);

    // A windmill settle (three seconds of effects) with only 28 s to the next end: the wheels take
    // about 20 s, so betting opens at 9 s left with the effects still running.
    director()->reset();
    room = enter(1600, 1, 30);
    room->onRoundEnd(roundEnd(1600, 8, 3, 0, 28));
    ASSERT_TRUE(untilBetting(room));
    time_t left = room->getEndTime() - eng::Clock::wallSeconds();
    // The upper bound shows that betting did not open before nine seconds were left. The lower one
    // shows that it opened before the local close, which comes three seconds before the end and
    // would leave no time to bet.
    EXPECT_LE(left, 9);
    EXPECT_GT(left, 3);
    EXPECT_FALSE(room->settleFinished());
}

TEST_F(BigWheelSceneTest, UnitsStopAtTheLimitAndTheCapAndAUnitSwitchNeedsTheCoins) {
    // Unit 2 is worth 1000 coins; VIP 0 may bet 50000 an area in the test's own table.
    roots.write("over/config/WindmillBetUpperLimit.csv", "0,50000\n8,100000000\n");
    // The written table has the same name as the bundled one. Its folder goes to the front of the
    // search path so that it is found first, and this must happen before the room is entered.
    eng::FileUtils::getInstance().addSearchPath(roots.dir() + "/over/", true);
    vip = 0;
    BigWheelScene* room = enter(1700, 1, 30, 2);
    ASSERT_NE(room, nullptr);
    // The limit is in coins and the bets are in units: 50 units of 1000 are exactly 50000 and are
    // taken, while a 51st would make 51000 and is refused without changing the area.
    ASSERT_EQ(room->getBetCoinNum(), 1000);
    EXPECT_TRUE(room->setBetCoin(50, 3, true));
    EXPECT_FALSE(room->addBetCoin(1, 3, true));
    EXPECT_EQ(room->book().bet(3), 50);
    // 999 units is the cap whatever the limit, and a tap there fails too.
    vip = 8;
    // At VIP 8 the table allows 100000000 coins, or 100000 units of 1000. The 5000 units asked for
    // are within that, so it is the cap that cuts them to 999.
    room->setBetCoin(5000, 4, true);
    EXPECT_EQ(room->book().bet(4), 999);
    EXPECT_FALSE(room->addBetCoin(1, 4, true));
    EXPECT_EQ(room->book().bet(4), 999);

    // Switching from 100 to 1000 coins a unit with 30 units and a snapshot of 20000 is refused.
    director()->reset();
    // Set before entering, because the room judges a switch by the coins it noted and not by a
    // later change of this member.
    coins = 20000;
    room = enter(1800, 1, 30, 1);
    ASSERT_EQ(room->getBetCoinNum(), 100);
    room->setBetCoin(30, 0, true);
    // The switch keeps the unit counts and changes their worth: 30 units would cost 30 * 1000 =
    // 30000 with 20000 coins at hand. With 10 units the cost is 10000, and the same switch
    // succeeds.
    room->chooseBetUnit(2);
    EXPECT_EQ(room->getBetUnit(), 1);
    EXPECT_TRUE(toasted(GameText::getInstance()->getText("bigwheel_switch_bet_unit_fail")));
    room->setBetCoin(10, 0, true);
    room->chooseBetUnit(2);
    EXPECT_EQ(room->getBetUnit(), 2);
    EXPECT_EQ(label(room, 2), "10000");
}

TEST_F(BigWheelSceneTest, ARequestCarriesServerIdsUnitCountsTheUnitAndTheRound) {
    BigWheelScene* room = enter(1900, 1, 30, 2);
    ASSERT_NE(room, nullptr);
    // With false as the last argument a tap is booked but not sent, so three taps leave no request
    // behind. updateBetSum(true) then sends the whole book at once.
    room->addBetCoin(1, 0, false);
    room->addBetCoin(1, 6, false);
    room->addBetCoin(1, 6, false);
    room->updateBetSum(true);
    ASSERT_EQ(bets.size(), 1u);
    // Areas without a bet are left out. Local areas 0 and 6 go out under the server's numbers 5
    // and 8, and the two taps on area 6 become one entry of 2 units.
    EXPECT_EQ(bets[0].ids, (std::vector<int>{5, 8}));
    EXPECT_EQ(bets[0].units, (std::vector<long long>{1, 2}));
    // The request carries the number of the unit, 2, and not its worth of 1000 coins.
    EXPECT_EQ(bets[0].unit, 2);
    EXPECT_EQ(bets[0].round, 1900u);
}

TEST_F(BigWheelSceneTest, TheRoomsDisplays) {
    BigWheelScene* room = enter(2000, 1, 30);
    ASSERT_NE(room, nullptr);
    // The form changes at 100000: from there the pool is shown in ten thousands with two decimals,
    // 100000 / 10000 = 10.00, and 99999 still stands in full. A negative pool takes the plain
    // form.
    struct Pool {
        long long pool;
        const char* key;
        std::string shown;
    } pools[] = {{100000, "lottery_prizepool_mt10000_format", "10.00"},
                 {99999, "lottery_prizepool_lt10000_format", "99999"},
                 {-5, "lottery_prizepool_lt10000_format", "-5"}};
    for (const auto& p : pools) {
        room->setPrizePool(p.pool);
        room->updatePrizePool();
        // Searches within the label because the text format may put words around the number.
        EXPECT_NE(label(room, 5).find(p.shown), std::string::npos) << p.pool << " " << label(room, 5);
    }
    // Three records: cells 0 to 2 show their codes, 3 to 5 nothing.
    const char codes[3] = {9, 3, 5};
    // Storing the codes and drawing them are two steps; the cells change with the second call.
    room->updateRecordsInfo(codes, 3);
    room->updateRecords();
    eng::Node* grid = room->getLayoutRoot()->getChildByName("Panel_record");
    ASSERT_NE(grid, nullptr);
    eng::Node* cells = nullptr;
    for (eng::Node* c : grid->getChildren())
        if (c->getName() == "Panel_grid") cells = c;
    ASSERT_NE(cells, nullptr);
    for (int i = 0; i < 6; ++i) {
        eng::Node* cell = cells->getChildByTag(i);
        ASSERT_NE(cell, nullptr) << i;
        // A cell holds its pictures tagged with the result code and shows the one that applies, so
        // the visible tag is the code. -1 stands for a cell that shows none.
        int shown = -1;
        for (eng::Node* pic : cell->getChildren())
            if (pic->isVisible()) shown = pic->getTag();
        EXPECT_EQ(shown, i < 3 ? codes[i] : -1) << i;
    }
}

TEST_F(BigWheelSceneTest, HeroCoinsAndOnlinePages) {
    BigWheelScene* room = enter(2100, 1, 30);
    ASSERT_NE(room, nullptr);
    CSProto::CMD_LOTTERY_HERORANKSC heroes{};
    heroes.heroes.count = 2;
    heroes.heroes.items[0].nickname.Assign("甲");
    heroes.heroes.items[0].position = 1;
    // The two values straddle the border of the short form: 99999 is written out, and 100000
    // becomes 10 with the sign for ten thousand.
    heroes.heroes.items[0].firstValue = 99999;
    heroes.heroes.items[1].nickname.Assign("乙");
    heroes.heroes.items[1].position = 2;
    heroes.heroes.items[1].firstValue = 100000;
    room->onHeroRank(heroes);  // the first list shows at once
    auto* list = dynamic_cast<eng::ui::ListView*>(
        room->getLayoutRoot()->getChildByName("Panel_recordrank")->getChildByName("ListView_rank"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    auto coinOf = [&](size_t i) {
        auto* t = dynamic_cast<eng::ui::Text*>(list->getItems()[i]->getChildByName("Label_coin"));
        return t ? t->getString() : "?";
    };
    EXPECT_EQ(coinOf(0), "99999");
    EXPECT_EQ(coinOf(1), "10万");
    auto* name = dynamic_cast<eng::ui::Text*>(list->getItems()[0]->getChildByName("Label_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "1:甲");
    EXPECT_EQ(name->getColor().b, 0);  // rank 1's gold

    // Page 3 arrives first: it takes the page view's next place (the view holds no gap); a turn asks
    // for the page after the one turned to, and turning to the last page asks for nothing.
    auto* view = dynamic_cast<eng::ui::PageView*>(
        room->getLayoutRoot()->getChildByName("Panel_player")->getChildByName("PageView_player"));
    ASSERT_NE(view, nullptr);
    // The later counts are relative to this one, so the test does not depend on how many pages the
    // view holds on entry.
    size_t before = view->getPages().size();
    CSProto::CMD_SCENE_ONLINELIST_PAGESC page{};
    page.paging.page = 3;
    page.paging.pageCount = 3;
    page.players.count = 1;
    page.players.items[0].nickname.Assign("丙");
    page.players.items[0].vipLevel = 0;
    room->onOnlinePage(page);
    EXPECT_EQ(view->getPages().size(), before + 1);
    EXPECT_EQ(room->totalPages(), 3);
    // Turning to index 0 is turning to page 1, and the room then asks for page 2. The request
    // carries 201, the room id from the enter answer.
    view->setCurrentPageIndex(0);
    room->onPageTurned();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (std::pair<int32_t, int16_t>{201, 2}));
    // The answer for page 2 also lowers the total to 2. The view already has a place at index 1,
    // so the page is put there and the number of places stays the same.
    page.paging.page = 2;
    page.paging.pageCount = 2;
    room->onOnlinePage(page);
    EXPECT_EQ(view->getPages().size(), before + 1);
    // Index 1 is page 2, now the last of two, so no further request may follow.
    view->setCurrentPageIndex(1);
    room->onPageTurned();
    EXPECT_EQ(pages.size(), 1u);
    // A page below 1 is ignored.
    page.paging.page = 0;
    room->onOnlinePage(page);
    EXPECT_EQ(view->getPages().size(), before + 1);
}

TEST_F(BigWheelSceneTest, WindmillBarsFillAndEmptyOneAfterAnother) {
    BigWheelScene* room = enter(2200, 1, 30);
    ASSERT_NE(room, nullptr);
    eng::Node* holder = nullptr;
    for (eng::Node* c : room->getLayoutRoot()->getChildren())
        if (c->getName() == "Panel_fengchepg") holder = c->getChildByName("Image_l");
    ASSERT_NE(holder, nullptr);
    // Returns -1 when no bar has the tag. That equals neither 0 nor 100, so a bar that is absent
    // cannot pass as empty.
    auto pct = [&](int tag) {
        auto* bar = dynamic_cast<eng::ProgressTimer*>(holder->getChildByTag(tag));
        return bar ? bar->getPercentage() : -1.f;
    };
    // Entered with a charge of 0; the round end sets 4 and the next betting shows it: bar 1 at
    // once, 2 after 0.4 s, 3 after 0.8 s, 4 after 1.2 s.
    auto end = roundEnd(2200, 3);
    end.round.windmillProgress = 4;
    room->onRoundEnd(end);
    ASSERT_TRUE(untilBetting(room));
    // The charge is known as soon as betting opens, while the bars still take their time to follow
    // it.
    EXPECT_EQ(room->chargeShown(), 4);
    runSeconds(0.45);
    EXPECT_EQ(pct(1), 100.f);
    EXPECT_LT(pct(3), 1.f);
    // 0.45 + 1.5 = 1.95 s after the opening. Bar 4 starts at 1.2 s, which leaves it 0.75 s to
    // fill. Bar 5 lies beyond the charge and stays at 0.
    runSeconds(1.5);
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(pct(t), 100.f) << t;
    EXPECT_EQ(pct(5), 0.f);
    // Down to 1: bars 4, 3, 2 empty in that order.
    end = roundEnd(2201, 3);
    end.round.windmillProgress = 1;
    room->onRoundEnd(end);
    ASSERT_TRUE(untilBetting(room));
    // The emptying has the same spacing of 0.4 s: bar 4 goes first, and bar 2, third in turn,
    // starts at 0.8 s and is still full here. At 1.45 s it is empty as well.
    runSeconds(0.45);
    EXPECT_EQ(pct(4), 0.f);
    EXPECT_EQ(pct(2), 100.f);
    runSeconds(1.0);
    EXPECT_EQ(pct(2), 0.f);
    EXPECT_EQ(pct(1), 100.f);
    // A charge above five is capped.
    end = roundEnd(2202, 3);
    end.round.windmillProgress = 9;
    room->onRoundEnd(end);
    // The target is set when the round end is taken, so it can be read without waiting for the
    // next betting. There are five bars, so 9 must not reach them.
    EXPECT_EQ(room->chargeTarget(), 5);
}

}  // namespace

namespace {

TEST_F(BigWheelSceneTest, APendingSendGoesOutAtTheLocalCloseAndARoundEndDropsIt) {
    {
        SCOPED_TRACE("the local close");
        // 12 s left puts the local close 9 s away. The step below goes up to just before it, so
        // that a delayed send has no time to go out by itself.
        BigWheelScene* room = enter(800, 1, 12);
        ASSERT_TRUE(stepToJustBeforeClose(room->getEndTime()));
        ASSERT_EQ(room->getStatus(), BigWheelScene::kBetting);
        ASSERT_TRUE(room->addBetCoin(1, 0, true));
        // The first tap is sent at once and starts a quiet time. The second tap falls into it and
        // waits, which is the state that the close has to deal with.
        ASSERT_EQ(bets.size(), 1u);
        ASSERT_TRUE(room->addBetCoin(1, 0, true));
        EXPECT_TRUE(room->sendPending());
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() == BigWheelScene::kBetClosed; }, 60));
        ASSERT_EQ(bets.size(), 2u);
        EXPECT_EQ(bets[1].round, 800u);
        EXPECT_EQ(bets[1].ids, (std::vector<int>{5}));
        // The request states the whole count on the area, 2 units, and not the one unit added
        // since the last request.
        EXPECT_EQ(bets[1].units, (std::vector<long long>{2}));
        room->onRoundEnd(roundEnd(800, 3));
        runSeconds(2);
        // Neither the round end nor the old timer may send the same bets again after the close has
        // done so.
        EXPECT_EQ(bets.size(), 2u);
    }
    {
        SCOPED_TRACE("a round end while betting");
        director()->reset();
        bets.clear();
        BigWheelScene* room = enter(900, 1, 30);
        ASSERT_TRUE(room->addBetCoin(1, 2, true));
        ASSERT_TRUE(room->addBetCoin(1, 2, true));
        ASSERT_EQ(bets.size(), 1u);
        ASSERT_TRUE(room->sendPending());
        room->onRoundEnd(roundEnd(900, 3));
        EXPECT_EQ(room->getStatus(), BigWheelScene::kBetClosed);
        // The round is over for the server, so the waiting bet is dropped. This is the opposite of
        // the local close above, where the server still accepts it.
        EXPECT_FALSE(room->sendPending());
        runSeconds(2);
        EXPECT_EQ(bets.size(), 1u);
    }
}

TEST_F(BigWheelSceneTest, NegativeUnitCountsFromTheServerAreRefusedForTheirArea) {
    // Own bets arrive by two messages, and both must apply the same check. The refused entry
    // stands first, which shows that the entries after it are still read.
    struct Row {
        const char* when;
        bool atEntry;
    } rows[] = {{"the enter answer (601)", true}, {"a refresh (606)", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.when);
        director()->reset();
        trace.clear();
        CSProto::CMD_LOTTERY_ENTERSC m{};
        m.mapId = 201;
        m.roomId = 201;
        m.round = allData(800, 1, 30);
        CSProto::PROPERTY own[] = {{6, -50}, {1, 4}};
        if (r.atEntry) {
            m.ownBets.count = 2;
            m.ownBets.items[0] = own[0];
            m.ownBets.items[1] = own[1];
        }
        // Named through the base class because the fixture's own enter hides it and has no way to
        // pass own bets.
        BigWheelScene* room = RoomFixture::enter<BigWheelScene>(m);
        ASSERT_NE(room, nullptr);
        if (!r.atEntry) {
            CSProto::CMD_LOTTERY_REFRESH_SELF_BETSC refresh{};
            refresh.roundId = 800;
            refresh.ownBets.count = 2;
            refresh.ownBets.items[0] = own[0];
            refresh.ownBets.items[1] = own[1];
            room->onOwnBetsRefresh(refresh);
        }
        EXPECT_EQ(room->book().bet(1), 0);  // server area 6
        EXPECT_EQ(room->book().bet(2), 4);  // server area 1
        // Adding -50 would make -46 here; the refused entry must leave no trace in the sum.
        EXPECT_EQ(room->book().total(), 4);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "room BigWheelScene: own bet -50 on area 6 refused"),
                  1);
        // The coins shown are what the player owns less his bets, so a negative bet taken as it
        // came would show more coins than he has.
        EXPECT_LE(room->book().shown(), coins);
    }
}

TEST_F(BigWheelSceneTest, ARoundEndDeliveredTwiceRunsItsRoundOnce) {
    BigWheelScene* room = enter(700, 1, 30);
    room->onRoundEnd(roundEnd(700, 3, 0, 5000));
    // The second message has the same round but another result and win. The first one must stand,
    // with the area of result 3 and a win of 5000.
    room->onRoundEnd(roundEnd(700, 5, 0, 9000));
    EXPECT_EQ(room->targetArea(), BigWheelScene::getLocalWheelIndex(3));
    EXPECT_EQ(room->getWin(), 5000);
    ASSERT_TRUE(untilBetting(room));
    // By now the room is on 701, so this third copy is an end of the past. It must neither close
    // the new betting nor move the round id.
    room->onRoundEnd(roundEnd(700, 5, 0, 9000));
    EXPECT_EQ(room->getStatus(), BigWheelScene::kBetting);
    EXPECT_EQ(room->getRoundId(), 701u);
    auto s = statuses();
    EXPECT_EQ(std::count(s.begin(), s.end(), BigWheelScene::kBetClosed), 1);
    EXPECT_EQ(std::count(s.begin(), s.end(), BigWheelScene::kSettle), 1);
    // Two of the three messages were turned away, the one during the round and the late one, and
    // each leaves its line.
    EXPECT_EQ(
        std::count(trace.begin(), trace.end(), "room BigWheelScene: round end of round 700 already applied"),
        2);
}

// The wire's win is a 32-bit field the room reads without its sign.
TEST_F(BigWheelSceneTest, TheWinIsReadZeroExtended) {
    // From 0x80000000 upwards the signed field holds a negative number. Read with its sign,
    // 0xffffffff would be a win of -1; without it the win is 4294967295.
    struct Row {
        uint32_t wire;
        long long win;
    } rows[] = {{0, 0},
                {5000, 5000},
                {0x7fffffffu, 2147483647LL},
                {0x80000000u, 2147483648LL},
                {0xffffffffu, 4294967295LL}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.wire);
        director()->reset();
        // Entered during the wheel, so each round end is taken directly and the win can be read
        // without running a frame.
        BigWheelScene* room = enter(700, 0, 30);
        room->onRoundEnd(roundEnd(700, 3, 0, r.wire));
        EXPECT_EQ(room->getWin(), r.win);
    }
}

}  // namespace

namespace {

// As in the car room: a delayed opening of betting belongs to its round.
TEST_F(BigWheelSceneTest, TheDelayedOpeningIsStoppedByARoundEnd) {
    BigWheelScene* room = enter(500, 1, 55);
    ASSERT_EQ(room->getStatus(), BigWheelScene::kWaiting);
    // The waiting opening is an action with its own tag, and that tag is how a round end finds and
    // stops it.
    ASSERT_NE(room->getActionByTag(BigWheelScene::kTagOpen), nullptr);
    room->onRoundEnd(roundEnd(500, 3));
    EXPECT_EQ(room->getActionByTag(BigWheelScene::kTagOpen), nullptr);
    // The opening was due 55 - 40 = 15 s after entry, so 16 s are enough for a timer that was left
    // running to show itself.
    runSeconds(16);
    auto s = statuses();
    // Betting may begin in the normal way after a settle. Any other status in front of it would
    // mean that the old timer had opened betting in the middle of the round.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == BigWheelScene::kBetting && i > 0)
            EXPECT_EQ(s[i - 1], BigWheelScene::kSettle) << "entry " << i;
}

}  // namespace
