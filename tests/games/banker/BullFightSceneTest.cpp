// The bull-fight room on the fake clock with the bundled layouts and tables: the stages from the
// enter answer and a round end (countdown 0, the first round's wait, a round end before and after
// the countdown, both orders of the watchdog and the deal), the quit panel over a sub-panel, the
// card faces, the reveal of five hands, the per-area results, the bet checks, other players' chips,
// the repeat, the keep-alive, the banker list's place, the chat channels and the system banners,
// and the stay in the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/KeyCodes.h"
#include "engine/UserDefault.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "games/banker/HBullFightScene.h"
#include "games/banker/RoomPorts.h"
#include "games/table/ThreeCardsWidgets.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"

namespace {

// This room sends one amount for each area by position, in coins, so no area ids are kept. chip is
// the number sent with the request and counts from 0.
struct SentBet {
    std::vector<long long> amounts;
    int chip;
    uint32_t round;
};

// Works like the wheel's fixture: the ports read coins and vip when asked, and requests are
// collected in bets, warps and hearts. The stages are read back from the trace, since several of
// them can pass within one run.
class BullFightSceneTest : public bankertest::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        DataManager::getInstance()->setAccUniqKey("acct5");
        auto& p = banker::playerFacts();
        p.coins = [this] { return coins; };
        p.vipLevel = [this] { return vip; };
        // The room compares this id with the banker's to know whether the player banks. Tests that
        // make him the banker put 42 into the message.
        p.objectId = [] { return 42u; };
        p.name = [] { return std::string("player"); };
        auto& r = banker::roomRequests("bull");
        r.bet = [this](const int*, const long long* amounts, int n, uint8_t chip, uint32_t round) {
            bets.push_back({std::vector<long long>(amounts, amounts + n), chip, round});
        };
        // Keeps the map alone. The tests expect a single 1 when the room sends the player away, so
        // the vector also shows how often it asked.
        r.warp = [this](uint16_t map, uint16_t, const char*) { warps.push_back(map); };
        r.keepAlive = [this] { ++hearts; };
        // No waiting stage on the first round unless a test asks for one.
        settings("hbullfight_bet_max_time,0");
    }
    // Extra settings over the bundled ones.
    void settings(const std::string& lines) {
        // The table is read before it is written again, as arguments are evaluated before the
        // call. The new lines go last, so the tests count on a later row winning over an earlier
        // one with the same key, as when a test replaces the 0 from SetUp by 10.
        roots.write("over/config/Config.csv",
                    eng::FileUtils::getInstance().getDataFromFile("config/Config.csv") + "\n" + lines + "\n");
        eng::FileUtils::getInstance().addSearchPath(roots.dir() + "/over/", true);
        // The settings are held in memory, so a new table has no effect until this reload. Call
        // settings before the room is entered.
        GameConfig::getInstance()->reloadCfg();
    }
    static CSProto::BullAllData round(uint32_t id, int stage, int seconds) {
        CSProto::BullAllData d{};
        d.roundIndex = id;
        d.stage = static_cast<uint8_t>(stage);
        d.secondsLeft = static_cast<uint8_t>(seconds);
        return d;
    }
    // Sets the enter answer before the scene runs, because the room builds its first stage from
    // it. The one frame afterwards gives the first tick, so tests can check the stage directly. A
    // queue place of -1 means not queued.
    HBullFightScene* enter(uint32_t id, int stage, int seconds, int queue = -1) {
        CSProto::CMD_BULL_ENTERDATASC m{};
        m.state = round(id, stage, seconds);
        m.bettingAllowed = 1;
        m.queuePosition = static_cast<int8_t>(queue);
        HBullFightScene* room = HBullFightScene::create();
        // gtest's ASSERT macros return without a value and cannot stand in a function that returns
        // a pointer, hence the check and the separate return.
        EXPECT_NE(room, nullptr);
        if (!room) return nullptr;
        room->initEnterMsg(m);
        director()->runWithScene(room);
        runFrames(1);
        return room;
    }
    // The id here is that of the round that follows, unlike the big wheel's round end, which names
    // the round that ended. An end for round 400 is therefore built with 401. The seconds are the
    // countdown of that next round.
    static CSProto::CMD_BULL_ROUND_ENDSC roundEnd(uint32_t next, int hands = 5, int seconds = 60) {
        CSProto::CMD_BULL_ROUND_ENDSC m{};
        m.state = round(next, 1, seconds);
        m.cards.len = 25;
        // Card bytes 1 to 25 lie hand after hand, five to a hand, so each card of the round has
        // its own value and a mixed-up order can be seen.
        for (int i = 0; i < 25; ++i) m.cards.data[i] = static_cast<char>(i + 1);
        m.handTypes.len = static_cast<uint16_t>(hands);
        // The types are 0, 3, 6, 9 and 12 for the five hands, all different, so a picture shown at
        // the wrong hand would be noticed.
        for (int i = 0; i < hands; ++i) m.handTypes.data[i] = static_cast<char>(i * 3);
        return m;
    }
    // Collects the stage numbers from the trace in order. The prefix is 27 characters long, and
    // the number starts right behind it; a change of the trace text has to be followed here. Clear
    // trace between rooms, or the stages of both are returned.
    std::vector<int> stages() const {
        std::vector<int> out;
        for (const auto& l : trace)
            if (l.rfind("room HBullFightScene stage ", 0) == 0) out.push_back(std::stoi(l.substr(27)));
        return out;
    }
    // Takes a null node or one that is not a text and answers "?", so a wrong widget name shows up
    // as a failed comparison.
    static std::string textOf(eng::Node* n) {
        auto* t = dynamic_cast<eng::ui::Text*>(n);
        return t ? t->getString() : "?";
    }
    // Looks at the message on show and at those still queued; one that has run its time is no
    // longer found.
    static bool toasted(const std::string& text) {
        const ToastUI* t = ToastUI::getInstance();
        if (t->getCurrentMsg().text == text) return true;
        for (const auto& m : t->getQueue())
            if (m.text == text) return true;
        return false;
    }

    long long coins = 10000000;
    int vip = 3;
    std::vector<SentBet> bets;
    std::vector<int> warps;
    int hearts = 0;
};

TEST_F(BullFightSceneTest, StagesFromTheEnterAnswer) {
    // A countdown of 0: the first tick hides the countdown and waits for the deal.
    HBullFightScene* room = enter(100, 1, 0);
    ASSERT_NE(room, nullptr);
    // Already true after the single frame that enter runs, so a countdown of 0 does not wait a
    // second for its end.
    EXPECT_EQ(room->getStatus(), HBullFightScene::kWaitDeal);
    EXPECT_FALSE(room->widget(room->middle(), "Panel_betime")->isVisible());

    // Bet max time 0: the server's stage at once.
    director()->reset();
    trace.clear();
    room = enter(200, 1, 20);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kBet);
    // The first stage in the trace must be the server's number itself: no waiting stage may come
    // before it.
    EXPECT_EQ(stages().front(), 1);

    // Bet max time 10 with 20 s left on the first round: stage 5 until 10 s remain.
    director()->reset();
    // Appended after the 0 from SetUp, so the later row must count. It has to come before the room
    // is entered for the stage to be chosen by it.
    settings("hbullfight_bet_max_time,10");
    room = enter(300, 1, 20);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kWaitLastRound);
    // 20 s left and at most 10 s of betting give a wait of 10 s. The checks fall at 9.0 s and 10.6
    // s.
    runSeconds(9.0);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kWaitLastRound);
    runSeconds(1.6);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kBet);
}

TEST_F(BullFightSceneTest, ARoundEndDealsWhenTheCountdownEndsOrAtOnceAfterIt) {
    HBullFightScene* room = enter(400, 1, 10);
    ASSERT_NE(room, nullptr);
    // Comes while the countdown still has 10 s, so the round end is held and the deal waits for
    // the countdown's end.
    room->receiveRoundEnd(roundEnd(401));
    runSeconds(7.5);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kBetForbidden);  // three seconds before the end
    // 11.5 s in all, past the 10 s countdown. The room may be beyond the deal by now, so the deal
    // is looked up in the trace and not in the current status.
    runSeconds(4.0);
    std::vector<int> seen = stages();
    EXPECT_NE(std::find(seen.begin(), seen.end(), int{HBullFightScene::kDeal}), seen.end());

    // After the countdown: at once.
    director()->reset();
    trace.clear();
    room = enter(500, 1, 4);
    // Runs the countdown out without a round end, which brings the room to its wait for the deal.
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kWaitDeal; }, 10 * 60));
    room->receiveRoundEnd(roundEnd(501));
    runFrames(2);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kDeal);
    // A round end that is not the next round leaves the room.
    warps.clear();
    // 777 follows neither the round being played nor its successor, so the room cannot know which
    // round it is in and asks for map 1.
    room->receiveRoundEnd(roundEnd(777));
    EXPECT_EQ(warps, (std::vector<int>{1}));
}

TEST_F(BullFightSceneTest, TheWatchdogAndTheDealInEitherOrder) {
    // 7 then 3: the deal stops the watchdog, the round goes on past 10 s.
    HBullFightScene* room = enter(600, 1, 3);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kWaitDeal; }, 10 * 60));
    // The watchdog is armed with the wait for the deal; it guards against a round end that never
    // comes.
    EXPECT_NE(room->getActionByTag(HBullFightScene::kTagWatchdog), nullptr);
    room->receiveRoundEnd(roundEnd(601));
    runFrames(2);
    // If it stayed armed, it would fire in the middle of a round that is going well.
    EXPECT_EQ(room->getActionByTag(HBullFightScene::kTagWatchdog), nullptr);

    // 3 then a late 7: the late close changes no stage and arms no watchdog.
    director()->reset();
    room = enter(700, 1, 2);
    room->receiveRoundEnd(roundEnd(701));
    // Sets the deal by hand while the countdown is still running, to force the order in which the
    // close comes last.
    room->setStatus(HBullFightScene::kDeal);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() != HBullFightScene::kDeal; }, 10 * 60) ||
                room->getStatus() == HBullFightScene::kDeal);
    // The late close must not take the room back to waiting. No second round end would follow, and
    // a watchdog armed there would have nothing left to stop it.
    EXPECT_NE(room->getStatus(), HBullFightScene::kWaitDeal);
    EXPECT_EQ(room->getActionByTag(HBullFightScene::kTagWatchdog), nullptr);
}

TEST_F(BullFightSceneTest, FiveHandsAreRevealedOneASecondAndTheLastTurnEndsTheReveal) {
    HBullFightScene* room = enter(800, 1, 1);
    ASSERT_NE(room, nullptr);
    room->receiveRoundEnd(roundEnd(801, 5));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kReveal; }, 20 * 60));
    // The hands start one second apart, so the fifth starts at 4 s, and its turn of half a second
    // ends at 4.5 s. The checks fall at 4.4 s and 4.7 s.
    runSeconds(4.4);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kReveal);
    runSeconds(0.3);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kClosing);
    // Hand 5's type picture (type 12: child 13) shows.
    eng::Node* info = room->widget(room->widget(room->middle(), "Panel_cards"), "Panel_cardsinfo");
    // The hands are children tagged from 1, and a type picture has the tag type + 1, since the
    // types themselves start at 0.
    eng::Node* types = room->widget(info->getChildByTag(5), "Panel_paixing");
    EXPECT_TRUE(types->getChildByTag(13)->isVisible());
}

TEST_F(BullFightSceneTest, AreaResultsShowAWinALossOrNoStake) {
    HBullFightScene* room = enter(900, 1, 1);
    ASSERT_NE(room, nullptr);
    // The entries belong to the areas by position. A value above 0 is a win, 0 reads as a loss and
    // -1 as no stake, and each has its own text and colour below.
    auto end = roundEnd(901, 5);
    end.areaResults.count = 3;
    end.areaResults.items[0] = {2, 2000};
    end.areaResults.items[1] = {1, 0};
    end.areaResults.items[2] = {1, -1};
    // The trend's newest entry says which areas won, independently of the player's results. Areas
    // 1 and 2 are set as winners here, although the player's own result on area 2 is 0.
    end.state.trend.count = 1;
    end.state.trend.items[0].outcome.len = 5;
    const char flags[5] = {1, 1, 0, 0, 0};
    std::copy(flags, flags + 5, end.state.trend.items[0].outcome.data);
    room->receiveRoundEnd(end);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kClosing; }, 30 * 60));
    eng::Node* areas = room->widget(room->middle(), "Panel_chiparea");
    // The label sits three levels down, below the area's multiplier label. Areas are tagged from
    // 1, while the result entries count from 0.
    auto win = [&](int p) {
        return room->widget(room->widget(areas->getChildByTag(p), "Label_multi"), "Label_wincoin");
    };
    EXPECT_EQ(textOf(win(1)), "+2000");
    EXPECT_EQ(win(1)->getColor().g, 90);
    EXPECT_EQ(textOf(win(2)), GameText::getInstance()->getText("hbullfightui_fail"));
    EXPECT_EQ(win(2)->getColor().g, 255);
    EXPECT_EQ(win(2)->getColor().r, 108);
    EXPECT_EQ(textOf(win(3)), GameText::getInstance()->getText("hbullfightui_no_bet"));
    EXPECT_EQ(win(3)->getColor().r, 255);
    // Area 2 won with a result of 0: its flight runs but no coins fly to the player.
    eng::Node* coins2 = room->widget(room->middle(), "Panel_coinanim")->getChildByTag(2);
    // The flight belongs to the area's win and not to the player's. It has to be asked for now,
    // while its action is still running.
    EXPECT_NE(coins2->getActionByTag(HBullFightScene::kTagFlight), nullptr);
    // The result panel comes after 6 s (the player's coins fly) and the next round follows.
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kBet; }, 30 * 60));
    EXPECT_EQ(room->getRoundId(), 901u);
}

TEST_F(BullFightSceneTest, BetChecksAtTheLimitAndWithoutAChip) {
    HBullFightScene* room = enter(1000, 1, 30);
    ASSERT_NE(room, nullptr);
    // 0 stands for no chip selected. The checks below need one, or they would be refused for that
    // reason and not for the limit.
    ASSERT_NE(room->selectedChip(), 0);
    ASSERT_EQ(room->getStatus(), HBullFightScene::kBet) << ::testing::PrintToString(trace);
    // VIP 3 may stake 5000000 an area.
    EXPECT_TRUE(room->canBet(5000000, true));
    // The same amount is refused when the second argument is false, so the limit is not the only
    // condition. The next line goes one coin over the limit with the argument true.
    EXPECT_FALSE(room->canBet(5000000, false));
    EXPECT_FALSE(room->canBet(5000001, true));
    EXPECT_TRUE(toasted(StringHelper::format(
        GameText::getInstance()->getText("commom_movethan_bet_limit_alert_vip"), 3, "500万")));
    // A tap moves the chip's value onto the area and a batch goes out with the whole stakes.
    const long long chip = 100000;  // the default chip for 10000000 coins
    // Taps name the areas from 1, while stakes and requests count from 0: a tap on area 2 raises
    // stake 1.
    ASSERT_TRUE(room->updateBet(2));
    EXPECT_EQ(room->stake(1), chip);
    // The coins go down with the tap itself, before the server has answered.
    EXPECT_EQ(room->displayedCoin(), coins - chip);
    // A tap starts a short quiet time, so that quick taps go out as one request; two seconds are
    // enough for it to pass.
    runSeconds(2);
    ASSERT_FALSE(bets.empty());
    // Each request names all four areas with their whole stakes, not the change since the last
    // one, so a lost or repeated request does no harm to the sums.
    EXPECT_EQ(bets.back().amounts, (std::vector<long long>{0, chip, 0, 0}));
    EXPECT_EQ(bets.back().round, 1000u);
    // The room counts its chips from 1 and the request from 0.
    EXPECT_EQ(bets.back().chip, room->selectedChip() - 1);
    // Outside the bet stage nothing is taken.
    room->setStatus(HBullFightScene::kBetForbidden);
    // The chip, the coins and the limit would still allow the bet, so it is the stage that refuses
    // it.
    EXPECT_FALSE(room->updateBet(2));
}

TEST_F(BullFightSceneTest, OthersChipsFlyInOrLandAtOnceUnderThreeSeconds) {
    HBullFightScene* room = enter(1100, 1, 30);
    ASSERT_NE(room, nullptr);
    CSProto::CMD_BULL_REFRESHDATASC others{};
    others.roundIndex = 1100;
    others.poolBets.count = 1;
    // Totals name the area from 0, while the chips on the table are counted by tag from 1; area 0
    // is chipsIn(1).
    others.poolBets.items[0] = {0, 250000};
    room->receiveOthersBet(others);
    EXPECT_EQ(room->chipsIn(1), 0);  // spread over 3 s
    // 0.2 s beyond the spread of three seconds, so the last chips have started as well.
    runSeconds(3.2);
    EXPECT_GT(room->chipsIn(1), 0);
    EXPECT_EQ(room->areaTotal(0), 250000);
    // A total that is not above the stored one only updates the label.
    const int before = room->chipsIn(1);
    // Chips are thrown for the difference to the stored total. 250000 against 250000 leaves
    // nothing to throw.
    room->receiveOthersBet(others);
    EXPECT_EQ(room->chipsIn(1), before);
    // Another round's totals are ignored.
    others.roundIndex = 1099;
    // The amount is higher than the stored one, so the round number alone must keep it out.
    others.poolBets.items[0] = {0, 900000};
    room->receiveOthersBet(others);
    EXPECT_EQ(room->areaTotal(0), 250000);

    // Entering a round in progress: the first batch lands with no spacing between chips.
    director()->reset();
    CSProto::CMD_BULL_ENTERDATASC m{};
    // The message is built by hand because the enter helper cannot carry totals that were there
    // before the player came.
    m.state = round(1200, 1, 30);
    m.state.poolBets.count = 1;
    m.state.poolBets.items[0] = {1, 250000};
    m.bettingAllowed = 1;
    m.queuePosition = -1;
    room = HBullFightScene::create();
    room->initEnterMsg(m);
    director()->runWithScene(room);
    // Two frames are much less than the three seconds of the normal spread, so chips on the table
    // here must have been placed without it.
    runFrames(2);
    EXPECT_GT(room->chipsIn(2), 0);
    EXPECT_EQ(room->areaTotal(1), 250000);
}

TEST_F(BullFightSceneTest, ARepeatWithoutLastBetsDoesNothingAndStoredBetsComeBack) {
    HBullFightScene* room = enter(1300, 1, 30);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->lastBetsTotal(), 0);
    // With nothing to repeat, the call must not send a request of four zeros.
    room->reBet();
    EXPECT_TRUE(bets.empty());
    // Stored under the chained keys, 64 bits; a 32-bit value still reads.
    auto& ud = eng::UserDefault::getInstance();
    // The key of an area grows by the digits of the areas before it: area 0 ends in _0, area 1 in
    // _01 and area 3 in _0123. Players' stored bets depend on this form, so it must not be tidied
    // up.
    ud.setStringForKey("acct5_hbullfightBetInfo_01", "5000000000");
    ud.setIntegerForKey("acct5_hbullfightBetInfo_0123", 300);
    director()->reset();
    // The last bets are read when a room is entered, so the values must be stored before this
    // line.
    room = enter(1400, 1, 30);
    EXPECT_EQ(room->lastBet(1), 5000000000LL);
    EXPECT_EQ(room->lastBet(3), 300);
    EXPECT_EQ(room->lastBetsTotal(), 5000000300LL);
    // Too few coins for the repeat: nothing is staked.
    room->reBet();
    // The repeat would cost 5000000300 with 10000000 coins at hand. It is refused as a whole: the
    // 300 on area 3 alone would be affordable but is not staked either.
    EXPECT_TRUE(bets.empty());
    EXPECT_EQ(room->stake(1), 0);
}

TEST_F(BullFightSceneTest, TheKeepAliveGoesEverySixSecondsWhileQueued) {
    HBullFightScene* room = enter(1500, 1, 60, 2);
    ASSERT_NE(room, nullptr);
    // The first one goes out on entry and does not wait for the interval. The next is due at 6 s,
    // between the checks at 5.5 s and 6.5 s.
    EXPECT_EQ(hearts, 1);
    runSeconds(5.5);
    EXPECT_EQ(hearts, 1);
    runSeconds(1.0);
    EXPECT_EQ(hearts, 2);
    // Not queued: none.
    director()->reset();
    hearts = 0;
    // A place of -1 is a player outside the queue; 7 s is more than one interval, so a timer
    // started by mistake would be seen.
    enter(1600, 1, 60, -1);
    runSeconds(7);
    EXPECT_EQ(hearts, 0);
}

TEST_F(BullFightSceneTest, PlacesZeroAndBelowShowNoRank) {
    HBullFightScene* room = enter(1700, 1, 60);
    ASSERT_NE(room, nullptr);
    eng::Node* panel = room->subs()->getChildByTag(HBullFightScene::kBankerPanel);
    for (int place : {0, -1}) {
        // A null list with a count of 0 is an empty queue. It must be accepted, and the player's
        // own place is still written.
        room->updateBankerList(nullptr, 0, place);
        EXPECT_EQ(textOf(room->widget(panel, "Label_myranking")),
                  GameText::getInstance()->getText("hbullfightui_bankerlist_norank"))
            << place;
    }
    room->updateBankerList(nullptr, 0, 3);
    // The expected text is written out, so this also checks that the place is put into the
    // sentence.
    EXPECT_EQ(textOf(room->widget(panel, "Label_myranking")), "您排在第3位");
}

TEST_F(BullFightSceneTest, ChatChannelsTheSkipFlagAndBannersInARow) {
    HBullFightScene* room = enter(1800, 1, 60);
    ASSERT_NE(room, nullptr);
    // Builds one chat line. The skip argument goes into tableLine, the flag that keeps a line out
    // of this room's record and banner.
    auto line = [](int channel, bool skip) {
        CSProto::CMD_CHATSC m{};
        m.channel = static_cast<uint8_t>(channel);
        m.name.Assign("someone");
        m.text.Assign("hello");
        m.tableLine = skip ? 1 : 0;
        return m;
    };
    room->receiveChatMsg(line(2, true));  // skipped
    // Lines get into the record over the following frames, so the size is read after a few of
    // them; for the skipped line this shows that nothing came late.
    runFrames(10);
    EXPECT_EQ(room->recordSize(), 0);
    room->receiveChatMsg(line(2, false));
    room->receiveChatMsg(line(6, false));  // banner and record
    runFrames(10);
    // Channels 2 and 6 are both recorded, while the top banner is started by channel 6.
    EXPECT_EQ(room->recordSize(), 2);
    EXPECT_TRUE(room->topBannerRunning());
    room->receiveChatMsg(line(1, false));
    room->receiveChatMsg(line(3, false));
    // The banner shows one text at a time. The line of channel 6 is still running, so the two new
    // ones wait behind it.
    EXPECT_EQ(room->bannerBacklog(), 2u);
    // Long enough for the running text and both waiting ones to pass one after another. The banner
    // must then stop by itself.
    runSeconds(30);
    EXPECT_EQ(room->bannerBacklog(), 0u);
    EXPECT_FALSE(room->topBannerRunning());
    // A held notice (channel 5) goes to the banner at once.
    room->receiveChatMsg(line(5, false));
    EXPECT_TRUE(room->topBannerRunning());
}

TEST_F(BullFightSceneTest, BackOverASubPanelAndTheBackground) {
    HBullFightScene* room = enter(1900, 1, 60);
    ASSERT_NE(room, nullptr);
    room->openSubUi(HBullFightScene::kRank, true);
    eng::EventDispatcher::getInstance().dispatchKeyEvent(eng::KeyCode::KEY_BACK, false);
    // The back key opens the question whether to quit. It is laid over the rank panel, which stays
    // open and can be used again if the player remains.
    EXPECT_TRUE(room->subs()->getChildByTag(HBullFightScene::kQuit)->isVisible());
    EXPECT_TRUE(room->subs()->getChildByTag(HBullFightScene::kRank)->isVisible());
    // Without "hbullfight_gotobackground_maxtime" (read as 0) any return from the background leaves.
    settings("hbullfight_bet_max_time,0\nhbullfight_gotobackground_maxtime,");
    room->goToBackground(true);
    room->goToBackground(false);
    // The stay lasts no time at all on the fake clock, and with a limit of 0 that is already too
    // long. The pair of calls must lead to one request and not two.
    EXPECT_EQ(warps, (std::vector<int>{1}));
}

TEST_F(BullFightSceneTest, CardFacesDrawTheirSuitAndNumberAndFiftyFiveLeavesNoFront) {
    // Asked for anew after each setCard, because a new card value may replace the front node. It
    // is null for a card without a front.
    auto face = [](HBCardUI* card) { return card->getChildByTag(CardUI::kFaceTag); };
    auto label = [](eng::Node* n, const char* name) {
        return dynamic_cast<eng::ui::TextAtlas*>(NodeHelper::GetChildByNameRecursion(n, name));
    };
    // The card widget is tested on a plain scene. It needs a running scene for its actions but
    // nothing from the room.
    auto* host = bankertest::HallMark::create();
    director()->runWithScene(host);
    HBCardUI* card = HBCardUI::create();
    ASSERT_NE(card, nullptr);
    host->addChild(card);
    ASSERT_NE(card->getChildByTag(CardUI::kBackTag), nullptr);
    // The byte counts cards from 1, thirteen to a suit: 40 - 1 = 39 = 3 * 13 + 0, so the fourth
    // suit and number 0.
    card->setCard(static_cast<char>(40));  // suit 4 (black), num 0
    ASSERT_NE(face(card), nullptr);
    ASSERT_NE(label(face(card), "AtlasLabel_blacknum"), nullptr);
    // The number font is addressed by character, starting at "1" for number 0. Number 12 is twelve
    // characters further on, which is "=".
    EXPECT_EQ(label(face(card), "AtlasLabel_blacknum")->getString(), "1");
    EXPECT_TRUE(label(face(card), "AtlasLabel_blacknum")->isVisible());
    EXPECT_FALSE(label(face(card), "AtlasLabel_rednum")->isVisible());
    card->setCard(static_cast<char>(13));  // suit 1 (red), num 12
    EXPECT_EQ(label(face(card), "AtlasLabel_rednum")->getString(), "=");
    card->setCard(static_cast<char>(53));  // the small joker
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(face(card), "Image_sking")->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(face(card), "Image_bking")->isVisible());
    card->setCard(static_cast<char>(HBCardUI::kNoFront));
    EXPECT_EQ(face(card), nullptr);
    // A turn after a delay of 1 s takes 1.5 s.
    card->setCard(static_cast<char>(2));
    // The turn starts from the back, so the card is laid face down again after setCard.
    card->showBack();
    bool turned = false;
    card->turnover(1.f, [&] { turned = true; });
    // A delay of 1 s and a turn of half a second end at 1.5 s; the checks fall at 1.4 s and 1.6 s.
    runSeconds(1.4);
    EXPECT_FALSE(turned);
    runSeconds(0.2);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(card->isFrontShown());
}

TEST_F(BullFightSceneTest, RoomLinesWaitWhileTheInputIsOpen) {
    HBullFightScene* room = enter(2000, 1, 60);
    ASSERT_NE(room, nullptr);
    eng::Node* cursor = room->widget(room->bottom(), "Layout_cursor");
    ASSERT_NE(cursor, nullptr);
    cursor->setVisible(true);  // the input is open
    CSProto::CMD_CHATSC m{};
    m.channel = 2;
    m.name.Assign("someone");
    m.text.Assign("hello");
    room->receiveChatMsg(m);
    eng::Node* banner = room->widget(room->bottom(), "Panel_msgbanner");
    // The line is held and not lost: closing the input below brings it up.
    EXPECT_EQ(banner->getChildrenCount(), 0u);
    cursor->setVisible(false);  // closed: the held line shows
    // No frame runs after the cursor is hidden, so the change of visibility itself must release
    // the held line.
    EXPECT_GT(banner->getChildrenCount(), 0u);
}

TEST_F(BullFightSceneTest, TheBankerSeesHisOwnRowsAndTheBannersOfABankerChange) {
    // Built by hand because the banker has to be in the enter answer: the room decides on entry
    // whether the player banks.
    CSProto::CMD_BULL_ENTERDATASC m{};
    m.state = round(2100, 1, 1);
    m.state.banker.playerId = 42;  // the player banks
    m.state.banker.nickname.Assign("player");
    m.bettingAllowed = 1;
    m.queuePosition = -1;
    HBullFightScene* room = HBullFightScene::create();
    room->initEnterMsg(m);
    director()->runWithScene(room);
    runFrames(1);
    ASSERT_TRUE(room->iAmBanker());
    auto end = roundEnd(2101, 5);
    end.ownResult = 0;
    // The banker's result and his own result are separate fields. With 150000 and 0 they differ,
    // so a mix-up of the two would show in the panel.
    end.bankerResult = 150000;
    end.bankerReport.kind = 1;
    // The state in a round end is that of the next round, so the player must be named again to
    // stay the banker.
    end.state.banker.playerId = 42;
    end.state.banker.nickname.Assign("player");
    room->receiveRoundEnd(end);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kClosing; }, 30 * 60));
    eng::Node* panel = room->subs()->getChildByTag(HBullFightScene::kResult);
    eng::Node* info = room->widget(panel, "Panel_info");
    eng::Node* mine = room->widget(info, "Panel_mywin");
    eng::Node* bankerRow = room->widget(info, "Panel_bankerwin");
    EXPECT_FALSE(mine->isVisible());
    // The banker has no stake of his own, so his own row is hidden and the banker's row moves up
    // into its place. The layout keeps the height of that place in the hidden row's tag.
    EXPECT_FLOAT_EQ(bankerRow->getPositionY(), static_cast<float>(mine->getTag()));
    EXPECT_TRUE(room->widget(panel, "Image_no")->isVisible());  // the banker's own win is 0
    // After the panel: kind 1 toasts the banker's balance to him, in the "_w" form above 99999.
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kBet; }, 30 * 60));
    // Looks for the trace line, which names the text that was chosen. 150000 is above 99999, so
    // the short form with "_w" must be used.
    bool banner = false;
    for (const auto& l : trace) banner |= l == "room HBullFightScene banker banner fruit_balance_noti_w";
    EXPECT_TRUE(banner);
}

// ---- the cards of a round ----------------------------------------------------------------------

// The card j (1 to 5) of hand slot b (1 to 5).
HBCardUI* cardAt(HBullFightScene* room, int b, int j) {
    // Both numbers are tags and count from 1. The result is null when the slot holds no card, so
    // test it before use.
    eng::Node* info = room->widget(room->widget(room->middle(), "Panel_cards"), "Panel_cardsinfo");
    eng::Node* pai = info ? room->widget(info->getChildByTag(b), "Panel_pai") : nullptr;
    return dynamic_cast<HBCardUI*>(pai ? pai->getChildByTag(j) : nullptr);
}

bool backShown(HBCardUI* card) {
    // A card without a back node counts as not showing its back, the same as one whose back is
    // hidden.
    eng::Node* back = card->getChildByTag(CardUI::kBackTag);
    return back && back->isVisible();
}

// The number label the face shows ("red 1", "black =", ...), or "" when none shows.
std::string faceLabel(HBCardUI* card) {
    // For cards that have a front: the search starts at the face node, so check isFrontShown or
    // the face first.
    eng::Node* face = card->getChildByTag(CardUI::kFaceTag);
    for (const char* name : {"AtlasLabel_rednum", "AtlasLabel_blacknum"}) {
        auto* label = dynamic_cast<eng::ui::TextAtlas*>(NodeHelper::GetChildByNameRecursion(face, name));
        // The part "AtlasLabel_" is 11 characters long, so the character at 11 is the first of the
        // colour, r or b. Adding a label with another prefix breaks that test.
        if (label && label->isVisible())
            return std::string(name[11] == 'r' ? "red " : "black ") + label->getString();
    }
    return "";
}

TEST_F(BullFightSceneTest, TheRevealTurnsEveryCardOfTheRoundToItsFace) {
    HBullFightScene* room = enter(2200, 1, 1);
    ASSERT_NE(room, nullptr);
    room->receiveRoundEnd(roundEnd(2201, 5));  // card bytes 1 to 25, hand after hand
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kReveal; }, 20 * 60));
    // Taken when the reveal begins, before the first turn is done. All 25 cards must still be face
    // down, or the result would be known too early.
    for (int b = 1; b <= 5; ++b)
        for (int j = 1; j <= 5; ++j) {
            HBCardUI* card = cardAt(room, b, j);
            ASSERT_NE(card, nullptr) << "hand " << b << " card " << j;
            EXPECT_TRUE(backShown(card)) << "hand " << b << " card " << j;
            EXPECT_FALSE(card->isFrontShown()) << "hand " << b << " card " << j;
        }
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kClosing; }, 10 * 60));
    for (int b = 1; b <= 5; ++b)
        for (int j = 1; j <= 5; ++j) {
            HBCardUI* card = cardAt(room, b, j);
            ASSERT_NE(card, nullptr);
            // Restates the order in which roundEnd filled the bytes. Hand 3, card 4 is 5 * 2 + 4 =
            // 14, the first card of the second suit, so it must read "black 1".
            const int byte = 5 * (b - 1) + j;  // suit 1 (red) for 1 to 13, suit 2 (black) after
            const int num = (byte - 1) % 13;
            const std::string expected =
                std::string(byte <= 13 ? "red " : "black ") + static_cast<char>(49 + num);
            EXPECT_TRUE(card->isFrontShown()) << "hand " << b << " card " << j;
            EXPECT_FALSE(backShown(card)) << "hand " << b << " card " << j;
            EXPECT_EQ(faceLabel(card), expected) << "hand " << b << " card " << j;
        }
}

TEST_F(BullFightSceneTest, ACardWithoutAFrontTakesItsTurnsTimeAndShowsItsBack) {
    auto* host = bankertest::HallMark::create();
    director()->runWithScene(host);
    // The two times lie 0.1 s before and after delay + 0.5 s. A card without a front must need as
    // long as any other, because the end of the reveal hangs on the last card's callback.
    struct Row {
        float delay;
        double notYet, done;
    } rows[] = {{0.f, 0.4, 0.6}, {1.f, 1.4, 1.6}, {2.5f, 2.9, 3.1}};
    for (const Row& row : rows) {
        HBCardUI* card = HBCardUI::create();
        host->addChild(card);
        // The card gets no face node, so the turn has nothing to show; its callback must come all
        // the same.
        card->setCard(static_cast<char>(HBCardUI::kNoFront));
        card->showBack();
        bool turned = false;
        card->turnover(row.delay, [&] { turned = true; });
        runSeconds(row.notYet);
        EXPECT_FALSE(turned) << "delay " << row.delay;
        // Runs the difference, so that the second check falls at row.done counted from the call of
        // turnover.
        runSeconds(row.done - row.notYet);
        EXPECT_TRUE(turned) << "delay " << row.delay;
        EXPECT_EQ(card->getChildByTag(CardUI::kFaceTag), nullptr) << "delay " << row.delay;
        EXPECT_TRUE(backShown(card)) << "delay " << row.delay;
    }

    // As the last card of the round it still ends the reveal 4.5 s after the reveal began.
    HBullFightScene* room = enter(2300, 1, 1);
    ASSERT_NE(room, nullptr);
    auto end = roundEnd(2301, 5);
    // Byte 24 is the fifth card of hand 5, the one whose turn ends the reveal. A callback that
    // never came would leave the room in this stage.
    end.cards.data[24] = static_cast<char>(HBCardUI::kNoFront);
    room->receiveRoundEnd(end);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kReveal; }, 20 * 60));
    runSeconds(4.4);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kReveal);
    runSeconds(0.3);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kClosing);
    HBCardUI* last = cardAt(room, 5, 5);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getChildByTag(CardUI::kFaceTag), nullptr);
    EXPECT_TRUE(backShown(last));
    // The card next to it was turned normally, so the odd byte affects one card and not the hand.
    EXPECT_TRUE(cardAt(room, 5, 4)->isFrontShown());
}

// ---- when bets go out -----------------------------------------------------------------------------

TEST_F(BullFightSceneTest, NoBetGoesOutFromTheBankerOrOutsideTheBetStage) {
    // Five situations in which the player must not stake. The stages are set by hand, so the
    // countdown does not have to be played through.
    struct Row {
        const char* name;
        bool banker;
        int stage;  // set by hand after entering; 0: stays in the bet stage
    } rows[] = {{"the banker in the bet stage", true, 0},
                {"betting forbidden", false, HBullFightScene::kBetForbidden},
                {"waiting for the deal", false, HBullFightScene::kWaitDeal},
                {"the deal", false, HBullFightScene::kDeal},
                {"the reveal", false, HBullFightScene::kReveal}};
    for (const Row& row : rows) {
        director()->reset();
        bets.clear();
        // A last bet to repeat.
        eng::UserDefault::getInstance().setStringForKey("acct5_hbullfightBetInfo_0", "200000");
        CSProto::CMD_BULL_ENTERDATASC m{};
        m.state = round(2400, 1, 30);
        if (row.banker) m.state.banker.playerId = 42;
        m.bettingAllowed = 1;
        m.queuePosition = -1;
        HBullFightScene* room = HBullFightScene::create();
        ASSERT_NE(room, nullptr);
        room->initEnterMsg(m);
        director()->runWithScene(room);
        runFrames(1);
        // After entering, since the enter answer sets its own stage and would overwrite this one.
        if (row.stage) room->setStatus(row.stage);
        // Noted before the taps. A refused tap must not take coins from the display, not even for
        // a moment that a later message would correct.
        const long long coinsShown = room->displayedCoin();
        EXPECT_FALSE(room->updateBet(1)) << row.name;
        // Lets a send that was started by mistake go out before the second tap is tried.
        runSeconds(2);
        EXPECT_FALSE(room->updateBet(2)) << row.name;  // past the sync window too
        // Makes sure that there is something to repeat and that it is affordable, so the empty
        // list below comes from the refusal and not from a repeat of nothing.
        ASSERT_EQ(room->lastBetsTotal(), 200000) << row.name;
        room->reBet();
        runSeconds(2);
        EXPECT_TRUE(bets.empty()) << row.name;
        EXPECT_EQ(room->stake(0), 0) << row.name;
        EXPECT_EQ(room->displayedCoin(), coinsShown) << row.name;
    }
}

TEST_F(BullFightSceneTest, ASendWaitingWhenTheBetStageEndsGoesOutAtOnce) {
    // The quiet wait (5 s) is longer than what is left of the stage (1 s to the three-second mark).
    settings("hbullfight_bet_max_time,0\nbet_coin_delay_sync_time1,5");
    // With 4 s left the bet stage ends at the three-second mark, one second from now, well before
    // the quiet wait of 5 s is over.
    HBullFightScene* room = enter(2500, 1, 4);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->updateBet(3));
    ASSERT_TRUE(room->sendPending());
    // The tap is booked but still waits, unlike the repeat, which sends at once.
    EXPECT_TRUE(bets.empty());
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kBetForbidden; }, 2 * 60));
    // The end of the stage is the last chance for the bet, so the room sends it then and does not
    // let the timer run on into a closed stage.
    ASSERT_EQ(bets.size(), 1u);
    EXPECT_EQ(bets[0].amounts, (std::vector<long long>{0, 0, 100000, 0}));
    EXPECT_EQ(bets[0].round, 2500u);
    EXPECT_FALSE(room->sendPending());
    // Past the time at which the old timer would have fired; it must have been stopped when the
    // bet went out.
    runSeconds(6);
    EXPECT_EQ(bets.size(), 1u);
}

TEST_F(BullFightSceneTest, TheRoundsEndCancelsAWaitingSendAndTakesNoMoreBets) {
    settings("hbullfight_bet_max_time,0\nbet_coin_delay_sync_time,5");
    HBullFightScene* room = enter(2600, 1, 30);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->updateBet(1));
    ASSERT_TRUE(room->sendPending());
    room->receiveRoundEnd(roundEnd(2601));
    // The server has closed the round, so a bet for it would come too late. It is dropped here,
    // whereas the end of the stage in the test above sends it.
    EXPECT_FALSE(room->sendPending());
    // Longer than the wait of 5 s, so a timer that was left running would show itself.
    runSeconds(6);
    EXPECT_TRUE(bets.empty());
    // The stage still counts down to the deal, but a tap places and sends nothing more.
    EXPECT_EQ(room->getStatus(), HBullFightScene::kBet);
    // The stake placed before the round end stays on the table. The tap after it must not raise
    // it, although the stage is still called the bet stage.
    const long long staked = room->stake(0);
    EXPECT_FALSE(room->updateBet(1));
    runSeconds(6);
    EXPECT_TRUE(bets.empty());
    EXPECT_EQ(room->stake(0), staked);
    // The next round takes bets again.
    ASSERT_TRUE(stepUntil(
        [&] { return room->getStatus() == HBullFightScene::kBet && room->getRoundId() == 2601; }, 60 * 60));
    // The refusal belongs to the finished round. If its mark were not cleared with the new round,
    // the player could never bet again in this room.
    ASSERT_TRUE(room->updateBet(1));
    runSeconds(6);
    ASSERT_EQ(bets.size(), 1u);
    // The request must carry the new round's id; the old one would be turned down.
    EXPECT_EQ(bets[0].round, 2601u);
}

// ---- the chat banner while typing -------------------------------------------------------------------

TEST_F(BullFightSceneTest, OpeningTheInputHidesStopsAndClearsTheChatBanner) {
    HBullFightScene* room = enter(2700, 1, 60);
    ASSERT_NE(room, nullptr);
    eng::Node* cursor = room->widget(room->bottom(), "Layout_cursor");
    eng::Node* banner = room->widget(room->bottom(), "Panel_msgbanner");
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(banner, nullptr);
    CSProto::CMD_CHATSC m{};
    m.channel = 2;
    m.name.Assign("someone");
    m.text.Assign("hello");
    room->receiveChatMsg(m);
    ASSERT_TRUE(banner->isVisible());
    // The banner must hold something now, or the emptiness checked below would prove nothing.
    ASSERT_GT(banner->getChildrenCount(), 0u);
    cursor->setVisible(true);  // the input opens
    // Checked without a frame in between: showing the cursor clears the banner within the same
    // call.
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->getChildrenCount(), 0u);
    // No timer or fade of the removed line may bring the banner back while the player types.
    runSeconds(5);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->getChildrenCount(), 0u);
    // The next line after the input closes shows.
    cursor->setVisible(false);
    m.text.Assign("again");
    // This also checks that hiding the banner was undone; a line added to a banner that stayed
    // hidden would not be seen.
    room->receiveChatMsg(m);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_GT(banner->getChildrenCount(), 0u);
}

// ---- what the server says about the player's bets ----------------------------------------------------

TEST_F(BullFightSceneTest, StakesAndTotalsBelowZeroFromTheServerAreRefused) {
    // Each row sends one message with a value below 0, chosen by its number, and lists the stakes
    // and the total that must remain. The good entry beside a bad one still counts: with -500 and
    // 300 the stakes are 0 and 300.
    struct Row {
        const char* name;
        int kind;  // 1703, 1713, 1708 or 1701 (the enter answer)
        CSProto::PROPERTY entries[2];
        long long total;
        long long stake0, stake1, areaTotal0;
    } rows[] = {
        {"1703 own bet below 0", 1703, {{0, -500}, {1, 300}}, 300, 0, 300, 0},
        {"1703 own total below 0", 1703, {{0, 200}, {1, 0}}, -1000, 200, 0, 0},
        {"1713 own bet below 0", 1713, {{0, -1}, {1, 100000}}, 100000, 0, 100000, 0},
        {"1708 area total below 0", 1708, {{0, -100}, {1, 0}}, 0, 0, 0, 0},
        {"1701 own bet and total below 0", 1701, {{0, -5000}, {1, 0}}, -5000, 0, 0, 0},
    };
    for (const Row& row : rows) {
        director()->reset();
        trace.clear();
        CSProto::CMD_BULL_ENTERDATASC enterMsg{};
        enterMsg.state = round(2800, 1, 30);
        enterMsg.bettingAllowed = 1;
        enterMsg.queuePosition = -1;
        // This message must be filled before the room exists; the other kinds are delivered to a
        // room that is already running.
        if (row.kind == 1701) {
            enterMsg.ownBets.count = 2;
            std::copy(row.entries, row.entries + 2, enterMsg.ownBets.items);
            enterMsg.ownTotal = static_cast<int32_t>(row.total);
        }
        HBullFightScene* room = HBullFightScene::create();
        ASSERT_NE(room, nullptr);
        room->initEnterMsg(enterMsg);
        director()->runWithScene(room);
        runFrames(1);
        if (row.kind == 1703) {
            CSProto::CMD_BULL_BET_ONSC m{};
            m.roundIndex = 2800;
            m.ownBets.count = 2;
            std::copy(row.entries, row.entries + 2, m.ownBets.items);
            m.ownTotal = static_cast<int32_t>(row.total);
            room->receiveMyBet(m);
        } else if (row.kind == 1713) {
            // Carries no round id in this test, unlike the other two messages that are sent to the
            // running room.
            CSProto::CMD_BULL_REFRESH_SELF_BETSC m{};
            m.ownBets.count = 2;
            std::copy(row.entries, row.entries + 2, m.ownBets.items);
            m.ownTotal = static_cast<int32_t>(row.total);
            room->receiveUpMyBet(m);
        } else if (row.kind == 1708) {
            CSProto::CMD_BULL_REFRESHDATASC m{};
            m.roundIndex = 2800;
            m.poolBets.count = 2;
            std::copy(row.entries, row.entries + 2, m.poolBets.items);
            room->receiveOthersBet(m);
        }
        // In the row with the total of -1000 the stake of 200 is valid and stays; the total is
        // refused on its own.
        EXPECT_EQ(room->stake(0), row.stake0) << row.name;
        EXPECT_EQ(room->stake(1), row.stake1) << row.name;
        EXPECT_EQ(room->areaTotal(0), row.areaTotal0) << row.name;
        // The coins shown never grow above what the player owns.
        EXPECT_LE(room->displayedCoin(), coins) << row.name;
        // A negative total would be subtracted from the coins and so add to them, which is why it
        // must never be stored.
        EXPECT_GE(room->ownTotal(), 0) << row.name;
        eng::Node* label = room->widget(room->widget(room->bottom(), "Panel_personal"), "Label_coin");
        // The label has to agree with the value, so a refused message may not leave an old or
        // half-updated text.
        EXPECT_EQ(textOf(label), StringHelper::CoinConvert(room->displayedCoin())) << row.name;
        bool logged = false;
        // Any line with "refused" is enough here; the trace was emptied for this row, so it comes
        // from this message.
        for (const auto& l : trace) logged |= l.find("refused") != std::string::npos;
        EXPECT_TRUE(logged) << row.name;
    }
}

TEST_F(BullFightSceneTest, ARoundEndTakenTwiceChangesNothing) {
    HBullFightScene* room = enter(2900, 1, 1);
    ASSERT_NE(room, nullptr);
    const auto end = roundEnd(2901, 5);
    room->receiveRoundEnd(end);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kReveal; }, 20 * 60));
    // The same message while its cards are being turned. Taking it again would deal a second time
    // over the open cards.
    room->receiveRoundEnd(end);  // again, during the reveal
    runFrames(2);
    EXPECT_EQ(room->getStatus(), HBullFightScene::kReveal);
    // Counts the entries into the deal from the whole trace, so a repeated deal is noticed even if
    // the stage has already changed back.
    auto deals = [&] {
        const std::vector<int> seen = stages();
        return std::count(seen.begin(), seen.end(), int{HBullFightScene::kDeal});
    };
    EXPECT_EQ(deals(), 1);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kBet; }, 30 * 60));
    EXPECT_EQ(room->getRoundId(), 2901u);
    // Late, once its round was cleaned: no round error, the room stays.
    room->receiveRoundEnd(end);
    runFrames(2);
    // The room is now on 2901 and the message names 2901, not the 2902 that a new round end would
    // carry. It must be recognised as already used and not treated as a round-id error.
    EXPECT_TRUE(warps.empty());
    EXPECT_EQ(room->getStatus(), HBullFightScene::kBet);
    EXPECT_EQ(room->getRoundId(), 2901u);
    EXPECT_EQ(deals(), 1);
    // The next round's own end still applies.
    room->receiveRoundEnd(roundEnd(2902, 5));
    ASSERT_TRUE(stepUntil(
        [&] { return room->getStatus() == HBullFightScene::kBet && room->getRoundId() == 2902; }, 90 * 60));
    // One deal for each of the two rounds, in spite of the four messages.
    EXPECT_EQ(deals(), 2);
    EXPECT_TRUE(warps.empty());
}

TEST_F(BullFightSceneTest, TheRoundAfter0xFFFFFFFFIsRoundZero) {
    HBullFightScene* room = enter(0xFFFFFFFFu, 1, 1);
    ASSERT_NE(room, nullptr);
    // The ids are unsigned 32-bit numbers, so 0xFFFFFFFF + 1 is 0. A test for "greater than" would
    // take this for an old round and leave the player waiting.
    room->receiveRoundEnd(roundEnd(0, 5));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kBet; }, 40 * 60));
    EXPECT_TRUE(warps.empty());
    EXPECT_EQ(room->getRoundId(), 0u);
    CSProto::CMD_BULL_BET_ONSC m{};
    // Round 0 is an ordinary id here. A room that read 0 as "no round" would ignore this answer.
    m.roundIndex = 0;
    m.ownBets.count = 1;
    m.ownBets.items[0] = {0, 100000};
    m.ownTotal = 100000;
    room->receiveMyBet(m);
    EXPECT_EQ(room->stake(0), 100000);
}

// ---- the room's pins -------------------------------------------------------------------------------

TEST_F(BullFightSceneTest, ALateCloseAfterTheDealBeganChangesNoStage) {
    // Entered 0.7 s past a whole second: the deal timer of a round end taken a little later fires
    // before the countdown's last tick, which then finds the deal running.
    eng::Clock::setWallMillis(eng::Clock::kDefaultFakeWallMillis + 700);
    HBullFightScene* room = enter(3000, 1, 2);
    ASSERT_NE(room, nullptr);
    // From 0.7 s to 1.2 s: the wall clock passes a whole second before the round end comes, which
    // is what puts the deal timer ahead of the last tick.
    runSeconds(0.5);
    room->receiveRoundEnd(roundEnd(3001, 5));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kDeal; }, 5 * 60));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kClosing; }, 20 * 60));
    const std::vector<int> seen = stages();
    // The search for the wait starts at the deal, so a wait before it would be no failure, but one
    // after it is.
    auto deal = std::find(seen.begin(), seen.end(), int{HBullFightScene::kDeal});
    ASSERT_NE(deal, seen.end());
    EXPECT_EQ(std::find(deal, seen.end(), int{HBullFightScene::kWaitDeal}), seen.end())
        << ::testing::PrintToString(seen);
    EXPECT_EQ(room->getActionByTag(HBullFightScene::kTagWatchdog), nullptr);
    // The late tick must still do its harmless part and hide the countdown; what it may not do is
    // change the stage.
    EXPECT_FALSE(room->widget(room->middle(), "Panel_betime")->isVisible());
}

TEST_F(BullFightSceneTest, LastBetsKeepSixtyFourBitsFromRoundToRound) {
    HBullFightScene* room = enter(3100, 1, 2);
    ASSERT_NE(room, nullptr);
    CSProto::CMD_BULL_BET_ONSC m{};
    m.roundIndex = 3100;
    m.ownBets.count = 2;
    m.ownBets.items[0] = {0, 0};
    // More than 32 bits can hold. Cut to 32 bits, 5000000000 would come back as 705032704.
    m.ownBets.items[1] = {1, 5000000000LL};
    m.ownTotal = 1;  // the wire's total is 32 bits; any non-zero total stores the stakes
    room->receiveMyBet(m);
    room->receiveRoundEnd(roundEnd(3101, 5));
    // The round id is part of the condition because the room starts in the bet stage, which alone
    // would end the wait before the round was played.
    ASSERT_TRUE(stepUntil(
        [&] { return room->getStatus() == HBullFightScene::kBet && room->getRoundId() == 3101; }, 60 * 60));
    auto& ud = eng::UserDefault::getInstance();
    EXPECT_EQ(ud.getStringForKey("acct5_hbullfightBetInfo_01"), "5000000000");
    // An area without a stake is stored as 0, so an older value under its key cannot come back in
    // a later repeat.
    EXPECT_EQ(ud.getStringForKey("acct5_hbullfightBetInfo_0"), "0");
    EXPECT_EQ(room->lastBet(1), 5000000000LL);
    EXPECT_EQ(room->lastBetsTotal(), 5000000000LL);
    // The repeat button is offered.
    auto* rebet = dynamic_cast<eng::ui::Widget*>(room->widget(room->top(), "Button_rebet"));
    ASSERT_NE(rebet, nullptr);
    // The button follows the sum of the last bets, so it must light up without the room being
    // entered again.
    EXPECT_TRUE(rebet->isBright());
}

TEST_F(BullFightSceneTest, TheRecordKeepsTheNewestTwoHundredLinesOnTop) {
    HBullFightScene* room = enter(3200, 1, 60);
    ASSERT_NE(room, nullptr);
    CSProto::CMD_CHATSC m{};
    m.channel = 6;  // the banner and the record
    m.name.Assign("someone");
    for (int i = 1; i <= 205; ++i) {
        m.text.Assign("line " + std::to_string(i));
        room->receiveChatMsg(m);
    }
    // The lines are taken into the record over the frames that follow, and 260 frames leave some
    // room for 205 lines.
    runFrames(260);
    EXPECT_EQ(room->recordSize(), HBullFightScene::kRecordCap);
    auto* list = dynamic_cast<eng::ui::ListView*>(
        room->widget(room->widget(room->bottom(), "Panel_chat"), "ListView_chatrecord"));
    ASSERT_NE(list, nullptr);
    // Every row holds its own line's text: the newest at the top, the oldest kept at the bottom.
    auto rowText = [](eng::ui::Widget* item) {
        std::string text;
        // A row is made of several rich text elements, such as name and text, so their parts are
        // joined before the search.
        for (eng::Node* c : item->getChildren())
            if (auto* rich = dynamic_cast<RichTextUI*>(c))
                for (RichItem* e : rich->getElements())
                    if (auto* t = dynamic_cast<RichItemText*>(e)) text += t->getText();
        return text;
    };
    ASSERT_EQ(list->getItems().size(), 200u);
    for (size_t k = 0; k < 200; ++k) {
        eng::ui::Widget* item = list->getItems()[k];
        const std::string line = "line " + std::to_string(205 - k);
        EXPECT_NE(rowText(item).find(line), std::string::npos) << "row " << k << ": " << rowText(item);
        bool inList = false;
        // Climbs from the row to the list. A row that was reused but not put back in would still
        // have its text, yet no way up to the list.
        for (eng::Node* n = item->getParent(); n && !inList; n = n->getParent()) inList = n == list;
        EXPECT_TRUE(inList) << "row " << k;
    }
}

TEST_F(BullFightSceneTest, LeavingFallsBackToTheStartScreenAfterEightSeconds) {
    // Gives the room a start screen that can be told by its name. The registry outlives the test,
    // so the entry is taken out again at the end.
    ServiceRegistry::get().lobby.createMainMenuScene = []() -> eng::Scene* {
        auto* s = bankertest::HallMark::create();
        s->setName("start screen");
        return s;
    };
    HBullFightScene* room = enter(3300, 1, 60);
    ASSERT_NE(room, nullptr);
    room->quit(true);
    EXPECT_EQ(warps, (std::vector<int>{1}));
    // The button is switched off with the request so that repeated taps do not send more of them.
    // After four seconds without a change of scene it may be tried again.
    EXPECT_FALSE(room->quitButton()->isBright());
    runSeconds(4.1);
    EXPECT_TRUE(room->quitButton()->isBright());
    // 4.1 + 3.7 = 7.8 s, still inside the wait; the next step reaches 8.2 s.
    runSeconds(3.7);
    EXPECT_EQ(director()->getRunningScene(), room);
    runSeconds(0.4);
    ASSERT_NE(director()->getRunningScene(), nullptr);
    // The server's answer to the warp never came. Without this way out the player would stay in a
    // room that he has already left.
    EXPECT_EQ(director()->getRunningScene()->getName(), "start screen");
    ServiceRegistry::get().lobby.createMainMenuScene = nullptr;
}

TEST_F(BullFightSceneTest, CreditsRaiseTheRoundStartCoinAndTheRepeatTakesItsCoins) {
    auto& ud = eng::UserDefault::getInstance();
    // Stored before entering, because that is when the last bets are read.
    ud.setStringForKey("acct5_hbullfightBetInfo_0", "200000");
    HBullFightScene* room = enter(3400, 1, 30);
    ASSERT_NE(room, nullptr);
    eng::Node* label = room->widget(room->widget(room->bottom(), "Panel_personal"), "Label_coin");
    room->onCredit(5000);
    // A credit raises the coin from which the round counts, not the display alone. The port still
    // answers 10000000, so the room must add the 5000 itself.
    EXPECT_EQ(room->roundStartCoin(), coins + 5000);
    EXPECT_EQ(room->displayedCoin(), coins + 5000);
    EXPECT_EQ(textOf(label), StringHelper::CoinConvert(coins + 5000));
    // The repeat stakes the last bets, takes their coins and sends at once.
    room->reBet();
    EXPECT_EQ(room->stake(0), 200000);
    EXPECT_EQ(room->displayedCoin(), coins + 5000 - 200000);
    // No frame has run since the repeat: it does not wait for the quiet time that a tap has.
    ASSERT_EQ(bets.size(), 1u);
    EXPECT_EQ(bets[0].amounts, (std::vector<long long>{200000, 0, 0, 0}));
    // The server's answer counts from the round-start coin with the credit in it.
    CSProto::CMD_BULL_BET_ONSC m{};
    m.roundIndex = 3400;
    m.ownBets.count = 1;
    m.ownBets.items[0] = {0, 200000};
    m.ownTotal = 200000;
    room->receiveMyBet(m);
    // 10000000 + 5000 - 200000 = 9805000, the same as before the answer. A display that counted
    // from the port's coins would lose the credit at this point.
    EXPECT_EQ(room->displayedCoin(), coins + 5000 - 200000);
    EXPECT_EQ(textOf(label), StringHelper::CoinConvert(coins + 5000 - 200000));
}

TEST_F(BullFightSceneTest, OwnBetsAndTotalsApplyOnlyToTheRunningRound) {
    // The running round, the one after it, the one before it and 0. Messages for the other three
    // are dropped without leaving the room, unlike a round end with a wrong id.
    struct Row {
        uint32_t round;
        bool applies;
    } rows[] = {{3500, true}, {3501, false}, {3499, false}, {0, false}};
    for (const Row& row : rows) {
        director()->reset();
        HBullFightScene* room = enter(3500, 1, 30);
        ASSERT_NE(room, nullptr);
        CSProto::CMD_BULL_BET_ONSC mine{};
        mine.roundIndex = row.round;
        mine.ownBets.count = 1;
        mine.ownBets.items[0] = {2, 300000};
        mine.ownTotal = 300000;
        room->receiveMyBet(mine);
        EXPECT_EQ(room->stake(2), row.applies ? 300000 : 0) << row.round;
        // Tag 3 is the area with index 2, the one that the message stakes on.
        eng::Node* area = room->widget(room->middle(), "Panel_chiparea")->getChildByTag(3);
        eng::Node* mineLabel = room->widget(area, "Label_mycoin");
        // Compares two truths: the label shows the stake exactly when the message applies, so a
        // label written before the round check would fail.
        EXPECT_EQ(textOf(mineLabel) == StringHelper::CoinConvert(300000), row.applies) << row.round;
        CSProto::CMD_BULL_REFRESHDATASC others{};
        others.roundIndex = row.round;
        others.poolBets.count = 1;
        others.poolBets.items[0] = {3, 100};
        room->receiveOthersBet(others);
        // Waits in the refused cases too, so that a total applied late by the flying chips would
        // be seen.
        runSeconds(3.5);  // the chips fly in over 3 s
        EXPECT_EQ(room->areaTotal(3), row.applies ? 100 : 0) << row.round;
        EXPECT_TRUE(warps.empty()) << row.round;
    }
}

TEST_F(BullFightSceneTest, TheCoinRainFallsOnlyForAWin) {
    // A loss and a result of exactly 0 are separate rows, because 0 is the border: it must not
    // rain there.
    struct Row {
        long long win;
        bool rains;
    } rows[] = {{2000, true}, {0, false}, {-500, false}};
    for (const Row& row : rows) {
        director()->reset();
        HBullFightScene* room = enter(3600, 1, 1);
        ASSERT_NE(room, nullptr);
        auto end = roundEnd(3601, 5);
        end.ownResult = row.win;
        room->receiveRoundEnd(end);
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() == HBullFightScene::kClosing; }, 30 * 60));
        eng::Node* panel = room->subs()->getChildByTag(HBullFightScene::kResult);
        eng::Node* rain = room->widget(panel, "Panel_wincoin");
        ASSERT_NE(rain, nullptr);
        bool fell = false;
        // The panel opens some time after the closing begins and the coins do not stay, so the
        // test looks after every frame, for up to 8 s, and remembers whether any were seen.
        for (int frame = 0; frame < 8 * 60 && !fell; ++frame) {
            runFrames(1);
            fell = rain->getChildrenCount() > 0;
        }
        EXPECT_EQ(fell, row.rains) << row.win;
    }
}

TEST_F(BullFightSceneTest, EveryNumberedButtonOfTheRoomIsInItsLayoutAndAnswersATouch) {
    HBullFightScene* room = enter(3700, 1, 60);
    ASSERT_NE(room, nullptr);
    const banker::RoomDescription& desc = HBullFightScene::desc();
    // Pins the number of entries, so a widget that is added or dropped must be decided on here as
    // well.
    ASSERT_EQ(desc.widgets.size(), 26u);
    for (const auto& [number, name] : desc.widgets) {
        // Looks through the whole layout, so a widget may move to another panel but must keep its
        // name; a name that leads to no widget gives null.
        auto* w =
            dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(room->getLayoutRoot(), name));
        ASSERT_NE(w, nullptr) << number << " " << name;
        // 15 and 17 are the chat bar's own (its wiring binds them); the repeat (36) is off while
        // there are no last bets.
        if (number != 15 && number != 17 && number != 36)
            EXPECT_TRUE(w->isTouchEnabled()) << number << " " << name;
    }
    // The two buttons are reached by their numbers, so these names show that the numbers still
    // point to the right ones.
    EXPECT_EQ(room->wayOut()->getName(), "Button_back");
    EXPECT_EQ(room->quitButton()->getName(), "Button_okquit");
    // The way out opens the quit panel.
    ASSERT_TRUE(eng::ui::simulateClick(room->wayOut()));
    EXPECT_TRUE(room->subs()->getChildByTag(HBullFightScene::kQuit)->isVisible());
}

TEST(HBCardFaces, SuitsNumbersJokersAndTheBack) {
    // For 1 to 52 the suit is (byte - 1) / 13 and the number is the remainder: 14 gives the second
    // suit and number 0. The jokers 53 and 54 have the numbers 52 and 53, which is the byte less
    // one. Whatever lies outside, such as 0, 55 or 200, gets number 54, the card without a front.
    struct Case {
        int byte;
        CardUI::Suit suit;
        int num;
    } cases[] = {{1, CardUI::kDiamonds, 0}, {13, CardUI::kDiamonds, 12}, {14, CardUI::kClubs, 0},
                 {52, CardUI::kSpades, 12}, {53, CardUI::kJoker, 52},    {54, CardUI::kJoker, 53},
                 {0, CardUI::kJoker, 54},   {55, CardUI::kJoker, 54},    {200, CardUI::kJoker, 54}};
    for (const auto& c : cases) {
        auto [suit, num] = HBCardUI::suitAndNum(c.byte);
        EXPECT_EQ(suit, c.suit) << c.byte;
        EXPECT_EQ(num, c.num) << c.byte;
    }
}

}  // namespace
