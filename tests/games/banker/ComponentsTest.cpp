// The betting rooms' shared components, each driven by a table of cases: the unit and limit tables,
// the bet book's taps, limits, repeat and credits, the send window on the fake clock, the
// hold-to-repeat timing, the round clock and the round-id rule, auto-bet, count-up durations, the
// banker queue and its banner texts, chat routing and draining, the top winner and the tutorial bit.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "engine/Clock.h"
#include "engine/Node.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "games/banker/BankerQueue.h"
#include "games/banker/BetBook.h"
#include "games/banker/BetSender.h"
#include "games/banker/BetTables.h"
#include "games/banker/ChipTable.h"
#include "games/banker/HoldRepeater.h"
#include "games/banker/LastBets.h"
#include "games/banker/LightRing.h"
#include "games/banker/LightRunner.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/RoomWidgets.h"
#include "games/banker/RoundClock.h"
#include "games/banker/SpinWheel.h"
#include "games/room/RoomChat.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"
#include "ui/NewGuide.h"

using namespace banker;
using namespace room;

namespace {

// --- tables --------------------------------------------------------------------------------------

TEST(BetTables, TheFirstRowOfTheMapGivesItsUnitsAndBankerFlag) {
    // The second 7001 row would switch the banker off and leave one unit, so three units and a set
    // banker flag prove that the first row wins. The comment row and the empty row are passed
    // over, and the carriage return after -1 does not spoil the ceiling of unit 3.
    const std::string text =
        "# map,banker,units\n"
        "\n"
        "7001,1,1|100|10000,2|1000|100000,3|10000|-1\r\n"
        "7001,0,9|9|9\n"
        "7002,0,1|50|-1\n";
    // A map with no row must leave the table readable: loadMapRow returns false, the banker flag
    // is off, there are no units, and both the smallest and the largest id read 0.
    struct Case {
        int map;
        bool found, banker;
        size_t units;
        int minId, maxId;
    } cases[] = {{7001, true, true, 3, 1, 3}, {7002, true, false, 1, 1, 1}, {7999, false, false, 0, 0, 0}};
    for (const auto& c : cases) {
        BetUnitTable t;
        EXPECT_EQ(t.loadMapRow(text, c.map), c.found) << c.map;
        EXPECT_EQ(t.roomHasBanker(), c.banker) << c.map;
        EXPECT_EQ(t.units().size(), c.units) << c.map;
        EXPECT_EQ(t.smallestId(), c.minId);
        EXPECT_EQ(t.largestId(), c.maxId);
    }
    BetUnitTable t;
    t.loadMapRow(text, 7001);
    EXPECT_EQ(t.coinsOf(2), 1000);
    EXPECT_EQ(t.coinsOf(42), 1);  // no unit: a tap is worth 1 coin
    // The first unit whose ceiling covers the coins, in file order; -1 covers everything.
    EXPECT_EQ(t.pickForCoins(5000), 1);
    // Ceilings are inclusive. Unit 1 reaches up to 10000, so 10000 still picks it, while 10001
    // moves on to unit 2 with its ceiling of 100000. LLONG_MAX is above both finite ceilings and
    // falls to unit 3, whose ceiling is -1.
    EXPECT_EQ(t.pickForCoins(10000), 1);
    EXPECT_EQ(t.pickForCoins(10001), 2);
    EXPECT_EQ(t.pickForCoins(LLONG_MAX), 3);
    // The chip button cycles and wraps.
    EXPECT_EQ(t.nextId(1), 2);
    EXPECT_EQ(t.nextId(3), 1);
}

TEST(BetTables, PlainUnitTablesReadEveryRow) {
    BetUnitTable t;
    // The row "2,1000" lacks its third field and is left out, but reading goes on after it, so two
    // units remain and the second one has id 3. This format carries no banker column, hence the
    // flag stays off.
    t.loadPlain("1,100,5000\n2,1000\n3,10000,-1\n");
    ASSERT_EQ(t.units().size(), 2u);
    EXPECT_EQ(t.units()[1].id, 3);
    EXPECT_FALSE(t.roomHasBanker());
}

TEST(BetTables, LimitsClampTheLevelAndKeepTheFirstRowOfALevel) {
    BetLimitTable t;
    // Level 2 has no row of its own and takes the nearest lower one, 100000 from level 1. Levels
    // outside the rows are clamped first: -3 counts as 0 and 9 as 5. The second row for level 1,
    // with 7, is ignored.
    t.load("0,50000\n1,100000\n1,7\n3,300000\n5,2000000\n");
    struct Case {
        int vip, limit;
    } cases[] = {{-3, 50000}, {0, 50000}, {1, 100000}, {2, 100000}, {3, 300000}, {5, 2000000}, {9, 2000000}};
    for (const auto& c : cases) EXPECT_EQ(t.limitFor(c.vip), c.limit) << c.vip;
    EXPECT_EQ(t.lowest(), 0);
    EXPECT_EQ(t.highest(), 5);
    // With no rows there is nothing to clamp to, so the limit is 0 for the level asked.
    BetLimitTable empty;
    empty.load("# nothing\n");
    EXPECT_EQ(empty.limitFor(3), 0);
}

// --- bet book ------------------------------------------------------------------------------------

TEST(BetBookTest, TapsFollowCanBetCoinsAndLimit) {
    using AO = BetBook::AddOutcome;
    // The outcome and the stored bet are checked together, because a successful tap need not add
    // its whole value: at 4950 of 5000 a tap of 100 adds only 50 and reports PlacedAtLimit. The
    // two failures leave the area at 0.
    struct Case {
        const char* what;
        bool canBet;
        long long shown, before, tap, limit;
        AO outcome;
        long long after;
    } cases[] = {
        {"below the room's minimum", false, 10000, 0, 100, 5000, AO::BelowMinimum, 0},
        {"more than the coins shown", true, 50, 0, 100, 5000, AO::NeedsRecharge, 0},
        {"an ordinary tap", true, 10000, 200, 100, 5000, AO::Placed, 300},
        {"fills up to the limit", true, 10000, 4950, 100, 5000, AO::PlacedAtLimit, 5000},
        {"at the limit still succeeds", true, 10000, 5000, 100, 5000, AO::PlacedAtLimit, 5000},
    };
    for (const auto& c : cases) {
        BetBook book;
        book.setShown(c.shown);
        // The starting bet is set under a limit far above the case's own, so that it is stored
        // whole and only the tap meets the limit being tested.
        book.setBet(2, c.before, 1000000);
        EXPECT_EQ(book.addBet(2, c.tap, c.canBet, c.limit), c.outcome) << c.what;
        EXPECT_EQ(book.bet(2), c.after) << c.what;
    }
}

TEST(BetBookTest, TheBankerCannotBetAndHisTotalReadsZero) {
    BetBook book;
    book.setShown(100000);
    // This bet has to go in before setBanker(true), since a banker's non-zero setBet is refused.
    // It makes the zero total meaningful: the total reads 0 although area 0 was given 500
    // beforehand.
    book.setBet(0, 500, 100000);
    book.setBanker(true);
    EXPECT_EQ(book.setBet(1, 100, 100000), BetBook::SetOutcome::RefusedBanker);
    EXPECT_EQ(book.bet(1), 0);
    EXPECT_EQ(book.total(), 0);
    EXPECT_EQ(book.addBet(1, 100, true, 100000), BetBook::AddOutcome::Placed);  // the tap still "succeeds"
    EXPECT_EQ(book.bet(1), 0);
    EXPECT_EQ(book.setBet(0, 0, 100000), BetBook::SetOutcome::Kept);  // clearing is allowed
}

TEST(BetBookTest, UnitRoomsCapUnitsAndFailAtTheLimit) {
    BetBookConfig cfg;
    cfg.areas = 7;
    cfg.areaCap = 999;
    // With this flag a tap that changes nothing is reported as Refused. Without it, the default
    // book answers PlacedAtLimit at the limit and even Placed for a banker, as the tests above
    // show.
    cfg.addReportsSetResult = true;
    BetBook book(cfg);
    book.setCostPerUnit(1000);
    book.setShown(10000000);
    // The limit is in coins and the bet in units: 50 units at 1000 coins are exactly 50000. One
    // more unit would make 51000, so the tap fails and the 50 units stay.
    book.setBet(3, 50, 50000);
    EXPECT_EQ(book.addBet(3, 1, true, 50000), BetBook::AddOutcome::Refused);
    EXPECT_EQ(book.bet(3), 50);
    // INT_MAX takes the coin limit out of play, because 999 units cost only 999000 coins. What
    // cuts 5000 down to 999 here is areaCap.
    book.setBet(4, 5000, INT_MAX);
    EXPECT_EQ(book.bet(4), 999);
    EXPECT_EQ(book.totalCoins(), (50 + 999) * 1000);
}

TEST(BetBookTest, RepeatKeepsOwnBetsAndFillsTheRestFromTheLastRound) {
    BetBook book;
    // The last round becomes 100, 200 up to 800 over eight areas. Area 2 already holds 5 and keeps
    // it instead of taking 300, so the repeat adds 3300 coins, well within the coins shown.
    for (int i = 0; i < 8; ++i) book.setLast(i, 100 * (i + 1));
    book.setShown(1000000);
    book.setBet(2, 5, 100000);
    EXPECT_EQ(book.repeatLast(true, 100000), BetBook::AddOutcome::Placed);
    EXPECT_EQ(book.bet(2), 5);
    EXPECT_EQ(book.bet(0), 100);
    EXPECT_EQ(book.bet(7), 800);
    // A repeat worth more than the coins shown asks for a recharge and places nothing.
    BetBook poor;
    // The repeat costs 500 against 499 shown, one coin too few. The final call with canBet false
    // reports BelowMinimum even though the coins are still short, so the minimum is judged before
    // the coins.
    poor.setLast(0, 500);
    poor.setShown(499);
    EXPECT_EQ(poor.repeatLast(true, 100000), BetBook::AddOutcome::NeedsRecharge);
    EXPECT_FALSE(poor.hasBetThisRound());
    EXPECT_EQ(poor.repeatLast(false, 100000), BetBook::AddOutcome::BelowMinimum);
}

TEST(BetBookTest, ACreditDuringBettingLiftsTheCoinsLeft) {
    BetBook book;
    // The coins left are the snapshot less the bets: 1200 - (600 + 400) = 200. A credit adds to
    // what is left without touching the bets, which gives 700.
    book.setSnapshot(1200);
    book.setBet(0, 600, 100000);
    book.setBet(5, 400, 100000);
    EXPECT_EQ(book.coinsLeft(), 200);
    book.credit(500);
    EXPECT_EQ(book.coinsLeft(), 700);
}

TEST(BetBookTest, TheDisplayedTotalStopsAt99999) {
    EXPECT_EQ(BetBook::displayedTotal(99998), 99998);
    EXPECT_EQ(BetBook::displayedTotal(99999), 99999);
    EXPECT_EQ(BetBook::displayedTotal(250000), 99999);
    BetBookConfig cfg;
    cfg.total32 = true;
    BetBook wide(cfg);
    // 0x100000005 is 2 to the power of 32 plus 5, so dropping the upper half leaves 5. The limit
    // of LLONG_MAX keeps the bet from being clipped before it is totalled.
    wide.setBet(0, 0x100000005LL, LLONG_MAX);
    EXPECT_EQ(wide.total(), 5);  // 32-bit rooms add the low 32 bits
}

// Gives each test its own temporary storage root and a known account key. User defaults and the
// data manager are process-wide singletons, so whatever a test leaves in them would be seen by the
// next one. The tutorial test further down uses this fixture for the same reason.
class LastBetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(roots.open("hc_lastbets"));
        eng::UserDefault::getInstance().reset();
        DataManager::getInstance()->setAccUniqKey("acct9");
    }
    void TearDown() override {
        // The defaults are reset while the temporary root is still open, mirroring SetUp, which
        // opens the root before it touches them.
        eng::UserDefault::getInstance().reset();
        DataManager::getInstance()->setAccUniqKey("");
        roots.close();
    }
    eng::test::TempRoots roots;
};

TEST_F(LastBetsTest, SavedOnlyWhenThePlayerBetAndReadBackPerAccount) {
    LastBetStore store("iLastBetNumFruit");
    // The key is the account key, an underscore, the store's base name and the area number. The
    // account in front is what keeps two players on one device from reading each other's bets, as
    // the switch to "other" shows below.
    EXPECT_EQ(store.keyOf(3), "acct9_iLastBetNumFruit3");
    BetBook book;
    EXPECT_FALSE(store.save(book));
    // The amount does not fit in 32 bits, so a store that went through a plain int would read back
    // a different number.
    book.setBet(3, 7000000000LL, LLONG_MAX);
    EXPECT_TRUE(store.save(book));
    BetBook again;
    // Loading fills the last-round amounts, not the bets of the current round. It is the data that
    // repeatLast draws on.
    store.load(again);
    EXPECT_EQ(again.last(3), 7000000000LL);
    DataManager::getInstance()->setAccUniqKey("other");
    BetBook fresh;
    store.load(fresh);
    EXPECT_FALSE(fresh.hasLastBets());
}

// --- send window ---------------------------------------------------------------------------------

class SendWindowTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene();
        // A change within 2 seconds of the last send is held back: for 1.5 seconds when more than
        // 10 seconds of betting remain, otherwise for 0.5.
        timing.syncWindow = 2;
        timing.delayLong = 1.5;
        timing.delayShort = 0.5;
        timing.delayLongAbove = 10;
    }
    eng::Scene* scene = nullptr;
    SendTiming timing;
};

TEST_F(SendWindowTest, FirstAtOnceASecondDelayedAThirdRestartsTheDelay) {
    std::vector<double> sends;
    bool board = true;
    // The callback's result tells the sender whether anything went out. False means the board was
    // empty, and the sender must then keep its last send time, or the next real change would be
    // delayed for a send that never happened.
    BetSender sender(scene, 18, timing, [&] {
        if (!board) return false;
        sends.push_back(eng::Clock::monotonic());
        return true;
    });
    time_t betEnd = eng::Clock::wallSeconds() + 30;
    sender.request(eng::Clock::wallSeconds(), betEnd);
    ASSERT_EQ(sends.size(), 1u);  // the first change of a visit goes out at once
    double first = sends[0];
    runSeconds(0.3);
    sender.request(eng::Clock::wallSeconds(), betEnd);  // inside the window: delayed 1.5 s
    EXPECT_TRUE(sender.pending());
    runSeconds(1.0);
    EXPECT_EQ(sends.size(), 1u);
    // Timed from the first send, the request at 0.3 s was due at 1.8 s. This one, at 1.3 s, moves
    // the send to 2.8 s, so at 2.7 s there is still one send and at 2.9 s there are two.
    sender.request(eng::Clock::wallSeconds(), betEnd);  // restarts the delay
    runSeconds(1.4);
    EXPECT_EQ(sends.size(), 1u);
    runSeconds(0.2);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_NEAR(sends[1] - first, 0.3 + 1.0 + 1.5, 0.05);
    // An empty board sends nothing and leaves the last send time.
    board = false;
    time_t last = sender.lastSend();
    // Three seconds take the sender past its 2 second window, so the next request is tried at once
    // instead of being scheduled. That way the callback's false answer is seen directly.
    runSeconds(3);
    sender.request(eng::Clock::wallSeconds(), betEnd);
    EXPECT_EQ(sends.size(), 2u);
    EXPECT_EQ(sender.lastSend(), last);
}

TEST_F(SendWindowTest, TheShortDelayAppliesNearTheEndAndADelayedSendOutlivesTheClose) {
    int sent = 0;
    // The comma operator counts the send first and then returns true, so every call is reported as
    // a successful send.
    BetSender sender(scene, 18, timing, [&] { return ++sent, true; });
    time_t now = eng::Clock::wallSeconds();
    EXPECT_DOUBLE_EQ(sender.delayFor(now, now + 20), 0);  // never sent: at once
    // Asking delayFor changes nothing; it is this request that sends and starts the window. After
    // it the same question gives 1.5 with 20 seconds left and 0.5 with exactly 10, because the
    // long delay needs more than 10.
    sender.request(now, now + 20);
    EXPECT_DOUBLE_EQ(sender.delayFor(now, now + 20), 1.5);
    EXPECT_DOUBLE_EQ(sender.delayFor(now, now + 10), 0.5);
    // Four seconds before the end the short delay applies, so the send is due after 0.5 seconds
    // and a run of 0.6 covers it.
    sender.request(now, now + 4);
    runSeconds(0.6);  // the room closed betting meanwhile: the send still goes out
    EXPECT_EQ(sent, 2);
}

// --- hold to repeat ------------------------------------------------------------------------------

class HoldTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene();
        button = eng::ui::Button::create();
        scene->addChild(button);
        // The four callbacks are, in order: whether betting is still open, the tap itself, the
        // sound and the refresh. They capture the fixture, so a test can change active or maxTaps
        // in the middle of a hold and the next tick sees the new value.
        repeater = HoldRepeater::attach(button, {},
                                        {[this] { return active; },
                                         [this] {
                                             // The tap is recorded before the comparison, so tap
                                             // number maxTaps appears in the list and yet returns
                                             // false, which tells the repeater that it was
                                             // refused.
                                             taps.push_back(eng::Clock::monotonic() - start);
                                             return taps.size() < static_cast<size_t>(maxTaps);
                                         },
                                         [this] { ++sounds; }, [this] { ++refreshes; }});
        start = eng::Clock::monotonic();
    }
    eng::Scene* scene = nullptr;
    eng::ui::Button* button = nullptr;
    HoldRepeater* repeater = nullptr;
    std::vector<double> taps;
    int sounds = 0, refreshes = 0, maxTaps = 1000;
    bool active = true;
    double start = 0;
};

TEST_F(HoldTest, TheFirstRepeatComesAt058SecondsThenEvery008) {
    repeater->began();
    // Repeats are expected at 0.58, 0.66 and 0.74 seconds, so 0.8 seconds hold at least three of
    // them.
    runSeconds(0.8);
    ASSERT_GE(taps.size(), 3u);
    EXPECT_NEAR(taps[0], 0.58, 0.02);
    EXPECT_NEAR(taps[1] - taps[0], 0.08, 0.02);
    EXPECT_NEAR(taps[2] - taps[1], 0.08, 0.02);
    size_t held = taps.size();
    repeater->released();  // after a repeat: no extra tap, only the refresh
    EXPECT_EQ(taps.size(), held);
    EXPECT_EQ(refreshes, 1);
    runSeconds(0.5);
    EXPECT_EQ(taps.size(), held);
}

TEST_F(HoldTest, AReleaseBeforeTheFirstRepeatPlacesExactlyOneTap) {
    repeater->began();
    // 0.3 seconds is short of the first repeat at 0.58, so the tap comes from the release, with
    // its sound and no refresh. The extra second afterwards proves that the release also cancelled
    // the pending repeat.
    runSeconds(0.3);
    repeater->released();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(refreshes, 0);
    runSeconds(1);
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(HoldTest, ARefusedTapStopsTheRepeatAndTheCloseEndsTheHold) {
    // A refused tap makes no sound, hence two recorded taps but one sound, and the repeat stops
    // there. The release still refreshes, because the first repeat had already been placed.
    maxTaps = 2;  // the second tap is refused
    repeater->began();
    runSeconds(1.0);
    EXPECT_EQ(taps.size(), 2u);
    EXPECT_EQ(sounds, 1);
    repeater->released();
    EXPECT_EQ(refreshes, 1);

    // The refresh counter is not cleared with the taps, so the 2 expected below is one refresh
    // from the first hold and one from the close. By 0.7 seconds taps have come at 0.58 and 0.66;
    // the tick due at 0.74 finds betting closed and adds none.
    taps.clear();
    maxTaps = 1000;
    repeater->began();
    runSeconds(0.7);
    size_t before = taps.size();
    active = false;  // betting closed: the next tick ends the hold like a release
    runSeconds(0.1);
    EXPECT_FALSE(repeater->holding());
    EXPECT_EQ(refreshes, 2);
    repeater->released();  // the finger's own release afterwards does nothing more
    EXPECT_EQ(taps.size(), before);
}

// --- round clock and round ids -------------------------------------------------------------------

TEST(RoundClockTest, OpensAtMost40SecondsBeforeTheEndAndClosesThreeEarly) {
    // With left = countdown - elapsed, the opening delay is left - 40, at least 0, and -1 once no
    // time remains. The shown second is left - 3, at least 0, and the clock counts as closed when
    // left is 3 or less. For 42 with 2 elapsed, left is 40: it opens at once and shows 37. For 5
    // with 9 elapsed, left is -4, which gives -1.
    struct Case {
        int countdown;
        long elapsed;
        double openDelay;
        int shown;
        bool closed;
    } cases[] = {{60, 0, 20, 57, false}, {30, 0, 0, 27, false}, {42, 2, 0, 37, false}, {3, 0, 0, 0, true},
                 {1, 0, 0, 0, true},     {0, 0, -1, 0, true},   {5, 9, -1, 0, true}};
    time_t now = 1700000000;
    for (const auto& c : cases) {
        RoundClock clock;
        clock.setCountdown(now, c.countdown, c.elapsed);
        EXPECT_DOUBLE_EQ(clock.openDelay(now), c.openDelay) << c.countdown;
        EXPECT_EQ(clock.shownSecond(now), c.shown) << c.countdown;
        EXPECT_EQ(clock.closesAt(now), c.closed) << c.countdown;
    }
    RoundClock clock;
    clock.setCountdown(now, 10, 0);
    // Two seconds past the end the remaining time is -2, which the unsigned byte carries as 254.
    // The value wraps and is not held at 0.
    EXPECT_EQ(clock.secondsLeftByte(now + 12), static_cast<uint8_t>(-2));
}

TEST(RoundIdRule, OneTableOfMessageRoundAgainstTheRoom) {
    enum Kind { Bets, End };
    // Bets are applied for the current round, ignored for the next one and an error otherwise. A
    // round end is applied for the current round; for the next one it is applied only while
    // waiting, and is an error if not. An older end is ignored. The next round must be recognised
    // before older and newer are compared as numbers: with the room at 0xffffffff, message 0 is
    // the next round although it is the smaller number.
    struct Case {
        Kind kind;
        bool waiting;
        uint32_t message, current;
        RoundCheck check;
    } cases[] = {
        {Bets, false, 100, 100, RoundCheck::Apply},
        {Bets, false, 101, 100, RoundCheck::Ignore},
        {Bets, false, 102, 100, RoundCheck::Error},
        {Bets, false, 99, 100, RoundCheck::Error},
        {Bets, true, 102, 100, RoundCheck::Error},
        {Bets, false, 0, 0xffffffffu, RoundCheck::Ignore},
        {Bets, false, 1, 0xffffffffu, RoundCheck::Error},
        {End, false, 99, 100, RoundCheck::Ignore},
        {End, false, 100, 100, RoundCheck::Apply},
        {End, false, 101, 100, RoundCheck::Error},
        {End, true, 101, 100, RoundCheck::Apply},
        {End, true, 99, 100, RoundCheck::Ignore},
        // The round after 0xFFFFFFFF is 0, as the rooms count their next round.
        {Bets, false, 0xffffffffu, 0xfffffffeu, RoundCheck::Ignore},
        {Bets, false, 0xffffffffu, 0xffffffffu, RoundCheck::Apply},
        {End, true, 0, 0xffffffffu, RoundCheck::Apply},
        {End, false, 0, 0xffffffffu, RoundCheck::Error},
        {End, true, 0xfffffffeu, 0xffffffffu, RoundCheck::Ignore},
        {End, false, 0xffffffffu, 0, RoundCheck::Error},
    };
    for (const auto& c : cases) {
        // The bet check takes no waiting flag, so the waiting column matters only for the End
        // rows.
        RoundCheck got = c.kind == Bets ? checkBetRound(c.message, c.current)
                                        : checkRoundEnd(c.message, c.current, c.waiting);
        EXPECT_EQ(got, c.check) << c.kind << " " << c.waiting << " " << c.message << " " << c.current;
    }
    // This check has no error outcome here: a differing round is merely ignored, even when it is
    // the next one.
    EXPECT_EQ(checkSameRound(5, 5), RoundCheck::Apply);
    EXPECT_EQ(checkSameRound(6, 5), RoundCheck::Ignore);
}

TEST(AutoBetTest, FiveRoundsRepeatAtOnceAndInTheNextThreePhases) {
    // The choices stand for 5, 10 and 50 rounds. The round in which the choice is made counts as
    // the first, so one less is left: 4, 9 and 49. A choice outside 1 to 3 leaves 0, which means
    // off.
    EXPECT_EQ(AutoBet::leftAfterChoice(1), 4);
    EXPECT_EQ(AutoBet::leftAfterChoice(2), 9);
    EXPECT_EQ(AutoBet::leftAfterChoice(3), 49);
    EXPECT_EQ(AutoBet::leftAfterChoice(0), 0);
    EXPECT_EQ(AutoBet::leftAfterChoice(4), 0);
    AutoBet a;
    a.set(AutoBet::leftAfterChoice(1));
    std::vector<int> shown{a.left()};
    std::vector<bool> repeats;
    for (int i = 0; i < 5; ++i) {
        // Each betting phase lowers the count first and repeats only if something is still left: 4
        // to 3, 3 to 2 and 2 to 1 repeat, while 1 to 0 does not. At 0 the count stays where it is
        // and does not go negative.
        repeats.push_back(a.startBetting(false));
        shown.push_back(a.left());
    }
    EXPECT_EQ(shown, (std::vector<int>{4, 3, 2, 1, 0, 0}));
    EXPECT_EQ(repeats, (std::vector<bool>{true, true, true, false, false}));
    a.set(9);
    EXPECT_FALSE(a.startBetting(true));  // becoming banker switches it off
    EXPECT_EQ(a.left(), 0);
}

TEST(CountUpTest, DurationsByTheSizeOfTheChange) {
    // Only the size of the change matters, not its direction: 1000000 down to 0 takes 2 seconds
    // just as the way up does, and one coin more makes it 3. The last case spans the whole range,
    // a difference that does not fit in a signed 64-bit number, so it must not be computed as a
    // plain subtraction.
    struct Case {
        long long from, to;
        int seconds;
    } cases[] = {{500, 500, 0},
                 {0, 1, 1},
                 {0, 10000, 1},
                 {0, 10001, 1},
                 {0, 1000000, 2},
                 {0, 1000001, 3},
                 {1000000, 0, 2},
                 {0, 5000000000LL, 3},
                 {LLONG_MIN, LLONG_MAX, 3}};
    for (const auto& c : cases) EXPECT_EQ(countUpSeconds(c.from, c.to), c.seconds) << c.from << "->" << c.to;
}

// --- banker queue and banners --------------------------------------------------------------------

TEST(BankerQueueTest, KeepAliveAtOnceThenAfterMoreThanFiveSeconds) {
    BankerQueue q;
    time_t t = 1700000000;
    EXPECT_FALSE(q.keepAliveDue(t));
    q.setState(1);
    EXPECT_TRUE(q.isQueued());
    // A positive answer also records the time, so asking is not a harmless query. A negative
    // answer does not: the refusal at t + 5 leaves the mark at t, which is why t + 6 is due.
    EXPECT_TRUE(q.keepAliveDue(t));
    EXPECT_FALSE(q.keepAliveDue(t + 5));
    EXPECT_TRUE(q.keepAliveDue(t + 6));
    q.setState(0);
    EXPECT_FALSE(q.keepAliveDue(t + 20));
    q.setState(2);
    EXPECT_TRUE(q.keepAliveDue(t + 21));  // more than 5 s since the last one: at once again
}

TEST(BankerQueueTest, RanksListsAndTheShownBanker) {
    EXPECT_EQ(BankerQueue::shownRank(1500), 999);
    EXPECT_EQ(BankerQueue::shownRank(0), 0);
    EXPECT_EQ(BankerQueue::shownRank(-4), 0);
    EXPECT_EQ(BankerQueue::shownRank(12), 12);
    BankerQueue q;
    // Five entries go in and the list keeps three. Taking it for display clears its changed mark,
    // so the second take reports that there is nothing new to draw.
    q.setList({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}});
    EXPECT_EQ(q.list().size(), 3u);
    EXPECT_TRUE(q.takeListForDisplay());
    EXPECT_FALSE(q.takeListForDisplay());
    q.setPresent(true);
    // Setting a second banker pushes the first one's name into previousName. Taking the current
    // banker then compares his id with the player's, 42, and that comparison decides
    // playerIsShownBanker.
    q.setCurrent(77, "first", 3, 5, 100000, "");
    q.setCurrent(42, "me", 1, 5, 100000, "");
    EXPECT_EQ(q.current().previousName, "first");
    EXPECT_TRUE(q.takeCurrentForDisplay(42));
    EXPECT_TRUE(q.playerIsShownBanker());
    EXPECT_TRUE(q.isBanker());
    EXPECT_FALSE(q.takeCurrentForDisplay(42));  // clean: nothing to rewrite
    q.setPresent(false);
    q.takeCurrentForDisplay(42);
    EXPECT_FALSE(q.isBanker());
    EXPECT_FALSE(q.playerIsShownBanker());
}

// Returns short templates whose prefixes differ, so the expected text of a case also shows which
// key was chosen. The map is static because the returned pointers refer into its strings and must
// stay valid after the call. An unknown key gives an empty string.
const char* fakeText(const char* key) {
    static std::map<std::string, std::string> texts = {
        {"fruit_win", "W"},
        {"fruit_lose", "L"},
        {"fruit_balance_noti", "b:%s %s %lld"},
        {"fruit_balance_noti_w", "bw:%s %s %lld"},
        {"fruit_start_banker_noti", "s:%s"},
        {"fruit_quick_banker_noti", "q:%s %s %lld %s"},
        {"fruit_quick_banker_noti_w", "qw:%s %s %lld %s"},
        {"fruit_switch_banker_noti", "x:%s %s %lld %s %s"},
        {"fruit_switch_banker_noti_w", "xw:%s %s %lld %s %s"},
        {"fruit_banker_balance_suffix_lose", "sl:%lld"},
        {"fruit_banker_balance_suffix_lose_w", "slw:%lld"},
        {"fruit_banker_balance_suffix_win", "sw:%lld %lld"},
        {"fruit_banker_balance_suffix_win_w", "sww:%lld %lld"},
        {"fruit_banker_balance_suffix_win_ww", "swww:%lld %lld"},
    };
    auto it = texts.find(key);
    return it == texts.end() ? "" : it->second.c_str();
}

TEST(BannerTest, KindsOneToFourWithTheirWideVariantsAndSummaries) {
    // Kinds 1 to 4 place the banner at 60, 100, 0 and -60; kinds 0 and 5 give none. Kind 1 raises
    // a toast only for the shown banker. The sign of the amount goes into the W or L word and the
    // number is printed without it. From 100000 up the wide template is used with the amount
    // divided by 10000, so 99999 stays as it is, -100000 prints 10 and -250000 prints 25. The
    // second line appears only when the last field is true.
    struct Case {
        BankerChange change;
        bool shownBanker;
        bool any, toast;
        float y;
        const char* text;
    } cases[] = {
        {{0, 5}, true, false, false, 0, ""},
        {{5, 5}, true, false, false, 0, ""},
        {{1, 99999}, false, true, false, 60, "b:N W 99999"},
        {{1, -100000}, true, true, true, 60, "bw:N L 10"},
        {{2, 0}, false, true, true, 100, "s:N"},
        {{3, 500}, false, true, true, 0, "q:N W 500 N"},
        {{3, -2500000, -30000, 0, false, true}, false, true, true, 0, "qw:N L 250 N\nsl:30000"},
        {{3, 1, -300000, 0, false, true}, false, true, true, 0, "q:N W 1 N\nslw:30"},
        {{4, -250000}, false, true, true, -60, "xw:P L 25 P N"},
        {{4, -250000, 1200000, 50000, true, true}, false, true, true, -60, "xw:P L 25 P N\nsww:120 50000"},
        {{4, 7, 1200000, 5000000, false, true}, false, true, true, -60, "x:P W 7 P N\nswww:120 500"},
        {{4, 7, 12, 5000000, false, true}, false, true, true, -60, "x:P W 7 P N\nsw:12 500"},
        {{4, 7, 12, 5, false, false}, false, true, true, -60, "x:P W 7 P N"},
    };
    for (const auto& c : cases) {
        Banner b = makeBanner(c.change, "N", "P", c.shownBanker, BannerKeys{}, fakeText);
        EXPECT_EQ(b.any, c.any) << c.text;
        EXPECT_EQ(b.toast, c.toast) << c.text;
        EXPECT_FLOAT_EQ(b.offsetY, c.y) << c.text;
        EXPECT_EQ(b.text, c.text);
    }
    // The toast carries the first line only.
    Banner b = makeBanner({4, -250000, 1200000, 50000, false, true}, "N", "P", false, BannerKeys{}, fakeText);
    EXPECT_EQ(b.firstLine, "xw:P L 25 P N");
    EXPECT_EQ(b.suffixKey, "fruit_banker_balance_suffix_win_w");
}

TEST(BannerTest, AFormatThatDoesNotTakeTheArgumentsGivesAnEmptyLine) {
    // Kind 2 passes one name to its template, which "%d%n" does not accept: %d wants a number and
    // %n would write through a pointer. The line therefore comes out empty instead of being
    // formatted, while the banner itself still counts as present. The lambda captures nothing, so
    // the unary plus can turn it into the plain function pointer that makeBanner takes.
    static const auto bad = [](const char* key) -> const char* {
        return std::string(key) == "fruit_start_banker_noti" ? "%d%n" : "";
    };
    Banner b = makeBanner({2, 0}, "N", "P", false, BannerKeys{}, +bad);
    EXPECT_TRUE(b.any);
    EXPECT_EQ(b.text, "");
}

// --- chat ----------------------------------------------------------------------------------------

TEST(ChatRouterTest, KindsGoToTheirDestinations) {
    ChatRouter fruit;
    // The line type is not the message kind: kind 1 becomes type 2, kind 3 type 1 and kind 2 type
    // 3. Kinds without a destination, and kind 2 when skipping is asked for, give Ignore with type
    // -1.
    struct Case {
        int kind;
        bool skip;
        int type;
        ChatDest dest;
    } cases[] = {{1, false, 2, ChatDest::Banner},  {3, false, 1, ChatDest::Banner},
                 {2, false, 3, ChatDest::Chat},    {6, false, 1, ChatDest::Chat},
                 {5, false, 1, ChatDest::Delayed}, {4, false, -1, ChatDest::Ignore},
                 {0, false, -1, ChatDest::Ignore}, {2, true, -1, ChatDest::Ignore}};
    for (const auto& c : cases) {
        ChatRoute r = fruit.route(c.kind, c.skip);
        EXPECT_EQ(r.dest, c.dest) << c.kind;
        EXPECT_EQ(r.lineType, c.type) << c.kind;
    }
    // With false as the second argument the router disregards the skip request, so kind 2 reaches
    // the chat even with skip set.
    ChatRouter everyLine(ChatRouter::standardRoutes(), false);
    EXPECT_EQ(everyLine.route(2, true).dest, ChatDest::Chat);
}

TEST(ChatQueuesTest, TenHistoryLinesEnterOverTenFramesSkippingEverySixth) {
    ChatQueues<int> q;
    for (int i = 0; i < 10; ++i) q.pushChat(i);
    std::vector<int> perFrame;
    // A frame delivers at most one line, and -1 marks a frame that gave none, which cannot be
    // confused with the values 0 to 9. Ten lines therefore need twelve frames.
    while (q.chatQueued() > 0) {
        auto line = q.frame();
        perFrame.push_back(line ? *line : -1);
    }
    // Counter 0 and 6 take nothing.
    EXPECT_EQ(perFrame, (std::vector<int>{-1, 0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9}));
    // The frame at the wrap value still delivers its line and then sets the counter back to 0
    // instead of counting on.
    q.setCounter(ChatQueues<int>::kCounterWrap);
    q.pushChat(42);
    EXPECT_TRUE(q.frame().has_value());
    EXPECT_EQ(q.counter(), 0u);
}

TEST(ChatQueuesTest, BannersRunOneAfterAnotherAndDelayedLinesWait) {
    ChatQueues<int> q;
    // True tells the caller to show the banner now; false means it was queued behind the running
    // one. Each bannerEnded hands over the next in order, and the queue becomes free again only
    // when that call finds nothing left.
    EXPECT_TRUE(q.offerBanner(1));
    EXPECT_FALSE(q.offerBanner(2));
    EXPECT_FALSE(q.offerBanner(3));
    EXPECT_EQ(q.bannerEnded(), std::optional<int>(2));
    EXPECT_EQ(q.bannerEnded(), std::optional<int>(3));
    EXPECT_EQ(q.bannerEnded(), std::nullopt);
    EXPECT_FALSE(q.bannerBusy());
    q.pushDelayed(7);
    q.pushDelayed(8);
    auto released = q.takeDelayed();
    EXPECT_EQ(released, (std::vector<int>{7, 8}));
    EXPECT_EQ(q.delayedQueued(), 0u);
    // The count makes room for one more line: items - limit + 1, and never below 0. At 49 of 50
    // the new line still fits, at 50 one has to go, and at 53 four.
    EXPECT_EQ(chatItemsToDrop(49, 50), 0);
    EXPECT_EQ(chatItemsToDrop(50, 50), 1);
    EXPECT_EQ(chatItemsToDrop(53, 50), 4);
}

TEST(TopWinnerTest, OnlyTheCurrentRoundIsKeptAndTakingResets) {
    TopWinnerKeeper keeper;
    // The winner belongs to round 11 while the room is in round 10, so it is turned down and the
    // keeper stays empty.
    EXPECT_FALSE(keeper.offer(11, 10, {3, "x", 50000, "u", false}));
    EXPECT_FALSE(keeper.kept().show);
    EXPECT_TRUE(keeper.offer(10, 10, {3, "x", 50000, "u", false}));
    TopWinner w = keeper.take();
    EXPECT_TRUE(w.show);
    EXPECT_EQ(w.coins, 50000);
    EXPECT_FALSE(keeper.kept().show);
    EXPECT_EQ(keeper.kept().name, "");
}

TEST_F(LastBetsTest, TheTutorialBitIsTheRoomsOwn) {
    auto& store = eng::UserDefault::getInstance();
    // Bits are counted from 1, so bit 3 has the value 4 and bit 4 the value 8. The stored 8 does
    // not mark bit 3 as done, while 12, which is 4 + 8, does.
    struct Case {
        int stored, bit;
        bool done;
    } cases[] = {{0, 3, false}, {4, 3, true}, {8, 3, false}, {12, 3, true}, {8, 4, true}, {2, 2, true}};
    for (const auto& c : cases) {
        store.setIntegerForKey(getAccountKey("iNewGuideSteps"), c.stored);
        EXPECT_EQ(NewGuide::isStepDone(c.bit), c.done) << c.stored << " bit " << c.bit;
    }
}

}  // namespace

namespace {

// --- light ring ----------------------------------------------------------------------------------

TEST(LightRingTest, TheFirstStopRunsAtLeastFiveStepsAndTakesTheFirstFreeItemFromFiveAhead) {
    // A ring of 12 with the light on 0, running backwards (towards lower positions) for stop 0.
    struct Case {
        std::vector<std::pair<int, int>> codeAt;  // (position, code) of code 7 items; others code 1
        int dir;
        int target, steps;
    } cases[] = {
        {{{9, 7}}, -1, 9, 12 + 3},     // only 3 ahead backwards: a further lap
        {{{6, 7}}, -1, 6, 6},          // 6 ahead
        {{{9, 7}, {6, 7}}, -1, 6, 6},  // 3 and 6 ahead: the search starts 5 ahead
        {{{3, 7}}, 1, 3, 12 + 3},      // forwards
        {{{0, 7}}, 1, 0, 12},          // under the light: a whole lap
        {{}, -1, -1, 0},               // no item carries the code: the light stays
    };
    for (const auto& c : cases) {
        std::vector<int> codes(12, 1);
        for (auto [p, code] : c.codeAt) codes[p] = code;
        LightRing ring;
        ring.setCodes(codes);
        // The search begins five places ahead and goes on round the ring. Backwards from 0 it
        // starts at 7, so with items at 9 and 6 it meets 6 first. With only 9 it travels nearly
        // the whole ring to reach it, and the distance of 3 is then lengthened by a lap to 15.
        int target = ring.findTarget(7, c.dir, {});
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(ring.stopDistance(target, c.dir, true), c.steps);
    }
    // Later stops skip used items and make 0 into a lap, but take near items directly.
    LightRing ring;
    ring.setCodes({38, 1, 1, 1, 1, 1, 38, 1, 1, 1, 38, 1});
    // Five ahead of 0 the search meets position 6 first, but that one is in the used list, so it
    // goes on to 10. The light has not moved, so the distances below are still measured from 0.
    EXPECT_EQ(ring.findTarget(38, 1, {6}), 10);
    EXPECT_EQ(ring.stopDistance(10, 1, false), 10);
    EXPECT_EQ(ring.stopDistance(2, 1, false), 2);
    EXPECT_EQ(ring.stopDistance(0, 1, false), 12);
}

TEST(LightRingTest, TrailsAndResultBytes) {
    LightRing ring;
    ring.setCodes(std::vector<int>(24, 1));
    // The trail runs back from the head and wraps from 0 to 23. Brightness falls by quarters of
    // 255 with the fraction dropped: 255, 191, 127, 63.
    auto lit = ring.trail(1, false, 9);
    ASSERT_EQ(lit.size(), 4u);
    EXPECT_EQ(lit[0], std::make_pair(1, 255));
    EXPECT_EQ(lit[1], std::make_pair(0, 191));
    EXPECT_EQ(lit[2], std::make_pair(23, 127));
    EXPECT_EQ(lit[3], std::make_pair(22, 63));
    EXPECT_TRUE(ring.trail(5, true, 0).empty());
    // The index is not a fixed offset from the byte: 21 gives 0 and 24 gives 3, but 33 gives 10
    // and 40 gives 16. Unknown bytes occur inside the range, such as 29, as well as past it, such
    // as 46, so a range check alone could not replace the known flag.
    struct Case {
        int byte;
        bool known;
        int index, effect;
        size_t targets;
        bool bonus, longTimelines;
    } cases[] = {{21, true, 0, -1, 1, false, false},  {24, true, 3, -1, 1, false, false},
                 {33, true, 10, 10, 1, false, false}, {40, true, 16, 16, 0, false, false},
                 {41, true, 17, 101, 8, true, false}, {42, true, 18, 100, 8, true, true},
                 {43, true, 19, 100, 5, true, true},  {45, true, 21, 100, 4, true, true},
                 {29, false, 0, -1, 0, false, false}, {46, false, 0, -1, 0, false, false}};
    for (const auto& c : cases) {
        FruitResult r = fruitResultOfByte(c.byte);
        EXPECT_EQ(r.known, c.known) << c.byte;
        if (!c.known) continue;
        EXPECT_EQ(r.index, c.index) << c.byte;
        EXPECT_EQ(r.effectKind, c.effect) << c.byte;
        EXPECT_EQ(r.targets.size(), c.targets) << c.byte;
        EXPECT_EQ(r.bonus, c.bonus) << c.byte;
        EXPECT_EQ(r.longTimelines, c.longTimelines) << c.byte;
    }
    EXPECT_STREQ(fruitResultOfByte(42).sound, "sgj_dmg");
}

}  // namespace

// --- room requests -------------------------------------------------------------------------------

TEST(RoomRequestsTest, EachRoomHasItsOwnSetAndTheFruitMachinesIsNamedFruit) {
    int fruit = 0, shark = 0;
    roomRequests("fruit").keepAlive = [&] { ++fruit; };
    roomRequests("shark").keepAlive = [&] { ++shark; };
    fruitRequests().keepAlive();
    roomRequests("shark").keepAlive();
    roomRequests("shark").keepAlive();
    EXPECT_EQ(fruit, 1);
    EXPECT_EQ(shark, 2);
    // Asking for a room that nobody has set up gives a set whose callback is empty, so callers
    // have to test it before calling.
    EXPECT_FALSE(roomRequests("car").keepAlive);
    // The callbacks hold references to this test's local counters, while the room sets outlive the
    // test. Clearing them keeps a later caller from running a callback whose counters are gone.
    clearRoomRequests();
    EXPECT_FALSE(fruitRequests().keepAlive);
    EXPECT_FALSE(roomRequests("shark").keepAlive);
}

// --- light runner, count-up, coin target ----------------------------------------------------------

namespace {

// Runs the light over a ring of eight positions on the fixture's clock. Times are taken relative
// to start, which a test sets just before it begins a run.
class LightRunnerTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene();
        ring.setCodes({1, 2, 3, 4, 5, 6, 7, 8});
    }
    double now() const { return eng::Clock::monotonic() - start; }
    eng::Scene* scene = nullptr;
    LightRing ring;
    double start = 0;
};

TEST_F(LightRunnerTest, TheRunSpeedsUpToItsFloorAndStopsAfterTheConfiguredLaps) {
    // The gap starts at the first timing value, shrinks by the second with each step and is held
    // at the third: 0.35, then 0.17, then 0.03, since 0.17 - 0.18 would be negative. The step
    // count is the laps times the eight positions plus one: 2 x 8 + 1 = 17 and 3 x 8 + 1 = 25.
    struct Case {
        LightRunTiming timing;
        std::vector<double> firstGaps;
        int steps;
    } cases[] = {
        {{0.35f, 0.18f, 0.03f, 2}, {0.35, 0.17, 0.03, 0.03}, 17},  // the fruit machine
        {{0.5f, 0.1f, 0.1f, 3}, {0.5, 0.4, 0.3, 0.2, 0.1, 0.1}, 25},
    };
    for (const auto& c : cases) {
        LightRunner runner(scene, 9, ring, c.timing);
        std::vector<double> at;
        bool over = false;
        start = eng::Clock::monotonic();
        runner.startRun([] { return true; },
                        [&](int head, int steps) {
                            at.push_back(now());
                            // The ring has already moved when the step callback runs, and steps
                            // are counted from 1, so the number equals the entries recorded
                            // including this one.
                            EXPECT_EQ(head, ring.position());
                            EXPECT_EQ(steps, static_cast<int>(at.size()));
                        },
                        [&] { over = true; });
        ASSERT_TRUE(stepUntil([&] { return over; }, 60 * 10));
        EXPECT_EQ(runner.steps(), c.steps);
        EXPECT_EQ(static_cast<int>(at.size()), c.steps);
        double last = 0;
        for (size_t i = 0; i < c.firstGaps.size(); ++i) {
            EXPECT_NEAR(at[i] - last, c.firstGaps[i], 0.02) << "step " << i;
            last = at[i];
        }
        runFrames(60);
        EXPECT_EQ(runner.steps(), c.steps);  // nothing runs after the end
    }
}

TEST_F(LightRunnerTest, AStopSlowsOverItsLastStepsThenArrivesPausesAndGoesOn) {
    LightRunner runner(scene, 9, ring, {}, {0.03f, 0.18f, 0.35f, 4});
    std::vector<double> at;
    std::vector<int> positions;
    double arrivedAt = -1, nextAt = -1;
    start = eng::Clock::monotonic();
    ring.setPosition(0);
    runner.runStop(
        6, 1,
        [&](int i, int distance, int pos) {
            EXPECT_EQ(i, static_cast<int>(at.size()));
            EXPECT_EQ(distance, 6);
            at.push_back(now());
            positions.push_back(pos);
        },
        [&] { arrivedAt = now(); }, 1.0f, [&] { nextAt = now(); });
    ASSERT_TRUE(stepUntil([&] { return nextAt >= 0; }, 60 * 5));
    // Three steps follow at 0.03 seconds. Then the gap grows by 0.18 to 0.21, which gives 0.30,
    // and would next be 0.39 but is capped at 0.35, which gives 0.65 and 1.00. Arrival coincides
    // with the last step, and the one second pause is counted from there.
    std::vector<double> expected = {0.03, 0.06, 0.09, 0.30, 0.65, 1.00};
    ASSERT_EQ(at.size(), expected.size());
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], expected[i], 0.03) << "step " << i;
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_NEAR(arrivedAt, 1.00, 0.03);
    EXPECT_NEAR(nextAt - arrivedAt, 1.0, 0.03);

    // A stop of no steps arrives at once; stop() ends a stop half-way.
    nextAt = -1;
    runner.runStop(0, -1, nullptr, nullptr, 0, [&] { nextAt = 0; });
    runFrames(2);
    EXPECT_EQ(nextAt, 0);
    bool ended = false;
    // Three frames are far too few for eight steps, so stop() catches the light under way.
    // Cancelling must not run the end callback, and the three seconds afterwards would reveal one
    // that was still scheduled.
    runner.runStop(8, 1, nullptr, nullptr, 0, [&] { ended = true; });
    runFrames(3);
    runner.stop();
    runSeconds(3);
    EXPECT_FALSE(ended);
}

TEST_F(LightRunnerTest, CountUpsArriveAndCallBackAndTheCoinTargetIsPlacedOnce) {
    auto* a = eng::ui::TextAtlas::create();
    auto* b = eng::ui::TextAtlas::create();
    scene->addChild(a);
    scene->addChild(b);
    a->setString("0");
    b->setString("500");
    CountUp up(16);
    int done = 0;
    up.run(a, 20000, [&] { ++done; });
    up.run(b, 500, [&] { ++done; });  // no change: nothing runs
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    up.run(b, 90000, [&] { ++done; });
    runSeconds(1.2);
    EXPECT_EQ(a->getString(), "20000");
    EXPECT_EQ(b->getString(), "90000");
    // Three runs were asked for but only two report back: the run from 500 to 500 neither starts
    // an action nor calls its callback, so nothing may depend on that call for an unchanged value.
    EXPECT_EQ(done, 2);
    CountUp::set(a, -5);
    EXPECT_EQ(a->getString(), "-5");

    auto* root = eng::ui::Layout::create();
    root->setPosition(eng::Vec2(100, 50));
    auto* coin = eng::ui::ImageView::create();
    coin->setName("Image_coin");
    coin->setPosition(eng::Vec2(10, 20));
    root->addChild(coin);
    scene->addChild(root);
    eng::ui::ImageView* target = placeCoinTarget(scene, root);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getName(), "Image_coinfg");
    EXPECT_FALSE(target->isVisible());
    // The target stands where the coin appears to the scene: the root at (100, 50) plus the coin
    // at (10, 20) inside it.
    EXPECT_EQ(target->getPosition(), eng::Vec2(110, 70));
    EXPECT_EQ(target->getLocalZOrder(), 110);
    // A second call finds the existing target and returns it instead of adding another, so it can
    // be repeated for the same scene. Without a root there is no coin to follow and the result is
    // null.
    EXPECT_EQ(placeCoinTarget(scene, root), target);
    EXPECT_EQ(placeCoinTarget(runScene(), nullptr), nullptr);
}

}  // namespace

// --- spinning wheel ------------------------------------------------------------------------------

TEST(SpinWheelTest, StepTimesOfTheBigAndTheSmallWheels) {
    SpinWheel big({5, 3, 1, 2, 3, 4, 6, 2, 4, 3, 5, 1, 4, 3, 2, 5, 6, 2, 4, 0});
    std::vector<float> up = big.accelerating();
    ASSERT_EQ(up.size(), 20u);
    EXPECT_FLOAT_EQ(up.front(), 0.2f);
    EXPECT_FLOAT_EQ(up.back(), 0.05f);
    // Each step is 0.008 shorter than the one before: 0.2, 0.192 and so on down to 0.056, after
    // which 0.048 is raised to the floor of 0.05. The first nineteen add up to 2.432 and the last
    // makes 2.482.
    EXPECT_NEAR(SpinWheel::sum(up), 2.482f, 1e-4);
    EXPECT_FLOAT_EQ(big.constantStep(), 0.05f);
    std::vector<float> down = big.decelerating();
    ASSERT_EQ(down.size(), 20u);
    EXPECT_FLOAT_EQ(down.front(), 0.05f);
    EXPECT_NEAR(down[4], 0.05f + 0.001f * 5 * 4, 1e-5);  // the fifth decelerating turn-to
    EXPECT_NEAR(SpinWheel::sum(down), 4.09f, 1e-4);
    // Twelve segments: the constant step is one decrement past the last accelerating one.
    SpinWheel small(std::vector<int>(12, 0));
    EXPECT_NEAR(small.constantStep(), 0.104f, 1e-5);
    EXPECT_NEAR(small.accelerating().back(), 0.112f, 1e-5);
}

TEST(SpinWheelTest, TheRotationTellsTheIndexAndTheStopComesAfterMoreThanOneTurn) {
    SpinWheel big({5, 3, 1, 2, 3, 4, 6, 2, 4, 3, 5, 1, 4, 3, 2, 5, 6, 2, 4, 0});
    // Twenty segments are 18 degrees wide each, with their middles at 18 x index + 9: 45 is index
    // 2, 117 is index 6 and 351 is index 19. A rotation of 0 lies on the border between two
    // segments and gives -1.
    struct Case {
        float rotation;
        int index;
    } cases[] = {{0.f, -1}, {9.f, 0}, {45.f, 2}, {117.f, 6}, {351.f, 19}};
    for (const auto& c : cases) EXPECT_EQ(big.indexOfRotation(c.rotation), c.index) << c.rotation;
    EXPECT_FLOAT_EQ(big.angleOf(6), 117.f);
    // From index 4 to area 6: the accelerating turn comes back to 4, the first constant turn cannot
    // stop, the second stops at the first segment of area 6 (index 6).
    big.setIndex(4);
    // The flag on the twentieth step marks the end of a turn. Twenty steps on twenty segments
    // bring the wheel back to index 4.
    for (int i = 1; i <= 20; ++i) big.step(+1, i == 20);
    EXPECT_EQ(big.index(), 4);
    int constantSteps = 0;
    for (;;) {
        ++constantSteps;
        big.step(+1, false);
        if (big.stopsHere(true, 6)) break;
        // The turn is counted after the stop check, once for each twenty steps. Area 6 is passed
        // at the second constant step too, but too early to stop; after the count has gone up,
        // steps 21 and 22 lead to indexes 5 and 6. The assertion below keeps a wheel that never
        // stops from hanging the test.
        if (constantSteps % 20 == 0) big.setTurns(big.turns() + 1);
        ASSERT_LT(constantSteps, 100);
    }
    EXPECT_EQ(big.index(), 6);
    EXPECT_EQ(constantSteps, 22);
    // Without the stop asked for it never stops.
    EXPECT_FALSE(big.stopsHere(false, 6));
}

TEST(SpinWheelTest, TheColourWheelTurnsBackwardsToItsFirstRedAfterOneTurn) {
    SpinWheel colour({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0});
    colour.setIndex(11);
    for (int i = 1; i <= 12; ++i) colour.step(-1, i == 12);
    EXPECT_EQ(colour.index(), 11);
    // Segment 11 does carry the value 0, so the refusal comes from the turn count alone. With two
    // turns and one more step back, segment 10, also 0, is accepted.
    EXPECT_FALSE(colour.stopsHere(true, 0));  // one turn only
    colour.setTurns(2);
    colour.step(-1, false);
    EXPECT_EQ(colour.index(), 10);
    EXPECT_TRUE(colour.stopsHere(true, 0));
    EXPECT_FALSE(colour.stopsHere(true, 1));
    // Wrapping both ways; an empty wheel shows nothing.
    colour.setIndex(0);
    colour.step(-1, false);
    EXPECT_EQ(colour.index(), 11);
    EXPECT_EQ(SpinWheel().valueAt(3), -1);
}

TEST(BetTables, PlainUnitsWorthNothingAreSkipped) {
    BetUnitTable t;
    // Unit 1 has a ceiling of 5000 that would cover 100 coins, so picking unit 3 shows that the
    // skipped rows take no part in the choice either.
    t.loadPlain("1,0,5000\n2,-100,-1\n3,1000,-1\n");
    ASSERT_EQ(t.units().size(), 1u);
    EXPECT_EQ(t.units()[0].id, 3);
    EXPECT_EQ(t.pickForCoins(100), 3);
}

// --- bull-fight chips ----------------------------------------------------------------------------

// The remainder denomination is the row two places before the first row at or above the stake,
// counted by id: an id far beyond the rows names a row that does not exist and adds nothing.
TEST(ChipTableTest, TheRemainderOfASplitReadsOnlyRowsThatExist) {
    // Counts are keyed by position plus one, not by id. In the first table the walk gives 500 x
    // 0.5 / 100 = 2 and id 9 points to position 7, which is absent. In the second, id 3 points to
    // position 1, where 500 / 1000 adds a count of 0. In the third, id 2 points to position 0,
    // whose 500 / 100 = 5 replaces the 2 in the counts, while the sum keeps both.
    struct Row {
        const char* table;
        long long amount;
        std::map<int, int> counts;
        long long sum;
    } rows[] = {
        {"1,100,1,0.5\n9,1000,1,0.5\n", 500, {{1, 2}}, 2},
        {"1,100,1,0.5\n3,1000,1,0.5\n", 500, {{1, 2}, {2, 0}}, 2},
        {"1,100,1,0.5\n2,1000,1,0.5\n", 500, {{1, 5}}, 2 + 5},
        {"7,100,1,0.5\n", 50, {}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.table);
        ChipTable t;
        t.load(r.table);
        ChipTable::Split s = t.splitOthers(r.amount, 20);
        EXPECT_EQ(s.counts, r.counts);
        EXPECT_EQ(s.sum, r.sum);
    }
}

TEST(ChipTableTest, DefaultChipSplitOfOthersBetsAndRepeatCounts) {
    ChipTable t;
    t.load(
        "# id,value,threshold,weight\n1,100,50000,0.4\n2,1000,500000,0.3\n3,0,1,1\n3,10000,5000000,0.2\n"
        "4,100000,50000000,0.1\n");
    ASSERT_EQ(t.rows().size(), 4u);  // the row worth 0 is skipped
    // The default: the first threshold covering the coins, else the number of rows.
    EXPECT_EQ(t.defaultChip(50000), 1);
    EXPECT_EQ(t.defaultChip(50001), 2);
    EXPECT_EQ(t.defaultChip(60000000), 4);
    EXPECT_EQ(t.at(0), nullptr);
    EXPECT_EQ(t.at(5), nullptr);
    EXPECT_EQ(t.at(3)->value, 10000);

    // 25000: the walk counts stake x weight / value of each row below it; the first row at or above
    // it (id 4) names the remainder denomination, the row at position 4 - 2 (id 3), whose count
    // (25000 / 10000) replaces the walk's and is capped at half the batch.
    ChipTable::Split s = t.splitOthers(25000, 20);
    EXPECT_EQ(s.counts.at(1), 100);  // 25000 x 0.4 / 100
    EXPECT_EQ(s.counts.at(2), 7);    // 25000 x 0.3 / 1000
    EXPECT_EQ(s.counts.at(3), 2);    // the remainder (the walk gave 0)
    EXPECT_EQ(s.sum, 100 + 7 + 0 + 2);
    // A remainder above half the batch is capped in the count, not in the sum.
    s = t.splitOthers(99000, 4);
    EXPECT_EQ(s.counts.at(3), 2);
    EXPECT_EQ(s.sum, 396 + 29 + 1 + 9);
    // Above every row: only the walk.
    s = t.splitOthers(1000000, 20);
    EXPECT_EQ(s.counts.size(), 4u);
    EXPECT_EQ(s.counts.at(4), 1);
    // Nothing new, nothing to split.
    EXPECT_TRUE(t.splitOthers(0, 20).counts.empty());
    // The weight of a huge stake cannot overflow the count.
    EXPECT_EQ(t.splitOthers(LLONG_MAX, 20).counts.at(1), INT_MAX);

    // Repeats: chips of the selected value; below one of them a smaller row; at most the batch.
    EXPECT_EQ(t.repeatChips(3000, t.at(2), 20), (std::pair<int, int>{2, 3}));
    EXPECT_EQ(t.repeatChips(5000000, t.at(2), 20), (std::pair<int, int>{2, 20}));
    EXPECT_EQ(t.repeatChips(500, t.at(3), 20), (std::pair<int, int>{1, 5}));
    EXPECT_EQ(t.repeatChips(500, nullptr, 20), (std::pair<int, int>{0, 0}));  // no chip selected
}
