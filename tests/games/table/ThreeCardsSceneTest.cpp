// The three-card table scene on its shipped layouts, fed server packets through the captured link:
// seats, the deal's timing, the turn timers, own statuses, folds, bets, the buttons, comparisons,
// the result panel and packets of another table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/IMEDispatcher.h"
#include "engine/Random.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/table/TableScenes.h"
#include "platform/JavaHost.h"
#include "support/LinkCapture.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/WebImage.h"

namespace {

// The born id follows the rule seat() uses for the others, 9000 plus the object id, so the
// player's own rows in a hand result (9100) never match those of a seated player such as 31
// (9031).
constexpr uint32_t kSelf = 100;
constexpr int64_t kSelfBorn = 9100;
// The packet helpers address this table by default. A test passes kTable + 1 where it needs a
// packet the scene has to treat as foreign.
constexpr int32_t kTable = 42;

// The braces give the packet its empty state. The helpers that append records with count++ rely on
// the counts starting at 0, and fields a test leaves alone stay at their defaults.
CSProto::packs packet(uint16_t cmd) {
    CSProto::packs p{};
    p.cmd = cmd;
    return p;
}

// Puts a real scene on the director and plays the server for it. A test calls enter(), fills the
// table with seat() and allData(), gives somebody the turn with tableUpdate() or handStart(), then
// lets time pass with runSeconds() and reads the scene's getters, the audio log and the packets
// the scene sent. Reading sounds or sent packets consumes them, so many tests read once just
// before the step they check and throw the result away.
class ThreeCardsSceneTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        // Without an overwrite option this copy throws when a target file already exists, so the
        // directory of the test has to be fresh. The scene tests need the tree before enter(),
        // because the scene finds its named nodes in these layouts.
        std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
                              std::filesystem::copy_options::recursive);
        for (const char* file : {"ZjhCounter.csv", "ZJHprewords.csv", "String_new.csv"})
            copyBundled(std::string("config/") + file);
        // GameText is one object for the whole process. It is reset before the load so that texts
        // from an earlier test do not mix with the tables copied just above.
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        // The own identity has to stand before enter() is called: the object id marks the player's
        // own records in packets, the born id his row in a hand result. The coins are set for each
        // test here, so a test that changes them to 250 does not disturb the next one.
        DataManager* me = DataManager::getInstance();
        me->setAccUniqKey("acct3");
        me->setObjId(static_cast<int>(kSelf));
        me->setBornId(kSelfBorn);
        me->setCoin(5000);
        eng::Audio::getInstance().resetForTest();
    }
    // DataManager outlives the fixture, so the own key and ids go back to empty values before the
    // base class takes down the rest.
    void TearDown() override {
        DataManager::getInstance()->setAccUniqKey("");
        DataManager::getInstance()->setObjId(0);
        DataManager::getInstance()->setBornId(0);
        LinkCaptureFixture::TearDown();
    }

    // Builds the scene the way a table entry does and leaves it running. The defaults give an
    // ordinary table; the tests of a private one pass map 704 with a password. The own seat
    // decides which panel each opponent gets, so most tests keep it at 2, which puts seat 3 on
    // panel 0 and seat 4 on panel 1.
    ThreeCardsScene* enter(int ownSeat, int mapId = 701, const char* password = "") {
        // The map id is stored for the account before the scene exists, and with the same value
        // the message carries, so both sources agree.
        eng::UserDefault::getInstance().setIntegerForKey(getAccountKey("iLastMapID").c_str(), mapId);
        CSProto::CMD_ZJH_ENTERDATASC msg{};
        msg.mapId = static_cast<uint16_t>(mapId);
        msg.tableId = kTable;
        msg.roomNumber = 321;
        msg.ownSeat = static_cast<int16_t>(ownSeat);
        // A stake of 100 and a limit of 10 rounds are what later expectations build on: a raise
        // with looked cards starts at 200, and the round label reads "3/10".
        msg.table.betUnit = 100;
        msg.table.lastTurn = 10;
        msg.password.Assign(password);
        ThreeCardsScene* scene = ThreeCardsScene::create();
        // EXPECT with a plain return stands here because the fatal ASSERT macros of GoogleTest
        // compile only in functions that return void. Callers that want to stop check the pointer
        // themselves.
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        EXPECT_TRUE(scene->initEnterMsg(msg));
        director()->runWithScene(scene);
        // A frame of zero length lets the director take up the scene without moving any timer, so
        // the times in a test count from this point.
        runFrames(1, 0.f);
        return scene;
    }

    // Takes pairs of object id and seat and sends them as one packet. Everything else follows from
    // the id: {31, 3} becomes born id 9031, name "p31" and 1000 coins on seat 3. Seats are not
    // checked here, so a test can also send bad ones; the number of pairs must fit the packet's
    // array.
    void seat(std::initializer_list<std::pair<uint32_t, int>> players) {
        auto p = packet(205);
        auto& body = p.Body<CSProto::CMD_NTF_ENTERVIEWSC>();
        for (const auto& [id, s] : players) {
            auto& o = body.objects[body.objects.count++];
            o.objId = id;
            o.kind = 2;
            o.player.seat = static_cast<int16_t>(s);
            o.player.playerId = 9000 + id;
            o.player.coins = 1000;
            o.player.name.Assign("p" + std::to_string(id));
        }
        inject(p);
    }

    // One player's record as the tests write it. The flags used are 0x01 for looked cards and 0x02
    // for a fold; left goes into turnTime and total into secondTurnTime, both in seconds.
    struct Rec {
        uint32_t id;
        uint8_t state;
        uint32_t flags;
        int16_t left, total;
    };
    // The full player data (1506) or a player update (1503): the same records in two bodies.
    template <class Body>
    void playerRecords(uint16_t cmd, std::initializer_list<Rec> recs, int32_t table) {
        // The command and the body type are given separately and nothing here compares them. The
        // two wrappers below keep them a pair, so tests call those and not this template.
        auto p = packet(cmd);
        auto& body = p.Body<Body>();
        body.tableId = table;
        for (const Rec& r : recs) {
            auto& x = body.players[body.players.count++];
            x.objId = r.id;
            x.status = r.state;
            x.flags = r.flags;
            x.turnTime = r.left;
            x.secondTurnTime = r.total;
        }
        inject(p);
    }
    // Full data sets the own status whatever it was before, which is how tests put the player into
    // a state. The table id can be changed to send records of another table.
    void allData(std::initializer_list<Rec> recs, int32_t table = kTable) {
        playerRecords<CSProto::CMD_ZJH_PLAYER_ALLDATASC>(1506, recs, table);
    }
    // Same records as a partial update. The scene treats it differently in one respect: an own
    // status of 1 does not take back a ready state, while full data does.
    void update(std::initializer_list<Rec> recs) {
        playerRecords<CSProto::CMD_ZJH_UPT_PLAYER_DATASC>(1503, recs, kTable);
    }
    // Status 1 starts the countdown to the next hand and status 2 means a hand is in play. The
    // countdown is fixed at 10 seconds, and active is a seat number, not a panel.
    void tableUpdate(uint8_t status, int16_t round, int16_t active, int32_t table = kTable, int64_t pot = 0) {
        auto p = packet(1504);
        auto& body = p.Body<CSProto::CMD_ZJH_UPT_TABLE_DATASC>();
        body.tableId = table;
        body.change.tableStatus = status;
        body.change.countdown = 10;
        body.change.currentTurn = round;
        body.change.activeSeat = active;
        body.change.betUnit = 100;
        body.change.tableBets = pot;
        inject(p);
    }
    // Starts a hand at round 1. The deal does not begin at once: it starts about 0.7 s after this
    // packet and ends at about 2.05 s, which is why tests run 2.2 s before they expect the action
    // buttons to work. Tests that need a later round send a tableUpdate() after it.
    void handStart(int16_t active) {
        auto p = packet(1501);
        auto& body = p.Body<CSProto::CMD_ZJH_BEGIN_ONEGAMESC>();
        body.tableId = kTable;
        body.table.betUnit = 100;
        body.table.lastTurn = 10;
        body.table.currentTurn = 1;
        body.table.activeSeat = active;
        inject(p);
    }
    // A bet by another player as the server announces it, one chip of 100. The id is the object
    // id, and a bettor who is not seated can be sent too.
    void bet(uint32_t id, bool raise) {
        auto p = packet(1511);
        auto& body = p.Body<CSProto::CMD_ZJH_DO_BETSC>();
        body.player = id;
        body.raise = raise ? 1 : 0;
        body.coins = 100;
        body.chips = 1;
        inject(p);
    }
    // Returns the effects played since the previous call and clears the whole log, entries of
    // other kinds included. Two checks on the same stretch of time must therefore share one
    // returned list.
    static std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& e : eng::Audio::getInstance().log())
            if (e.op == eng::AudioOp::PlayEffect) out.push_back(e.path);
        eng::Audio::getInstance().clearLog();
        return out;
    }
    // Takes the waiting requests with it, so a test that also needs their bodies calls
    // sentPackets() instead and reads both from there.
    std::vector<int> sentCmds() {
        std::vector<int> out;
        for (auto& p : sentPackets()) out.push_back(p->cmd);
        return out;
    }
    // The hand result (1505): rows of {born id, result byte, gains}.
    struct Row {
        // Rows name players by born id, unlike the records and bets, which use the object id:
        // player 31 is 9031 here.
        int64_t born;
        // The rows in these tests use 1 for the winner, 2 for a loser and 3 for a player who
        // folded.
        uint8_t result;
        int64_t gains;
    };
    // Sends a result without cards, enough for tests that look at how the hand ends. The test of
    // the panel's contents builds its own packet, as it needs names and card bytes.
    void endHand(std::initializer_list<Row> rows, int32_t table = kTable) {
        auto p = packet(1505);
        auto& body = p.Body<CSProto::CMD_ZJH_END_ONEGAMESC>();
        body.tableId = table;
        for (const Row& row : rows) {
            auto& r = body.settlement.rows[body.settlement.rows.count++];
            r.bornId = row.born;
            r.nickname.Assign("n" + std::to_string(row.born));
            r.result = row.result;
            r.coinsWon = row.gains;
        }
        inject(p);
    }
    // The calls (1511 of kind 0) and raises (kind 1) among the requests sent since the last look.
    std::vector<std::pair<int, int64_t>> sentBets() {
        std::vector<std::pair<int, int64_t>> out;
        // Requests of other kinds are taken out of the capture and dropped here. A plain call
        // shows up as the pair {0, 0}, since its amount stays 0.
        for (auto& p : sentPackets())
            if (p->cmd == 1511)
                out.push_back(
                    {p->Body<CSProto::CMD_ZJH_DO_BETCS>().kind, p->Body<CSProto::CMD_ZJH_DO_BETCS>().amount});
        return out;
    }
    // A null node or one that is no widget fails the first check. A failed ASSERT in a helper
    // leaves only the helper, so the test goes on after it with the failure recorded.
    static void click(eng::Node* node) {
        auto* widget = dynamic_cast<eng::ui::Widget*>(node);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(eng::ui::simulateClick(widget));
    }
    // A name that is not found counts as not shown. A check for false alone therefore does not
    // prove that the node exists; a matching check for true elsewhere does.
    static bool shown(ThreeCardsScene* s, const char* name) {
        eng::Node* n = s->findNode(name);
        return n && n->isVisible();
    }
    // A button counts as usable when it takes touches and is drawn bright; false means at least
    // one of them is off or the button is missing. The ids in these tests are 2 for the call, 3
    // for opening the raise panel, 5 for compare, 6 for fold and 7 for the auto-call box.
    static bool enabled(ThreeCardsScene* s, int id) {
        eng::ui::Widget* b = s->getButton(id);
        return b && b->isTouchEnabled() && b->isBright();
    }
};

// Panels count on from the seat after the own one and wrap at five: panel = (seat - own - 1 + 5) %
// 5. With the own seat 3, seat 4 gives 0, seat 5 gives 1, seat 1 gives (1 - 3 - 1 + 5) % 5 = 2 and
// seat 2 gives 3.
TEST_F(ThreeCardsSceneTest, PlayersAreDrawnOnThePanelsAfterTheOwnSeatAndBadSeatsAreSkipped) {
    ThreeCardsScene* s = enter(3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTag(), SceneTag::kThreeCards);
    // Seats 4, 5, 1, 2 land on panels 0..3; a record at the own seat, outside 1..5 or of the
    // player himself is skipped; a repeated id replaces the earlier entry.
    seat({{11, 4}, {12, 5}, {13, 1}, {14, 2}, {15, 3}, {16, 6}, {kSelf, 1}, {11, 4}});
    // Eight records went in; three are skipped and the two for player 11 count once, which leaves
    // four.
    ASSERT_EQ(s->getPlayers().size(), 4u);
    const uint32_t byPanel[] = {11, 12, 13, 14};
    for (int t = 0; t < 4; ++t) {
        ZJHPlayerUI* w = s->getSeatWidget(t);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << t;
        EXPECT_EQ(s->getPlayers().at(byPanel[t]).widget, w);
        EXPECT_EQ(w->getBornId(), 9000 + byPanel[t]);
    }
    // The lookup answers with the seat, not with the panel: player 13 is drawn on panel 2 and
    // still gives 1. The own id is answered too, although the player is not in the list of
    // players, and a skipped record gives kNoSeat.
    EXPECT_EQ(s->getPosXByObjectId(13), 1);
    EXPECT_EQ(s->getPosXByObjectId(kSelf), 3);
    EXPECT_EQ(s->getPosXByObjectId(15), ThreeCardsScene::kNoSeat);

    // A leave for the player whose kick button shows hides the kick panel; another's does not.
    s->getSeatWidget(1)->onTouch(s->getSeatWidget(1));
    ASSERT_TRUE(shown(s, "Panel_kick"));
    // Sends a leave with a single record. Player 11 goes first because the kick panel was opened
    // on panel 1, which is player 12: the first leave must not close it, the second must.
    auto leave = [&](uint32_t id) {
        auto p = packet(206);
        auto& body = p.Body<CSProto::CMD_NTF_LEAVEVIEWSC>();
        body.objects[0].objId = id;
        body.objects.count = 1;
        inject(p);
    };
    leave(11);
    EXPECT_TRUE(shown(s, "Panel_kick"));
    leave(12);
    EXPECT_FALSE(shown(s, "Panel_kick"));
    EXPECT_FALSE(s->getSeatWidget(1)->isVisible());
    EXPECT_EQ(s->getPlayers().size(), 2u);
}

// Measured from the hand start, the deal runs from 0.7 s to 2.05 s, which is the 1.35 s of the
// name. The checks stand at 0.7 s, 2.0 s and 2.05 s to catch a start or an end that moves by a
// step.
TEST_F(ThreeCardsSceneTest, TheDealGoesRoundTheTableAndEndsOnePointThreeFiveSecondsAfterItStarts) {
    ThreeCardsScene* s = enter(2);
    seat({{21, 4}, {22, 1}});
    allData({{kSelf, 3, 0, 0, 0}, {21, 3, 0, 0, 0}, {22, 3, 0, 0, 0}});
    // The table is cleared and the sound log emptied so that the count of nine card sounds below
    // holds the deal alone.
    s->reset();
    effects();
    handStart(2);
    // Phase 3 comes with the packet itself, before any card moves. Phase 4 comes at the end of the
    // deal, so the phase tells a dealt hand from one still being dealt.
    EXPECT_EQ(s->getPhase(), 3);
    runSeconds(0.7, 0.05f);
    ASSERT_TRUE(s->isDealing());
    // The pointers are taken while the cards are on their way and used again after the deal, so
    // the deal has to move the existing cards and not replace them. A card with tag 2 must end at
    // x = 80, 40 points for each tag.
    std::vector<CardUI*> mine = s->getOwnCards();
    ASSERT_EQ(mine.size(), 3u);
    runSeconds(1.3, 0.05f);
    EXPECT_TRUE(s->isDealing());
    EXPECT_EQ(s->getPhase(), 3);
    runSeconds(0.05, 0.05f);
    // One more frame of zero length runs what the last step made due, without adding time.
    runFrames(1, 0.f);
    EXPECT_FALSE(s->isDealing());
    EXPECT_EQ(s->getPhase(), 4);
    EXPECT_TRUE(s->isHandRunning());
    const auto played = effects();
    // Three cards for each of three players: the own seat and the two opponents.
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/fp.ogg"), 9);
    // Every card rests where the layout put it.
    for (CardUI* card : mine) EXPECT_NEAR(card->getPositionX(), card->getTag() * 40.f, 0.01f);
}

// Follows one timer through its life. The record says 15 of 20 seconds are left and is 3 s old
// when the turn is shown, so 12 s remain; the warning is due 5 s before the end, at 7 s, and the
// bar is empty at 12 s.
TEST_F(ThreeCardsSceneTest,
       TheOwnTimerStartsFromWhatIsLeftAfterTheRecordsAgeAndWarnsFiveSecondsBeforeTheEnd) {
    ThreeCardsScene* s = enter(2);
    allData({{kSelf, 3, 0, 15, 20}});
    tableUpdate(2, 1, 2);
    ASSERT_EQ(s->getPhase(), 4);
    // Moves the clock without running frames: the record gets older while nothing in the scene
    // moves.
    eng::Clock::advance(3.0);
    effects();
    s->setActivePlayer(2, 15, 20, false);
    EXPECT_TRUE(s->isOwnTimerShown());
    // The age is taken off both numbers: (15 - 3) / (20 - 3) = 12 / 17, about 70.6 percent, and
    // not 12 / 20.
    EXPECT_NEAR(s->getOwnTimerPercent(), 12.f * 100.f / 17.f, 0.01f);
    runSeconds(6.9, 0.1f);
    auto played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/wait_time_tip.ogg"), 0);
    // This reaches 7.1 s, just past the warning at 7 s. The count must be exactly one, so the
    // sound may not repeat with each frame.
    runSeconds(0.2, 0.1f);
    played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/wait_time_tip.ogg"), 1);
    runSeconds(5.0, 0.1f);
    EXPECT_NEAR(s->getOwnTimerPercent(), 0.f, 0.01f);

    // The same seat again keeps the bar and restarts its run-down; a total of 0 shows empty.
    s->setActivePlayer(2, 10, 20, false);
    EXPECT_NEAR(s->getOwnTimerPercent(), 0.f, 0.01f);
    // Seat -1 means nobody has the turn. It clears the timer first, so the next call counts as a
    // new turn and not as the same seat again, which would keep the old bar.
    s->setActivePlayer(-1, 0, 0, true);
    s->setActivePlayer(2, 10, 0, true);
    EXPECT_FLOAT_EQ(s->getOwnTimerPercent(), 0.f);
}

// The seat widget takes its numbers as given: 12 of 20 is 60 percent, with no age taken off as the
// own timer does. The warning is due at 12 - 5 = 7 s, so it is checked just after that.
TEST_F(ThreeCardsSceneTest, TheSeatTimerRunsItsRingsAndBlinksTheWarningForTheLastFiveSeconds) {
    ThreeCardsScene* s = enter(1);
    ZJHPlayerUI* w = s->getSeatWidget(0);
    w->setCountDown(12, 20, false);
    EXPECT_FLOAT_EQ(w->getRingPercent(), 60.f);
    EXPECT_FALSE(w->isWarningShown());
    runSeconds(7.05, 0.05f);
    EXPECT_TRUE(w->isWarningShown());
    // With 3 s left the widget is already inside the last five seconds, so the warning shows from
    // the start.
    w->setCountDown(3, 20, false);
    EXPECT_TRUE(w->isWarningShown());
    // A turn of no length stops everything. The count of running actions matters because a blink
    // left running would go on switching the warning after the rings are hidden.
    w->setCountDown(0, 0, false);
    EXPECT_FALSE(w->areRingsShown());
    EXPECT_EQ(w->getNumberOfRunningActions(), 0u);
}

TEST_F(ThreeCardsSceneTest, OwnStatusesShowTheirControlsAndAnUpdateNeverSaysNotReady) {
    ThreeCardsScene* s = enter(2);
    // One own status and the controls it must show: the waiting text, the bet total at the top,
    // the action buttons, the ready button and the ready mark.
    struct Case {
        uint8_t state;
        bool wait, top, ops, ready, mark;
    };
    const Case cases[] = {
        {0, true, true, false, false, false},
        {1, false, false, false, true, false},
        {2, false, false, false, false, true},
        {3, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        allData({{kSelf, c.state, 0, 0, 0}});
        EXPECT_EQ(s->getStatus(), c.state);
        // The status is turned into an int for the message, because a uint8_t would be printed as
        // a character.
        EXPECT_EQ(shown(s, "Label_waitnextmatch"), c.wait) << int(c.state);
        EXPECT_EQ(shown(s, "Label_bettotaltop"), c.top) << int(c.state);
        EXPECT_EQ(shown(s, "Button_zjh_genzhu"), c.ops) << int(c.state);
        EXPECT_EQ(shown(s, "Button_zjh_auto"), c.ops) << int(c.state);
        EXPECT_EQ(shown(s, "Button_zjh_ready"), c.ready) << int(c.state);
        EXPECT_EQ(shown(s, "Image_ready"), c.mark) << int(c.state);
        EXPECT_TRUE(shown(s, "Button_zjh_chat"));
        EXPECT_FALSE(shown(s, "Button_zjh_jinzhi"));
    }
    // Full data makes the player ready, then a partial update claims status 1. The ready state and
    // its mark must stay; in the loop above the same status 1 was accepted because it came in full
    // data.
    allData({{kSelf, 2, 0, 0, 0}});
    update({{kSelf, 1, 0, 0, 0}});
    EXPECT_EQ(s->getStatus(), ThreeCardsScene::kReady);
    EXPECT_TRUE(shown(s, "Image_ready"));
}

// After a fold the table holds the old turn for 0.8 s before it shows the next one. The test puts
// the next turn into that gap and checks both sides of its end, at 0.75 s and 0.85 s.
TEST_F(ThreeCardsSceneTest, AFoldOnTheOwnTurnStopsTheTimersAndShowsTheTurnAgainAfterPointEightSeconds) {
    ThreeCardsScene* s = enter(2);
    seat({{31, 3}});
    allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
    tableUpdate(2, 1, 2);
    s->setActivePlayer(2, 10, 20, true);
    ASSERT_TRUE(s->isOwnTimerShown());
    // Flag 0x02 marks the fold. It arrives while seat 2, the own seat, is active, which is what
    // sets the waiting state and takes the own timer away at once.
    update({{kSelf, 3, 0x02, 0, 20}});
    EXPECT_TRUE(s->isActiveOutDuringTurn());
    EXPECT_FALSE(s->isOwnTimerShown());
    // The turn passes to seat 3 while the gap is running. It must be remembered and not drawn yet;
    // panel 0 belongs to seat 3 and gets its rings when the gap ends.
    tableUpdate(2, 1, 3);
    runSeconds(0.75, 0.05f);
    EXPECT_TRUE(s->isActiveOutDuringTurn());
    runSeconds(0.1, 0.05f);
    EXPECT_FALSE(s->isActiveOutDuringTurn());
    // The turn is shown for whoever has it then.
    EXPECT_TRUE(s->getSeatWidget(0)->areRingsShown());
}

// The server never answers in this test, so the buttons can come back only through the time limit.
// Checks at 2.9 s and 3.1 s enclose the 3 s.
TEST_F(ThreeCardsSceneTest, PressingFoldSendsItAndHoldsEveryActionButtonForUpToThreeSeconds) {
    ThreeCardsScene* s = enter(2);
    seat({{31, 3}});
    allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
    tableUpdate(2, 4, 2);
    handStart(2);
    runSeconds(2.2, 0.05f);
    ASSERT_TRUE(s->isHandRunning());
    // Sent again after the deal, since the hand start set the round to 1. Round 4 with the own
    // seat active is the state in which the actions are open.
    tableUpdate(2, 4, 2);
    EXPECT_TRUE(enabled(s, 2));
    EXPECT_TRUE(enabled(s, 6));
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(s->getButton(6)));
    EXPECT_EQ(sentCmds(), std::vector<int>{1513});
    // One press blocks the whole range of actions, not just fold, so a second request cannot go
    // out while the first is unanswered.
    for (int id = 2; id <= 6; ++id) EXPECT_FALSE(enabled(s, id)) << id;
    runSeconds(2.9, 0.1f);
    EXPECT_FALSE(enabled(s, 6));
    runSeconds(0.2, 0.1f);
    EXPECT_TRUE(enabled(s, 6));
    // A call goes out as a bet of kind 0.
    ASSERT_TRUE(eng::ui::simulateClick(s->getButton(2)));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1511);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_BETCS>().kind, 0);
}

// Counts the calls of one player in a row: the first plays sound 1, the second sound 2, and from
// the third on it stays at sound 3. A raise sets the count back, so the call after it plays sound
// 1 again.
TEST_F(ThreeCardsSceneTest, ConsecutiveCallsPlayRisingSoundsAndARaiseStartsAgain) {
    ThreeCardsScene* s = enter(2);
    seat({{41, 4}});
    effects();
    // Gives the first call or raise sound since the last look and empties the log with it. An
    // empty string means that no such sound was played.
    auto follow = [&] {
        for (const std::string& e : effects())
            if (e.rfind("music/f_follow", 0) == 0 || e == "music/f_add.ogg") return e;
        return std::string();
    };
    bet(41, false);
    EXPECT_EQ(follow(), "music/f_follow1.ogg");
    bet(41, false);
    EXPECT_EQ(follow(), "music/f_follow2.ogg");
    // The third, fourth and fifth call are sent together. The first sound found belongs to the
    // third, and the count of 5 shows that counting goes on after the sound has reached its last
    // step.
    bet(41, false);
    bet(41, false);
    bet(41, false);
    EXPECT_EQ(follow(), "music/f_follow3.ogg");
    EXPECT_EQ(s->getCallTimes(41), 5);
    effects();
    bet(41, true);
    EXPECT_EQ(follow(), "music/f_add.ogg");
    bet(41, false);
    EXPECT_EQ(follow(), "music/f_follow1.ogg");
    // A bettor not seated counts nothing and flies no chips.
    const size_t chips = s->findNode("Panel_counterarea")->getChildrenCount();
    bet(77, false);
    EXPECT_EQ(s->findNode("Panel_counterarea")->getChildrenCount(), chips);
    EXPECT_EQ(s->getCallTimes(77), 0);
}

// Rounds 3 and 4 enclose the limit for comparing. With two opponents still in, the press cannot
// know whom to compare with, so it only starts the choice and the request follows once a seat is
// picked.
TEST_F(ThreeCardsSceneTest, CompareOpensOnlyFromRoundFourAndTwoOpponentsAskForAChoice) {
    ThreeCardsScene* s = enter(2);
    seat({{51, 3}, {52, 4}});
    allData({{kSelf, 3, 0, 10, 20}, {51, 3, 0, 10, 20}, {52, 3, 0, 10, 20}});
    tableUpdate(2, 3, 2);
    EXPECT_FALSE(enabled(s, 5));
    tableUpdate(2, 4, 2);
    EXPECT_TRUE(enabled(s, 5));
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(s->getButton(5)));
    EXPECT_EQ(s->getStatus(), ThreeCardsScene::kChoosing);
    EXPECT_TRUE(s->getSeatWidget(0)->findNode("Panel_select")->isVisible());
    // Nothing may leave before the choice, or the server would get a comparison without a chosen
    // target.
    EXPECT_TRUE(sentPackets().empty());
    s->getSeatWidget(1)->onSelect();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1514);
    // The target is the object id of the player on panel 1. The kick request, by contrast, names
    // the player by born id.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_COMPARECS>().target, 52u);
}

// With looked cards the amount on screen is twice the stake: 100 becomes 200, and 250 coins leave
// 50. The chip of 500 is more than those 50, so it changes nothing. The request carries 200 / 2 =
// 100, the amount before doubling.
TEST_F(ThreeCardsSceneTest, APrivateRaiseStartsAtTheStakeForLookedCardsAndRefusesMoreThanTheCoins) {
    DataManager::getInstance()->setCoin(250);
    ThreeCardsScene* s = enter(2, 704, "123456");
    EXPECT_TRUE(s->isPrivate());
    EXPECT_TRUE(shown(s, "Panel_tips"));
    EXPECT_TRUE(shown(s, "Label_roomid1"));
    // Flag 0x01 is the looked state. It has to be in place before the raise panel opens, because
    // the first amount is worked out then.
    allData({{kSelf, 3, 0x01, 10, 20}});
    s->showRaiseUI();
    EXPECT_EQ(s->getPendingRaise(), 200);
    // The own coins show what is left beside the raise being composed.
    for (const char* label : {"Label_coin", "Label_functions_coin"}) {
        auto* text = dynamic_cast<eng::ui::Text*>(s->findNode(label));
        ASSERT_NE(text, nullptr) << label;
        EXPECT_EQ(text->getString(), StringHelper::CoinConvert(50)) << label;
    }
    eng::Node* chip = s->findNode("Button_chip_500");
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(chip)));
    EXPECT_EQ(s->getPendingRaise(), 200);
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(
        s->findNode("Panel_raisebg_private")->getChildByName("Panel_raise")->getChildByName("Button_bet"))));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    // Kind 1 tells a raise from a call, which is kind 0 with the same command.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_BETCS>().kind, 1);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_BETCS>().amount, 100);
}

// Runs the same raise with values at the ends of the range. The pending amount must stay between 0
// and the coins, so the coins shown, coins - pending, cannot overflow either.
TEST_F(ThreeCardsSceneTest, APrivateRaiseStopsAtTheSixtyFourBitEndAndNeverSendsLessThanNothing) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* what;
        int64_t coins, stake;
        uint8_t flags;
        // The chip buttons are pressed in this order after the panel has opened with the stake,
        // doubled if the cards were looked at.
        std::vector<const char*> chips;
        int64_t pending;                            // after the chips
        std::vector<std::pair<int, int64_t>> sent;  // by "Button_bet"
    };
    // In the first case kMax - 100 + 500 would pass the end, so it stops at kMax. In the second,
    // kMax / 2 + 1 is 2^62 and twice that is one more than kMax; it stops there too and kMax / 2
    // is sent. The negative stake gives 0, which closes the panel without a request. In the last,
    // the stake of 100 and one chip make 200, and the other two chips are refused.
    const Case cases[] = {
        {"the largest purse, a stake near the end, a chip of 500",
         kMax,
         kMax - 100,
         0,
         {"Button_chip_500"},
         kMax,
         {{1, kMax}}},
        {"looked, twice a stake beyond half the range", kMax, kMax / 2 + 1, 0x01, {}, kMax, {{1, kMax / 2}}},
        {"a stake below zero from the server", 5000, -300, 0, {}, 0, {}},
        // The check counts what is already pending: 100 + 100 fits 250 coins, a third 100 does not.
        {"the chip check counts the pending amount",
         250,
         100,
         0,
         {"Button_chip_100", "Button_chip_100", "Button_chip_100"},
         200,
         {{1, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a new scene, so the coins are set before enter() and the stake after
        // it, where it replaces the 100 from the entry message.
        DataManager::getInstance()->setCoin(c.coins);
        ThreeCardsScene* s = enter(2, 704, "123456");
        ASSERT_NE(s, nullptr);
        allData({{kSelf, 3, c.flags, 10, 20}});
        // The stake has to be changed before the panel opens, because opening it takes the stake
        // as the first pending amount.
        s->setBetUnit(c.stake);
        s->showRaiseUI();
        for (const char* chip : c.chips) click(s->findNode(chip));
        EXPECT_EQ(s->getPendingRaise(), c.pending);
        auto* coins = dynamic_cast<eng::ui::Text*>(s->findNode("Label_coin"));
        ASSERT_NE(coins, nullptr);
        // The coins on screen fall by the pending amount while the raise is being composed, before
        // anything is sent; with 0 pending they show all the coins.
        EXPECT_EQ(coins->getString(), StringHelper::CoinConvert(c.coins - c.pending));
        sentPackets();
        click(s->findNode("Panel_raisebg_private")
                  ->getChildByName("Panel_raise")
                  ->getChildByName("Button_bet"));
        EXPECT_EQ(sentBets(), c.sent);
        EXPECT_FALSE(shown(s, "Panel_raisebg_private"));
    }
}

// The result can arrive at different points of a hand, and each leaves other work waiting: the
// start of the deal, its end, or an automatic call. All of it has to be dropped with the result.
TEST_F(ThreeCardsSceneTest, TheHandsResultEndsItsActionsWhateverTheHandWasDoing) {
    // The auto-call box is checked before the hand, so every own turn of it would call in 1 to 2 s.
    struct Case {
        const char* what;
        double resultAt;  // seconds after the hand start
        bool dealing;     // the deal runs when the result comes
        int phase;        // then
    };
    // The times follow the hand's course: 0.3 s is before the deal starts at 0.7 s, 1.0 s is
    // inside it, and 2.2 s is after its end at 2.05 s, with the own turn shown and the call still
    // 1 to 2 s away.
    const Case cases[] = {
        {"before the deal", 0.3, false, 3},
        {"during the deal", 1.0, true, 3},
        {"on the own turn, the auto-call due", 2.2, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeCardsScene* s = enter(2);
        ASSERT_NE(s, nullptr);
        seat({{31, 3}});
        allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
        // Checked before the hand starts, when it is nobody's turn, so the click sends no call
        // itself. It arms the automatic call for the own turn.
        click(s->getButton(7));
        ASSERT_TRUE(s->isAutoCall());
        handStart(2);
        runSeconds(c.resultAt, 0.05f);
        EXPECT_EQ(s->isDealing(), c.dealing);
        EXPECT_EQ(s->getPhase(), c.phase);
        EXPECT_TRUE(sentBets().empty());
        endHand({{kSelfBorn, 2, -100}, {9031, 1, 100}});
        // The buttons go off with the packet itself, not when the result panel appears later.
        for (int id = 2; id <= 6; ++id) EXPECT_FALSE(enabled(s, id)) << id;
        // Three seconds take the first two cases past 2.05 s, where the deal would have ended, and
        // the third past the latest moment of its automatic call.
        runSeconds(3.0, 0.05f);
        // Neither the end of the deal nor the auto-call of the ended hand acts afterwards.
        EXPECT_FALSE(s->isHandRunning());
        EXPECT_FALSE(s->isDealing());
        EXPECT_EQ(s->getPhase(), 1);
        for (int id = 2; id <= 6; ++id) EXPECT_FALSE(enabled(s, id)) << id;
        EXPECT_TRUE(sentBets().empty());
        // Updates after the result leave every action off.
        tableUpdate(2, 4, 2);
        // An own record that still says "playing" and a table in round 4 with the own turn would
        // open the actions during a hand. The ended hand has to win over both.
        update({{kSelf, 3, 0, 10, 20}});
        for (int id = 2; id <= 6; ++id) EXPECT_FALSE(enabled(s, id)) << id;
        EXPECT_TRUE(sentBets().empty());
    }
}

// Whatever a result switches off has to come back with the next hand. The loop runs the same steps
// twice, so a state left over from the first pass shows up as a failure in the second.
TEST_F(ThreeCardsSceneTest, TheNextHandAfterAResultRunsItsDealAndTurnAsTheFirstDid) {
    ThreeCardsScene* s = enter(2);
    seat({{31, 3}});
    allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
    for (int hand = 0; hand < 2; ++hand) {
        SCOPED_TRACE(hand);
        handStart(2);
        runSeconds(2.2, 0.05f);
        ASSERT_TRUE(s->isHandRunning());
        tableUpdate(2, 4, 2);
        EXPECT_TRUE(enabled(s, 2));
        EXPECT_TRUE(enabled(s, 6));
        // A raise panel left open is closed with the hand.
        ASSERT_TRUE(eng::ui::simulateClick(s->getButton(3)));
        EXPECT_TRUE(shown(s, "Panel_raisebg"));
        endHand({{kSelfBorn, 1, 100}, {9031, 2, -100}});
        EXPECT_FALSE(shown(s, "Panel_raisebg"));
        for (int id = 2; id <= 6; ++id) EXPECT_FALSE(enabled(s, id)) << id;
        // The panel comes some time after the packet. The test steps for at most 200 frames of
        // 0.05 s, 10 s in all, so a panel that never opens fails and does not hang.
        ASSERT_TRUE(stepUntil([&] { return s->isBalanceShown(); }, 200, 0.05f));
        click(s->findNode("Button_closebalance"));
        // Closing the panel starts the pot's flight and the clearing of the table. They have to
        // finish before the records of the next hand arrive, or they would clear those.
        runSeconds(1.0, 0.05f);
        allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
    }
}

// Two ways lead to an automatic call: the turn comes while the box is checked, or the box is
// checked during the own turn. The first waits 1 to 2 s, the second sends at once.
TEST_F(ThreeCardsSceneTest, TheAutoCallBoxCallsAtOnceOnTheOwnTurnAndOtherwiseWhenTheTurnComes) {
    ThreeCardsScene* s = enter(2);
    seat({{31, 3}});
    allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
    // The delay of the automatic call is drawn at random; a fixed seed makes each run of the test
    // draw the same one.
    eng::Random::seed(7);
    handStart(3);
    runSeconds(2.2, 0.05f);
    ASSERT_TRUE(s->isHandRunning());
    sentBets();
    // On another player's turn the box sends nothing and takes the call button off.
    click(s->getButton(7));
    EXPECT_TRUE(s->isAutoCall());
    EXPECT_TRUE(sentBets().empty());
    // The own turn alone does not bring the call button back: while the box is checked the call is
    // automatic, so button 2 stays off.
    tableUpdate(2, 1, 2);
    EXPECT_FALSE(enabled(s, 2));
    // His bet hands the turn on; the turn is shown 0.5 s later and the call follows 1 to 2 s after.
    bet(31, false);
    // Earliest, the call goes out at 0.5 + 1 = 1.5 s, and latest at 0.5 + 2 = 2.5 s. The checks at
    // 1.45 s and 2.55 s lie just outside that span and hold for any drawn delay.
    runSeconds(1.45, 0.05f);
    EXPECT_TRUE(sentBets().empty());
    runSeconds(1.1, 0.05f);
    EXPECT_EQ(sentBets(), (std::vector<std::pair<int, int64_t>>{{0, 0}}));
    // Unchecked and checked again on the own turn: a call at once.
    click(s->getButton(7));
    EXPECT_FALSE(s->isAutoCall());
    // Taking the mark off gives the call button back at once, as it is still the own turn.
    EXPECT_TRUE(enabled(s, 2));
    click(s->getButton(7));
    EXPECT_EQ(sentBets(), (std::vector<std::pair<int, int64_t>>{{0, 0}}));
}

// The phase does change to 1 with a foreign result, and the test pins that. What must stay
// untouched is the hand itself: it is still running, its buttons still work and no result panel
// appears.
TEST_F(ThreeCardsSceneTest, AResultOfAnotherTableLeavesTheHandAndTheResultPanelAlone) {
    ThreeCardsScene* s = enter(2);
    seat({{31, 3}});
    allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
    handStart(2);
    runSeconds(2.2, 0.05f);
    tableUpdate(2, 4, 2);
    ASSERT_TRUE(enabled(s, 2));
    endHand({{kSelfBorn, 1, 100}}, kTable + 1);
    EXPECT_EQ(s->getPhase(), 1);
    // One second gives a wrongly accepted result the time to open its panel before the test says
    // there is none.
    runSeconds(1.0, 0.05f);
    EXPECT_FALSE(s->isBalanceShown());
    EXPECT_TRUE(s->getBalanceOrder().empty());
    EXPECT_TRUE(s->isHandRunning());
    EXPECT_TRUE(enabled(s, 2));
    EXPECT_TRUE(enabled(s, 6));
}

// Choosing an opponent changes the status in the scene alone. If closing the panel did not return
// to the last server record, the player would stay in the choice after the hand had ended.
TEST_F(ThreeCardsSceneTest, ClosingTheResultPanelAppliesTheOwnServerStateAgain) {
    ThreeCardsScene* s = enter(2);
    seat({{51, 3}, {52, 4}});
    allData({{kSelf, 3, 0, 10, 20}, {51, 3, 0, 10, 20}, {52, 3, 0, 10, 20}});
    handStart(2);
    runSeconds(2.2, 0.05f);
    tableUpdate(2, 4, 2);
    // The opponent choice is the scene's own status; the server's state stays "playing".
    click(s->getButton(5));
    ASSERT_EQ(s->getStatus(), ThreeCardsScene::kChoosing);
    endHand({{kSelfBorn, 2, -100}, {9051, 1, 100}});
    ASSERT_TRUE(stepUntil([&] { return s->isBalanceShown(); }, 200, 0.05f));
    // The open panel leaves the status alone, so it is the closing that restores it.
    EXPECT_EQ(s->getStatus(), ThreeCardsScene::kChoosing);
    click(s->findNode("Button_closebalance"));
    runSeconds(1.0, 0.05f);
    EXPECT_EQ(s->getStatus(), ThreeCardsScene::kPlaying);
    // Both opponents offered a select mark during the choice, and both have to lose it with the
    // restored status.
    for (int t = 0; t < 2; ++t) EXPECT_FALSE(s->getSeatWidget(t)->findNode("Panel_select")->isVisible()) << t;
    EXPECT_TRUE(shown(s, "Button_zjh_genzhu"));
}

// Two things compete for the screen here: a comparison between two opponents is being shown when
// the hand's result arrives. The phase changes at once, while the panel waits for the show to end.
TEST_F(ThreeCardsSceneTest, AResultDuringTheVersusShowWaitsAndListsTheOwnRowThenTheWinner) {
    ThreeCardsScene* s = enter(2);
    seat({{61, 3}, {62, 4}});
    allData({{kSelf, 3, 0, 10, 20}, {61, 3, 0, 10, 20}, {62, 3, 0, 10, 20}});
    auto cmp = packet(1514);
    auto& c = cmp.Body<CSProto::CMD_ZJH_DO_COMPARESC>();
    c.tableId = kTable;
    c.challengerWon = 1;
    c.challenger = 61;
    c.challenged = 62;
    inject(cmp);
    ASSERT_TRUE(s->isCompareUIShow());
    auto end = packet(1505);
    auto& e = end.Body<CSProto::CMD_ZJH_END_ONEGAMESC>();
    e.tableId = kTable;
    // Appends one row with a name and three cards. Rows are added in the order loser, winner, own
    // player, which is none of the places they must have on the panel.
    auto row = [&](int64_t born, const char* name, uint8_t result, int64_t gains) {
        auto& r = e.settlement.rows[e.settlement.rows.count++];
        r.bornId = born;
        r.nickname.Assign(name);
        r.result = result;
        r.coinsWon = gains;
        // The length is given as 3 so that the string holds exactly the three card bytes 1, 14 and
        // 53, which are checked on the panel further down.
        r.cards.Assign(std::string("\x01\x0e\x35", 3));
    };
    row(9062, "loser", 2, -100);
    row(9061, "winner", 1, 300);
    row(kSelfBorn, "me", 3, -200);
    inject(end);
    EXPECT_EQ(s->getPhase(), 1);
    EXPECT_FALSE(s->isBalanceShown());
    // At most 600 steps of 0.05 s, 30 s in all. The short run after it gives the waiting result
    // time to open the panel.
    ASSERT_TRUE(stepUntil([&] { return !s->isCompareUIShow(); }, 600, 0.05f));
    runSeconds(0.15, 0.05f);
    EXPECT_TRUE(s->isBalanceShown());
    EXPECT_EQ(s->getBalanceOrder(), (std::vector<std::string>{"me", "winner", "loser"}));
    // The own row has result 3, a fold. It counts as a lost hand, so the panel of the losers is
    // shown.
    EXPECT_TRUE(shown(s, "Panel_fail"));
    EXPECT_FALSE(shown(s, "Panel_win"));
    // Each slot holds its own copy of the row template, with cards made from its placeholders.
    eng::Node* items = s->findNode("Panel_items");
    // Slot k follows the order checked above: 0 is the own row, 1 the winner, 2 the loser.
    auto item = [items](size_t k) { return items->getChildren()[k]->getChildByName("Panel_balanceItem"); };
    for (size_t k = 0; k < items->getChildrenCount(); ++k) {
        ASSERT_NE(item(k), nullptr) << k;
        EXPECT_NE(NodeHelper::GetChildByNameRecursion(item(k), "Sprite_itemportait"), nullptr) << k;
    }
    EXPECT_FALSE(s->findNode("Panel_itemdef")->isVisible());
    auto gains =
        dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(item(1), "Label_itemgains"));
    ASSERT_NE(gains, nullptr);
    // A gain of 300 is written with a plus sign. The first character is compared alone, so the
    // test does not depend on how the number is shortened.
    EXPECT_EQ(gains->getString().substr(0, 1), "+");
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(item(0), "Image_itemdiscard")->isVisible());
    std::vector<int> faces;
    for (eng::Node* child : NodeHelper::GetChildByNameRecursion(item(1), "Panel_itemcards")->getChildren()) {
        auto* card = dynamic_cast<CardUI*>(child);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isFrontShown());
        faces.push_back(card->getCardByte());
    }
    EXPECT_EQ(faces, (std::vector<int>{1, 14, 53}));
    // Three rows fill the first three slots. The others must be hidden, or they would show the
    // template's contents.
    EXPECT_TRUE(item(2)->isVisible());
    EXPECT_FALSE(item(3)->isVisible());
    EXPECT_FALSE(item(4)->isVisible());
    // A touch before 1 s does nothing; the close button closes, the pot flies and the table resets.
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(s->findNode("Panel_balance"))));
    EXPECT_TRUE(s->isBalanceShown());
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(s->findNode("Button_closebalance"))));
    EXPECT_FALSE(s->isBalanceShown());
    runSeconds(0.6, 0.05f);
    EXPECT_EQ(s->getPotTotal(), 0);
    EXPECT_FALSE(s->isHandRunning());
}

// Time 0 is the arrival of the comparison. The lightning runs from 0.5 to 1.2 s, the explosion
// from 1.2 to 2.2 s with the marks at 1.7 s inside it, then the pieces fly back until about 3 s.
// The own player is the challenged one, so he stands on the right side and loses.
TEST_F(ThreeCardsSceneTest, TheVersusShowPlaysLightningExplosionAndMarksInTurnAndFliesBack) {
    ThreeCardsScene* s = enter(2);
    seat({{61, 3}});
    allData({{kSelf, 3, 0, 10, 20}, {61, 3, 0, 10, 20}});
    for (const char* panel : {"Panel_vsplayer1", "Panel_vsplayer2"})
        EXPECT_NE(NodeHelper::GetChildByNameRecursion(s->findNode(panel), "Sprite_portait"), nullptr);
    effects();
    auto cmp = packet(1514);
    auto& c = cmp.Body<CSProto::CMD_ZJH_DO_COMPARESC>();
    c.tableId = kTable;
    c.challengerWon = 1;
    c.challenger = 61;
    c.challenged = kSelf;
    inject(cmp);
    ASSERT_TRUE(s->isCompareUIShow());
    // The seat's portrait name is empty: its frame is hidden.
    EXPECT_FALSE(s->findNode("Panel_vsplayer1")->getChildByName("Panel_vsplayerportait")->isVisible());
    // Gives the index of the one visible child. Any other number of visible children gives a
    // negative value, -1 for none and -3 for two, so a wrong picture cannot be taken for a frame
    // number.
    auto frameShown = [s](const char* panel) {
        int shownAt = -1, count = 0, i = 0;
        for (eng::Node* child : s->findNode(panel)->getChildren()) {
            if (child->isVisible()) {
                shownAt = i;
                ++count;
            }
            ++i;
        }
        return count == 1 ? shownAt : -count - 1;
    };
    double t = 0;
    // Runs up to a time counted from the comparison, so the times must rise from call to call.
    // Rounding is needed because 0.65 - 0.55 divided by 0.01 can come out just below 10, and
    // cutting it off would lose a frame.
    auto at = [&](double when) {
        runFrames(static_cast<int>(std::lround((when - t) / 0.01)), 0.01f);
        t = when;
    };
    // Four lightning frames, 0.1 s each, forward and back: 0 1 2 3 2 1 0 from 0.5 s on.
    const std::pair<double, int> bolt[] = {{0.55, 0}, {0.65, 1}, {0.85, 3}, {0.95, 2}, {1.15, 0}};
    // Each sample lies in the middle of a picture: 0.85 s is 0.35 s into the lightning, so the
    // fourth of its seven steps, picture 3; at 0.95 s it is already on the way back at 2.
    for (const auto& [when, frame] : bolt) {
        at(when);
        EXPECT_TRUE(shown(s, "Panel_boltanim")) << when;
        EXPECT_EQ(frameShown("Panel_boltanim"), frame) << when;
        EXPECT_FALSE(shown(s, "Panel_bombanim")) << when;
    }
    // Then five explosion frames of 0.2 s over the loser's mark, from 1.2 s.
    at(1.25);
    EXPECT_FALSE(shown(s, "Panel_boltanim"));
    ASSERT_TRUE(shown(s, "Panel_bombanim"));
    EXPECT_EQ(frameShown("Panel_bombanim"), 0);
    // The compared nodes hang under different parents, so their centres are turned into world
    // coordinates first.
    auto centre = [](eng::Node* n) {
        return n->convertToWorldSpace(
            eng::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    };
    const eng::Vec2 bomb = centre(s->findNode("Panel_bombanim"));
    // The mark's place is kept before it flies away. It is used again at the end to see that the
    // mark has returned for the next comparison.
    const eng::Vec2 mark = centre(s->findNode("Image_failright"));
    EXPECT_NEAR(bomb.x, mark.x, 0.01);
    EXPECT_NEAR(bomb.y, mark.y, 0.01);
    EXPECT_FALSE(shown(s, "Image_failright"));
    // At 1.7 s the loser (the player) gets his mark and loses his versus cards.
    at(1.75);
    // 1.75 s is 0.55 s into the explosion, and at 0.2 s a picture that is the third one, number 2.
    EXPECT_EQ(frameShown("Panel_bombanim"), 2);
    EXPECT_TRUE(shown(s, "Image_failright"));
    EXPECT_FALSE(shown(s, "Image_failleft"));
    EXPECT_FALSE(shown(s, "Panel_vsplayer2cards"));
    EXPECT_TRUE(shown(s, "Panel_vsplayer1cards"));
    // The sounds are read once into a list because three checks use it. The own player lost, so
    // the losing sound must be in it and the winner's must not.
    const auto fx = effects();
    EXPECT_NE(std::find(fx.begin(), fx.end(), "music/g_cmp_light.ogg"), fx.end());
    EXPECT_NE(std::find(fx.begin(), fx.end(), "music/cmp_lose_tip.ogg"), fx.end());
    EXPECT_EQ(std::find(fx.begin(), fx.end(), "music/winner_tip.ogg"), fx.end());
    // From 2.2 s the winner's cards fly onto his seat's cards and the mark onto the player's own.
    at(2.75);
    EXPECT_FALSE(shown(s, "Panel_vsplayer1"));
    const eng::Vec2 flown = centre(s->findNode("Panel_vsplayer1cards"));
    // The place is looked up inside the seat widget of player 61, since other seat widgets have
    // nodes with the same names.
    const eng::Vec2 seatCards = centre(
        NodeHelper::GetChildByNameRecursion(s->getPlayers().at(61).widget->getCardGroup(), "Panel_cards"));
    EXPECT_NEAR(flown.x, seatCards.x, 0.01);
    EXPECT_NEAR(flown.y, seatCards.y, 0.01);
    const eng::Vec2 markFlown = centre(s->findNode("Image_failright"));
    const eng::Vec2 own = centre(s->findNode("Panel_mycard"));
    EXPECT_NEAR(markFlown.x, own.x, 0.01);
    EXPECT_NEAR(markFlown.y, own.y, 0.01);
    EXPECT_TRUE(s->isCompareUIShow());
    at(3.05);
    EXPECT_FALSE(s->isCompareUIShow());
    EXPECT_FALSE(shown(s, "Image_failright"));
    const eng::Vec2 back = centre(s->findNode("Image_failright"));
    EXPECT_NEAR(back.x, mark.x, 0.01);
}

// Follows the countdown before a hand and the round label, both drawn as digit pictures and both
// driven by the same table update.
TEST_F(ThreeCardsSceneTest, TheTableUpdateCountsDownToTheNextHandAndShowsTheRounds) {
    ThreeCardsScene* s = enter(2);
    auto text = [s](const char* name) {
        // A missing label gives "?", which equals none of the expected texts, so the failure
        // message tells it from an empty one.
        auto* label = dynamic_cast<eng::ui::TextAtlas*>(s->findNode(name));
        return label ? label->getString() : std::string("?");
    };
    // Status 1: a countdown of the parameter's seconds, drawn as two digits each second.
    tableUpdate(1, 3, 4);
    EXPECT_EQ(s->getPhase(), 2);
    runFrames(1);
    EXPECT_TRUE(shown(s, "Image_count_down_frame"));
    // Whole seconds left: a frame after the start, 9.98 s read as 09.
    EXPECT_EQ(text("AtlasLabel_count_down"), "09");
    runSeconds(1.0);
    EXPECT_EQ(text("AtlasLabel_count_down"), "08");
    // This runs well past the end of the ten seconds. The display has to stop at "00" and not
    // count below it.
    runSeconds(10.0);
    EXPECT_EQ(text("AtlasLabel_count_down"), "00");
    // Status 2 hides it; a status out of the table keeps the phase.
    tableUpdate(2, 3, 4);
    EXPECT_EQ(s->getPhase(), 4);
    EXPECT_FALSE(shown(s, "Image_count_down_frame"));
    tableUpdate(7, 3, 4);
    EXPECT_EQ(s->getPhase(), 4);
    // Rounds read "current/limit"; the last round plays its sound, other rounds none.
    struct Case {
        int16_t round;
        const char* shownText;
        bool sound;
    };
    // The limit of 10 comes from the entry message. Round 10 reaches it and plays the sound; round
    // 0 is drawn as it is.
    for (const Case& c : {Case{3, "3/10", false}, Case{10, "10/10", true}, Case{0, "0/10", false}}) {
        effects();
        tableUpdate(2, c.round, 4);
        EXPECT_EQ(text("AtlasLabel_lunshu"), c.shownText);
        const auto fx = effects();
        EXPECT_EQ(std::count(fx.begin(), fx.end(), "music/wrslot_popcoin.ogg"), c.sound ? 1 : 0) << c.round;
    }
}

// Every kind of packet carries the table id itself, so each handler needs its own check. The test
// sends three kinds with another id and then proves with the third that the same packet works with
// the right one.
TEST_F(ThreeCardsSceneTest, PacketsOfAnotherTableAreIgnored) {
    ThreeCardsScene* s = enter(2);
    tableUpdate(1, 3, 4, kTable + 1, 900);
    // For the own table status 1 would give phase 2, and the round would be 3.
    EXPECT_EQ(s->getPhase(), 1);
    EXPECT_EQ(s->getCurRound(), 0u);
    allData({{kSelf, 3, 0, 0, 0}}, kTable + 1);
    EXPECT_EQ(s->getSelfState(), 0);
    auto view = packet(1517);
    auto& v = view.Body<CSProto::CMD_ZJH_DO_VIEWCARDSC>();
    v.tableId = kTable + 1;
    // These bytes would show on the own cards if the table id were not looked at; the cards must
    // keep the byte 0 they had.
    v.cards.Assign(std::string("\x01\x02\x03", 3));
    inject(view);
    for (CardUI* card : s->getOwnCards()) EXPECT_EQ(card->getCardByte(), 0);
    // The own table's look turns the own cards to their faces; a byte outside the deck shows a back.
    v.tableId = kTable;
    v.cards.Assign(std::string("\x01\x63\x36", 3));
    inject(view);
    // Turning a card takes about half a second, so the faces are read after 0.6 s.
    runSeconds(0.6, 0.05f);
    std::vector<CardUI*> cards = s->getOwnCards();
    ASSERT_EQ(cards.size(), 3u);
    // The list of cards is in no promised order. Sorting by tag lines it up with the bytes sent:
    // 1, then 99, which lies outside the deck, then 54.
    std::sort(cards.begin(), cards.end(), [](CardUI* a, CardUI* b) { return a->getTag() < b->getTag(); });
    EXPECT_TRUE(cards[0]->isFrontShown());
    EXPECT_EQ(cards[0]->getChildByTag(CardUI::kFaceTag)->getName(), "Panel_d2");
    EXPECT_EQ(cards[1]->getChildByTag(CardUI::kFaceTag)->getName(), "Panel_back");
    EXPECT_EQ(cards[2]->getChildByTag(CardUI::kFaceTag)->getName(), "Panel_joker_c");
}

// Covers the two pages of the chat frame that send a fixed number instead of typed text, the emoji
// and the phrases. Both send a kind byte followed by a number byte and close the frame.
TEST_F(ThreeCardsSceneTest, TheEmojiPageLaysFourteenPicturesInRowsOfSixSixAndTwo) {
    ThreeCardsScene* s = enter(2);
    eng::Node* page = s->findNode("Panel_chat_data_2");
    ASSERT_NE(page, nullptr);
    // Pictures on one line share the same y, so counting by y gives the rows. The map is read
    // backwards below because the highest y is the top row.
    std::map<float, int> rows;
    int count = 0;
    for (eng::Node* child : page->getChildren())
        if (child->getName() == "Image_emoji") {
            ++rows[child->getPositionY()];
            ++count;
            // Tags start at 1. Tag 8 gives (8 - 1) % 6 = 1, the second column of the second row.
            const int column = (child->getTag() - 1) % 6;
            EXPECT_FLOAT_EQ(child->getPositionX(), column * child->getContentSize().width + 60)
                << child->getTag();
        }
    EXPECT_EQ(count, 14);
    std::vector<int> perRow;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) perRow.push_back(it->second);
    EXPECT_EQ(perRow, (std::vector<int>{6, 6, 2}));
    // Touching one sends the emoji text for its number and closes the frame.
    s->showChatFrame();
    sentPackets();
    for (eng::Node* child : page->getChildren())
        if (child->getTag() == 14 && child->getName() == "Image_emoji") {
            s->selectChatTab(2);
            ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(child)));
        }
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 904);
    const auto& chat = sent[0]->Body<CSProto::CMD_CHATCS>();
    // Kind 2 is an emoji, and its number byte is 0x0f = 15, one more than the tag 14.
    EXPECT_EQ(std::string(chat.text.View()).substr(0, 2), std::string("\x02\x0f", 2));
    EXPECT_FALSE(shown(s, "Panel_chat"));

    // Phrase rows: the phrase's mark-up decoded on a nine-slice row; a tap sends its kind-1 text.
    auto* phrases = dynamic_cast<eng::ui::ListView*>(s->findNode("ListView_chat_data_1"));
    ASSERT_NE(phrases, nullptr);
    // One row for each loaded phrase, so the index of a row leads to its phrase.
    ASSERT_EQ(phrases->getItems().size(), s->getPreWords().size());
    eng::ui::Widget* row = phrases->getItems()[3];
    auto* phrase = dynamic_cast<RichTextUI*>(row->getChildByName("Label_phrase"));
    ASSERT_NE(phrase, nullptr);
    // Only the text items are joined. Items of other kinds are skipped, and mark-up that was not
    // decoded would show up here as extra characters.
    std::string plain;
    for (RichItem* item : phrase->getElements())
        if (auto* t = dynamic_cast<RichItemText*>(item)) plain += t->getText();
    EXPECT_EQ(plain, "我全押了");  // the colour tags are mark-up, not text
    EXPECT_FLOAT_EQ(row->getContentSize().height, phrase->getContentSize().height + 30);
    EXPECT_TRUE(dynamic_cast<eng::ui::ImageView*>(row->getChildByName("Image_phrasebg"))->isScale9Enabled());
    s->showChatFrame();
    s->selectChatTab(1);
    ASSERT_TRUE(eng::ui::simulateClick(row));
    sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    // Kind 1 is a phrase. Row 3, counted from 0, is sent as the byte 4.
    EXPECT_EQ(std::string(sent[0]->Body<CSProto::CMD_CHATCS>().text.View()).substr(0, 2),
              std::string("\x01\x04", 2));
    EXPECT_FALSE(shown(s, "Panel_chat"));
}

// The record lists the newest line first and holds free text only. The own line goes a longer way:
// it stays in the input after sending and leaves it when the server's echo comes back.
TEST_F(ThreeCardsSceneTest, TheChatRecordKeepsTheNewestTwentyFiveAndTheOwnEchoEmptiesTheInput) {
    ThreeCardsScene* s = enter(2);
    seat({{71, 4}});
    auto chat = [&](uint32_t sender, const std::string& text, bool own) {
        auto p = packet(904);
        auto& c = p.Body<CSProto::CMD_CHATSC>();
        c.tableLine = 1;
        c.senderObjId = sender;
        c.ownLine = own ? 1 : 0;
        c.name.Assign("n" + std::to_string(sender));
        c.text.Assign(text);
        inject(p);
    };
    for (int i = 1; i <= 26; ++i) chat(71, zjh::encodeText("line " + std::to_string(i)), false);
    ASSERT_EQ(s->getChatRecordCount(), 25u);
    auto record = s->getChatRecord();
    EXPECT_EQ(record.front().second, "line 26");
    EXPECT_EQ(record.back().second, "line 2");
    // Emoji, phrases, unknown kinds and short texts add no row.
    chat(71, zjh::encodeEmoji(3), false);
    chat(71, zjh::encodePhrase(1), false);
    chat(71, std::string("\x09zz", 3), false);
    chat(71, std::string("\x03", 1), false);
    EXPECT_EQ(s->getChatRecord().front().second, "line 26");
    // The own free text: typed, sent, echoed.
    auto* field = dynamic_cast<eng::ui::TextField*>(s->findNode("TextField_chat_input"));
    ASSERT_NE(field, nullptr);
    field->setString("hello");
    sentPackets();
    s->sendChatInput();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0]->Body<CSProto::CMD_CHATCS>().text.View()).substr(0, 6), "\x03hello");
    // Sending does not clear the field. It is emptied by the echo marked as the own line, so the
    // text is still there until the server has passed it on.
    EXPECT_EQ(field->getString(), "hello");
    chat(kSelf, zjh::encodeText("hello"), true);
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(s->getChatRecord().front(), (std::pair<bool, std::string>{true, "hello"}));
    // An empty input sends nothing.
    s->sendChatInput();
    EXPECT_TRUE(sentPackets().empty());

    // Rows are the name and the message as chat rich text on a nine-slice bubble, the own
    // bubble picture for the own lines.
    auto* list = dynamic_cast<eng::ui::ListView*>(s->findNode("ListView_chat_data_3"));
    ASSERT_NE(list, nullptr);
    eng::ui::Widget* ownRow = list->getItem(0);
    ASSERT_NE(dynamic_cast<RichTextUI*>(ownRow->getChildByName("Label_text")), nullptr);
    auto* ownBubble = dynamic_cast<eng::ui::ImageView*>(ownRow->getChildByName("Image_bubble"));
    ASSERT_NE(ownBubble, nullptr);
    EXPECT_EQ(ownBubble->getFileName(), "publish/threecards/chat/chat_bubbles_bg02.png");
    EXPECT_EQ(ownBubble->getAnchorPoint(), eng::Vec2(1, 0.5f));
    auto* otherBubble = dynamic_cast<eng::ui::ImageView*>(list->getItem(1)->getChildByName("Image_bubble"));
    EXPECT_EQ(otherBubble->getFileName(), "publish/threecards/chat/chat_bubbles_bg01.png");
    // A list standing at (or above) the origin goes back there with each new row; one scrolled
    // down into the record stays where the reader left it.
    eng::ui::Layout* inner = list->getInnerContainer();
    struct Case {
        float y;
        bool moves;
    };
    // The three positions stand for a list pulled above the origin, one that is off by a single
    // point, and one scrolled far into older lines. The move action is looked up by its tag, so
    // the decision is seen before any frame runs.
    for (const Case& k : {Case{30.f, true}, Case{-1.f, true}, Case{-400.f, false}}) {
        // A move left from the case before would be found by the same tag and hide a wrong
        // decision.
        inner->stopAllActions();
        inner->setPosition(eng::Vec2(0, k.y));
        chat(71, zjh::encodeText("more"), false);
        EXPECT_EQ(inner->getActionByTag(ThreeCardsScene::kRecordMoveTag) != nullptr, k.moves) << k.y;
        if (!k.moves) continue;
        runSeconds(0.05, 0.05f);
        EXPECT_EQ(inner->getPosition(), eng::Vec2::ZERO) << k.y;
    }
}

// The first notice goes straight onto the banner and is no longer in the queue, so three notices
// leave two waiting. The queue is empty from about 6 s, but the banner stays busy until the third
// has had its own 3 s.
TEST_F(ThreeCardsSceneTest, BannerNoticesShowOneAfterAnotherThreeSecondsEach) {
    ThreeCardsScene* s = enter(2);
    for (int i = 0; i < 3; ++i) {
        auto p = packet(904);
        auto& c = p.Body<CSProto::CMD_CHATSC>();
        // A table line of 0 sends the text to the banner; the chat tests set 1 for lines spoken at
        // the table.
        c.tableLine = 0;
        c.channel = 3;
        c.text.Assign("notice " + std::to_string(i));
        inject(p);
    }
    auto p = packet(904);
    p.Body<CSProto::CMD_CHATSC>().channel = 2;  // not a banner channel
    inject(p);
    EXPECT_TRUE(s->isBannerBusy());
    EXPECT_EQ(s->getBannerQueueSize(), 2u);
    runSeconds(3.05, 0.05f);
    EXPECT_EQ(s->getBannerQueueSize(), 1u);
    runSeconds(3.0, 0.05f);
    EXPECT_EQ(s->getBannerQueueSize(), 0u);
    EXPECT_TRUE(s->isBannerBusy());
    runSeconds(3.0, 0.05f);
    EXPECT_FALSE(s->isBannerBusy());
    EXPECT_FALSE(shown(s, "Panel_msgbanner"));

    // A notice of two lines shows them one at a time, 3 s each: the text rises by the first line's
    // height so that the second line stands where the first stood.
    auto two = packet(904);
    two.Body<CSProto::CMD_CHATSC>().channel = 1;
    two.Body<CSProto::CMD_CHATSC>().text.Assign("first line\nsecond line");
    inject(two);
    eng::Node* banner = s->findNode("Panel_msgbanner");
    runFrames(1);
    auto* text = dynamic_cast<RichTextUI*>(banner->getChildByName("Label_banner"));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->getLineHeights().size(), 2u);
    const float h1 = text->getLineHeights()[0];
    // Half of the height that is left over is the gap below the first line, so y0 is the line's
    // lower edge when it stands in the middle. The text's own position is its upper edge, y0 plus
    // the line's height.
    const float y0 = (banner->getContentSize().height - h1) / 2;
    EXPECT_FLOAT_EQ(text->getPositionY(), y0 + h1);
    runSeconds(3.05, 0.05f);
    ASSERT_EQ(banner->getChildByName("Label_banner"), text);
    // Raising the text by the height of the second line brings that line's lower edge to y0, where
    // the first line's was.
    EXPECT_FLOAT_EQ(text->getPositionY(), y0 + h1 + text->getLineHeights()[1]);
    EXPECT_TRUE(s->isBannerBusy());
    runSeconds(3.0, 0.05f);
    EXPECT_FALSE(s->isBannerBusy());
    // The text node is taken off the banner after the last line, so the next notice starts with
    // none.
    EXPECT_EQ(banner->getChildByName("Label_banner"), nullptr);
}

// Looking and folding are one-time events for a seat: a repeat must neither play the sound again
// nor report a change. A reset opens both again for the next hand.
TEST_F(ThreeCardsSceneTest, SeatMarksCardsAndChipsBehaveOnceEach) {
    ThreeCardsScene* s = enter(2);
    seat({{81, 3}});
    ZJHPlayerUI* w = s->getSeatWidget(0);
    effects();
    w->check();
    w->check();
    auto played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/f_watch.ogg"), 1);
    EXPECT_TRUE(w->isLooked());
    // The first fold returns true and the repeat false. A fold does not undo the look, and with
    // false as its argument it plays no sound.
    EXPECT_TRUE(w->discard(false));
    EXPECT_FALSE(w->discard(false));
    EXPECT_TRUE(w->isLooked());
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(w->getCardGroup()->getChildByName("Image_discard")->isVisible());
    w->setPlayerPortait("a.png");
    EXPECT_TRUE(w->isPortraitSet());
    w->reset();
    EXPECT_FALSE(w->isPortraitSet());
    EXPECT_FALSE(w->isLooked());

    // A card turns from its face to its back when the face shows.
    CardUI* card = CardUI::create();
    ASSERT_NE(card, nullptr);
    // The card has to hang in the running scene, since its turning is an action that moves with
    // the scene's frames.
    s->addChild(card);
    card->setCard(14);
    card->showFront();
    card->turnover();
    runSeconds(0.55, 0.05f);
    EXPECT_FALSE(card->isFrontShown());
    EXPECT_TRUE(card->getChildByTag(CardUI::kBackTag)->isVisible());

    // Three chips of one value: a picture and two clones in the chip area; an unknown value flies none.
    eng::Node* area = s->findNode("Panel_counterarea");
    const size_t before = area->getChildrenCount();
    s->betCoin(81, 200, 3);
    EXPECT_EQ(area->getChildrenCount(), before + 3);
    // No chip picture exists for 333, and a count of 0 asks for none. Both leave the three chips
    // of the first bet as they are.
    s->betCoin(81, 333, 2);
    s->betCoin(kSelf, 200, 0);
    EXPECT_EQ(area->getChildrenCount(), before + 3);
    // The pot flies to the winner: the chips go, the landing areas stay.
    s->showPlayerWinCoinAnim(9081, nullptr);
    // The winner was named by born id, 9081, while the bets above used the object id 81. After 0.6
    // s the flight is over and its chips are removed.
    runSeconds(0.6, 0.05f);
    EXPECT_EQ(area->getChildrenCount(), before);
}

TEST_F(ThreeCardsSceneTest, SeatBubblesArePicturesSizedToTheirTextAndMirroredOnTheFarSide) {
    ThreeCardsScene* s = enter(2);
    seat({{81, 3}, {82, 5}});
    // Seat 3 sits on panel 1 (near side), seat 5 on panel 3 (far side).
    struct Case {
        int panel;
        const char* text;
        bool mirrored;
    };
    // The widgets are counted from 0 here: seat 3 gives index 0 and seat 5 index 2. The short text
    // tests the smallest bubble, the long one a bubble that has to grow.
    const Case cases[] = {{0, "ok", false},
                          {2, "a much longer sentence than the bubble picture is wide", true}};
    for (const Case& c : cases) {
        ZJHPlayerUI* w = s->getSeatWidget(c.panel);
        w->say(c.text);
        w->say(c.text);  // the second replaces the first
        int groups = 0;
        // Each matching name adds one, so two bubbles on top of each other would be counted as 2.
        for (eng::Node* child : w->getChildren()) groups += child->getName() == "Node_say";
        EXPECT_EQ(groups, 1) << c.panel;
        eng::Node* group = w->getChildByName("Node_say");
        ASSERT_NE(group, nullptr);
        auto* bubble = dynamic_cast<eng::ui::ImageView*>(group->getChildByName("Image_bubble"));
        auto* text = dynamic_cast<RichTextUI*>(group->getChildByName("RichText_say"));
        ASSERT_NE(bubble, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(bubble->isScale9Enabled());
        // The natural size of the picture, read from a new image, is the smallest size a bubble
        // may have.
        const eng::Size picture =
            eng::ui::ImageView::create("publish/threecards/playInterface/chat_bg.png")->getContentSize();
        const eng::Size real = text->getRealitySize();
        // The text gets 30 points of room in total, but the bubble does not shrink below its
        // picture.
        EXPECT_FLOAT_EQ(bubble->getContentSize().width, std::max(picture.width, real.width + 30)) << c.panel;
        EXPECT_FLOAT_EQ(bubble->getContentSize().height, std::max(picture.height, real.height + 30))
            << c.panel;
        // Only the picture is mirrored. Turning the whole group would mirror the text in it as
        // well.
        EXPECT_EQ(bubble->getScaleX(), c.mirrored ? -1.f : 1.f) << c.panel;
        // On the far side the group hangs by its right corner, so a longer text makes it grow to
        // the left.
        EXPECT_EQ(group->getAnchorPoint(), c.mirrored ? eng::Vec2(1, 0) : eng::Vec2(0, 0)) << c.panel;
        EXPECT_EQ(group->getPosition(), eng::Vec2(40, 80));
        EXPECT_FLOAT_EQ(text->getPositionX(), (bubble->getContentSize().width - real.width) / 2);
    }
    EXPECT_GT(s->getSeatWidget(2)
                  ->getChildByName("Node_say")
                  ->getChildByName("Image_bubble")
                  ->getContentSize()
                  .width,
              s->getSeatWidget(0)
                  ->getChildByName("Node_say")
                  ->getChildByName("Image_bubble")
                  ->getContentSize()
                  .width);
    // The far-side widgets also move their state marks 200 points to the left.
    EXPECT_FLOAT_EQ(s->getSeatWidget(2)->findNode("Panel_player_state")->getPositionX(),
                    s->getSeatWidget(0)->findNode("Panel_player_state")->getPositionX() - 200);
    EXPECT_FLOAT_EQ(s->getSeatWidget(3)->findNode("Panel_player_state")->getPositionX(),
                    s->getSeatWidget(1)->findNode("Panel_player_state")->getPositionX() - 200);
    // After 1.5 s the bubble rises and fades; at 2 s it is gone.
    runSeconds(2.05, 0.05f);
    EXPECT_EQ(s->getSeatWidget(0)->getChildByName("Node_say"), nullptr);
    // A phrase from a seated player is his bubble; a phrase id that is not loaded shows nothing.
    auto phrase = [&](uint8_t id) {
        auto p = packet(904);
        p.Body<CSProto::CMD_CHATSC>().tableLine = 1;
        p.Body<CSProto::CMD_CHATSC>().senderObjId = 81;
        p.Body<CSProto::CMD_CHATSC>().text.Assign(zjh::encodePhrase(id));
        inject(p);
    };
    phrase(200);
    EXPECT_EQ(s->getSeatWidget(0)->getChildByName("Node_say"), nullptr);
    phrase(1);
    eng::Node* said = s->getSeatWidget(0)->getChildByName("Node_say");
    ASSERT_NE(said, nullptr);
    std::string plain;
    for (RichItem* item : dynamic_cast<RichTextUI*>(said->getChildByName("RichText_say"))->getElements())
        if (auto* t = dynamic_cast<RichItemText*>(item)) plain += t->getText();
    // The phrase travels as a number and is looked up in the loaded list on arrival, so the bubble
    // must hold the text stored under 1.
    EXPECT_EQ(plain, s->getPreWords().at(1));
    // The own bubble is the same picture in the own message layer.
    auto chat = packet(904);
    auto& c = chat.Body<CSProto::CMD_CHATSC>();
    c.tableLine = 1;
    c.senderObjId = kSelf;
    c.text.Assign(zjh::encodeText("mine"));
    inject(chat);
    eng::Node* own = s->findNode("Panel_msgmine")->getChildByName("Node_say");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getPosition(), eng::Vec2(20, 40));
    EXPECT_NE(own->getChildByName("Image_bubble"), nullptr);
}

// The own display and the seat widgets use the same node names in one tree. A search that went
// into a seat widget first would draw the own VIP mark or bet on an opponent, so each name is
// checked on both sides.
TEST_F(ThreeCardsSceneTest, TheOwnDisplayNeverWritesIntoTheSeatWidgetsNodesOfTheSameName) {
    // Set before enter(), so that the scene already draws the VIP mark when it is built.
    DataManager::getInstance()->setVipLv(4);
    ThreeCardsScene* s = enter(2);
    seat({{81, 3}});
    s->setBetCoint(300);
    ZJHPlayerUI* w = s->getSeatWidget(0);
    eng::Node* info = s->findNode("Panel_info");
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(info, "Image_vipbg")->isVisible());
    EXPECT_FALSE(w->findNode("Image_vipbg")->isVisible());
    // The parent tells the two nodes of this name apart: the own one hangs directly under the root
    // panel.
    EXPECT_EQ(s->findNode("Panel_betcoin")->getParent()->getName(), "Panel_root");
    EXPECT_TRUE(s->findNode("Panel_betcoin")->isVisible());
    EXPECT_FALSE(w->findNode("Panel_betcoin")->isVisible());
    // The own bet's icon, gap and amount sit side by side, centred in their panel.
    eng::Node* bet = s->findNode("Panel_betcoin");
    eng::Node* icon = bet->getChildByName("Image_icon");
    eng::Node* amount = bet->getChildByName("Label_betcoin");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(amount, nullptr);
    // A node's position is its anchor point, so the edges are found from it: the left one is x
    // minus anchor times width, the right one x plus the rest of the width.
    const float left = icon->getPositionX() - icon->getAnchorPoint().x * icon->getContentSize().width;
    const float right =
        amount->getPositionX() + (1 - amount->getAnchorPoint().x) * amount->getContentSize().width;
    // Equal room on both sides means that icon, gap and amount are centred as one group, whatever
    // the width of the number.
    EXPECT_NEAR(left, bet->getContentSize().width - right, 0.01);
    // The fixture does not reset the VIP level, so the test puts it back itself.
    DataManager::getInstance()->setVipLv(0);
}

// A portrait is loaded from the net, so naming the same picture again must not ask for it a second
// time. An empty name hides the frame and lets the default picture behind it be seen.
TEST_F(ThreeCardsSceneTest, SeatPortraitsAreAppliedOncePerNameAndOpenTheConsoleInModeratorMode) {
    ThreeCardsScene* s = enter(2);
    seat({{81, 3}});
    ZJHPlayerUI* w = s->getSeatWidget(0);
    WebImageSprite* portrait = w->getPortrait();
    ASSERT_NE(portrait, nullptr);
    eng::Node* frame = portrait->getParent();
    EXPECT_EQ(frame->getName(), "Panel_portait");
    // The default picture stays behind the portrait's frame, which an empty name hides.
    EXPECT_EQ(w->findNode("Image_portaitdef")->getLocalZOrder(), -2);
    EXPECT_FALSE(frame->isVisible());
    // The downloader is shared and may have counted requests already, so the test compares with
    // the count at this point.
    const int before = ImageDownloader::getInstance()->getRequestCount();
    w->setPlayerPortait("a.png");
    w->setPlayerPortait("a.png");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(ImageDownloader::getInstance()->getRequestCount(), before + 1);
    w->setPlayerPortait("");
    EXPECT_FALSE(frame->isVisible());
    // A reset forgets the last name. Setting an empty one afterwards must still leave the frame
    // hidden.
    w->reset();
    w->setPlayerPortait("");
    EXPECT_FALSE(frame->isVisible());
    // The table's own portrait panels show the own picture (none here: hidden), defaults behind.
    eng::Node* info = s->findNode("Panel_info");
    for (const char* def : {"Image_portaitdef", "Image_portaitminedef"})
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(info, def)->getLocalZOrder(), -2) << def;
    for (const char* panel : {"Panel_portait", "Panel_portait_mine"}) {
        eng::Node* p = NodeHelper::GetChildByNameRecursion(info, panel);
        EXPECT_EQ(p->getChildrenCount(), 1u) << panel;
        EXPECT_FALSE(p->isVisible()) << panel;
    }
    // A tap on the portrait opens the moderator console on the player, only in moderator mode.
    int opened = 0;
    // The entry point of the console is kept and put back at the end, because the registry is
    // shared and the replacement holds a reference to the local counter.
    auto saved = ServiceRegistry::get().hall.createGMUI;
    ServiceRegistry::get().hall.createGMUI = [&opened](long long id, const std::string& name, int vip,
                                                       const std::string& text) -> eng::Node* {
        // The console gets the player's born id and name as seat() sent them. The stub returns no
        // node, so nothing is opened in the scene.
        EXPECT_EQ(id, 9081);
        EXPECT_EQ(name, "p81");
        EXPECT_EQ(vip, 0);
        EXPECT_EQ(text, "");
        ++opened;
        return nullptr;
    };
    auto* panel = dynamic_cast<eng::ui::Widget*>(frame);
    // The frame is hidden without a portrait and is shown here so that it can be tapped. Moderator
    // mode is off, so the first tap must not open anything.
    frame->setVisible(true);
    ASSERT_TRUE(eng::ui::simulateClick(panel));
    EXPECT_EQ(opened, 0);
#if defined(HC_DEV_SWITCHES)
    // The switch file is looked for on the storage path that the Java side reports, so that call
    // is answered with a directory of this test before the file is read again.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", dir_ + "sd");
    std::filesystem::create_directories(dir_ + "sd");
    writeFile("sd/game_debug.ini", "[switch]\nisGM=true\n");
    DebugHelper::getInstance()->reloadForTest();
    DebugHelper::getInstance()->enableGM();
    ASSERT_TRUE(DebugHelper::getInstance()->isGM());
    ASSERT_TRUE(eng::ui::simulateClick(panel));
    EXPECT_EQ(opened, 1);
    // The switch lives in a shared object and would stay on for later tests.
    DebugHelper::getInstance()->disabelGM();
#endif
    ServiceRegistry::get().hall.createGMUI = saved;
}

// The field keeps the raw text, and a second node draws it as rich text with a cursor after it.
// Every change, whether typed, deleted or cleared by the echo, has to reach both, and both are
// seen only while the field has the keyboard.
TEST_F(ThreeCardsSceneTest, TheChatInputShowsItsTextAsMarkUpWithACursorAndKeepsItsLimit) {
    ThreeCardsScene* s = enter(2);
    auto* field = dynamic_cast<eng::ui::TextField*>(s->findNode("TextField_chat_input"));
    ASSERT_NE(field, nullptr);
    eng::Node* cursor = field->getChildByName("cursor");
    auto* preview = dynamic_cast<RichTextUI*>(s->findNode("Panel_inputname")->getChildByName("chatcellbg"));
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(preview->getContentSize(), eng::Size(field->getContentSize().width, 100));
    s->showChatFrame();
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(cursor->isVisible());
    eng::IMEDispatcher::getInstance()->dispatchInsertText("hi");
    EXPECT_EQ(field->getString(), "hi");
    ASSERT_FALSE(preview->getElements().empty());
    EXPECT_GT(cursor->getPositionX(), 0.f);
    // The cursor stands where the drawn text ends, measured on the rich text and not on the raw
    // string.
    EXPECT_FLOAT_EQ(cursor->getPositionX(), preview->getRealitySize().width);
    const float twoLetters = cursor->getPositionX();
    // The field's tag is its limit: the field cuts an insertion to the room left, and an insertion
    // that would still pass the limit is refused whole.
    field->setMaxLengthEnabled(false);
    eng::IMEDispatcher::getInstance()->dispatchInsertText(
        std::string(static_cast<size_t>(field->getTag()), 'x'));
    EXPECT_EQ(field->getString(), "hi");
    // With the limit switched on, the field cuts the insertion itself: two characters are there,
    // so the tag minus 2 still fit and the length ends exactly at the tag.
    field->setMaxLengthEnabled(true);
    field->setMaxLength(field->getTag());
    eng::IMEDispatcher::getInstance()->dispatchInsertText(
        std::string(static_cast<size_t>(field->getTag()), 'y'));
    EXPECT_EQ(field->getStringLength(), field->getTag());
    field->setString("hi");
    field->attachWithIME();
    eng::IMEDispatcher::getInstance()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "h");
    // The cursor follows the text back: one letter is narrower than two.
    EXPECT_LT(cursor->getPositionX(), twoLetters);
    // The echo of the own line empties the field and the preview.
    auto chat = packet(904);
    auto& c = chat.Body<CSProto::CMD_CHATSC>();
    c.tableLine = 1;
    c.senderObjId = kSelf;
    c.ownLine = 1;
    c.text.Assign(zjh::encodeText("h"));
    inject(chat);
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(preview->getElements().empty());
    EXPECT_FLOAT_EQ(cursor->getPositionX(), 0.f);
    field->detachWithIME();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(cursor->isVisible());
}

// The server may answer a kick with a question and its price. The scene shows that text in a
// message box, and agreeing sends the same kick again with the confirm mark set.
TEST_F(ThreeCardsSceneTest, AKickAnswerAskingForConfirmationResendsTheKickConfirmed) {
    ThreeCardsScene* s = enter(2);
    seat({{91, 3}});
    s->getSeatWidget(0)->onTouch(s->getSeatWidget(0));
    ASSERT_TRUE(shown(s, "Panel_kick"));
    // The entries of the kick panel carry the index of their seat panel as tag, so tag 0 belongs
    // to the player on seat 3.
    eng::Node* kick = s->findNode("Panel_kick")->getChildByTag(0);
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(kick, "Button_kick"))));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1518);
    // The kick names the player by born id, 9091 for object id 91.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_KICKPLAYERCS>().player, 9091);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_KICKPLAYERCS>().confirm, 0);
    auto answer = packet(1518);
    auto& a = answer.Body<CSProto::CMD_ZJH_DO_KICKPLAYERSC>();
    a.result = 0;
    a.notice.Assign("kick him for 100 diamonds?");
    a.player = 9091;
    inject(answer);
    EXPECT_FALSE(shown(s, "Panel_kick"));
    // The box is a direct child of the scene, so its children are searched for it. The loop keeps
    // the last one found.
    MsgBoxUI* box = nullptr;
    for (eng::Node* child : s->getChildren())
        if (auto* b = dynamic_cast<MsgBoxUI*>(child)) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getRichContent(), "kick him for 100 diamonds?");
    box->pressButton(MsgBoxUI::kOk);
    sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    // The first request had 0 here. This mark is what tells the server that the price was
    // accepted.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_KICKPLAYERCS>().confirm, 1);
}

// Both item buttons open the same panel with a different frame in it, so opening one has to hide
// the other. All of this stays on the client and no request goes out.
TEST_F(ThreeCardsSceneTest, EachItemButtonShowsItsOwnPropFrameAndTheCloseButtonHidesThePanel) {
    ThreeCardsScene* s = enter(2);
    sentPackets();
    EXPECT_FALSE(shown(s, "Panel_prop"));
    // The item buttons are hidden in every status; shown here only to be tapped.
    s->showItemBtns();
    struct Row {
        const char* button;
        bool first, second;
    };
    // The first button comes again as the third row, to see that the second frame does not stay
    // visible once it has been shown.
    const Row rows[] = {{"Button_zjh_jinzhi", true, false},
                        {"Button_zjh_jiabei", false, true},
                        {"Button_zjh_jinzhi", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(s->findNode(row.button))));
        EXPECT_TRUE(shown(s, "Panel_prop"));
        EXPECT_EQ(shown(s, "Image_prop_frame_2_1"), row.first);
        EXPECT_EQ(shown(s, "Image_prop_frame_2_2"), row.second);
        ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(s->findNode("Button_prop_close"))));
        EXPECT_FALSE(shown(s, "Panel_prop"));
    }
    // Opens the panel directly by frame number after it was closed; the frame shown last, the
    // first one, has to give way.
    s->showPropFrame(ThreeCardsScene::kPropFrame2);
    EXPECT_TRUE(shown(s, "Panel_prop"));
    EXPECT_FALSE(shown(s, "Image_prop_frame_2_1"));
    EXPECT_TRUE(shown(s, "Image_prop_frame_2_2"));
    EXPECT_TRUE(sentPackets().empty());
}

}  // namespace
