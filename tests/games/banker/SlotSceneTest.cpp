// The fruit machine room on the fake clock with the bundled layout and tables: the round machine's
// timing (opening, local close, result guard), the light ring's stops for the result bytes, the
// bets it sends and the round-id rule, credits, banker banners and the chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/DeviceManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/IMEDispatcher.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/SlotScene.h"
#include "platform/JavaHost.h"
#include "support/EngineFixture.h"
#include "ui/EmojiUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NewGuide.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"

namespace {

// One call of the bet port as the room made it. ids[i] goes with amounts[i]; an id is 31 plus the
// area's index, so 31 is area 0 and 35 is area 4.
struct SentBet {
    std::vector<int> ids;
    std::vector<long long> amounts;
    int unit;
    uint32_t round;
};

// Puts recorders in place of the room's ports, so a test drives the room by its message handlers
// and taps, then reads what it would have sent from bets, reports and keepAlives.
class SlotSceneTest : public bankertest::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        traceRoom = "SlotScene";
        DataManager::getInstance()->setAccUniqKey("acct1");
        auto& p = banker::playerFacts();
        // coins and vip are read when the room asks, not when the port is set. A test can
        // therefore change the fields before it enters, or while the room is open.
        p.coins = [this] { return coins; };
        p.vipLevel = [this] { return vip; };
        p.objectId = [] { return 42u; };
        p.name = [] { return std::string("player"); };
        auto& r = banker::fruitRequests();
        // Ports left by an earlier test go first. Those not set below, such as chat, stay empty
        // until a test installs its own.
        r = {};
        // The ids and amounts arrive as bare pointers with a count, so they are copied here and
        // the record does not depend on the caller's arrays.
        r.bet = [this](const int* ids, const long long* amounts, int n, uint8_t unit, uint32_t round) {
            bets.push_back(
                {std::vector<int>(ids, ids + n), std::vector<long long>(amounts, amounts + n), unit, round});
        };
        // The three byte arguments are dropped; the tests look at the code, the rounds and the
        // command alone.
        r.roundIdError = [this](uint16_t code, uint32_t round, uint8_t, uint8_t, uint8_t, uint32_t cmd,
                                uint32_t lastRound) {
            reports.push_back({code, round, cmd, lastRound});
        };
        r.keepAlive = [this] { ++keepAlives; };
    }
    // Builds an enter answer with no own bets and no banker state, since the message starts
    // zeroed; a test adds those itself. Status and countdown are cut to one byte, so a countdown
    // must stay within 0 to 255.
    static CSProto::CMD_VELKORA_ENTERDATASC enterMsg(uint32_t round, int status, int countdown,
                                                     uint16_t map = 3001) {
        CSProto::CMD_VELKORA_ENTERDATASC m{};
        m.mapId = map;
        m.state.roundIndex = round;
        m.state.status = static_cast<uint8_t>(status);
        m.state.countdown = static_cast<uint8_t>(countdown);
        m.bettingAllowed = 1;
        return m;
    }
    // Builds a round end with zero winnings, which the room settles as a loss. A test that needs
    // the longer settlement of a winner sets winnings afterwards. The countdown belongs to the
    // round that follows.
    static CSProto::CMD_VELKORA_ROUND_ENDSC roundEnd(uint32_t round, int result, int countdown = 40) {
        CSProto::CMD_VELKORA_ROUND_ENDSC m{};
        m.state.roundIndex = round;
        m.state.status = 1;
        m.state.countdown = static_cast<uint8_t>(countdown);
        m.result = static_cast<uint8_t>(result);
        return m;
    }
    // This name hides the base's template, so the call has to be qualified. It spares each test
    // the scene type.
    SlotScene* enter(const CSProto::CMD_VELKORA_ENTERDATASC& m) { return RoomFixture::enter<SlotScene>(m); }
    struct Report {
        uint16_t code;
        uint32_t round, cmd, lastRound;
    };

    long long coins = 1000000;
    int vip = 3;
    // Sends in the order they went out. Resetting the director does not empty this list, so a test
    // that enters several rooms and counts sends clears it in between.
    std::vector<SentBet> bets;
    std::vector<Report> reports;
    int keepAlives = 0;
};

TEST_F(SlotSceneTest, SixtySecondsLeftOpensBettingTwentySecondsLaterThirtyAtOnce) {
    // Betting opens when 40 s are left, so with 60 s on the clock the room waits 60 - 40 = 20 s.
    // The checks at 19.5 s and 20.5 s stand on both sides of that moment.
    SlotScene* room = enter(enterMsg(500, 1, 60));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getStatus(), SlotScene::kWaiting);
    runSeconds(19.5);
    EXPECT_EQ(room->getStatus(), SlotScene::kWaiting);
    runSeconds(1.0);
    EXPECT_EQ(room->getStatus(), SlotScene::kBetting);
    EXPECT_EQ(room->getRoundId(), 500u);

    // Takes the first room down before the second enters; the room pointer above must not be used
    // after this.
    director()->reset();
    SlotScene* soon = enter(enterMsg(600, 1, 30));
    EXPECT_EQ(soon->getStatus(), SlotScene::kBetting);
    auto* countdown = dynamic_cast<eng::ui::TextAtlas*>(soon->getNode(4));
    ASSERT_NE(countdown, nullptr);
    // The display counts to the local close, not to the server's end: 30 - 3 = 27.
    EXPECT_EQ(countdown->getString(), "27");
}

TEST_F(SlotSceneTest, BettingClosesAtThreeSecondsAndNoResultReturnsToTheHallAfterTwenty) {
    // With 10 s left and a close 3 s early, betting lasts 7 s: still open at 6.5 s, closed at 7.5
    // s.
    SlotScene* room = enter(enterMsg(700, 1, 10));
    ASSERT_EQ(room->getStatus(), SlotScene::kBetting);
    runSeconds(6.5);
    EXPECT_EQ(room->getStatus(), SlotScene::kBetting);
    runSeconds(1.0);
    EXPECT_EQ(room->getStatus(), SlotScene::kBetClosed);
    EXPECT_EQ(dynamic_cast<eng::ui::TextAtlas*>(room->getNode(4))->getString(), "0");
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kRolling; }, 4 * 60));
    // The guard counts from the start of the rolling status, not from the close, so the wait
    // starts here: at 19.5 s the room must still stand, and the next 2 s must bring the hall.
    runSeconds(19.5);
    EXPECT_FALSE(inHall());
    ASSERT_TRUE(stepUntil([&] { return inHall(); }, 2 * 60));
    auto s = statuses();
    // The guard reports the missing result once, although the room goes on stepping until the hall
    // has taken over.
    EXPECT_EQ(std::count(s.begin(), s.end(), SlotScene::kResultMissing), 1);
}

TEST_F(SlotSceneTest, AResultDuringBettingIsKeptAndTheRoundRunsToTheNextBetting) {
    SlotScene* room = enter(enterMsg(800, 1, 8));
    ASSERT_EQ(room->getStatus(), SlotScene::kBetting);
    // The result comes in the first moments of an 8 s countdown. The room has to store it, close
    // betting and play the remaining steps before it uses it.
    room->onRoundEnd(roundEnd(800, 24, 40));
    // The server closed the round: betting closes here too, the countdown panel runs.
    EXPECT_EQ(room->getStatus(), SlotScene::kBetClosed);
    EXPECT_EQ(room->getResultIndex(), 3);
    // The wait is for "rolling or later", because with a stored result the room passes through
    // rolling within one step and a test for equality would miss it.
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() >= SlotScene::kRolling; }, 10 * 60));
    EXPECT_EQ(room->getStatus(), SlotScene::kResultKnown);  // straight on: the result had arrived
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kBetting; }, 30 * 60));
    EXPECT_EQ(room->getRoundId(), 801u);
    EXPECT_EQ(room->ring().code(room->ring().position()), 24);
    // The stop began right after step 2n + 1 of the run.
    EXPECT_EQ(room->runSteps(), 2 * room->ring().size() + 1);
    // A loser goes from settlement straight to betting.
    EXPECT_EQ(statuses(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 1}));
}

// A finger down on the first area, lifted after 1.2 s (a hold) or 0.3 s (a tap), while the round's
// end arrives before the first repeat, before the release or after it: nothing is placed after the
// close, and no send carries more than was placed before it.
TEST_F(SlotSceneTest, AHoldOrATouchThatCrossesTheCloseBetsNothingAfterIt) {
    // Times are seconds from the finger going down. The table pins the first repeat of a hold to
    // after 0.25 s and no later than 0.8 s. A tap places its unit on release: closed at 0.25 s and
    // lifted at 0.3 s, it leaves nothing.
    struct Case {
        const char* what;
        double release, close;
        bool placedBeforeClose;
    } cases[] = {
        {"hold, close before the first repeat", 1.2, 0.2, false},
        {"hold, close before the release", 1.2, 0.8, true},
        {"hold, close after the release", 1.2, 1.5, true},
        {"tap, close before the first repeat", 0.3, 0.1, false},
        {"tap, close before the release", 0.3, 0.25, false},
        {"tap, close after the release", 0.3, 0.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own room and an empty send list, or the sends of one case would be
        // measured against the stake of the next.
        director()->reset();
        bets.clear();
        SlotScene* room = enter(enterMsg(800, 1, 40));
        ASSERT_EQ(room->getStatus(), SlotScene::kBetting);
        eng::ui::Button* button = room->betButton(0);
        ASSERT_NE(button, nullptr);
        // The touch is given in world coordinates at the button's centre, so the button's own hit
        // test accepts it.
        eng::Touch touch(-1, button->convertToWorldSpace(eng::Vec2(button->getContentSize().width / 2,
                                                                   button->getContentSize().height / 2)));
        eng::EventTouch began(eng::EventTouch::EventCode::BEGAN), ended(eng::EventTouch::EventCode::ENDED);
        ASSERT_TRUE(button->onTouchBegan(&touch, &began));
        // Holds the stake at the moment of the close. It is read before the round end is
        // delivered, so anything the close itself added would show as a difference later. The -1
        // marks a close that has not run.
        long long atClose = -1;
        auto closeNow = [&] {
            atClose = room->book().bet(0);
            room->onRoundEnd(roundEnd(800, 24));
            // A failed assertion in this lambda leaves the lambda and not the test; the checks
            // below still run.
            ASSERT_NE(room->getStatus(), SlotScene::kBetting);
        };
        // The second wait is the difference of the two times, so both events fall where the table
        // says: a close at 0.8 s and a release at 1.2 s wait 0.8 s and then 0.4 s.
        if (c.close < c.release) {
            runSeconds(c.close);
            closeNow();
            runSeconds(c.release - c.close);
            button->onTouchEnded(&touch, &ended);
        } else {
            runSeconds(c.release);
            button->onTouchEnded(&touch, &ended);
            runSeconds(c.close - c.release);
            closeNow();
        }
        // Long enough for a repeat still running or a delayed send still waiting to show itself.
        runSeconds(3);
        EXPECT_EQ(room->book().bet(0), atClose);
        EXPECT_EQ(atClose > 0, c.placedBeforeClose);
        // A send carries the area's whole stake, so none may exceed what lay there at the close,
        // whenever it went out.
        for (const auto& sent : bets)
            for (long long amount : sent.amounts) EXPECT_LE(amount, atClose);
        if (atClose == 0) {
            EXPECT_TRUE(bets.empty());
        }
    }
}

TEST_F(SlotSceneTest, ResultBytesStopOnTheirItems) {
    // byte is what the server sends, index the room's own result number, codes the ring codes the
    // light stops on. Byte 40 stops nowhere, while bytes 41 to 43 make several stops after a first
    // one.
    struct Case {
        int byte;
        int index;
        std::vector<int> codes;  // codes of the stops, in order
    } cases[] = {
        {24, 3, {24}},
        {33, 10, {33}},
        {40, 16, {}},
        {41, 17, {101, 22, 23, 24, 25, 26, 27, 28}},
        {42, 18, {100, 32, 33, 34, 35, 36, 37, 38}},
        {43, 19, {100, 38, 38, 38, 38}},
    };
    for (const auto& c : cases) {
        // The trace is emptied along with the room, because the effect check below must see the
        // lines of this case alone.
        director()->reset();
        trace.clear();
        SlotScene* room = enter(enterMsg(900, 1, 5));
        ASSERT_EQ(room->getStatus(), SlotScene::kBetting);
        room->onRoundEnd(roundEnd(900, c.byte));
        EXPECT_EQ(room->getResultIndex(), c.index) << c.byte;
        // Waits for betting of round 901 by status and round id together, so that the whole run,
        // with its extra stops, is over before the stops are read.
        ASSERT_TRUE(stepUntil(
            [&] { return room->getStatus() == SlotScene::kBetting && room->getRoundId() == 901; }, 90 * 60))
            << c.byte;
        std::vector<int> stops;
        // usedStops holds ring positions; the table speaks of codes, and several positions can
        // carry the same code.
        for (int p : room->usedStops()) stops.push_back(room->ring().code(p));
        EXPECT_EQ(stops, c.codes) << c.byte;
        std::vector<int> used = room->usedStops();
        // The check for repeats works on positions, since codes may repeat rightly: byte 43 stops
        // on code 38 four times, at four places. Sorting comes first because adjacent_find sees
        // only neighbours.
        std::sort(used.begin(), used.end());
        EXPECT_EQ(std::adjacent_find(used.begin(), used.end()), used.end())
            << "a stop used twice for " << c.byte;
        bool effect = std::find_if(trace.begin(), trace.end(), [](const std::string& l) {
                          return l.rfind("room SlotScene effect", 0) == 0;
                      }) != trace.end();
        EXPECT_EQ(effect, c.byte != 24) << c.byte;
    }
}

TEST_F(SlotSceneTest, ABetGoesOutWithTheWholeStakeTheUnitAndTheRound) {
    SlotScene* room = enter(enterMsg(1000, 1, 30));
    ASSERT_EQ(room->getStatus(), SlotScene::kBetting);
    EXPECT_TRUE(bets.empty());         // no own bets on entry: nothing sent
    EXPECT_EQ(room->getBetUnit(), 2);  // the first unit whose ceiling covers the 1000000 coins
    // The first tap finds no send waiting and goes out within the call, so the record is there
    // without a step of the clock.
    ASSERT_TRUE(room->addBetCoin(room->getBetCoinNum(), 0, true));
    ASSERT_EQ(bets.size(), 1u);
    EXPECT_EQ(bets[0].ids, (std::vector<int>{31}));
    EXPECT_EQ(bets[0].amounts, (std::vector<long long>{room->getBetCoinNum()}));
    EXPECT_EQ(bets[0].round, 1000u);
    // These two taps fall in the delay that follows a send. They change the board at once but are
    // gathered into one later message, which is why the count stays at 1.
    room->addBetCoin(room->getBetCoinNum(), 0, true);
    room->addBetCoin(room->getBetCoinNum(), 4, true);
    EXPECT_EQ(bets.size(), 1u);
    ASSERT_TRUE(stepUntil([&] { return bets.size() == 2; }, 120));
    // One message covers both areas, and areas without a stake are left out.
    EXPECT_EQ(bets[1].ids, (std::vector<int>{31, 35}));
    // The amount is the area's total after both taps, not what was added since the last send; a
    // receiver that summed the messages would count the first unit twice.
    EXPECT_EQ(bets[1].amounts[0], 2 * room->getBetCoinNum());
    // Coins shown are the snapshot less the stake.
    EXPECT_EQ(room->book().shown(), coins - 3 * room->getBetCoinNum());
}

TEST_F(SlotSceneTest, OwnBetsOfTheNextRoundAreIgnoredAndOfAnotherRoundReturnToTheHall) {
    SlotScene* room = enter(enterMsg(1100, 1, 30));
    CSProto::PROPERTY bet{33, 5000};
    // Round 1101 is the room's round plus one. Such a message may come a little early, so it is
    // dropped without a report and area 2 (33 - 31) stays empty.
    room->setBetData(1101, &bet, 1);
    EXPECT_EQ(room->book().bet(2), 0);
    room->setBetData(1100, &bet, 1);
    EXPECT_EQ(room->book().bet(2), 5000);
    // Two rounds ahead can no longer be an early message. The room reports it and leaves, and the
    // report carries the room's own round, 1100, not the 1102 that came.
    room->setBetData(1102, &bet, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, 3001);
    EXPECT_EQ(reports[0].round, 1100u);
    // The hall is looked for after two frames, not straight after the call.
    runFrames(2);
    EXPECT_TRUE(inHall());
}

TEST_F(SlotSceneTest, ARoundEndForALaterRoundWhileInARoundIsAMissedRound) {
    SlotScene* room = enter(enterMsg(1200, 1, 30));
    room->onRoundEnd(roundEnd(1199, 24));  // earlier: ignored
    EXPECT_EQ(room->getStatus(), SlotScene::kBetting);
    // The room is still in round 1200, so an end for 1202 means it has lost track of the rounds.
    // It goes to the hall and does not play the result.
    room->onRoundEnd(roundEnd(1202, 24));
    runFrames(2);
    EXPECT_TRUE(inHall());
}

TEST_F(SlotSceneTest, ACreditDuringBettingLiftsTheCoinsShownAndTheLimitCapsAnArea) {
    // Both values must be set before the room enters, as the room takes its coin snapshot then.
    coins = 1200;
    vip = 0;
    SlotScene* room = enter(enterMsg(1300, 1, 30, 3002));
    ASSERT_EQ(room->getStatus(), SlotScene::kBetting);
    // Puts a stake of 1000 on area 1, so 1200 - 1000 = 200 coins are shown. The credit of 500
    // raises the snapshot and leaves the stake alone, giving 700.
    room->setBetCoin(1000, 1, true);
    EXPECT_EQ(room->book().shown(), 200);
    room->onCredit(500);
    EXPECT_EQ(room->book().shown(), 700);
    // VIP 0 may put 500000 on an area: the tap fills up to the limit.
    coins = 10000000;
    // Lifts the coins far above the limit, so that the cap below can come from the limit alone and
    // not from a lack of coins.
    room->onCredit(10000000);
    room->setBetCoin(499000, 3, true);
    // 499000 + 100000 would pass the limit of 500000, so only 1000 is placed. The call still
    // returns true, because something was added.
    EXPECT_TRUE(room->addBetCoin(100000, 3, true));
    EXPECT_EQ(room->book().bet(3), 500000);
}

TEST_F(SlotSceneTest, EntryBetsAreAddedBackCoinsNeverShowBelowZeroAndAnUnknownMapTapsOneCoin) {
    coins = 300;
    auto m = enterMsg(1800, 1, 30, 9999);  // no unit row for this map
    m.ownBets.count = 2;
    m.ownBets.items[0] = {31, 500};
    m.ownBets.items[1] = {77, 900};  // no such area: ignored
    SlotScene* room = enter(m);
    EXPECT_EQ(room->book().bet(0), 500);
    // The server took the entry's own bets from the coins already: they are added back.
    EXPECT_EQ(room->book().shown(), 300);
    // No unit row gives no unit value to tap with, so the room falls back to a single coin.
    EXPECT_EQ(room->getBetCoinNum(), 1);
    // A refresh with more on the board than the coins: the coins shown stop at 0.
    CSProto::PROPERTY more[2] = {{31, 500}, {32, 4000}};
    // The board now holds 500 + 4000 = 4500 against a snapshot of 800. The difference of -3700 is
    // shown as 0, in the book and in the label.
    room->setBetData(1800, more, 2);
    EXPECT_EQ(room->book().shown(), 0);
    auto* top = dynamic_cast<eng::ui::Text*>(room->getNode(2));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getString(), "0");
    // The entry's own bets went out at once with the round id.
    ASSERT_FALSE(bets.empty());
    EXPECT_EQ(bets[0].round, 1800u);
    // The entry with id 77 is missing from the send too: it never reached the board.
    EXPECT_EQ(bets[0].ids, (std::vector<int>{31}));
}

TEST_F(SlotSceneTest, TheKeepAliveRunsWhileQueuedAndTheChatDrainsOneLineAFrame) {
    auto m = enterMsg(1400, 1, 30);
    // This state means the player is in the banker queue. The keep-alive goes out once on entry,
    // then again somewhere between 5.5 s and 6.5 s.
    m.bankerState = 1;
    SlotScene* room = enter(m);
    EXPECT_EQ(keepAlives, 1);
    runSeconds(5.5);
    EXPECT_EQ(keepAlives, 1);
    runSeconds(1.0);
    EXPECT_EQ(keepAlives, 2);
    for (int i = 0; i < 10; ++i)
        room->routeChat(2, false, false, {0, 7, "p", "hello " + std::to_string(i), 0, 0});
    // Channel 4 is not shown in this room, so its line is refused before the queue and the count
    // below stays at 10, not 11.
    room->routeChat(4, false, false, {0, 7, "p", "dropped", 0, 0});
    EXPECT_EQ(room->chatQueued(), 10u);
    // Twelve frames are enough for ten lines at one line a frame.
    runFrames(12);
    EXPECT_EQ(room->chatQueued(), 0u);
    EXPECT_EQ(room->chatListSize(), 10);
    // With the ten lines already listed, 60 more make 70. The list keeps to its cap by letting
    // lines go, and 80 frames give the queue time to empty.
    for (int i = 0; i < 60; ++i) room->routeChat(6, false, false, {0, 0, "", "sys", 0, 0});
    runFrames(80);
    EXPECT_EQ(room->chatListSize(), SlotScene::kChatCap);
}

TEST_F(SlotSceneTest, AChatLineShowsTheSendingIndicatorUntilItsEchoOrFiveSeconds) {
    std::vector<std::string> sent;
    // Returning false tells the room that the line went out as chat and was not taken as a
    // command, so it must wait for the echo.
    banker::fruitRequests().chat = [&](const std::string& line) {
        sent.push_back(line);
        return false;
    };
    SlotScene* room = enter(enterMsg(1700, 1, 30));
    eng::Node* sending = room->getNode(57);
    ASSERT_NE(sending, nullptr);
    // Depth-first search by name that returns the first match or null. It is a std::function
    // because the lambda calls itself, which it does through a reference to this variable.
    std::function<eng::Node*(eng::Node*, const std::string&)> findNode =
        [&](eng::Node* n, const std::string& name) -> eng::Node* {
        for (eng::Node* c : n->getChildren()) {
            if (c->getName() == name) return c;
            if (eng::Node* f = findNode(c, name)) return f;
        }
        return nullptr;
    };
    auto* input = dynamic_cast<eng::ui::TextField*>(findNode(room->getLayoutRoot(), "TextField"));
    auto* send = dynamic_cast<eng::ui::Widget*>(findNode(room->getLayoutRoot(), "Button_send"));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(send, nullptr);
    input->setString("hi all");
    eng::ui::simulateClick(send);
    EXPECT_EQ(sent, (std::vector<std::string>{"hi all"}));
    EXPECT_TRUE(sending->isVisible());
    // The sender's id, 42, is the one the fixture gives the player. This echo hides the indicator
    // and empties the field; the send itself leaves the text in place.
    room->routeChat(2, false, true, {0, 42, "player", "hi all", 0, 0});  // the own line comes back
    EXPECT_FALSE(sending->isVisible());
    EXPECT_EQ(input->getString(), "");
    input->setString("again");
    eng::ui::simulateClick(send);
    // No echo comes this time. 4.9 s is just short of the 5 s limit, and the next 0.2 s carry the
    // clock past it.
    runSeconds(4.9);
    EXPECT_TRUE(sending->isVisible());
    runSeconds(0.2);
    EXPECT_FALSE(sending->isVisible());
}

TEST_F(SlotSceneTest, TheBingoGlowShowsOnlyItsAdditiveCopies) {
    SlotScene* room = enter(enterMsg(1900, 1, 30));
    std::function<eng::Node*(eng::Node*, const std::string&)> findNode =
        [&](eng::Node* n, const std::string& name) -> eng::Node* {
        for (eng::Node* c : n->getChildren()) {
            if (c->getName() == name) return c;
            if (eng::Node* f = findNode(c, name)) return f;
        }
        return nullptr;
    };
    eng::Node* add = findNode(room->getLayoutRoot(), "Panel_add");
    ASSERT_NE(add, nullptr);
    // Without this check an empty panel would let the loop pass without testing anything.
    ASSERT_FALSE(add->getChildren().empty());
    for (eng::Node* image : add->getChildren()) {
        // The image node holds exactly one child, the additive sprite; a second child would draw
        // over the glow.
        ASSERT_EQ(image->getChildrenCount(), 1u);
        auto* copy = dynamic_cast<eng::Sprite*>(image->getChildren()[0]);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getBlendFunc(), eng::BlendFunc::ADDITIVE);
    }
    EXPECT_FALSE(findNode(room->getLayoutRoot(), "Panel_eff_bingo")->isVisible());
}

TEST_F(SlotSceneTest, TheTutorialShowsOnlyDuringBettingUnlessItsBitIsStored) {
    SlotScene* room = enter(enterMsg(1500, 1, 60));
    auto* guide = dynamic_cast<NewGuide*>(room->getChildByTag(NewGuide::kTag));
    ASSERT_NE(guide, nullptr);
    // The guide exists from entry but stays hidden, because with 60 s left the room waits 20 s
    // before betting. The 21 s below take it past the opening.
    EXPECT_FALSE(guide->isVisible());
    runSeconds(21);
    EXPECT_EQ(room->getStatus(), SlotScene::kBetting);
    EXPECT_TRUE(guide->isVisible());

    director()->reset();
    // Stored before the room enters, since the room decides then whether to build the guide. With
    // the bit set, there is no guide node at all, not merely a hidden one.
    eng::UserDefault::getInstance().setIntegerForKey(getAccountKey("iNewGuideSteps"), 4);
    SlotScene* done = enter(enterMsg(1600, 1, 30));
    EXPECT_EQ(done->getChildByTag(NewGuide::kTag), nullptr);
}

// The room's chat bar bound to its layout: the emoji panel in place of the keyboard, an emoji in and
// out of the field and the bar's display as one unit, the bar following the reported keyboard
// height, and the send button doing nothing on an empty field.
TEST_F(SlotSceneTest, TheChatBarTypesEmojiAsOneUnitFollowsTheKeyboardAndSendsNothingEmpty) {
    std::vector<std::string> sent;
    banker::fruitRequests().chat = [&](const std::string& line) {
        sent.push_back(line);
        return false;
    };
    // Starts from no reported keyboard height; the shared device manager may still hold one from
    // before.
    DM::DeviceManager::getInstance()->setIMEHeight(0);
    SlotScene* room = enter(enterMsg(2100, 1, 30));
    std::function<eng::Node*(eng::Node*, const std::string&)> findNode =
        [&](eng::Node* n, const std::string& name) -> eng::Node* {
        for (eng::Node* c : n->getChildren()) {
            if (c->getName() == name) return c;
            if (eng::Node* f = findNode(c, name)) return f;
        }
        return nullptr;
    };
    eng::Node* root = room->getLayoutRoot();
    auto* field = dynamic_cast<eng::ui::TextField*>(findNode(root, "TextField"));
    auto* send = dynamic_cast<eng::ui::Widget*>(findNode(root, "Button_send"));
    auto* emojiButton = dynamic_cast<eng::ui::Button*>(findNode(root, "Button_biaoqing"));
    eng::Node* chat = findNode(root, "Panel_chat");
    eng::Node* emojiPanel = findNode(root, "Panel_emoji");
    eng::Node* detach = findNode(root, "Panel_detach");
    auto* inputView = dynamic_cast<eng::ui::ScrollView*>(findNode(root, "ScrollView_input"));
    ASSERT_TRUE(field && send && emojiButton && chat && emojiPanel && detach && inputView);
    auto* picker = dynamic_cast<EmojiUI*>(emojiPanel->getChildByName("UI_emoji"));
    ASSERT_NE(picker, nullptr);
    RichTextUI* display = nullptr;
    // The rich text that mirrors the field is found by its type among the scroll view's children.
    for (eng::Node* c : inputView->getChildren())
        if (auto* rich = dynamic_cast<RichTextUI*>(c)) display = rich;
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(emojiPanel->isVisible());
    // Heights are compared in world coordinates, since the field sits inside panels whose own
    // positions differ from the screen's.
    auto worldY = [](eng::Node* n) { return n->convertToWorldSpace(eng::Vec2(0, 0)).y; };
    const float homeY = chat->getPositionY();
    const float fieldHome = worldY(field);

    // An empty field sends nothing and shows no indicator.
    eng::ui::simulateClick(send);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(room->getNode(57)->isVisible());

    // The keyboard opens: nothing moves until its height is reported, then the bar follows each report.
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(detach->isVisible());
    // Having focus is not enough to move the bar: the room does not yet know how high the keyboard
    // is.
    runSeconds(1);
    EXPECT_FLOAT_EQ(chat->getPositionY(), homeY);
    // The second height is lower than the first, so the bar must follow downwards as well as up.
    // The field rests 8 above the keyboard, at 508 and then at 328.
    for (int height : {500, 320}) {
        // The event is dispatched without a value, so the height has to be stored first for the
        // room to read it.
        DM::DeviceManager::getInstance()->setIMEHeight(height);
        eng::EventDispatcher::getInstance().dispatchCustomEvent("set_ime_height");
        runSeconds(1);
        EXPECT_FLOAT_EQ(worldY(field), static_cast<float>(height + 8));
    }

    // The emoji panel takes the keyboard's place; a picked emoji is one picture, deleted whole.
    eng::IMEDispatcher::getInstance()->dispatchInsertText("hi");
    // Opening the emoji panel takes the focus from the field but keeps the text typed so far; the
    // dimmed button marks the panel as open.
    eng::ui::simulateClick(emojiButton);
    EXPECT_FALSE(field->getAttachWithIME());
    EXPECT_TRUE(emojiPanel->isVisible());
    EXPECT_FALSE(emojiButton->isBright());
    eng::ui::Layout* page = picker->getPageView()->getPages().at(0);
    // A cell's tag is its emoji number on this first page, so tag 3 types [em3].
    auto* cell = dynamic_cast<eng::ui::Widget*>(page->getChildByTag(3));
    auto* del = dynamic_cast<eng::ui::Widget*>(page->getChildByTag(EmojiUI::kDeleteTag));
    ASSERT_TRUE(cell && del);
    eng::ui::simulateClick(cell);
    EXPECT_EQ(field->getString(), "hi[em3]");
    ASSERT_EQ(display->getElements().size(), 2u);
    EXPECT_EQ(display->getElements()[1]->getType(), RichItem::kImage);
    // One press removes all five characters of [em3]. Removing the last one alone would leave a
    // broken code in the field and turn the picture back into text.
    eng::ui::simulateClick(del);
    EXPECT_EQ(field->getString(), "hi");
    ASSERT_EQ(display->getElements().size(), 1u);
    EXPECT_EQ(display->getElements()[0]->getType(), RichItem::kText);

    // Sending the line and its echo clear the field and the display.
    eng::ui::simulateClick(send);
    EXPECT_EQ(sent, std::vector<std::string>{"hi"});
    // The field and its display must both empty; text left in the display would show a line that
    // is no longer in the field.
    room->routeChat(2, false, true, {0, 42, "player", "hi", 0, 0});
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(display->getElements().empty());

    // Closing the emoji panel takes the bar home.
    eng::ui::simulateClick(emojiButton);
    EXPECT_TRUE(emojiButton->isBright());
    EXPECT_FALSE(emojiPanel->isVisible());
    // The bar goes home only once neither the emoji panel nor the keyboard needs the space, so the
    // keyboard is closed too.
    field->detachWithIME();
    runSeconds(2);
    EXPECT_FLOAT_EQ(chat->getPositionY(), homeY);
    EXPECT_FLOAT_EQ(worldY(field), fieldHome);
}

}  // namespace

// The room as the road runner sees it: a tap on the first area places one unit while betting, and
// the way out opens the exit box.
TEST_F(SlotSceneTest, TheRoomViewTapsTheFirstAreaAndLeavesThroughTheExitBox) {
    SlotScene* room = enter(enterMsg(2100, 1, 30));
    // The checks go through the shared room interface, so they cover what a caller sees that does
    // not know which game it has.
    banker::BettingRoom* view = room;
    EXPECT_EQ(view->roomName(), "SlotScene");
    EXPECT_TRUE(view->takesBets());
    EXPECT_EQ(view->roomRound(), 2100u);
    // The click runs the button's full path of press and release, which counts as a tap and places
    // exactly one unit on area 0.
    ASSERT_TRUE(eng::ui::simulateClick(view->firstAreaButton()));
    EXPECT_EQ(room->book().bet(0), room->getBetCoinNum());
    ASSERT_TRUE(eng::ui::simulateClick(view->wayOut()));
    EXPECT_NE(dynamic_cast<MsgBoxUI*>(room->getChildByTag(MsgBoxUI::kExitTag)), nullptr);
}

// The room's chat port is the room chat sender: a moderator command it takes clears the bar at once
// and shows no sending indicator; a plain line goes out as chat and waits for its echo.
TEST_F(SlotSceneTest, AModeratorCommandLeavesNoSendingIndicator) {
    // The recorders are removed first, then registration installs the real ports. In the other
    // order the clearing would take those away again.
    banker::fruitRequests() = {};
    registerSlotScene();
    ServiceRegistry::get().games.enterSlot = nullptr;
#if defined(HC_DEV_SWITCHES)
    // Points the card path at the test's own folder. This and the file below must be in place
    // before the reload, which reads the switch from there.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", roots.dir() + "/sd");
    roots.write("sd/game_debug.ini", "[switch]\nisGM=true\n");
    DebugHelper::getInstance()->reloadForTest();
    const std::initializer_list<bool> cases{true, false};
#else
    const std::initializer_list<bool> cases{false};  // moderator mode needs the developer switches
#endif
    SlotScene* room = enter(enterMsg(2200, 1, 30));
    auto* input = dynamic_cast<eng::ui::TextField*>(
        NodeHelper::GetChildByNameRecursion(room->getLayoutRoot(), "TextField"));
    auto* send = dynamic_cast<eng::ui::Widget*>(
        NodeHelper::GetChildByNameRecursion(room->getLayoutRoot(), "Button_send"));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(send, nullptr);
    for (bool moderator : cases) {
        SCOPED_TRACE(moderator);
        if (moderator)
            DebugHelper::getInstance()->enableGM();
        else
            DebugHelper::getInstance()->disabelGM();
        // Hides the indicator by hand, so that what the second case sees was not left over from
        // the first.
        room->getNode(57)->setVisible(false);
        // The same text is used in both cases. With moderator mode off it is an ordinary chat
        // line, so the indicator appears and the text stays until an echo.
        input->setString("/gm addcoin 5");
        ASSERT_TRUE(eng::ui::simulateClick(send));
        EXPECT_EQ(room->getNode(57)->isVisible(), !moderator);
        EXPECT_EQ(input->getString().empty(), moderator);
    }
    // The helper is shared by the whole program; moderator mode left on would change how later
    // tests send chat.
    DebugHelper::getInstance()->disabelGM();
}

// A result that came while betting: status 3 still shows its countdown panel and plays its light
// groups; only the 20 s guard is left out.
TEST_F(SlotSceneTest, AResultBeforeTheLightStillRunsTheRollingStep) {
    SlotScene* room = enter(enterMsg(800, 1, 8));
    room->onRoundEnd(roundEnd(800, 24, 40));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() >= SlotScene::kRolling; }, 10 * 60));
    EXPECT_EQ(room->getStatus(), SlotScene::kResultKnown);
    ASSERT_NE(room->getNode(61), nullptr);
    EXPECT_TRUE(room->getNode(61)->isVisible());
    // The groups are looked up by name in the timeline file. The null check comes first because a
    // renamed group would otherwise crash the test.
    for (const char* name :
         {"eff_machinelight_top_start", "eff_machine_center_start", "eff_machine_side_start"}) {
        eng::TimelineAction* tl =
            eng::TimelineManager::getInstance()->getTimeline(SlotScene::kTimelineFile, name);
        ASSERT_NE(tl, nullptr) << name;
        EXPECT_TRUE(tl->isPlaying()) << name;
    }
    // No action with this tag means the guard was never started. Were it running, it could send
    // the room to the hall although the result is known.
    EXPECT_EQ(room->getActionByTag(SlotScene::kTagTimeout), nullptr);
}

// A map without a unit row has no banker: its banker panels stay hidden in the next rounds too.
TEST_F(SlotSceneTest, ARoomWithoutAUnitRowKeepsItsBankerPanelsHidden) {
    SlotScene* room = enter(enterMsg(2300, 1, 8, 9999));
    auto* list = NodeHelper::GetChildByNameRecursion(room->getLayoutRoot(), "Panel_bankerlist");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
    // Plays a full round, because the start of the next round refreshes the banker panels and
    // could show them again.
    room->onRoundEnd(roundEnd(2300, 24, 40));
    ASSERT_TRUE(stepUntil(
        [&] { return room->getStatus() == SlotScene::kBetting && room->getRoundId() == 2301; }, 60 * 60));
    EXPECT_FALSE(list->isVisible());
}

// The labels a tap and a refresh write are found once: renaming the layout's nodes afterwards
// changes nothing for them.
TEST_F(SlotSceneTest, TapsAndRefreshesWriteTheirLabelsWithoutASearch) {
    SlotScene* room = enter(enterMsg(2400, 1, 30));
    eng::Node* cells = NodeHelper::GetChildByNameRecursion(room->getLayoutRoot(), "Panel_betnum");
    ASSERT_NE(cells, nullptr);
    eng::Node* cell = cells->getChildByTag(2);
    ASSERT_NE(cell, nullptr);
    auto* mine =
        dynamic_cast<eng::ui::TextAtlas*>(NodeHelper::GetChildByNameRecursion(cell, "AtlasLabel_mine"));
    auto* sum =
        dynamic_cast<eng::ui::TextAtlas*>(NodeHelper::GetChildByNameRecursion(cell, "AtlasLabel_sum"));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(sum, nullptr);
    // Renamed after the pointers are taken. From here a search by the old names finds nothing, so
    // the labels can change only through pointers the room already holds.
    cells->setName("Panel_betnum_renamed");
    mine->setName("x");
    sum->setName("y");
    ASSERT_TRUE(room->addBetCoin(room->getBetCoinNum(), 2, true));
    EXPECT_EQ(mine->getString(), StringHelper::GetBetTextFormat(room->book().bet(2)));
    CSProto::PROPERTY totals[1] = {{33, 77000}};
    // Id 33 is area 2 (33 - 31), the area of the cell picked by tag above.
    room->setBetSumData(2400, totals, 1);
    EXPECT_EQ(sum->getString(), StringHelper::GetBetTextFormat(77000));
}

// A round lost by INT64_MIN shows its magnitude; credits stop at the largest amount.
TEST_F(SlotSceneTest, TheExtremesOfTheRoundResultAndOfCreditsShowWithoutWrapping) {
    SlotScene* room = enter(enterMsg(2500, 1, 8));
    auto end = roundEnd(2500, 24, 40);
    // The smallest 64-bit value has no positive counterpart in its type: the largest is
    // 9223372036854775807, one short of the magnitude. Plain negation would overflow, so the room
    // must form the magnitude another way.
    end.winnings = std::numeric_limits<int64_t>::min();
    room->onRoundEnd(end);
    auto* lose = dynamic_cast<eng::ui::TextAtlas*>(room->getNode(7));
    ASSERT_NE(lose, nullptr);
    ASSERT_TRUE(stepUntil([&] { return lose->isVisible(); }, 30 * 60));
    EXPECT_EQ(lose->getString(), "9223372036854775808");

    director()->reset();
    SlotScene* other = enter(enterMsg(2600, 1, 30));
    // The first credit already passes the maximum when added to the 1000000 coins, and the second
    // adds to a full snapshot. Both must stop at the limit, since a wrapped sum would turn
    // negative.
    other->onCredit(std::numeric_limits<long long>::max());
    other->onCredit(std::numeric_limits<long long>::max());
    EXPECT_EQ(other->book().snapshot(), std::numeric_limits<long long>::max());
    EXPECT_GT(other->book().shown(), 0);
}

// The bundled send timing: the short delay serves the last seconds of betting, which the room
// reaches before its local close.
TEST_F(SlotSceneTest, TheBundledSendDelaysFitTheirNames) {
    banker::SendTiming t = banker::SendTiming::fromConfig();
    EXPECT_GT(t.syncWindow, 0);
    EXPECT_LT(t.delayShort, t.delayLong);
    EXPECT_GT(t.delayShort, 0);
    // Below this many seconds the short delay applies. At or under the close lead, betting would
    // be over before the short delay was ever used; at or above the opening window, the long delay
    // would never be used.
    EXPECT_GT(t.delayLongAbove, banker::RoundClockConfig{}.closeLead);
    EXPECT_LT(t.delayLongAbove, banker::RoundClockConfig{}.openWindow);
}

namespace {

TEST_F(SlotSceneTest, APendingSendGoesOutAtTheLocalCloseAndARoundEndWhileBettingDropsIt) {
    {
        SCOPED_TRACE("the local close");
        SlotScene* room = enter(enterMsg(800, 1, 12));
        // With 12 s left the local close falls at 9 s. Stepping to just before it leaves too
        // little time for the delayed send to go out by itself, so the second send below can come
        // only from the close.
        ASSERT_TRUE(stepToJustBeforeClose(room->betDeadline()));
        ASSERT_EQ(room->getStatus(), SlotScene::kBetting);
        ASSERT_TRUE(room->addBetCoin(room->getBetCoinNum(), 2, true));
        ASSERT_EQ(bets.size(), 1u);
        ASSERT_TRUE(room->addBetCoin(room->getBetCoinNum(), 2, true));
        // The second tap is on the board but not yet sent; this is the state the close has to deal
        // with.
        EXPECT_TRUE(room->sendPending());
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kBetClosed; }, 60));
        // The close flushes the waiting send, with the area's whole stake of two units. Without
        // that, the server would hold one unit while the room shows two.
        ASSERT_EQ(bets.size(), 2u);
        EXPECT_EQ(bets[1].round, 800u);
        EXPECT_EQ(bets[1].ids, (std::vector<int>{33}));
        EXPECT_EQ(bets[1].amounts, (std::vector<long long>{2 * room->getBetCoinNum()}));
        room->onRoundEnd(roundEnd(800, 24));
        // A round end after the close must not send the stake again.
        runSeconds(2);
        EXPECT_EQ(bets.size(), 2u);
    }
    {
        SCOPED_TRACE("a round end while betting");
        director()->reset();
        bets.clear();
        SlotScene* room = enter(enterMsg(900, 1, 30));
        ASSERT_TRUE(room->addBetCoin(room->getBetCoinNum(), 0, true));
        ASSERT_TRUE(room->addBetCoin(room->getBetCoinNum(), 0, true));
        ASSERT_EQ(bets.size(), 1u);
        ASSERT_TRUE(room->sendPending());
        // Here the server has closed the round before the room did, so a bet sent now would come
        // too late. The waiting send is dropped, and 2 s later there is still one send.
        room->onRoundEnd(roundEnd(900, 24));
        EXPECT_EQ(room->getStatus(), SlotScene::kBetClosed);
        EXPECT_FALSE(room->sendPending());
        runSeconds(2);
        EXPECT_EQ(bets.size(), 1u);
    }
}

TEST_F(SlotSceneTest, NegativeOwnBetsFromTheServerAreRefusedForTheirArea) {
    struct Row {
        const char* when;
        bool atEntry;
    } rows[] = {{"the enter answer", true}, {"a refresh (704)", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.when);
        director()->reset();
        trace.clear();
        CSProto::CMD_VELKORA_ENTERDATASC m = enterMsg(1000, 1, 30);
        // Id 32 is area 1 and carries the negative amount; id 35 is area 4 and is valid. Having
        // both in one message shows that a refusal costs its own area alone and the rest is still
        // applied.
        CSProto::PROPERTY own[] = {{32, -400000}, {35, 3000}};
        if (r.atEntry) {
            m.ownBets.count = 2;
            m.ownBets.items[0] = own[0];
            m.ownBets.items[1] = own[1];
        }
        SlotScene* room = enter(m);
        if (!r.atEntry) room->setBetData(1000, own, 2);
        EXPECT_EQ(room->book().bet(1), 0);
        EXPECT_EQ(room->book().bet(4), 3000);
        // Had the negative amount been counted, the total would be 3000 - 400000 = -397000.
        EXPECT_EQ(room->book().total(), 3000);
        EXPECT_EQ(
            std::count(trace.begin(), trace.end(), "room SlotScene: own bet -400000 on area 32 refused"), 1);
        // The coins shown are the snapshot less the stake, so a negative stake would raise them
        // above what the player owns.
        EXPECT_LE(room->book().shown(), coins);
        EXPECT_LE(
            std::stoll(NodeHelper::find<eng::ui::Text>(room->getLayoutRoot(), "Label_minecoin")->getString()),
            coins);
    }
}

TEST_F(SlotSceneTest, ARoundEndDeliveredTwiceRunsItsRoundOnce) {
    SlotScene* room = enter(enterMsg(800, 1, 30));
    // A winner's settlement lasts until its count-up has run.
    CSProto::CMD_VELKORA_ROUND_ENDSC end = roundEnd(800, 24, 40);
    // Winnings keep the room in settlement for a while, which leaves time to deliver the message
    // again during that status.
    end.winnings = 250000;
    room->onRoundEnd(end);
    // The repeat carries a different byte on purpose. If it were taken, the index would turn to 10
    // and not stay at 3.
    room->onRoundEnd(roundEnd(800, 33, 40));
    EXPECT_EQ(room->getResultIndex(), 3);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kSettlement; }, 40 * 60));
    room->onRoundEnd(roundEnd(800, 33, 40));
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kBetting; }, 20 * 60));
    // The round moves on by one. A repeat counted as another end would take it to 802.
    EXPECT_EQ(room->getRoundId(), 801u);
    EXPECT_EQ(room->ring().code(room->ring().position()), 24);
    EXPECT_EQ(statuses(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 1}));
}

TEST_F(SlotSceneTest, AtTheRoundIdWrapTheNextRoundIsZeroAndItsBetsAreNoError) {
    SlotScene* room = enter(enterMsg(0xFFFFFFFFu, 1, 8));
    ASSERT_EQ(room->getRoundId(), 0xFFFFFFFFu);
    CSProto::CMD_VELKORA_ROUND_ENDSC end = roundEnd(0xFFFFFFFFu, 24, 40);
    end.winnings = 250000;
    room->onRoundEnd(end);
    // The id is an unsigned 32-bit number, so 0xFFFFFFFF + 1 is 0. The next round must be found by
    // this addition: by plain size, 0 would look like a round long past.
    EXPECT_EQ(room->getNextRoundId(), 0u);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kSettlement; }, 40 * 60));
    // The next round's own bets and totals during settlement are ignored, not a round-id error.
    CSProto::PROPERTY own[] = {{31, 1000}};
    // Round 0 is the next round here, so both messages are dropped quietly, just as 1101 is for a
    // room in round 1100.
    room->setBetData(0, own, 1);
    room->setBetSumData(0, own, 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(room->getStatus(), SlotScene::kSettlement);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kBetting; }, 20 * 60));
    EXPECT_EQ(room->getRoundId(), 0u);
    // The same message is accepted once round 0 is the current one.
    room->setBetData(0, own, 1);
    EXPECT_EQ(room->book().bet(0), 1000);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(inHall());
}

TEST_F(SlotSceneTest, CreditsCountOnlyWhileWaitingOrBetting) {
    SlotScene* room = enter(enterMsg(800, 1, 30));
    const long long betting = room->book().shown();
    room->onCredit(500);
    EXPECT_EQ(room->book().shown(), betting + 500);
    CSProto::CMD_VELKORA_ROUND_ENDSC end = roundEnd(800, 24, 40);
    end.winnings = 250000;
    room->onRoundEnd(end);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kSettlement; }, 40 * 60));
    // Read after settlement has begun, so the winnings cannot be mistaken for the effect of the
    // credit that follows.
    const long long settling = room->book().shown();
    room->onCredit(700);
    EXPECT_EQ(room->book().shown(), settling);
    // The snapshot keeps the 500 taken during betting and lacks the 700: 1000000 + 500 = 1000500.
    EXPECT_EQ(room->book().snapshot(), coins + 500);
}

TEST_F(SlotSceneTest, ResultByte39IsNoResultAndKeepsTheIndex) {
    SlotScene* room = enter(enterMsg(900, 1, 30));
    // Sets a known index first, so that "kept" can be told from an index that was never set.
    room->setRetByServerIdx(24);
    ASSERT_EQ(room->getResultIndex(), 3);
    // These bytes are no results: 39 lies just below the valid 40, and the others lie in or
    // outside the gaps between valid bytes. Each leaves the index at 3 and writes exactly one
    // trace line.
    for (int byte : {39, 29, 30, 46, 0}) {
        SCOPED_TRACE(byte);
        trace.clear();
        room->setRetByServerIdx(byte);
        EXPECT_EQ(room->getResultIndex(), 3);
        EXPECT_EQ(trace, (std::vector<std::string>{"room SlotScene: result byte " + std::to_string(byte) +
                                                   " unknown, index kept"}));
    }
}

TEST_F(SlotSceneTest, AWinnersSettlementEndsWithinItsSevenSeconds) {
    SlotScene* room = enter(enterMsg(800, 1, 8));
    CSProto::CMD_VELKORA_ROUND_ENDSC end = roundEnd(800, 24, 40);
    end.winnings = 250000;
    room->onRoundEnd(end);
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kSettlement; }, 40 * 60));
    // The clock gives whole seconds, so the measured wait can differ from the true one by up to a
    // second.
    const time_t settled = eng::Clock::wallSeconds();
    ASSERT_TRUE(stepUntil([&] { return room->getStatus() == SlotScene::kBetting; }, 10 * 60));
    const double waited = std::difftime(eng::Clock::wallSeconds(), settled);
    // A loser's settlement gives way at once. The lower bound shows that the count-up had time to
    // run, the upper one that the settlement did not outlast its limit.
    EXPECT_GE(waited, 3.0);
    EXPECT_LE(waited, 7.0);
}

}  // namespace

namespace {

// As in the car room: a delayed opening of betting belongs to its round.
TEST_F(SlotSceneTest, TheDelayedOpeningIsStoppedByARoundEnd) {
    SlotScene* room = enter(enterMsg(800, 1, 60));
    ASSERT_EQ(room->getStatus(), SlotScene::kWaiting);
    // With 60 s left the opening is a delayed action on the room, due after 20 s, and can be found
    // by its tag.
    ASSERT_NE(room->getActionByTag(SlotScene::kTagOpen), nullptr);
    room->onRoundEnd(roundEnd(800, 24, 40));
    EXPECT_EQ(room->getActionByTag(SlotScene::kTagOpen), nullptr);
    // Runs past the 20 s mark, at which a leftover action would have opened betting in the middle
    // of the round.
    runSeconds(25);
    auto s = statuses();
    // Apart from a first entry, which has no predecessor, betting may follow settlement alone. Any
    // other status before it would mean that the old opening had fired.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == SlotScene::kBetting && i > 0)
            EXPECT_EQ(s[i - 1], SlotScene::kSettlement) << "entry " << i;
}

}  // namespace
