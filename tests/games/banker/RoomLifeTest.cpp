// The life the four rooms on RoomShape share, one row a room: the status dispatch through each
// room's table of handlers (the buttons follow the status, a status without a handler only takes
// them), the frame's local close at the close lead, the tutorial built once however often the room
// is entered, and the banker list's opening and closing in the rooms that have one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "core/DataManager.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "games/banker/BigWheelScene.h"
#include "games/banker/CarScene.h"
#include "games/banker/RoomShape.h"
#include "games/banker/SharkScene.h"
#include "games/banker/SlotScene.h"
#include "ui/NewGuide.h"
#include "ui/NodeHelper.h"

namespace {

// One room: its name, how it is entered with a round open for bets (30 s left), its statuses.
struct Room {
    // Must match the name the room itself writes into its trace, because the status test builds
    // the expected trace line from this string.
    const char* name;
    // Builds its own enter message on every call, so a room can be entered afresh in each test
    // without anything left over from the last one.
    std::function<banker::RoomShape*()> enterBetting;
    // Each scene numbers its statuses with its own constants. They are held as plain ints so that
    // one test body can compare them with getStatus() through the shared base.
    int waiting, betting, closed, roundIdError;
    // The status the close's countdown leads to.
    int afterClose;
    // When false, the room is expected to have no Panel_bankerlistmask, and the rest of the banker
    // list test is passed over.
    bool hasBankerList;
};

// Runs each test body over the rows of rooms(), reaching the scenes only through RoomShape, so a
// new room needs a new row and no new test.
class RoomLifeTest : public bankertest::RoomFixture {
protected:
    // The base fixture is set up first and the player is laid over it: a fixed account key, ample
    // coins, and constant callbacks for level, id and name, so that no check depends on changing
    // player data.
    void SetUp() override {
        RoomFixture::SetUp();
        DataManager::getInstance()->setAccUniqKey("life1");
        auto& p = banker::playerFacts();
        p.coins = [] { return 100000000LL; };
        p.vipLevel = [] { return 3; };
        p.objectId = [] { return 42u; };
        p.name = [] { return std::string("player"); };
    }

    // Built on the first call and kept for the whole program, so the reference stays valid. The
    // rows hold only constants and lambdas without captures, so tests can share them.
    static const std::vector<Room>& rooms() {
        static const std::vector<Room> all = {
            {"SlotScene",
             [] {
                 // The empty braces zero every field of the message, so what is not set below is
                 // known to be zero. The other rows rely on the same.
                 CSProto::CMD_VELKORA_ENTERDATASC m{};
                 m.mapId = 3001;
                 m.state.roundIndex = 500;
                 m.state.status = 1;
                 m.state.countdown = 30;
                 m.bettingAllowed = 1;
                 return enter<SlotScene>(m);
             },
             SlotScene::kWaiting, SlotScene::kBetting, SlotScene::kBetClosed, SlotScene::kRoundIdError,
             SlotScene::kRolling, true},
            {"SharkScene",
             [] {
                 CSProto::CMD_SHARK_ENTERDATASC m{};
                 m.mapId = 801;
                 m.state.roundIndex = 500;
                 m.state.status = 1;
                 m.state.countdown = 30;
                 m.bettingAllowed = 1;
                 return enter<SharkScene>(m);
             },
             SharkScene::kWaiting, SharkScene::kBetting, SharkScene::kBetClosed, SharkScene::kRoundIdError,
             SharkScene::kRolling, true},
            {"CarScene",
             [] {
                 CSProto::CMD_CAR_ENTERDATASC m{};
                 m.mapId = 601;
                 m.state.roundIndex = 500;
                 m.state.status = 1;
                 m.state.countdown = 30;
                 return enter<CarScene>(m);
             },
             CarScene::kStart, CarScene::kBetting, CarScene::kBetClosed, CarScene::kRoundIdError,
             CarScene::kRolling, false},
            {"BigWheelScene",
             [] {
                 // The wheel's message differs in shape from the others: it carries a room id
                 // besides the map id, and its round data sits in round.roundId where the others
                 // use state.roundIndex.
                 CSProto::CMD_LOTTERY_ENTERSC m{};
                 m.mapId = 201;
                 m.roomId = 201;
                 m.round.roundId = 500;
                 m.round.status = 1;
                 m.round.countdown = 30;
                 return enter<BigWheelScene>(m);
             },
             BigWheelScene::kWaiting, BigWheelScene::kBetting, BigWheelScene::kBetClosed,
             BigWheelScene::kRoundIdError, BigWheelScene::kWheelOpen, false},
        };
        return all;
    }

    // Gives null both when no node has the name and when the node is not a Widget, so callers must
    // check before use.
    static eng::ui::Widget* widget(banker::RoomShape* room, const char* name) {
        return dynamic_cast<eng::ui::Widget*>(room->named(name));
    }
    // A missing node counts as not shown. An expected false therefore proves little by itself; the
    // expected true on the same panel elsewhere in the test shows that the panel exists.
    static bool shown(banker::RoomShape* room, const char* name) {
        eng::Node* n = room->named(name);
        return n && n->isVisible();
    }
    // Looks only among the room's direct children and returns a single match, which is why the
    // tutorial test also counts the children by tag.
    static NewGuide* guideOf(banker::RoomShape* room) {
        return dynamic_cast<NewGuide*>(room->getChildByTag(NewGuide::kTag));
    }
};

// Drives one room through betting, closed, betting again and a status without a handler. The
// return to betting matters for the last step: the buttons must be on beforehand for their going
// off to prove anything.
TEST_F(RoomLifeTest, EachStatusRunsItsHandlerAndTheButtonsFollowIt) {
    for (const Room& r : rooms()) {
        SCOPED_TRACE(r.name);
        // SetUp runs once per test, not once per row, so the director has to be reset here to keep
        // the previous room from lingering into this one.
        director()->reset();
        trace.clear();
        banker::RoomShape* room = r.enterBetting();
        ASSERT_NE(room, nullptr);
        // A failed ASSERT leaves the whole test, so later rooms are not tried; the scoped trace
        // names the room at which it stopped.
        ASSERT_EQ(room->getStatus(), r.betting);
        // Guards the front() below, which is undefined on an empty vector.
        ASSERT_FALSE(room->betButtons().empty());
        eng::ui::Button* first = room->betButtons().front();
        // Betting: the board takes taps and the roll mask is gone.
        EXPECT_TRUE(first->isEnabled());
        EXPECT_FALSE(shown(room, "Panel_rollmask"));

        // The close: the handler's trace line, the mask over the board, the buttons off.
        room->setStatus(r.closed);
        EXPECT_EQ(room->getStatus(), r.closed);
        // Only the last trace line is compared, so the handler's status line has to be the final
        // thing written by setStatus. For the first row it reads "room SlotScene status " followed
        // by the value of kBetClosed.
        EXPECT_EQ(trace.back(), std::string("room ") + r.name + " status " + std::to_string(r.closed));
        EXPECT_FALSE(first->isEnabled());
        EXPECT_TRUE(shown(room, "Panel_rollmask"));

        // Betting again: the handler takes the next round and the buttons come back.
        room->setStatus(r.betting);
        EXPECT_TRUE(first->isEnabled());
        EXPECT_FALSE(shown(room, "Panel_rollmask"));

        // A status without a handler only takes the buttons.
        room->setStatus(r.roundIdError);
        EXPECT_EQ(room->getStatus(), r.roundIdError);
        EXPECT_FALSE(first->isEnabled());
    }
}

// No round end is sent here, so the change of status has to come from the room's own frames as
// time passes.
TEST_F(RoomLifeTest, TheFrameClosesBettingAtTheCloseLeadNotBefore) {
    for (const Room& r : rooms()) {
        SCOPED_TRACE(r.name);
        director()->reset();
        banker::RoomShape* room = r.enterBetting();
        ASSERT_NE(room, nullptr);
        ASSERT_EQ(room->getStatus(), r.betting);
        ASSERT_TRUE(stepToJustBeforeClose(room->betDeadline()));
        // Together with the check after the short run below, this brackets the close: still
        // betting just before the lead, closed no more than 0.3 s later.
        EXPECT_EQ(room->getStatus(), r.betting);
        runSeconds(0.3);
        EXPECT_EQ(room->getStatus(), r.closed);
        // The countdown shows during the close; at its end the room goes on.
        EXPECT_TRUE(shown(room, "Panel_countdown"));
        // Waits for any status other than closed, not for the expected one, so a room that goes on
        // to the wrong status is reported with its value by the next check.
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() != r.closed; }, 5 * 60));
        EXPECT_EQ(room->getStatus(), r.afterClose);
        EXPECT_FALSE(shown(room, "Panel_countdown"));
    }
}

TEST_F(RoomLifeTest, TheTutorialIsBuiltOnceHoweverOftenTheRoomIsEntered) {
    for (const Room& r : rooms()) {
        SCOPED_TRACE(r.name);
        director()->reset();
        // Stored settings are cleared for each room, so nothing saved while an earlier room ran
        // can decide whether this one shows its tutorial.
        eng::UserDefault::getInstance().reset();
        banker::RoomShape* room = r.enterBetting();
        ASSERT_NE(room, nullptr);
        NewGuide* guide = guideOf(room);
        ASSERT_NE(guide, nullptr);
        EXPECT_TRUE(guide->isVisible());
        // Leaving and coming back keeps the tutorial that stands, it builds no other.
        room->onExit();
        // Both hooks are called on the same room object, so its children persist and a second
        // build would leave either a new pointer or an extra child.
        room->onEnter();
        EXPECT_EQ(guideOf(room), guide);
        int guides = 0;
        // The pointer check alone would miss a second guide added behind the first, since the
        // lookup returns one match; counting the tag catches it.
        for (eng::Node* child : room->getChildren()) guides += child->getTag() == NewGuide::kTag ? 1 : 0;
        EXPECT_EQ(guides, 1);
    }
}

TEST_F(RoomLifeTest, TheBankerListOpensOnTheBankerPanelAndClosesOnItsMask) {
    for (const Room& r : rooms()) {
        SCOPED_TRACE(r.name);
        director()->reset();
        banker::RoomShape* room = r.enterBetting();
        ASSERT_NE(room, nullptr);
        eng::ui::Widget* mask = widget(room, "Panel_bankerlistmask");
        if (!r.hasBankerList) {
            EXPECT_EQ(mask, nullptr);
            continue;
        }
        ASSERT_NE(mask, nullptr);
        // The search starts inside Panel_bankerlist, so a node of the same name elsewhere in the
        // room is not picked up.
        auto* noBanker = dynamic_cast<eng::ui::Widget*>(
            NodeHelper::GetChildByNameRecursion(room->named("Panel_bankerlist"), "Panel_nobanker"));
        ASSERT_NE(noBanker, nullptr);
        // Made visible by hand so that the click does not depend on whether the room currently
        // shows this panel.
        noBanker->setVisible(true);
        EXPECT_FALSE(mask->isVisible());
        ASSERT_TRUE(eng::ui::simulateClick(noBanker));
        // The opening may take some frames, so the test steps until the mask appears, whereas the
        // closing below is checked with no frame in between.
        ASSERT_TRUE(stepUntil([&] { return mask->isVisible(); }, 5 * 60));
        EXPECT_TRUE(noBanker->isTouchEnabled());
        ASSERT_TRUE(eng::ui::simulateClick(mask));
        EXPECT_FALSE(mask->isVisible());
        // Time is let pass after the close so that anything still running from the opening would
        // have the chance to bring the mask back.
        runSeconds(3);
        EXPECT_FALSE(mask->isVisible());
        EXPECT_TRUE(noBanker->isTouchEnabled());
        // The tip names the sign-up minimum in the room's own words.
        auto* tip = dynamic_cast<eng::ui::Text*>(room->named("Label_nobankeralert"));
        ASSERT_NE(tip, nullptr);
        EXPECT_FALSE(tip->getString().empty());
    }
}

// A round end the room applies, during betting and while the room waited through the round.
struct RoundEndRow {
    const char* name;
    // Entered on round 500 with the server's status (1: 30 s of betting left, 0: waiting).
    std::function<banker::RoomShape*(int serverStatus)> enter;
    // Takes the base pointer and casts it down, because each scene's onRoundEnd has its own
    // message type.
    std::function<void(banker::RoomShape*)> roundEnd;
    int closed;
    // The status the room reaches with the result in hand.
    int known;
};

// Inherits the player setup and helpers, and adds rows that pair an entry with the round end for
// the same round.
class RoomRoundEndTest : public RoomLifeTest {
protected:
    // Returned by value and rebuilt on each call; the range-for in the tests keeps the temporary
    // alive for the length of its loop.
    static std::vector<RoundEndRow> rows() {
        return {
            {"SlotScene",
             [](int status) {
                 CSProto::CMD_VELKORA_ENTERDATASC m{};
                 m.mapId = 3001;
                 m.state.roundIndex = 500;
                 m.state.status = static_cast<uint8_t>(status);
                 m.state.countdown = 30;
                 m.bettingAllowed = 1;
                 return enter<SlotScene>(m);
             },
             [](banker::RoomShape* room) {
                 CSProto::CMD_VELKORA_ROUND_ENDSC m{};
                 m.state.roundIndex = 500;
                 m.state.status = 1;
                 m.state.countdown = 40;
                 m.result = 1;
                 // The cast is unchecked, so the enter and roundEnd of one row must name the same
                 // scene.
                 static_cast<SlotScene*>(room)->onRoundEnd(m);
             },
             SlotScene::kBetClosed, SlotScene::kResultKnown},
            {"SharkScene",
             [](int status) {
                 CSProto::CMD_SHARK_ENTERDATASC m{};
                 m.mapId = 801;
                 m.state.roundIndex = 500;
                 m.state.status = static_cast<uint8_t>(status);
                 m.state.countdown = 30;
                 m.bettingAllowed = 1;
                 return enter<SharkScene>(m);
             },
             [](banker::RoomShape* room) {
                 CSProto::CMD_SHARK_ROUND_ENDSC m{};
                 m.state.roundIndex = 500;
                 m.state.status = 1;
                 m.state.countdown = 40;
                 // The tests check which status the room reaches, not which result it shows.
                 m.result = 53;
                 static_cast<SharkScene*>(room)->onRoundEnd(m);
             },
             SharkScene::kBetClosed, SharkScene::kResultKnown},
            {"CarScene",
             [](int status) {
                 CSProto::CMD_CAR_ENTERDATASC m{};
                 m.mapId = 601;
                 m.state.roundIndex = 500;
                 m.state.status = static_cast<uint8_t>(status);
                 m.state.countdown = 30;
                 return enter<CarScene>(m);
             },
             [](banker::RoomShape* room) {
                 CSProto::CMD_CAR_ROUND_ENDSC m{};
                 m.state.roundIndex = 500;
                 m.state.status = 1;
                 m.state.countdown = 40;
                 m.result = 71;
                 static_cast<CarScene*>(room)->onRoundEnd(m);
             },
             CarScene::kBetClosed, CarScene::kStopping},
            {"BigWheelScene",
             [](int status) {
                 CSProto::CMD_LOTTERY_ENTERSC m{};
                 m.mapId = 201;
                 m.roomId = 201;
                 m.round.roundId = 500;
                 m.round.status = static_cast<uint8_t>(status);
                 m.round.countdown = 30;
                 return enter<BigWheelScene>(m);
             },
             [](banker::RoomShape* room) {
                 CSProto::CMD_LOTTERY_ROUND_ENDSC m{};
                 m.round.roundId = 500;
                 m.round.status = 1;
                 m.round.countdown = 40;
                 m.result = 1;
                 static_cast<BigWheelScene*>(room)->onRoundEnd(m);
             },
             BigWheelScene::kBetClosed, BigWheelScene::kWheelStopping},
        };
    }
};

TEST_F(RoomRoundEndTest, DuringBettingTheRoomClosesAtOnceAndRollsToTheResultAfterTheCountdown) {
    for (const RoundEndRow& r : rows()) {
        SCOPED_TRACE(r.name);
        director()->reset();
        banker::RoomShape* room = r.enter(1);
        ASSERT_NE(room, nullptr);
        ASSERT_EQ(room->getStatus(), room->bettingStatus());
        eng::ui::Button* first = room->betButtons().front();
        r.roundEnd(room);
        // No frame has run since the round end, and the room was entered with 30 s left, so the
        // close here comes from the message and not from the countdown.
        EXPECT_EQ(room->getStatus(), r.closed);
        EXPECT_FALSE(first->isEnabled());
        ASSERT_TRUE(stepUntil([&] { return room->getStatus() == r.known; }, 6 * 60));
        EXPECT_TRUE(shown(room, "Panel_rollmask"));
    }
}

TEST_F(RoomRoundEndTest, ARoomThatWaitedThroughTheRoundRollsToItsResult) {
    for (const RoundEndRow& r : rows()) {
        SCOPED_TRACE(r.name);
        director()->reset();
        banker::RoomShape* room = r.enter(0);
        ASSERT_NE(room, nullptr);
        // Server status 0 must leave the room in its own status 0, before any result arrives.
        ASSERT_EQ(room->getStatus(), 0);
        r.roundEnd(room);
        // A single frame has to be enough: with no betting to close, the room reaches the result
        // without the closing countdown that the test above waits through.
        runFrames(1);
        EXPECT_EQ(room->getStatus(), r.known);
        EXPECT_FALSE(room->betButtons().front()->isEnabled());
    }
}

}  // namespace
