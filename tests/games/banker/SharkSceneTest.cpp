// The shark room on the fake clock with the bundled layout and tables: the countdown and its
// blink, the round end in each phase of a round, the extra result and the jackpot, the banker's
// prize choice by hand, at random and at the deadline, the bets it sends, the bet sounds, the
// auto-bet count, credits, the round-id rule and the result guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "core/DataManager.h"
#include "core/StringHelper.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/SharkScene.h"
#include "ui/NodeHelper.h"

namespace {

// Drives a whole shark room without a server: the fixture puts recorders in place of the room's
// outgoing ports, enters a room with a hand-built message, advances the fake clock and feeds in
// round ends, bets or chat lines. Tests then compare the room's status, labels and trace with what
// the recorders collected. The handlers share the fixture's fields through "this", so they are
// installed after the base set-up and removed before the base tear-down. A test that runs several
// rooms resets the director between them, and clears the trace or the recorders wherever it counts
// entries, since these keep growing for the length of a test.
class SharkSceneTest : public bankertest::RoomFixture {
protected:
    // The player facts and requests live outside the fixture, so a value left by an earlier test
    // would still be there. The "shark" requests are therefore emptied before the three recorders
    // go in, and a port without a recorder stays empty unless a test fills it.
    void SetUp() override {
        RoomFixture::SetUp();
        traceRoom = "SharkScene";
        DataManager::getInstance()->setAccUniqKey("shark1");
        auto& p = banker::playerFacts();
        p.coins = [this] { return coins; };
        p.vipLevel = [this] { return vip; };
        p.objectId = [] { return 42u; };
        p.name = [] { return std::string("player"); };
        auto& r = banker::roomRequests("shark");
        r = {};
        // The port passes two parallel arrays and their length. Both are copied into vectors, so
        // the recorded bet can be examined long after the call has returned.
        r.bet = [this](const int* ids, const long long* amounts, int n, uint8_t unit, uint32_t round) {
            Sent s{std::vector<int>(ids, ids + n), std::vector<long long>(amounts, amounts + n), unit, round};
            bets.push_back(s);
        };
        r.setPrize = [this](uint8_t area) { prizes.push_back(area); };
        // The three unnamed byte arguments are dropped; a report keeps the code, the round, the
        // command and the last round.
        r.roundIdError = [this](uint16_t code, uint32_t round, uint8_t, uint8_t, uint8_t, uint32_t cmd,
                                uint32_t lastRound) {
            reports.push_back({code, round, cmd, lastRound});
        };
        // The original source has to be saved before the next line replaces it, or TearDown would
        // put the test's own lambda back.
        savedRandom = SharkScene::randomSource();
        SharkScene::randomSource() = [this] { return random; };
    }
    // The handlers capture this fixture object, which is destroyed after the test. Leaving them in
    // the shared ports would let the next test call into freed memory.
    void TearDown() override {
        SharkScene::randomSource() = savedRandom;
        banker::roomRequests("shark") = {};
        RoomFixture::TearDown();
    }
    // Starts from an all-zero message, so a test names only what differs: no own bets, no banker
    // state. Status and countdown are cut to one byte and must stay within 0 to 255.
    static CSProto::CMD_SHARK_ENTERDATASC enterMsg(uint32_t round, int status, int countdown) {
        CSProto::CMD_SHARK_ENTERDATASC m{};
        m.mapId = 801;
        m.state.roundIndex = round;
        m.state.status = static_cast<uint8_t>(status);
        m.state.countdown = static_cast<uint8_t>(countdown);
        m.state.choiceCountdown = 10;
        m.bettingAllowed = 1;
        return m;
    }
    // The state carries the id of the round that is ending, not of the next one: after
    // roundEnd(700, ...) the tests expect the room to move to 701. An extra of 0 means there is no
    // second result.
    static CSProto::CMD_SHARK_ROUND_ENDSC roundEnd(uint32_t round, int kind, int extra = 0, long long win = 0,
                                                   long long extraWin = 0, long long jackpot = 0) {
        CSProto::CMD_SHARK_ROUND_ENDSC m{};
        m.state.roundIndex = round;
        m.state.status = 1;
        m.state.countdown = 30;
        m.result = static_cast<uint8_t>(kind);
        m.secondResult = static_cast<uint8_t>(extra);
        m.winnings = win;
        m.secondWinnings = extraWin;
        m.poolWinnings = jackpot;
        return m;
    }
    // initSeconds stands for time used up before the room starts counting, so it shortens the
    // betting time left.
    SharkScene* enter(const CSProto::CMD_SHARK_ENTERDATASC& m, long initSeconds = 0) {
        return RoomFixture::enter<SharkScene>(m, initSeconds);
    }
    // Matches complete trace lines, not parts of them, so an expected line must be spelled exactly
    // as the room writes it.
    int count(const std::string& line) const {
        return static_cast<int>(std::count(trace.begin(), trace.end(), line));
    }
    // The room's labels are of two kinds, so both casts are tried. A node that is neither, or a
    // null one, gives "?", which makes a text comparison fail; a test that turns the result into a
    // number would get an exception from std::stoll.
    static std::string labelText(SharkScene* room, int id) {
        eng::Node* n = room->getNode(id);
        if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(n)) return a->getString();
        if (auto* t = dynamic_cast<eng::ui::Text*>(n)) return t->getString();
        return "?";
    }
    // Makes the player the banker of a room waiting in status 0, then opens the next round.
    SharkScene* enterAsBanker() {
        // Id 42 is the one the objectId port returns, so the banker in the message is the player.
        CSProto::CMD_SHARK_ENTERDATASC m = enterMsg(900, 0, 0);
        m.bankerState = 2;
        m.state.bankerPresent = 1;
        m.state.banker.playerId = 42;
        m.state.banker.coins = 50000000;
        SharkScene* room = enter(m);
        // Both times are set before the timer data arrives, because that call decides at once
        // between the prize choice and betting. With no choice seconds left it would go straight
        // to betting.
        room->setSelRetCountdownTime(10);
        CSProto::SharkTimerData t{};
        t.status = 1;
        t.roundIndex = 900;
        room->setCountdownTime(30);
        room->setDataWithTimerData(t);
        return room;
    }

    // One call of the bet port; ids[i] and amounts[i] belong together.
    struct Sent {
        std::vector<int> ids;
        std::vector<long long> amounts;
        int unit;
        uint32_t round;
    };
    struct Report {
        uint16_t code;
        uint32_t round, cmd, lastRound;
    };
    // Read by the port handlers at the moment of each call, so a test can change coins or vip
    // before it enters a room.
    long long coins = 2000000;
    int vip = 3;
    // Every draw returns this same value, which lets a test work out the weighted pick in advance.
    uint32_t random = 0;
    std::function<uint32_t()> savedRandom;
    std::vector<Sent> bets;
    std::vector<int> prizes;
    std::vector<Report> reports;
};

TEST_F(SharkSceneTest, AnInitLongerThanTheCountdownClosesBettingAtOnce) {
    // 31 s of start-up against a 30 s countdown would put the deadline in the past. It is held at
    // the current second instead, and the status follows once a frame has run.
    SharkScene* room = enter(enterMsg(500, 1, 30), 31);
    EXPECT_EQ(room->betDeadline(), eng::Clock::wallSeconds());
    runFrames(1);
    EXPECT_EQ(room->getStatus(), SharkScene::kBetClosed);

    director()->reset();
    SharkScene* later = enter(enterMsg(501, 1, 30), 2);
    EXPECT_EQ(later->getStatus(), SharkScene::kBetting);
    EXPECT_EQ(labelText(later, 4), "25");  // 30 - 2 - 3
}

TEST_F(SharkSceneTest, TheCountdownBlinksOnlyWhenItsShownValueBecomesFive) {
    SharkScene* room = enter(enterMsg(500, 1, 12));
    // The shown value starts at 12 - 3 = 9 and passes 5 on its way down, which gives one blink.
    runSeconds(12);
    EXPECT_EQ(count("room SharkScene countdown blinks at 5"), 1);
    // Twelve seconds reach past the close, so the room may already be in a later status; the
    // comparison relies on the status numbers rising through the round.
    EXPECT_GE(room->getStatus(), SharkScene::kBetClosed);

    director()->reset();
    trace.clear();
    // Here the shown value starts at 7 - 3 = 4, already below 5, so the blink has no moment to
    // start.
    SharkScene* late = enter(enterMsg(501, 1, 7));
    EXPECT_EQ(late->shownCountdown(), 4);
    runSeconds(6);
    EXPECT_EQ(count("room SharkScene countdown blinks at 5"), 0);
}

TEST_F(SharkSceneTest, ARoundEndRunsTheLightToItsKindFromWaitingBettingOrTheClosedCount) {
    // Covers the three statuses in which a result can meet the room before the light runs.
    // Entering with message status 1 leads to betting, which is room status 2.
    struct Case {
        const char* when;
        int enterStatus;
        bool closeFirst;
    } cases[] = {
        {"waiting (status 0)", 0, false}, {"betting (status 2)", 1, false}, {"closed (status 3)", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        director()->reset();
        trace.clear();
        SharkScene* room = enter(enterMsg(700, c.enterStatus, 8));
        if (c.closeFirst) {
            // A countdown of 8 closes betting after 8 - 3 = 5 s, so 5.5 s is just beyond the close
            // and still before the light starts to run.
            runSeconds(5.5);
            ASSERT_EQ(room->getStatus(), SharkScene::kBetClosed);
        }
        room->onRoundEnd(roundEnd(700, 55));
        EXPECT_NE(room->getStatus(), SharkScene::kBetting);
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kResultShown; }, 30 * 60));
        EXPECT_EQ(room->ring().code(room->ring().position()), 55);
        // The stop began after step 2n + 1 of the run; no result guard ran out.
        EXPECT_EQ(room->runSteps(), 2 * room->ring().size() + 1);
        // No further message is fed in: the room opens the next round from the round end alone and
        // raises the id by one itself.
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kBetting; }, 30 * 60));
        EXPECT_EQ(room->getRoundId(), 701u);
        auto s = statuses();
        EXPECT_EQ(std::count(s.begin(), s.end(), SharkScene::kResultMissing), 0);
        // Passing this status a second time would mean that the same result had been applied
        // twice.
        EXPECT_EQ(std::count(s.begin(), s.end(), SharkScene::kResultKnown), 1);
    }
}

TEST_F(SharkSceneTest, AZeroWinStartsTheNextRoundRightAfterSettlementAWinWaitsForItsCount) {
    SharkScene* room = enter(enterMsg(700, 1, 8));
    room->onRoundEnd(roundEnd(700, 51));
    ASSERT_TRUE(stepUntil(
        [&] {
            // Betting counts here only together with round 701, so that betting in the round being
            // ended can't stop the wait.
            return room->getStatus() == SharkScene::kSettlement ||
                   (room->getStatus() == SharkScene::kBetting && room->getRoundId() == 701);
        },
        40 * 60));
    // The wait would also have stopped at kSettlement. Finding betting instead shows that with no
    // win the room does not stay in settlement from one step to the next.
    EXPECT_EQ(room->getStatus(), SharkScene::kBetting);
    auto s = statuses();
    // The trace also holds statuses that come and go within a single step, which polling
    // getStatus() would not see.
    EXPECT_EQ((std::vector<int>(s.end() - 3, s.end())), (std::vector<int>{8, 9, 2}));

    director()->reset();
    SharkScene* winner = enter(enterMsg(800, 1, 8));
    winner->onRoundEnd(roundEnd(800, 51, 0, 5000));
    ASSERT_TRUE(stepUntil([&] { return winner->getStatus() == SharkScene::kSettlement; }, 40 * 60));
    // The wall clock counts whole seconds, so the measured wait can be off by a fraction at either
    // end; the limits of 3 and 7 leave room for that.
    const time_t settled = eng::Clock::wallSeconds();
    ASSERT_TRUE(stepUntil([&] { return winner->getStatus() == SharkScene::kBetting; }, 10 * 60));
    const double waited = std::difftime(eng::Clock::wallSeconds(), settled);
    EXPECT_GE(waited, 3.0);
    EXPECT_LE(waited, 7.0);
}

TEST_F(SharkSceneTest, AnExtraResultShowsItsPictureThenRunsAgainAndTheWinsAddUp) {
    SharkScene* room = enter(enterMsg(700, 1, 8));
    room->onRoundEnd(roundEnd(700, 55, 57, 1000, 500, 88000));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kResultShown; }, 30 * 60));
    // A first result that has a second one behind it is shown under its kind plus 1000, so 55
    // becomes 1055. The final 57 keeps its plain number.
    EXPECT_EQ(room->shownPicture(), 1055);
    EXPECT_EQ(labelText(room, 6), "1000");
    // Waits for the picture rather than for kResultShown, which already holds from the first
    // result and would end the wait at once.
    ASSERT_TRUE(stepUntil([&] { return room->shownPicture() == 57; }, 30 * 60));
    EXPECT_EQ(room->ring().code(room->ring().position()), 57);
    // The label carries the running sum, 1000 + 500; the jackpot of 88000 is not part of it.
    EXPECT_EQ(labelText(room, 6), "1500");
    ASSERT_TRUE(stepUntil(
        [&] {
            return room->getStatus() == SharkScene::kRecord ||
                   room->getStatus() >= SharkScene::kBankerBalance;
        },
        30 * 60));
    EXPECT_EQ(count("room SharkScene picture 1055"), 1);
    EXPECT_EQ(count("room SharkScene picture 57"), 1);
    EXPECT_EQ(count("room SharkScene jackpot 88000"), 1);
    // The jackpot has been announced once by now and its amount is back at zero, so it can't be
    // announced again.
    EXPECT_EQ(room->jackpotWon(), 0);
}

TEST_F(SharkSceneTest, TheBankerChoosesThePrizeByHandAtRandomOrWhenTheTimeRunsOut) {
    struct Case {
        const char* how;
        int hand;  // area chosen by hand, 0 none
        bool randomButton;
    } cases[] = {{"by hand", 55, false}, {"random button", 0, true}, {"deadline", 0, false}};
    random = 0x40000000u;  // the middle of the weights
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        director()->reset();
        prizes.clear();
        SharkScene* room = enterAsBanker();
        ASSERT_EQ(room->getStatus(), SharkScene::kPrizeChoice);
        // The expected area is computed from the same weights and the same fixed random value that
        // the room will use, and before the choice is made.
        const int weighted = room->bonusWeights().pick(random);
        if (c.hand) room->selectPrize(c.hand);
        if (c.randomButton) room->selectRandomPrize();
        if (c.hand || c.randomButton) {
            EXPECT_TRUE(room->confirmPrize());
        } else {
            // The choice lasts 10 s. After 9 s it must still be open, and the next few seconds
            // must bring the room into betting without any confirmation.
            runSeconds(9);
            EXPECT_EQ(room->getStatus(), SharkScene::kPrizeChoice);
            ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kBetting; }, 3 * 60));
        }
        EXPECT_EQ(room->getStatus(), SharkScene::kBetting);
        ASSERT_EQ(prizes.size(), 1u);
        // Running out of time gives the same weighted area as the random button, so these two
        // cases share one expected value.
        EXPECT_EQ(prizes[0], c.hand ? c.hand : weighted);
        EXPECT_EQ(room->prizeArea(), prizes[0]);
        // The banker does not bet; the prize area's button stays bright.
        EXPECT_FALSE(room->addBetCoin(room->getBetCoinNum(), 51, true) && room->getTotalBetCoin() > 0);
        for (eng::ui::Button* b : room->betButtons()) {
            // Enabled and bright are separate properties. With prize area 55, button 55 can't be
            // pressed but stays lit, while the others are both disabled and dim.
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(b->isBright(), b->getTag() == room->prizeArea()) << b->getTag();
        }
    }
    // Confirming with nothing highlighted sends nothing.
    director()->reset();
    prizes.clear();
    SharkScene* room = enterAsBanker();
    EXPECT_FALSE(room->confirmPrize());
    EXPECT_TRUE(prizes.empty());
}

// Pins both ends of the plain range: 100000 is the last value written out in full, 100001 the
// first in another form, and a negative balance is shown as zero.
TEST_F(SharkSceneTest, TheBankerCoinsShowPlainUpToAHundredThousand) {
    EXPECT_EQ(SharkScene::bankerCoinText(100000), "100000");
    EXPECT_EQ(SharkScene::bankerCoinText(-5), "0");
    EXPECT_NE(SharkScene::bankerCoinText(100001), "100001");
}

TEST_F(SharkSceneTest, BetsGoOutWithTheirAreaIdsOnlyWhileThereIsATotalAndSoundsFollowTheButtonsPlace) {
    SharkScene* room = enter(enterMsg(700, 1, 30));
    ASSERT_EQ(room->getStatus(), SharkScene::kBetting);
    // A button's place is its area id minus 51, so 62 is place 11, 59 is place 8 and 52 is place
    // 1. The odd places here play bt2 and the even one bt1.
    EXPECT_TRUE(room->tapBet(62));
    EXPECT_EQ(room->lastBetSound(), "music/sgj_bt2.ogg");  // place 11
    EXPECT_TRUE(room->tapBet(59));
    EXPECT_EQ(room->lastBetSound(), "music/sgj_bt1.ogg");  // place 8
    EXPECT_TRUE(room->tapBet(52));
    EXPECT_EQ(room->lastBetSound(), "music/sgj_bt2.ogg");  // place 1
    runSeconds(2);
    ASSERT_FALSE(bets.empty());
    // Several requests may have gone out during the taps. Each carries a board, not a single tap,
    // so the last one holds all three areas.
    const Sent& last = bets.back();
    EXPECT_EQ(last.round, 700u);
    // The ids come in area order although the taps were made as 62, 59, 52.
    EXPECT_EQ(last.ids, (std::vector<int>{52, 59, 62}));
    const long long unit = room->getBetCoinNum();
    EXPECT_EQ(last.amounts, (std::vector<long long>{unit, unit, unit}));
    // Own bets from the server outside 51-62 are ignored; the board is then empty and sends nothing.
    const size_t sent = bets.size();
    // Bets from the server replace the board instead of adding to it. The one entry is ignored, so
    // the three tapped bets are gone as well and the total falls to 0.
    CSProto::PROPERTY stray[] = {{70, 500}};
    room->setBetData(700, stray, 1);
    EXPECT_EQ(room->getTotalBetCoin(), 0);
    runSeconds(2);
    EXPECT_EQ(bets.size(), sent);
    EXPECT_EQ(count("room SharkScene: own bet on unknown area 70 ignored"), 1);
}

TEST_F(SharkSceneTest, AutoBetTenLeavesNineAndCreditsCountOnlyUntilBetting) {
    SharkScene* room = enter(enterMsg(700, 1, 8));
    room->chooseAutoBet(SharkScene::kAuto10);
    // Choosing ten uses one up immediately, which leaves 10 - 1 = 9.
    EXPECT_EQ(room->autoBetLeft(), 9);
    auto* label = NodeHelper::find<eng::ui::Text>(room->getLayoutRoot(), "Label_autobetsurplustimes");
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->getString().find('9'), std::string::npos);

    const long long before = room->book().shown();
    room->onCredit(300);
    EXPECT_EQ(room->book().shown(), before + 300);
    room->onRoundEnd(roundEnd(700, 51));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kResultKnown; }, 10 * 60));
    // Taken after the result is known, because the round end itself may change the shown coins.
    // The credit of 700 that follows must leave this value as it is.
    const long long during = room->book().shown();
    room->onCredit(700);
    EXPECT_EQ(room->book().shown(), during);
}

TEST_F(SharkSceneTest, BetsOfAnotherRoundReportARoundIdErrorAndNoResultReturnsToTheHall) {
    SharkScene* room = enter(enterMsg(700, 1, 30));
    CSProto::PROPERTY bet[] = {{51, 1000}};
    // One round ahead is tolerated, since the server may already have moved on. 705 is five ahead
    // of 700 and can't be explained that way.
    room->setBetData(701, bet, 1);  // the next round: ignored
    EXPECT_EQ(room->getStatus(), SharkScene::kBetting);
    room->setBetData(705, bet, 1);
    EXPECT_EQ(room->getStatus(), SharkScene::kRoundIdError);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, 801);
    // The report names the round the room was in, not the 705 that came with the bets.
    EXPECT_EQ(reports[0].round, 700u);
    EXPECT_EQ(reports[0].cmd, 801u);  // the last round-bearing message: the enter answer
    runFrames(1);
    EXPECT_TRUE(inHall());

    director()->reset();
    trace.clear();
    SharkScene* waiting = enter(enterMsg(800, 1, 8));
    ASSERT_TRUE(stepUntil([&] { return waiting->getStatus() == SharkScene::kRolling; }, 10 * 60));
    // No result is ever sent. Counted from the start of the roll, the room holds out for 19.5 s
    // and leaves for the hall within about two seconds more.
    runSeconds(19.5);
    EXPECT_FALSE(inHall());
    ASSERT_TRUE(stepUntil([&] { return inHall(); }, 2 * 60));
    EXPECT_EQ(count("room SharkScene status 10"), 1);
}

TEST_F(SharkSceneTest, AHeldButtonOnAnAreaAtItsLimitKeepsRepeatingWithItsSoundAndTheAreaStaysAtTheLimit) {
    vip = 0;  // a limit of 500000 per area
    SharkScene* room = enter(enterMsg(700, 1, 30));
    ASSERT_EQ(room->getBetLimit(), 500000);
    // Starts the area exactly at its limit, so that any coin a repeat managed to add would show in
    // the final check.
    room->setBetCoin(500000, 51, true);
    eng::ui::Button* button = room->betButton(51);
    ASSERT_NE(button, nullptr);
    // Removes the sounds made on entering, leaving those of the held button to be counted.
    eng::Audio::getInstance().clearLog();
    // The touch must lie on the button in world coordinates, so the button's own centre is
    // converted first.
    eng::Touch touch(-1, button->convertToWorldSpace(eng::Vec2(button->getContentSize().width / 2,
                                                               button->getContentSize().height / 2)));
    eng::EventTouch began(eng::EventTouch::EventCode::BEGAN), ended(eng::EventTouch::EventCode::ENDED);
    ASSERT_TRUE(button->onTouchBegan(&touch, &began));
    runSeconds(1.5);
    // Ends the hold; without it the button would go on repeating while the sounds are counted.
    button->onTouchEnded(&touch, &ended);
    int sounds = 0;
    for (const auto& line : eng::Audio::getInstance().logLines())
        sounds += line.find("music/sgj_bt1.ogg") != std::string::npos;
    // A single tap would give one sound. Ten or more in 1.5 s show that the repeat goes on
    // although the area can't take another coin.
    EXPECT_GE(sounds, 10);
    EXPECT_EQ(room->book().bet(0), 500000);
}

TEST_F(SharkSceneTest, ARoomWithoutBankerHidesTheBankerPanelsAndGivesTheChatTheirRoom) {
    CSProto::CMD_SHARK_ENTERDATASC m = enterMsg(700, 1, 30);
    m.mapId = 802;  // its unit row has no banker
    SharkScene* room = enter(m);
    eng::Node* root = room->getLayoutRoot();
    eng::Node* bebanker = NodeHelper::GetChildByNameRecursion(root, "Button_bebanker");
    eng::Node* rebet = NodeHelper::GetChildByNameRecursion(root, "Button_rebet");
    EXPECT_FALSE(bebanker->isVisible());
    // The rebet button moves into the row that the hidden banker button leaves free.
    EXPECT_EQ(rebet->getPositionY(), bebanker->getPositionY());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(root, "Image_bottomrebetbg")->isVisible());
    for (const char* name : {"Panel_nobanker", "Panel_bankerlist", "Panel_banker"})
        EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(root, name)->isVisible()) << name;
    auto* list = NodeHelper::find<eng::ui::Widget>(root, "ListView_chatrecord");
    EXPECT_EQ(list->getContentSize().height, 270);
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(root, "Panel_msgbanner")->getPositionY(), 260);
    EXPECT_EQ(room->minCoins(), 100000);  // "shark_min_bet_coin"

    // With a banker the panels stay and the minimum is the banker rooms' one.
    director()->reset();
    // The message builder's default map 801 is a room with a banker, so this is the counterpart to
    // 802 above.
    SharkScene* banked = enter(enterMsg(700, 1, 30));
    EXPECT_TRUE(
        NodeHelper::GetChildByNameRecursion(banked->getLayoutRoot(), "Panel_bankerlist")->isVisible());
    EXPECT_EQ(banked->minCoins(), 1000000);  // "shark_min_bet_coin_vip"
}

TEST_F(SharkSceneTest, DelayedLinesRunAtOnceWhileBettingAndWaitForTheRecordOtherwise) {
    SharkScene* room = enter(enterMsg(700, 1, 8));
    const SharkScene::ChatLine line{0, 5001, "路人", "大奖", 0, 0};
    // The first argument selects the route: 5 is a line that can be held back, 2 an ordinary chat
    // line.
    room->routeChat(5, false, line);  // betting: the banner takes it at once
    EXPECT_EQ(room->delayedQueued(), 0u);
    room->routeChat(2, false, line);  // a chat line: one frame later in the list
    runFrames(2);
    EXPECT_EQ(room->chatListSize(), 1);
    room->onRoundEnd(roundEnd(700, 51));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kResultKnown; }, 10 * 60));
    room->routeChat(5, false, line);
    EXPECT_EQ(room->delayedQueued(), 1u);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kResultShown; }, 30 * 60));
    EXPECT_EQ(room->delayedQueued(), 1u);  // still waiting while the result shows
    // Waits for the new round id because betting in round 700 has already passed. By then the held
    // line must have left the queue.
    ASSERT_TRUE(stepUntil([&] { return room->getRoundId() == 701; }, 30 * 60));
    EXPECT_EQ(room->delayedQueued(), 0u);
}

TEST_F(SharkSceneTest, TheAutoBetChooserAndTheChatBarWorkThroughTheirButtons) {
    std::vector<std::string> lines;
    // Captures a local by reference, so it must not be called once the test body has ended;
    // TearDown empties the port. Returning true tells the room that the line was handled and that
    // no echo will follow.
    banker::roomRequests("shark").chat = [&](const std::string& line) {
        lines.push_back(line);
        return line == "/gm x";
    };
    SharkScene* room = enter(enterMsg(700, 1, 30));
    eng::Node* root = room->getLayoutRoot();
    auto widget = [root](const char* name) { return NodeHelper::find<eng::ui::Widget>(root, name); };
    // Auto-bet needs last bets: with none its button is off.
    EXPECT_FALSE(widget("Button_autobet")->isEnabled());
    eng::Node* chooser = widget("Panel_selautobettimes");
    EXPECT_FALSE(eng::ui::simulateClick(widget("Button_autobet")));
    EXPECT_FALSE(chooser->isVisible());
    // Switched on by hand, since this room has no last bets and a click on a disabled button is
    // refused.
    widget("Button_autobet")->setEnabled(true);
    ASSERT_TRUE(eng::ui::simulateClick(widget("Button_autobet")));
    EXPECT_TRUE(chooser->isVisible());
    // The option tagged 2 is the one for ten rounds, as the remaining count of 9 below shows.
    eng::Node* option = NodeHelper::GetChildByNameRecursion(chooser, "Panel_bg")->getChildByTag(2);
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(option)));
    EXPECT_EQ(room->autoBetLeft(), 9);
    runSeconds(1);
    EXPECT_FALSE(chooser->isVisible());
    ASSERT_TRUE(eng::ui::simulateClick(widget("Button_autobetcancel")));
    EXPECT_EQ(room->autoBetLeft(), 0);

    // A line shows the sending indicator until its echo; a command taken without echo does not.
    auto* field = NodeHelper::find<eng::ui::TextField>(root, "TextField");
    ASSERT_NE(field, nullptr);
    eng::Node* sending = room->getNode(23);
    field->setString("/gm x");
    ASSERT_TRUE(eng::ui::simulateClick(widget("Button_send")));
    EXPECT_FALSE(sending->isVisible());
    field->setString("hello");
    ASSERT_TRUE(eng::ui::simulateClick(widget("Button_send")));
    EXPECT_EQ(lines, (std::vector<std::string>{"/gm x", "hello"}));
    EXPECT_TRUE(sending->isVisible());
    // An own line with the player's id 42 is the echo that takes the indicator away.
    room->routeChat(2, true, {0, 42, "player", "hello", 0, 0});
    EXPECT_FALSE(sending->isVisible());
    // Without an echo it hides after 5 s.
    field->setString("again");
    ASSERT_TRUE(eng::ui::simulateClick(widget("Button_send")));
    // 4.5 s lies before the 5 s limit and the extra second takes it to 5.5 s, so the two checks
    // enclose the moment of hiding.
    runSeconds(4.5);
    EXPECT_TRUE(sending->isVisible());
    runSeconds(1);
    EXPECT_FALSE(sending->isVisible());
}

}  // namespace

namespace {

TEST_F(SharkSceneTest, APendingSendGoesOutAtTheLocalCloseAndNoBetLeavesAfterTheRoundEnd) {
    SharkScene* room = enter(enterMsg(700, 1, 12));
    // Puts the clock so close to the deadline that the second tap's delay would end after betting
    // has closed.
    ASSERT_TRUE(stepToJustBeforeClose(room->betDeadline()));
    ASSERT_EQ(room->getStatus(), SharkScene::kBetting);
    EXPECT_TRUE(room->tapBet(51));
    ASSERT_EQ(bets.size(), 1u);
    // Within the sync window the second tap waits its short delay, past the close.
    EXPECT_TRUE(room->tapBet(51));
    EXPECT_TRUE(room->sendPending());
    // The close itself has to send what is waiting, or the second tap would be lost although the
    // player made it in time.
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kBetClosed; }, 60));
    ASSERT_EQ(bets.size(), 2u);
    EXPECT_EQ(bets[1].round, 700u);
    EXPECT_EQ(bets[1].ids, (std::vector<int>{51}));
    // A request states the whole stake on an area, not the increase: after two taps it is 2 units,
    // not 1.
    EXPECT_EQ(bets[1].amounts, (std::vector<long long>{2 * room->getBetCoinNum()}));
    EXPECT_FALSE(room->sendPending());
    room->onRoundEnd(roundEnd(700, 55));
    runSeconds(2);
    EXPECT_EQ(bets.size(), 2u);
}

TEST_F(SharkSceneTest, ARoundEndWhileBettingClosesItAndDropsTheWaitingSend) {
    SharkScene* room = enter(enterMsg(700, 1, 30));
    EXPECT_TRUE(room->tapBet(53));
    // The first tap went out at once; this second one is held for the sync delay, which gives the
    // round end something to drop.
    EXPECT_TRUE(room->tapBet(53));
    ASSERT_EQ(bets.size(), 1u);
    ASSERT_TRUE(room->sendPending());
    room->onRoundEnd(roundEnd(700, 55));
    EXPECT_NE(room->getStatus(), SharkScene::kBetting);
    // Unlike a close by the clock, a round end cancels the waiting send, because the round is
    // already decided.
    EXPECT_FALSE(room->sendPending());
    runSeconds(2);
    EXPECT_EQ(bets.size(), 1u);
    // A refresh after the close schedules nothing either.
    CSProto::PROPERTY own[] = {{53, 3000}};
    room->setBetData(700, own, 1);
    EXPECT_FALSE(room->sendPending());
    runSeconds(2);
    EXPECT_EQ(bets.size(), 1u);
}

TEST_F(SharkSceneTest, ARoundEndDeliveredTwiceRunsItsRoundOnce) {
    SharkScene* room = enter(enterMsg(700, 1, 30));
    room->onRoundEnd(roundEnd(700, 55, 0, 4000));
    // Lets the light start first, so that the repeat arrives in the middle of the run and not
    // while the round is still closing.
    ASSERT_TRUE(stepUntil(
        [&] {
            return room->getStatus() == SharkScene::kRolling || room->getStatus() == SharkScene::kResultKnown;
        },
        10 * 60));
    // The repeat has another kind and win on purpose. If it were applied, the light would stop on
    // 57 and the win would be 9000.
    room->onRoundEnd(roundEnd(700, 57, 0, 9000));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kSettlement; }, 40 * 60));
    room->onRoundEnd(roundEnd(700, 57, 0, 9000));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SharkScene::kBetting; }, 20 * 60));
    EXPECT_EQ(room->getRoundId(), 701u);
    EXPECT_EQ(room->ring().code(room->ring().position()), 55);
    EXPECT_EQ(count("room SharkScene result round 700 kind 55 extra 0 win 4000"), 1);
    // One line for the repeat during the run and one for the repeat during settlement.
    EXPECT_EQ(count("room SharkScene: round end of round 700 already applied"), 2);
    auto s = statuses();
    EXPECT_EQ(std::count(s.begin(), s.end(), SharkScene::kResultKnown), 1);
    EXPECT_EQ(std::count(s.begin(), s.end(), SharkScene::kSettlement), 1);
}

TEST_F(SharkSceneTest, NegativeOwnBetsFromTheServerAreRefusedForTheirArea) {
    struct Row {
        const char* when;
        bool atEntry;
    } rows[] = {{"the enter answer (801)", true}, {"a refresh (804)", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.when);
        director()->reset();
        trace.clear();
        bets.clear();
        CSProto::CMD_SHARK_ENTERDATASC m = enterMsg(700, 1, 30);
        // Area 53 has index 2 in the book and 54 has index 3, each being the id minus 51.
        CSProto::PROPERTY own[] = {{53, -1500000}, {54, 1000}};
        if (r.atEntry) {
            m.ownBets.count = 2;
            m.ownBets.items[0] = own[0];
            m.ownBets.items[1] = own[1];
        }
        SharkScene* room = enter(m);
        if (!r.atEntry) room->setBetData(700, own, 2);
        EXPECT_EQ(room->book().bet(2), 0);
        EXPECT_EQ(room->book().bet(3), 1000);
        // The refused entry counts as 0 and the good one is kept. Adding both would give -1499000
        // and make the player look richer than he is.
        EXPECT_EQ(room->getTotalBetCoin(), 1000);
        EXPECT_EQ(count("room SharkScene: own bet -1500000 on area 53 refused"), 1);
        // The coins shown never exceed what the player owns.
        EXPECT_LE(std::stoll(labelText(room, 2)), coins);
        // Taps still go out with the whole stake.
        runSeconds(1.5);
        // Drops whatever the entry or the refresh sent, so that the request checked below comes
        // from the tap.
        bets.clear();
        EXPECT_TRUE(room->tapBet(51));
        runSeconds(1.5);
        ASSERT_FALSE(bets.empty());
        // Area 54 goes along although it was not tapped, because its 1000 from the server is part
        // of the stake; 53 stays out.
        EXPECT_EQ(bets.back().ids, (std::vector<int>{51, 54}));
    }
}

}  // namespace

namespace {

TEST_F(SharkSceneTest, ThePrizeChoiceOpensOnlyWhileItsDeadlineIsAhead) {
    struct Row {
        int seconds;
        int status;
    } rows[] = {{10, SharkScene::kPrizeChoice},
                {1, SharkScene::kPrizeChoice},
                {0, SharkScene::kBetting},
                {-3, SharkScene::kBetting}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.seconds);
        director()->reset();
        CSProto::CMD_SHARK_ENTERDATASC m = enterMsg(900, 0, 0);
        m.bankerState = 2;
        m.state.bankerPresent = 1;
        m.state.banker.playerId = 42;
        SharkScene* room = enter(m);
        // One second is enough to open the choice. Zero or less means that the deadline has come
        // or gone, and the room goes directly to betting.
        room->setSelRetCountdownTime(r.seconds);
        room->setCountdownTime(30);
        CSProto::SharkTimerData t{};
        t.status = 1;
        t.roundIndex = 900;
        room->setDataWithTimerData(t);
        // Read without running a frame, so the timer data must have set the status within the
        // call.
        EXPECT_EQ(room->getStatus(), r.status);
    }
}

TEST_F(SharkSceneTest, DelayedLinesAreReleasedAtOnceInThePrizeChoiceAndWhileBettingOnly) {
    const SharkScene::ChatLine line{0, 5001, "路人", "大奖", 0, 0};
    CSProto::CMD_SHARK_ENTERDATASC m = enterMsg(900, 0, 0);
    m.bankerState = 2;
    m.state.bankerPresent = 1;
    m.state.banker.playerId = 42;
    SharkScene* room = enter(m);
    room->routeChat(5, false, line);  // waiting (status 0): kept
    EXPECT_EQ(room->delayedQueued(), 1u);
    room->setSelRetCountdownTime(10);
    room->setCountdownTime(30);
    CSProto::SharkTimerData t{};
    t.status = 1;
    t.roundIndex = 900;
    room->setDataWithTimerData(t);
    ASSERT_EQ(room->getStatus(), SharkScene::kPrizeChoice);
    // The new line and the one kept since status 0 leave together, taking the queue from 1 to 0.
    room->routeChat(5, false, line);  // the prize choice (status 1): everything waiting goes out
    EXPECT_EQ(room->delayedQueued(), 0u);
    room->selectPrize(55);
    ASSERT_TRUE(room->confirmPrize());
    ASSERT_EQ(room->getStatus(), SharkScene::kBetting);
    room->routeChat(5, false, line);  // betting (status 2)
    EXPECT_EQ(room->delayedQueued(), 0u);
    // The round end closes betting within the call, so the line on the next row already meets a
    // closed room.
    room->onRoundEnd(roundEnd(900, 51));
    room->routeChat(5, false, line);  // closed (status 3): kept for after the result
    EXPECT_EQ(room->delayedQueued(), 1u);
}

TEST_F(SharkSceneTest, TheRoomTotalsAreIgnoredOnceTheResultHasArrived) {
    SharkScene* room = enter(enterMsg(700, 1, 30));
    auto sumLabel = [&](int id) {
        eng::Node* cell = room->named("Panel_betnum")->getChildByTag(id);
        return dynamic_cast<eng::ui::TextAtlas*>(NodeHelper::GetChildByNameRecursion(cell, "AtlasLabel_sum"))
            ->getString();
    };
    CSProto::SharkPoolBetDetail pool{};
    pool.areaTotals.count = 1;
    pool.areaTotals.items[0] = {53, 5000};
    room->setDataWithPoolBetDetail(700, pool);
    EXPECT_EQ(room->book().roomTotal(2), 5000);
    EXPECT_EQ(sumLabel(53), StringHelper::GetBetTextFormat(5000));
    room->onRoundEnd(roundEnd(700, 51));
    // A different total for the same area, so that an update let through would show in both the
    // book and the label.
    pool.areaTotals.items[0] = {53, 9000};
    room->setDataWithPoolBetDetail(700, pool);
    EXPECT_EQ(room->book().roomTotal(2), 5000);
    EXPECT_EQ(sumLabel(53), StringHelper::GetBetTextFormat(5000));
}

TEST_F(SharkSceneTest, AnExtraWinAddsOnlyWhenItIsAboveZero) {
    struct Row {
        long long extraWin;
        const char* shown;
    } rows[] = {{500, "1500"}, {0, "1000"}, {-500, "1000"}};
    // The first win is 1000 in each row. With -500 the sum stays at 1000 instead of falling to
    // 500.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.extraWin);
        director()->reset();
        SharkScene* room = enter(enterMsg(700, 1, 8));
        room->onRoundEnd(roundEnd(700, 55, 57, 1000, r.extraWin));
        // The limit is longer than elsewhere because both runs of the light have to finish within
        // it.
        ASSERT_TRUE(stepUntil([&] { return room->shownPicture() == 57; }, 60 * 60));
        EXPECT_EQ(labelText(room, 6), r.shown);
        // Compares the stored win as well, so that the label can't be right while the amount
        // behind it differs.
        EXPECT_EQ(room->win(), std::stoll(r.shown));
    }
}

}  // namespace
