// The betting rooms' glue, one table per component with a row per room: the five descriptions, the board
// wire (the bytes of a send, the server lists it refuses, the pending send at the close and at a
// round end, the round end delivered twice), the chat feed's release statuses, the settlement's
// big-winner box offset and the widget table.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "games/banker/BankerPanel.h"
#include "games/banker/BankerQueue.h"
#include "games/banker/BetBook.h"
#include "games/banker/BigWheelScene.h"
#include "games/banker/BoardWire.h"
#include "games/banker/CarScene.h"
#include "games/banker/ChatFeed.h"
#include "games/banker/LightRing.h"
#include "games/banker/LightRunner.h"
#include "games/banker/RingShow.h"
#include "games/banker/RoomDescription.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/RoomShape.h"
#include "games/banker/RoomText.h"
#include "games/banker/Settlement.h"
#include "games/banker/SharkScene.h"
#include "games/banker/SlotScene.h"
#include "games/banker/WidgetTable.h"
#include "platform/AnalyticsSink.h"
#include "proto/msg/Records.h"
#include "ui/MsgBoxUI.h"

namespace {

using banker::RoomDescription;
using banker::RoomId;
using banker::RoundCheck;

// The name comes straight from the description table. It labels the failing row and is also built
// into the expected trace lines, so these follow the table if a room is renamed.
const char* nameOf(RoomId id) {
    return banker::roomDescription(id).name;
}

// The rows repeat the table by hand, so a changed description fails here until its row is changed
// too. Their order is free, since each looks its room up by id, but their number must equal the
// table's.
TEST(RoomDescriptionTable, EachRoomDescribesItselfOnce) {
    // firstWire and lastWire are the wire ids of the first and last area, not the smallest and
    // largest: the wheel's seven areas begin at 5 and end at 8, with 1 at area 2. In tutorialBit
    // and bankerNameWidth the values -1 and 0 occur for rooms that have no such bit or width.
    struct Row {
        RoomId room;
        const char* name;
        const char* requests;
        int areas;
        int firstWire, lastWire;
        float boxOffset;
        int betting, closed;
        std::vector<int> release;
        int tutorialBit;
        int settleSeconds;
        bool sendsEmptyBoard;
        int bankerNameWidth;
    } rows[] = {
        {RoomId::Fruit, "SlotScene", "fruit", 8, 31, 38, 30.f, 1, 2, {1}, 3, 7, true, 12},
        {RoomId::Shark, "SharkScene", "shark", 12, 51, 62, 0.f, 2, 3, {1, 2}, 4, 7, false, 20},
        {RoomId::Car, "CarScene", "car", 8, 71, 78, -36.f, 1, 2, {1}, 5, 7, false, 0},
        {RoomId::BigWheel, "BigWheelScene", "wheel", 7, 5, 8, 60.f, 1, 2, {1}, 2, 0, true, 0},
        {RoomId::BullFight, "HBullFightScene", "bull", 4, 0, 3, 0.f, 1, 3, {1}, -1, 0, true, 0},
    };
    // A room added to the table without a row here stops the test at once.
    ASSERT_EQ(banker::allRoomDescriptions().size(), std::size(rows));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const RoomDescription& s = banker::roomDescription(r.room);
        // Addresses are compared, not contents: the list has to hold the very object the lookup
        // returns, at the index given by the numeric value of the room id. Reordering either the
        // ids or the list breaks this.
        EXPECT_EQ(banker::allRoomDescriptions()[static_cast<size_t>(r.room)], &s);
        EXPECT_STREQ(s.name, r.name);
        EXPECT_STREQ(s.requestsKey, r.requests);
        EXPECT_EQ(s.areas, r.areas);
        // This is fatal because the checks below take the last area from the row and would
        // otherwise compare the wrong ends.
        ASSERT_EQ(static_cast<int>(s.wireIds.size()), r.areas);
        EXPECT_EQ(s.wireOf(0), r.firstWire);
        EXPECT_EQ(s.wireOf(r.areas - 1), r.lastWire);
        // One step outside either end gives -1 instead of reading past the list. For the fruit
        // room that means areas -1 and 8.
        EXPECT_EQ(s.wireOf(-1), -1);
        EXPECT_EQ(s.wireOf(r.areas), -1);
        // The round trip also proves that no two areas share a wire id: the reverse lookup can
        // name just one of them, so the other would fail.
        for (int a = 0; a < r.areas; ++a) EXPECT_EQ(s.areaOfWire(s.wireOf(a)), a);
        EXPECT_EQ(s.areaOfWire(99), -1);
        EXPECT_FLOAT_EQ(s.bigWinnerOffset, r.boxOffset);
        EXPECT_EQ(s.statuses.betting, r.betting);
        EXPECT_EQ(s.statuses.closed, r.closed);
        // The range runs past both ends of the statuses named in the rows, so a status wrongly
        // counted as releasing shows up as well. The shark is expected to answer true at 1 and 2
        // and false at the other twelve values.
        for (int st = -1; st <= 12; ++st)
            EXPECT_EQ(s.releasesDelayed(st),
                      std::find(r.release.begin(), r.release.end(), st) != r.release.end())
                << "status " << st;
        EXPECT_EQ(s.tutorialBit, r.tutorialBit);
        EXPECT_EQ(s.settleSeconds, r.settleSeconds);
        EXPECT_EQ(s.sendsOnZero, r.sendsEmptyBoard);
        EXPECT_EQ(s.bankerNameWidth, r.bankerNameWidth);
    }
}

// A board wire on a host node of a running scene, with the room's requests recorded.
class BoardWireTest : public bankertest::RoomFixture {
protected:
    // One recorded bet request. The defaulted comparison covers the ids, the amounts, the unit and
    // the round together, so a single check compares a whole send.
    struct Sent {
        std::vector<int> ids;
        std::vector<long long> amounts;
        int unit;
        uint32_t round;
        bool operator==(const Sent&) const = default;
    };
    // Everything one wire needs. The wire works on the book next to it and its callbacks capture
    // this object, so a Board must stay at its address, which is why it is handed out by
    // unique_ptr. The book is declared before the wire because members are built in declaration
    // order and the wire is given the book.
    struct Board {
        const RoomDescription& desc;
        banker::BetBook book;
        // The callbacks read betting and round at the moment of each call, so a test can close the
        // betting or move to another round after the wire has been built.
        bool betting = true;
        uint32_t round = 40;
        int errors = 0;
        banker::BoardWire wire;
        // The four callbacks are, in order, the current round, the unit (a fixed 3, seen as "unit
        // 3" in the trace), whether betting is open, and the error report, which is only counted
        // here.
        Board(const RoomDescription& s, eng::Node* host, banker::SendTiming timing)
            : desc(s),
              book(banker::BetBookConfig{s.areas}),
              wire(s, book, host,
                   {[this] { return round; }, [] { return 3; }, [this] { return betting; },
                    [this] { ++errors; }},
                   timing) {}
    };

    void SetUp() override {
        RoomFixture::SetUp();
        host = runScene();
    }
    // Makes a new board for a room and puts recorders in place of the requests stored under that
    // room's key. It also empties both records, so each row counts its sends and reports from
    // zero; a second board made in the middle of a row would lose what was recorded before it.
    std::unique_ptr<Board> board(RoomId id) {
        const RoomDescription& s = banker::roomDescription(id);
        auto& r = banker::roomRequests(s.requestsKey);
        r = {};
        // The ids and amounts come as bare pointers with a count, so the recorder copies n of each
        // and does not depend on the caller's arrays afterwards.
        r.bet = [this](const int* ids, const long long* amounts, int n, uint8_t unit, uint32_t round) {
            sent.push_back(
                {std::vector<int>(ids, ids + n), std::vector<long long>(amounts, amounts + n), unit, round});
        };
        // Only the code and the round are kept; the other five arguments are not checked by these
        // tests.
        r.roundIdError = [this](uint16_t code, uint32_t round, uint8_t, uint8_t, uint8_t, uint32_t,
                                uint32_t) {
            reports.push_back({code, round});
        };
        sent.clear();
        reports.clear();
        // Sends within 1 s of the last one wait 0.3 s (0.6 s above 10 s left).
        return std::make_unique<Board>(s, host, banker::SendTiming{1.0, 0.6, 0.3, 10});
    }
    static std::vector<RoomId> rooms() {
        return {RoomId::Fruit, RoomId::Shark, RoomId::Car, RoomId::BigWheel, RoomId::BullFight};
    }

    eng::Node* host = nullptr;
    std::vector<Sent> sent;
    std::vector<std::pair<uint16_t, uint32_t>> reports;
};

// Areas with a positive stake leave as pairs of wire id and amount, in area order. The car's stake
// of 0 on area 1 is dropped, while the bull room sends all four areas: 7 on area 3 goes out as 0,
// 0, 0, 7.
TEST_F(BoardWireTest, ASendCarriesThePositiveAreasByWireIdWithItsTraceLine) {
    struct Row {
        RoomId room;
        std::vector<std::pair<int, long long>> bets;  // area, value
        std::vector<int> ids;
        std::vector<long long> amounts;
        const char* trace;
    } rows[] = {
        {RoomId::Fruit,
         {{0, 100}, {7, 5}},
         {31, 38},
         {100, 5},
         "room SlotScene bet round 40 unit 3 31:100 38:5"},
        {RoomId::Shark, {{2, 500000}}, {53}, {500000}, "room SharkScene bet round 40 unit 3 53:500000"},
        {RoomId::Car,
         {{0, 1}, {1, 0}, {7, 2}},
         {71, 78},
         {1, 2},
         "room CarScene bet round 40 unit 3 71:1 78:2"},
        {RoomId::BigWheel,
         {{2, 9}, {6, 999}},
         {1, 8},
         {9, 999},
         "room BigWheelScene bet round 40 unit 3 1:9 8:999"},
        {RoomId::BullFight,
         {{3, 7}},
         {0, 1, 2, 3},
         {0, 0, 0, 7},
         "room HBullFightScene bet round 40 unit 3 0:0 1:0 2:0 3:7"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        auto b = board(r.room);
        // 1LL << 40 is about 1.1 million million, far above the largest stake in the rows, 500000,
        // and the amounts are expected to leave exactly as they were put in.
        b->book.setShown(1LL << 40);
        for (auto [area, value] : r.bets) b->book.setBet(area, value, 1LL << 40);
        // Cleared after the bets are placed, so the comparison below sees just the line of the
        // send.
        trace.clear();
        EXPECT_TRUE(b->wire.send());
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], (Sent{r.ids, r.amounts, 3, 40}));
        EXPECT_EQ(trace, (std::vector<std::string>{r.trace}));
        // An empty board goes out only in the room that sends every area.
        b->book.clearBets();
        // sendsEveryArea is not the same as sendsOnZero. Fruit and wheel have the second but not
        // the first, so a direct send of their empty board returns false and leaves the count at
        // 1; the bull room sends four zeros and reaches 2.
        const bool everyArea = banker::roomDescription(r.room).sendsEveryArea;
        EXPECT_EQ(b->wire.send(), everyArea);
        EXPECT_EQ(sent.size(), everyArea ? 2u : 1u);
    }
}

// One list carries the four cases at once: a good value, a value below zero, an unknown wire id
// and a zero. Both readers must keep the first and the last and go on past the bad ones in
// between.
TEST_F(BoardWireTest, ServerListsRefuseUnknownAreasAndValuesBelowZero) {
    for (RoomId id : rooms()) {
        const RoomDescription& s = banker::roomDescription(id);
        SCOPED_TRACE(s.name);
        auto b = board(id);
        CSProto::PROPERTY items[4]{};
        items[0] = {static_cast<uint8_t>(s.wireOf(0)), 300};
        items[1] = {static_cast<uint8_t>(s.wireOf(1)), -5};
        // 200 fits the one-byte id but lies above every wire id in the description table, where
        // the highest is 78, so it is unknown in each room.
        items[2] = {200, 7};
        items[3] = {static_cast<uint8_t>(s.wireOf(s.areas - 1)), 0};
        trace.clear();
        // The result holds area indexes, not wire ids: in the fruit room wire 31 comes back as
        // area 0 and wire 38 as area 7. A value of 0 is kept, since the refusal starts below zero.
        auto own = b->wire.readOwn(items, 4);
        ASSERT_EQ(own.size(), 2u);
        EXPECT_EQ(own[0].area, 0);
        EXPECT_EQ(own[0].value, 300);
        EXPECT_EQ(own[1].area, s.areas - 1);
        EXPECT_EQ(own[1].value, 0);
        const std::string room = std::string("room ") + s.name + ": ";
        EXPECT_EQ(trace, (std::vector<std::string>{
                             room + "own bet -5 on area " + std::to_string(s.wireOf(1)) + " refused",
                             room + "own bet on unknown area 200 ignored"}));
        trace.clear();
        // The totals drop the same two entries, but the unknown area leaves no line here, so one
        // trace line is expected where the own bets gave two.
        auto totals = b->wire.readTotals(items, 4);
        EXPECT_EQ(totals.size(), 2u);
        EXPECT_EQ(trace, (std::vector<std::string>{room + "room total -5 on area " +
                                                   std::to_string(s.wireOf(1)) + " refused"}));
        // A null list gives an empty result even though its count says 3.
        EXPECT_TRUE(b->wire.readOwn(nullptr, 3).empty());
    }
}

// Follows one pending send through its two ends: flushed at the close, or dropped by a round end.
// The board is kept through the whole row, so the later steps start from the sends counted before
// them.
TEST_F(BoardWireTest, APendingSendGoesOutAtTheCloseAndAnAppliedRoundEndCancelsIt) {
    for (RoomId id : rooms()) {
        SCOPED_TRACE(nameOf(id));
        auto b = board(id);
        // The time is read once, so both requests fall at the same moment, well inside the
        // one-second window. With 5 s left, not above 10, the second waits 0.3 s.
        const time_t now = eng::Clock::wallSeconds();
        b->book.setBet(0, 10, 1000);
        // The first change goes out at once; the next within the window waits.
        b->wire.requestSend(now, now + 5);
        ASSERT_EQ(sent.size(), 1u);
        b->book.setBet(0, 20, 1000);
        b->wire.requestSend(now, now + 5);
        EXPECT_TRUE(b->wire.pending());
        EXPECT_EQ(sent.size(), 1u);
        // The local close: it goes out now, once.
        b->betting = false;
        // Betting is already closed here and the send still leaves. That is the difference from
        // requestSend, which schedules nothing outside betting; without the flush the last change
        // of the stakes would never reach the server.
        b->wire.flush();
        EXPECT_FALSE(b->wire.pending());
        ASSERT_EQ(sent.size(), 2u);
        // The bull room fills its untouched areas with zeros; the other rooms send the one staked
        // area.
        const std::vector<long long> flushed = banker::roomDescription(id).sendsEveryArea
                                                   ? std::vector<long long>{20, 0, 0, 0}
                                                   : std::vector<long long>{20};
        EXPECT_EQ(sent[1].amounts, flushed);
        // One second is longer than the 0.3 s wait, so a timer left alive by the flush would show
        // as a third send.
        runSeconds(1);
        EXPECT_EQ(sent.size(), 2u);
        // With nothing pending a flush does nothing, so calling it again cannot send the board
        // twice.
        b->wire.flush();
        EXPECT_EQ(sent.size(), 2u);

        // Pending again (betting), then the round end in whatever status: nothing more leaves.
        for (bool bettingAtEnd : {true, false}) {
            // Both passes must end alike: an applied round end cancels the send whether or not
            // betting is still open.
            SCOPED_TRACE(bettingAtEnd ? "round end while betting" : "round end after the close");
            b->betting = true;
            b->book.setBet(0, 30, 1000);
            // The first of the two requests may go out at once, as a second has passed since the
            // last send; the second request then falls inside the new window. Either way one send
            // is pending afterwards.
            b->wire.requestSend(eng::Clock::wallSeconds(), eng::Clock::wallSeconds() + 5);
            b->wire.requestSend(eng::Clock::wallSeconds(), eng::Clock::wallSeconds() + 5);
            ASSERT_TRUE(b->wire.pending());
            // Counted after the two requests, so a send that left at once is not mistaken for one
            // leaving after the round end.
            const size_t before = sent.size();
            b->betting = bettingAtEnd;
            EXPECT_EQ(b->wire.checkRoundEnd(b->round, b->round, false), RoundCheck::Apply);
            EXPECT_FALSE(b->wire.pending());
            runSeconds(1);
            EXPECT_EQ(sent.size(), before);
            // The next pass needs a new round number, because a second end of the same round would
            // be ignored and would not test the cancelling.
            ++b->round;
        }
    }
}

// A request is checked twice, once when it is made and again when its wait is over. Fruit and
// wheel show the difference: their emptied board is allowed to wait, yet nothing leaves when the
// wait ends.
TEST_F(BoardWireTest, ARefreshOutsideBettingOrOfAnEmptyBoardSchedulesNoSend) {
    struct Row {
        RoomId room;
        bool sendsEmptyBoard;
        // Counts the first send too: 1 means that the emptied board never left, 2 that it did.
        size_t sentAfter;  // the empty board's send goes out only where every area is sent
    } rows[] = {{RoomId::Fruit, true, 1},
                {RoomId::Shark, false, 1},
                {RoomId::Car, false, 1},
                {RoomId::BigWheel, true, 1},
                {RoomId::BullFight, true, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        auto b = board(r.room);
        const time_t now = eng::Clock::wallSeconds();
        b->book.setBet(1, 10, 1000);
        // Closed before the first request, so this one must be dropped, not kept for later. The
        // request after betting reopens then goes out at once, which shows that the dropped one
        // did not start the one-second window.
        b->betting = false;
        b->wire.requestSend(now, now + 5);
        EXPECT_FALSE(b->wire.pending());
        EXPECT_TRUE(sent.empty());
        b->betting = true;
        b->wire.requestSend(now, now + 5);
        ASSERT_EQ(sent.size(), 1u);
        // Within the window an emptied board waits only in the room that sends it.
        b->book.clearBets();
        b->wire.requestSend(now, now + 5);
        // Whether the send waits follows sendsOnZero, whether it leaves follows sendsEveryArea.
        // Fruit waits and stays at 1 send, the shark does not even wait, the bull room waits and
        // reaches 2.
        EXPECT_EQ(b->wire.pending(), r.sendsEmptyBoard);
        runSeconds(1);
        EXPECT_EQ(sent.size(), r.sentAfter);
    }
}

// checkRoundEnd takes the round of the message, the round of the room and a flag. The wire
// remembers the last round it applied, so the order of the calls below matters: each builds on
// what the earlier ones left behind.
TEST_F(BoardWireTest, ARoundEndDeliveredTwiceAppliesOnceAndOwnBetsFollowTheRoundRule) {
    for (RoomId id : rooms()) {
        SCOPED_TRACE(nameOf(id));
        auto b = board(id);
        EXPECT_EQ(b->wire.checkRoundEnd(40, 40, false), RoundCheck::Apply);
        trace.clear();
        // The repeat is ignored with the flag off and on, and each time leaves a trace line, hence
        // the two equal lines expected below.
        EXPECT_EQ(b->wire.checkRoundEnd(40, 40, false), RoundCheck::Ignore);
        EXPECT_EQ(b->wire.checkRoundEnd(40, 40, true), RoundCheck::Ignore);
        EXPECT_EQ(trace, (std::vector<std::string>{
                             std::string("room ") + nameOf(id) + ": round end of round 40 already applied",
                             std::string("room ") + nameOf(id) + ": round end of round 40 already applied"}));
        // A round behind the room's is old news and is ignored, even with the flag set.
        EXPECT_EQ(b->wire.checkRoundEnd(39, 40, true), RoundCheck::Ignore);
        // Two rounds ahead cannot be explained by a late message, so this is an error and not
        // something to ignore.
        EXPECT_EQ(b->wire.checkRoundEnd(42, 40, false), RoundCheck::Error);
        // Neither the ignored ends nor the wrong one changed the remembered round.
        EXPECT_EQ(b->wire.lastEndApplied(), std::optional<uint32_t>(40));
        b->round = 41;
        EXPECT_EQ(b->wire.checkRoundEnd(41, 41, false), RoundCheck::Apply);

        // Own bets are taken for the room's current round only. Round 42, one ahead of 41, is
        // refused quietly, while round 40, one behind, is refused and calls the error callback.
        EXPECT_TRUE(b->wire.checkBets(41));
        EXPECT_FALSE(b->wire.checkBets(42));
        EXPECT_EQ(b->errors, 0);
        EXPECT_FALSE(b->wire.checkBets(40));
        EXPECT_EQ(b->errors, 1);
        // At the wrap the next round is 0.
        b->round = 0xFFFFFFFFu;
        EXPECT_FALSE(b->wire.checkBets(0));
        EXPECT_EQ(b->errors, 1);
        // With the flag set, the end of the next round is applied too, here across the wrap. The
        // last round applied was 41, so this one is no repeat.
        EXPECT_EQ(b->wire.checkRoundEnd(0, 0xFFFFFFFFu, true), RoundCheck::Apply);
    }
}

// Each row passes the same 701. Fruit, shark and bull report it as it came; car and wheel put
// their own 601 and 201 in its place.
TEST_F(BoardWireTest, TheRoundIdReportCarriesTheRoomsCodeOrItsMapId) {
    struct Row {
        RoomId room;
        uint16_t code;
    } rows[] = {{RoomId::Fruit, 701},
                {RoomId::Shark, 701},
                {RoomId::Car, 601},
                {RoomId::BigWheel, 201},
                {RoomId::BullFight, 701}};
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        auto b = board(r.room);
        trace.clear();
        b->wire.reportRoundIdError(701, 9, 804, 39);
        ASSERT_EQ(reports.size(), 1u);
        // The report carries the room's own round, 40, not the 39 of the last message; the 39
        // appears only in the trace line.
        EXPECT_EQ(reports[0], (std::pair<uint16_t, uint32_t>{r.code, 40}));
        EXPECT_EQ(trace,
                  (std::vector<std::string>{std::string("room ") + nameOf(r.room) +
                                            " round-id error: last message 804 round 39, room round 40"}));
    }
}

class ChatFeedTest : public bankertest::RoomFixture {};

// The rows include statuses on both sides of each release list, for example 1 and 2 against 0 and
// 3 for the shark, whose list is the longer one.
TEST_F(ChatFeedTest, ADelayedLineIsReleasedAtOnceOnlyInTheRoomsReleaseStatuses) {
    struct Row {
        RoomId room;
        int status;
        bool released;
    } rows[] = {
        {RoomId::Fruit, 0, false},     {RoomId::Fruit, 1, true},     {RoomId::Fruit, 2, false},
        {RoomId::Shark, 0, false},     {RoomId::Shark, 1, true},     {RoomId::Shark, 2, true},
        {RoomId::Shark, 3, false},     {RoomId::Car, 1, true},       {RoomId::Car, 2, false},
        {RoomId::BigWheel, 1, true},   {RoomId::BigWheel, 3, false}, {RoomId::BullFight, 1, true},
        {RoomId::BullFight, 3, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(nameOf(r.room)) + " status " + std::to_string(r.status));
        // A new feed for each row, so the queue length shows the one line routed here and nothing
        // from an earlier row.
        banker::ChatFeed feed(banker::roomDescription(r.room));
        feed.route(5, false, false, {0, 1, "a", "line", 0, 0}, r.status, nullptr);
        EXPECT_EQ(feed.delayedQueued(), r.released ? 0u : 1u);
        // An explicit release empties the queue whatever the status was, and does no harm when
        // nothing is waiting.
        feed.releaseDelayed();
        EXPECT_EQ(feed.delayedQueued(), 0u);
    }
}

// Runs over the whole description table, so a room added later is held to the common rule without
// a new row here.
TEST_F(ChatFeedTest, TheSkipByteIsHonouredByEveryRoomButTheShark) {
    for (const RoomDescription* s : banker::allRoomDescriptions()) {
        SCOPED_TRACE(s->name);
        banker::ChatFeed feed(*s);
        int echoes = 0;
        // The callback is counted to show that it goes with the line: it runs once for a line that
        // is kept and not at all for one that is dropped.
        feed.route(2, true, true, {0, 1, "a", "skipped", 0, 0}, 0, [&] { ++echoes; });
        const bool kept = s->id == RoomId::Shark;
        EXPECT_EQ(feed.chatQueued(), kept ? 1u : 0u);
        EXPECT_EQ(echoes, kept ? 1 : 0);
    }
}

class RingShowTest : public bankertest::RoomFixture {};

// The ring's items as the layouts hold them: a panel per position (its tag), its "Image_item" (the
// code), its light "Image_hl" and the frame of the room.
eng::Node* ringItems(eng::Node* parent, const char* frame, int count) {
    auto* items = eng::Node::create();
    parent->addChild(items);
    // The tag of the panel is its position and the tag of the item its code. The codes start at
    // 40, so a mix-up of the two shows at once: position 5 has to give code 45.
    for (int i = 0; i < count; ++i) {
        auto* panel = eng::Node::create();
        panel->setTag(i);
        items->addChild(panel);
        for (const char* name : {"Image_item", "Image_hl", frame}) {
            auto* child = eng::Node::create();
            child->setName(name);
            panel->addChild(child);
        }
        panel->getChildByName("Image_item")->setTag(40 + i);
    }
    return items;
}

// Each row builds a ring of six positions in a new scene and takes it through collecting,
// lighting, blinking and the sounds of a run. The steps share one state, so the light left by one
// step is the starting point of the next.
TEST_F(RingShowTest, TheItemsLightTheirTrailWithTheRoomsFrameAndTheRunPlaysItsSounds) {
    struct Row {
        RoomId room;
        const char* frame;
        bool framesLit;    // a lit item shows its frame (else unlit items grey)
        bool firstOpaque;  // collecting sets the first light opaque, the rest clear
        const char* start;
        const char* loop;
        double loopDelay;
    } rows[] = {
        {RoomId::Fruit, "Image_hlbg", true, true, "music/sgj_start.ogg", "music/sgj_loop.ogg", 1.25},
        {RoomId::Shark, "Image_rect", false, false, "music/sgj_start.ogg", "music/sgj_loop.ogg", 1.25},
        {RoomId::Car, "Image_hlbg", true, true, "music/bcbm_start.ogg", "music/bcbm_loop.ogg", 3.1},
    };
    const eng::Color3B grey{163, 163, 163};
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        eng::Scene* host = runScene();
        const banker::RingLook& look = banker::roomDescription(r.room).ring;
        ASSERT_NE(look.frame, nullptr);
        banker::LightRing ring;
        banker::LightRunner runner(host, 7, ring);
        // The show fills and lights the same ring that the runner was given. Ring and runner are
        // declared before the show and so are destroyed after it.
        banker::RingShow ringShow(host, look, ring, runner, 8);
        eng::Node* items = ringItems(host, r.frame, 6);
        // An opacity that collecting has to overwrite or leave alone: fruit and car bring it to 0,
        // the shark leaves the 90. Without it the two cases could not be told apart.
        items->getChildren()[1]->getChildByName("Image_hl")->setOpacity(90);
        ringShow.collect(items);
        // Fatal, because the positions used below up to 5 need all six panels.
        ASSERT_EQ(ring.size(), 6);
        EXPECT_EQ(ring.code(5), 45);
        ASSERT_EQ(ringShow.panels().size(), 6u);
        EXPECT_EQ(ringShow.panelAt(6), nullptr);
        EXPECT_EQ(ringShow.panelAt(-1), nullptr);
        // The light stands on position 0 alone; the frame shows on it only where lit items are framed.
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            eng::Node* panel = ringShow.panelAt(i);
            EXPECT_EQ(panel->getChildByName("Image_hl")->isVisible(), i == 0);
            EXPECT_EQ(panel->getChildByName(r.frame)->isVisible(), r.framesLit && i == 0);
            // The two ways of marking exclude each other. The shark greys the five unlit items and
            // shows no frame; fruit and car frame the lit item and never grey the others.
            EXPECT_EQ(panel->getChildByName("Image_item")->getColor() == grey, !r.framesLit && i != 0);
        }
        EXPECT_EQ(ringShow.panelAt(1)->getChildByName("Image_hl")->getOpacity(), r.firstOpaque ? 0 : 90);
        // Lit pairs keep the rest as they were unless asked to clear them.
        ringShow.light({{3, 128}}, false);
        EXPECT_EQ(ringShow.panelAt(3)->getChildByName("Image_hl")->getOpacity(), 128);
        EXPECT_TRUE(ringShow.panelAt(3)->getChildByName("Image_hl")->isVisible());
        EXPECT_TRUE(ringShow.panelAt(0)->getChildByName("Image_hl")->isVisible());
        ringShow.light({{3, 255}}, true);
        EXPECT_FALSE(ringShow.panelAt(0)->getChildByName("Image_hl")->isVisible());
        EXPECT_EQ(ringShow.panelAt(3)->getChildByName(r.frame)->isVisible(), r.framesLit);
        EXPECT_FALSE(ringShow.panelAt(3)->getChildByName("Image_item")->getColor() == grey);
        // The stopped item blinks its light and its frame under the tag; other positions do nothing.
        ringShow.splash(3, 0.5f, 3, 11);
        ringShow.splash(9, 0.5f, 3, 11);
        EXPECT_NE(ringShow.panelAt(3)->getChildByName("Image_hl")->getActionByTag(11), nullptr);
        EXPECT_NE(ringShow.panelAt(3)->getChildByName(r.frame)->getActionByTag(11), nullptr);
        // The run: the start sound at once, the loop after the room's delay, stopped by stopLoop.
        eng::Audio::getInstance().clearLog();
        ringShow.startRun([] { return false; }, [] {});
        ASSERT_EQ(eng::Audio::getInstance().logLines().size(), 1u);
        // rfind with position 0 asks whether the line begins with this text. What follows the # is
        // left open.
        EXPECT_EQ(
            eng::Audio::getInstance().logLines()[0].rfind(std::string("PlayEffect ") + r.start + " #", 0),
            0u);
        // The delay is bracketed by 0.1 s on each side. For fruit the loop must still be silent at
        // 1.15 s and be playing at 1.35 s; for the car the two moments are 3.0 s and 3.2 s.
        runSeconds(r.loopDelay - 0.1);
        EXPECT_FALSE(ringShow.looping());
        runSeconds(0.2);
        ASSERT_TRUE(ringShow.looping());
        const std::vector<std::string> lines = eng::Audio::getInstance().logLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind(std::string("PlayEffect ") + r.loop + " #", 0), 0u) << lines[1];
        EXPECT_NE(lines[1].find(" loop"), std::string::npos) << lines[1];
        ringShow.stopLoop();
        EXPECT_FALSE(ringShow.looping());
        // The run was started on the host, while the ring, the runner and the show end with this
        // pass. Stopping the host's actions keeps a step that is still due from reaching them.
        host->stopAllActions();
    }
}

class SettlementTest : public bankertest::RoomFixture {};

TEST_F(SettlementTest, TheBigWinnerBoxStandsAtTheRoomsOffset) {
    struct Row {
        RoomId room;
        float offset;
    } rows[] = {{RoomId::Fruit, 30.f},
                {RoomId::Shark, 0.f},
                {RoomId::Car, -36.f},
                {RoomId::BigWheel, 60.f},
                {RoomId::BullFight, 0.f}};
    room::TopWinner winner{3, "winner", 250000, "", true};
    runScene();
    MsgBoxUI::BigWinnerInfo info{3, "winner", 250000, "", true};
    // A box made without any room gives the base height, so the rows test the offset alone and do
    // not depend on where the layout puts the box.
    MsgBoxUI* plain = MsgBoxUI::createBigWinnerBox(&info);
    ASSERT_NE(plain, nullptr);
    const float baseY = plain->getPositionY();
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        // A new scene for each row, so the box is not added on top of the one from the row before.
        runScene();
        trace.clear();
        banker::Settlement settle(banker::roomDescription(r.room), 16);
        MsgBoxUI* box = settle.showBigWinner(winner);
        ASSERT_NE(box, nullptr);
        // The offset is added to the base height: the car's box stands 36 below it, the wheel's 60
        // above, and those of the shark and the bull room exactly on it.
        EXPECT_FLOAT_EQ(box->getPositionY(), baseY + r.offset);
        EXPECT_EQ(trace, (std::vector<std::string>{std::string("room ") + nameOf(r.room) +
                                                   " top winner winner 250000"}));
        // Not shown, or too small: no box.
        runScene();
        // The same winner with the last field false: that switch alone suppresses the box. The
        // next call leaves the switch on and lowers the amount to 9999 instead.
        EXPECT_EQ(settle.showBigWinner({3, "winner", 250000, "", false}), nullptr);
        EXPECT_EQ(settle.showBigWinner({3, "winner", 9999, "", true}), nullptr);
    }
}

// Works on plain second counts, without a scene or a clock: the caller passes the time in, so the
// borders can be hit exactly.
TEST_F(SettlementTest, TheDeadlineIsTheRoomsSecondsAndThreeOnceTheWinHasCounted) {
    for (const RoomDescription* s : banker::allRoomDescriptions()) {
        SCOPED_TRACE(s->name);
        banker::Settlement settle(*s, 16);
        // Before start there is no deadline, so nothing is due however late it is.
        EXPECT_FALSE(settle.due(1000));
        settle.start(1000);
        // For wheel and bull the seconds are 0, so the deadline is the start itself: not due at
        // 999, due at 1000. The other three are due at 1007.
        EXPECT_EQ(settle.deadline(), 1000 + s->settleSeconds);
        EXPECT_FALSE(settle.due(1000 + s->settleSeconds - 1));
        EXPECT_TRUE(settle.due(1000 + s->settleSeconds));
        // The new deadline replaces the old one in either direction: 1002 + 3 = 1005 is earlier
        // than the 1007 of the ring rooms and later than the 1000 of wheel and bull.
        settle.countedUp(1002);
        EXPECT_EQ(settle.deadline(), 1005);
        // Clearing takes the deadline away altogether, so even 5000 is not due.
        settle.clear();
        EXPECT_FALSE(settle.due(5000));
    }
}

class BankerPanelTest : public bankertest::RoomFixture {};

// A banker list of three cells: every entry of the list shows, however long the list is, up to the
// cells there are; names are cut at the room's width.
TEST_F(BankerPanelTest, TheListShowsEveryEntryUpToItsCellsWithTheRoomsNameWidth) {
    // The number of entries goes below, up to and above the three cells. In firstName the width
    // counts the letters of the name alone: twelve for fruit and twenty for the shark, without the
    // leading "1." and the two dots.
    struct Row {
        RoomId room;
        int entries;
        std::vector<bool> shown;
        const char* firstName;
    } rows[] = {
        {RoomId::Fruit, 3, {true, true, true}, "1.abcdefghijkl.."},
        {RoomId::Fruit, 2, {true, true, false}, "1.abcdefghijkl.."},
        {RoomId::Fruit, 5, {true, true, true}, "1.abcdefghijkl.."},
        {RoomId::Shark, 3, {true, true, true}, "1.abcdefghijklmnopqrst.."},
        {RoomId::Shark, 0, {false, false, false}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(nameOf(r.room)) + " " + std::to_string(r.entries));
        auto* root = eng::ui::Layout::create();
        auto* list = eng::ui::Layout::create();
        list->setName("Panel_bankerlist");
        root->addChild(list);
        std::vector<eng::ui::Text*> names;
        for (int i = 1; i <= 3; ++i) {
            auto* cell = eng::ui::Layout::create();
            // Cells are found by name and numbered from 1, while the checks below index them from
            // 0.
            cell->setName("Panel_rankcell" + std::to_string(i));
            auto* name = eng::ui::Text::create();
            name->setName("Label_name");
            cell->addChild(name);
            auto* coin = eng::ui::Text::create();
            coin->setName("Label_coin");
            cell->addChild(coin);
            list->addChild(cell);
            names.push_back(name);
        }
        banker::BankerQueue queue;
        std::vector<banker::BankerQueue::Entry> entries;
        // 26 letters, longer than both widths, so the name is cut in either room.
        for (int i = 0; i < r.entries; ++i) entries.push_back({"abcdefghijklmnopqrstuvwxyz", 1000});
        queue.setList(entries);
        banker::WidgetTable widgets(banker::roomDescription(r.room));
        // The panel reaches its cells through this table, so the root has to be set before the
        // list is updated. The tree itself needs no scene.
        widgets.setRoot(root);
        banker::BankerPanel panel(banker::roomDescription(r.room), queue, widgets, 14);
        panel.updateList();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list->getChildren()[static_cast<size_t>(i)]->isVisible(),
                      r.shown[static_cast<size_t>(i)])
                << "cell " << i + 1;
        // An empty list hides the cells and says nothing about the texts in them, so the name is
        // compared only where there is an entry.
        if (r.entries > 0) EXPECT_EQ(names[0]->getString(), r.firstName);
    }
}

// The panel reads the queue each time a button is updated, so changing the state alone moves
// nothing; each setState is followed by its own updateButton.
TEST_F(BankerPanelTest, TheRankLabelHidesAtZeroAndTheButtonsFollowTheQueue) {
    for (RoomId id : {RoomId::Fruit, RoomId::Shark}) {
        SCOPED_TRACE(nameOf(id));
        auto* root = eng::ui::Layout::create();
        std::map<std::string, eng::ui::Widget*> w;
        for (const char* n :
             {"Label_tobebankerrank", "Button_letbanker", "Button_bebanker", "Button_bebankersmall"}) {
            // The rank is written as text, so its label has to be a real Text. For the buttons a
            // bare layout is enough, as just visibility and the enabled flag are read.
            eng::ui::Widget* node = std::string(n).rfind("Label", 0) == 0
                                        ? static_cast<eng::ui::Widget*>(eng::ui::Text::create())
                                        : eng::ui::Layout::create();
            node->setName(n);
            root->addChild(node);
            w[n] = node;
        }
        banker::BankerQueue queue;
        banker::WidgetTable widgets(banker::roomDescription(id));
        widgets.setRoot(root);
        banker::BankerPanel panel(banker::roomDescription(id), queue, widgets, 14);
        panel.setRank(0);
        EXPECT_FALSE(w["Label_tobebankerrank"]->isVisible());
        panel.setRank(4);
        EXPECT_TRUE(w["Label_tobebankerrank"]->isVisible());
        // Only the digit is looked for, so the wording around it can differ between rooms and text
        // tables.
        EXPECT_NE(static_cast<eng::ui::Text*>(w["Label_tobebankerrank"])->getString().find('4'),
                  std::string::npos);
        panel.updateButton(true);
        EXPECT_FALSE(w["Button_letbanker"]->isVisible());
        EXPECT_TRUE(w["Button_bebanker"]->isVisible());
        // The small button follows the state through its enabled flag, not its visibility: enabled
        // in the queue's first state, disabled in state 2.
        EXPECT_TRUE(w["Button_bebankersmall"]->isEnabled());
        queue.setState(2);
        panel.updateButton(true);
        EXPECT_TRUE(w["Button_letbanker"]->isVisible());
        EXPECT_FALSE(w["Button_bebanker"]->isVisible());
        EXPECT_FALSE(w["Button_bebankersmall"]->isEnabled());
        queue.setState(0);
        // Back in state 0, but with false: the button that showed for true in the first state is
        // now hidden, so the argument counts as well as the state.
        panel.updateButton(false);
        EXPECT_FALSE(w["Button_bebanker"]->isVisible());
    }
}

class WidgetTableTest : public bankertest::RoomFixture {};

// One number can mean different widgets in different rooms: 2 is "Label_minecoin" for fruit,
// "Label_coin" for the wheel and nothing at all for the car. Code shared by rooms must therefore
// allow for a number without a widget.
TEST_F(WidgetTableTest, ANumberReachesTheWidgetItsRoomNamesAndANameIsLookedUpOnce) {
    struct Row {
        RoomId room;
        int number;
        const char* name;
    } rows[] = {
        {RoomId::Fruit, 2, "Label_minecoin"},
        {RoomId::Fruit, 57, "Panel_sending"},
        {RoomId::Shark, 14, "Label_tobebankerrank"},
        {RoomId::Shark, 26, "Panel_countdown"},
        {RoomId::Car, 2, nullptr},
        {RoomId::BigWheel, 2, "Label_coin"},
        {RoomId::BigWheel, 16, nullptr},
        {RoomId::BullFight, 0, nullptr},
        {RoomId::BullFight, 11, "Button_back"},
        {RoomId::BullFight, 36, "Button_rebet"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(nameOf(r.room)) + " " + std::to_string(r.number));
        const RoomDescription& s = banker::roomDescription(r.room);
        // A null name means that the room has no widget under this number, so there is nothing to
        // build or look up.
        if (!r.name) {
            EXPECT_EQ(s.widgetName(r.number), nullptr);
            continue;
        }
        EXPECT_STREQ(s.widgetName(r.number), r.name);
        auto* root = eng::ui::Layout::create();
        auto* child = eng::ui::Layout::create();
        child->setName(r.name);
        root->addChild(child);
        banker::WidgetTable table(s);
        // Asked before a root is set, the table answers null. The same number is found right after
        // setRoot, so the early miss must not be remembered.
        EXPECT_EQ(table.node(r.number), nullptr);
        table.setRoot(root);
        EXPECT_EQ(table.node(r.number), child);
        EXPECT_EQ(table.as<eng::ui::Layout>(r.name), child);
        // Kept: a widget renamed later is still reached by its first name until the root changes.
        child->setName("renamed");
        EXPECT_EQ(table.named(r.name), child);
        // Setting a root drops the kept lookups even when it is the same root as before. The child
        // is called "renamed" by now, so the old name finds nothing.
        table.setRoot(root);
        EXPECT_EQ(table.named(r.name), nullptr);
    }
}

// ---- the shape's own steps, in each of the four rooms built on it ------------------------------

// The shape's steps as a room reaches them from its own code.
struct Shape : banker::RoomShape {
    using RoomShape::armResultGuard;
    using RoomShape::beginStatus;
    using RoomShape::countUpWin;
    using RoomShape::m_book;
    using RoomShape::m_leaving;
    using RoomShape::m_settle;
    using RoomShape::reportCoinsUsed;
    using RoomShape::setWinCoin;
    using RoomShape::showBankerBalance;
    using RoomShape::showCover;
};

class RoomShapeTest : public bankertest::RoomFixture {
protected:
    // The base set-up clears the player facts, so the coins are set after it. The callback reads
    // the member at each call and captures the fixture; the base tear-down clears it again before
    // the fixture is gone. The analytics sink is shared by the whole program and is emptied for
    // the same reason.
    void SetUp() override {
        RoomFixture::SetUp();
        banker::playerFacts().coins = [this] { return coins; };
        platform::AnalyticsSink::getInstance().clearRecords();
    }
    // The room made by its own create, running, one frame stepped.
    static banker::RoomShape* make(RoomId id) {
        // Ends the room of the row before, so that two rooms never run side by side. Pointers to
        // the earlier room must not be used after this call.
        eng::Director::getInstance()->reset();
        banker::RoomShape* room = nullptr;
        switch (id) {
            case RoomId::Fruit:
                room = SlotScene::create();
                break;
            case RoomId::Shark:
                room = SharkScene::create();
                break;
            case RoomId::Car:
                room = CarScene::create();
                break;
            case RoomId::BigWheel:
                room = BigWheelScene::create();
                break;
            // The bull room is not built on the shape, so asking for it leaves null and fails the
            // check below.
            default:
                break;
        }
        EXPECT_NE(room, nullptr);
        if (!room) return nullptr;
        director()->runWithScene(room);
        runFrames(1);
        return room;
    }
    // Null when the room has no widget of that name and also when the widget is of another type.
    static eng::ui::TextAtlas* atlas(banker::RoomShape* room, const char* name) {
        return dynamic_cast<eng::ui::TextAtlas*>(room->named(name));
    }
    static std::string textOf(banker::RoomShape* room, const char* name) {
        eng::ui::TextAtlas* a = atlas(room, name);
        return a ? a->getString() : "<none>";
    }
    // A widget that the layout lacks counts as not shown. The rows for rooms without a label or
    // panel rely on this and can use the same checks as the others.
    static bool shown(banker::RoomShape* room, const char* name) {
        eng::Node* n = room->named(name);
        return n && n->isVisible();
    }
    static long long numberOf(banker::RoomShape* room, const char* name) {
        return std::strtoll(textOf(room, name).c_str(), nullptr, 10);
    }
    // Whole lines are compared, so status 1 does not also count the lines of status 10 or 11.
    int statusLines(const std::string& room, int status) const {
        const std::string line = "room " + room + " status " + std::to_string(status);
        return static_cast<int>(std::count(trace.begin(), trace.end(), line));
    }

    long long coins = 25000;
};

// The steps follow one another on the same two labels, so each setWinCoin also sets the number
// from which the next one counts. The wheel has neither label and leaves the loop early.
TEST_F(RoomShapeTest, TheWinLabelShowsALossOnTheLossLabelAndCountsFromTheShownNumber) {
    struct Row {
        RoomId room;
        bool labels;  // the layout has both the win and the loss label
    } rows[] = {{RoomId::Fruit, true}, {RoomId::Shark, true}, {RoomId::Car, true}, {RoomId::BigWheel, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        banker::RoomShape* room = make(r.room);
        ASSERT_NE(room, nullptr);
        // The member is protected in the room's class. Shape makes the name public, and the
        // pointer taken through it still has the base class's type, so it can be used on any room
        // although no Shape is ever made.
        auto setWinCoin = [room](long long v, bool animate, std::function<void()> done) {
            (room->*&Shape::setWinCoin)(v, animate, std::move(done));
        };
        int done = 0;
        auto count = [&done] { ++done; };
        // At once: a loss shows its size on the loss label only, a win on the win label only.
        setWinCoin(-500, false, count);
        EXPECT_EQ(shown(room, "AtlasLabel_losecoin"), r.labels);
        EXPECT_FALSE(shown(room, "AtlasLabel_wincoin"));
        setWinCoin(1200, false, count);
        EXPECT_EQ(shown(room, "AtlasLabel_wincoin"), r.labels);
        EXPECT_FALSE(shown(room, "AtlasLabel_losecoin"));
        // Setting a number at once does not call done, even though a callback was passed; it
        // belongs to a finished count.
        EXPECT_EQ(done, 0);
        // Without labels there is nothing to count on, so done stays uncalled even after two
        // seconds. Code that waits for done to go on would stand still in such a room.
        if (!r.labels) {
            setWinCoin(0, true, count);
            runSeconds(2);
            EXPECT_EQ(done, 0);
            continue;
        }
        EXPECT_EQ(textOf(room, "AtlasLabel_wincoin"), "1200");
        // The largest loss that can be turned positive: it must show as 9223372036854775807, with
        // no digit lost to rounding.
        setWinCoin(-LLONG_MAX, false, count);
        EXPECT_EQ(textOf(room, "AtlasLabel_losecoin"), std::to_string(LLONG_MAX));
        // Counted: from the shown label's number (here 300 on the win label) up to the value in one
        // second (a difference up to 10000), done once at its end.
        setWinCoin(300, false, count);
        setWinCoin(5300, true, count);
        runSeconds(0.5);
        // Halfway through, the label must have left 300 and not yet reached 5300. The exact number
        // is left open, since it depends on the frames.
        const long long mid = numberOf(room, "AtlasLabel_wincoin");
        EXPECT_GT(mid, 300);
        EXPECT_LT(mid, 5300);
        EXPECT_EQ(done, 0);
        runSeconds(0.6);
        EXPECT_EQ(textOf(room, "AtlasLabel_wincoin"), "5300");
        EXPECT_EQ(done, 1);
        // A shown loss counts down on the loss label.
        setWinCoin(-800, false, nullptr);
        setWinCoin(0, true, count);
        runSeconds(1.1);
        // The loss label stays in view at 0 and the win label does not take over, because the sign
        // was settled by the number from which the count began.
        EXPECT_EQ(textOf(room, "AtlasLabel_losecoin"), "0");
        EXPECT_TRUE(shown(room, "AtlasLabel_losecoin"));
        EXPECT_EQ(done, 2);
        // Nothing to count: nothing runs and done is not called.
        setWinCoin(0, true, count);
        runSeconds(2);
        EXPECT_EQ(done, 2);
    }
}

// The wheel has no row because it has no win label. In the other rooms two counts run side by
// side, 20000 up to 25000 and 1500 down to 0, each within a second.
TEST_F(RoomShapeTest, TheSettlementCountUpBringsTheCoinsUpAndTheWinDownThenHandsOverThePlayersCoins) {
    struct Row {
        RoomId room;
        int countUpTag;
    } rows[] = {{RoomId::Fruit, 16}, {RoomId::Shark, 16}, {RoomId::Car, 15}};
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        banker::RoomShape* room = make(r.room);
        ASSERT_NE(room, nullptr);
        // A number below the player's 25000, so that there is something to count.
        atlas(room, "AtlasLabel_coin")->setString("20000");
        (room->*&Shape::setWinCoin)(1500, false, nullptr);
        std::vector<long long> handed;
        (room->*&Shape::countUpWin)([&handed](long long c) { handed.push_back(c); });
        // Both counts carry the room's own tag, 16 or for the car 15, so code that stops them has
        // to use the right one for the room.
        EXPECT_NE(atlas(room, "AtlasLabel_coin")->getActionByTag(r.countUpTag), nullptr);
        EXPECT_NE(atlas(room, "AtlasLabel_wincoin")->getActionByTag(r.countUpTag), nullptr);
        runSeconds(0.5);
        EXPECT_TRUE(handed.empty());
        runSeconds(0.6);
        EXPECT_EQ(textOf(room, "AtlasLabel_coin"), "25000");
        EXPECT_EQ(textOf(room, "AtlasLabel_wincoin"), "0");
        // Handed over once, when the count is over, and with the coins from the player facts.
        EXPECT_EQ(handed, (std::vector<long long>{25000}));
        // The settlement ends 3 s after the count.
        EXPECT_EQ((room->*&Shape::m_settle).deadline(), eng::Clock::wallSeconds() + 3);
    }
}

TEST_F(RoomShapeTest, TheResultGuardTakesTheRoomToItsResultMissingStatusAfterTwentySeconds) {
    struct Row {
        RoomId room;
        int tag;
        int missing;
    } rows[] = {
        {RoomId::Fruit, 26, 9}, {RoomId::Shark, 26, 10}, {RoomId::Car, 25, 8}, {RoomId::BigWheel, 26, 11}};
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        banker::RoomShape* room = make(r.room);
        ASSERT_NE(room, nullptr);
        // The row's number is checked against the description first, so the trace counts below
        // look for the status that the room really uses.
        EXPECT_EQ(room->desc().statuses.resultMissing, r.missing);
        const int before = room->getStatus();
        trace.clear();
        (room->*&Shape::armResultGuard)(r.tag);
        ASSERT_NE(room->getActionByTag(r.tag), nullptr);
        // The twenty seconds are bracketed: nothing at 19.9 s, the status at 20.1 s.
        runSeconds(19.9);
        EXPECT_EQ(statusLines(nameOf(r.room), r.missing), 0);
        // Fatal, because the next line reads the room, which is valid only while it is still the
        // running scene.
        ASSERT_EQ(director()->getRunningScene(), room);
        EXPECT_EQ(room->getStatus(), before);
        runSeconds(0.2);
        // Read from the trace and not from the room, which may no longer exist at this point.
        EXPECT_EQ(statusLines(nameOf(r.room), r.missing), 1);
        // (The room may have gone back to the hall from there.) A guard stopped (the result came)
        // does nothing.
        room = make(r.room);
        ASSERT_NE(room, nullptr);
        trace.clear();
        (room->*&Shape::armResultGuard)(r.tag);
        // 5 s and then 20 s more pass the full guard time, so a guard that was not really stopped
        // would have fired by the end.
        runSeconds(5);
        room->stopActionByTag(r.tag);
        runSeconds(20);
        EXPECT_EQ(statusLines(nameOf(r.room), r.missing), 0);
    }
}

// The step is run twice in each room, first without and then with a bankruptcy. Its return value
// tells which way it went: true for a bankruptcy, even where the layout has no timeline and
// everything happens at once.
TEST_F(RoomShapeTest, TheBankerBalancePanelShowsDuringItsTimelineThenTheNextStatusComes) {
    struct Row {
        RoomId room;
        double timeline;  // seconds of the layout's "showBankruptcy" (0: the layout has none)
    } rows[] = {{RoomId::Fruit, 1.5}, {RoomId::Shark, 1.0}, {RoomId::Car, 0}, {RoomId::BigWheel, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        banker::RoomShape* room = make(r.room);
        ASSERT_NE(room, nullptr);
        const int next = room->desc().statuses.waiting;
        // The panel is made by the test and starts hidden, so each change of its visibility comes
        // from the step.
        auto* panel = eng::ui::Layout::create();
        panel->setVisible(false);
        room->addChild(panel);
        int updates = 0;
        auto update = [&updates] { ++updates; };
        // No bankruptcy: the balance now, the next status now, no panel.
        trace.clear();
        EXPECT_FALSE((room->*&Shape::showBankerBalance)(false, panel, update, next));
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(room->getStatus(), next);
        EXPECT_FALSE(panel->isVisible());
        // A bankruptcy: the panel during the timeline, then hidden, the next status, the balance.
        (room->*&Shape::beginStatus)(5);
        // Cleared after the room was put in status 5, so the count below sees just the change to
        // the next status.
        trace.clear();
        EXPECT_TRUE((room->*&Shape::showBankerBalance)(true, panel, update, next));
        if (r.timeline > 0) {
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(updates, 1);
            // The fruit panel is looked at after 1.4 s and again at 1.6 s of its 1.5 s timeline.
            // Until then the status stays at 5 and the balance is not updated.
            runSeconds(r.timeline - 0.1);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(room->getStatus(), 5);
            runSeconds(0.2);
        }
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(room->getStatus(), next);
        // Exactly one line: the next status must not be entered a second time when the timeline
        // ends.
        EXPECT_EQ(statusLines(nameOf(r.room), next), 1);
        // One update from each of the two calls.
        EXPECT_EQ(updates, 2);
    }
}

TEST_F(RoomShapeTest, TheCoversFollowTheirTwoSwitches) {
    struct Row {
        RoomId room;
        bool waitPanel;  // the layout has the wait-for-the-last-round panel
    } rows[] = {{RoomId::Fruit, true}, {RoomId::Shark, true}, {RoomId::Car, true}, {RoomId::BigWheel, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        banker::RoomShape* room = make(r.room);
        ASSERT_NE(room, nullptr);
        // The four combinations run on one room without a reset, so a cover left on by an earlier
        // combination would be noticed.
        for (bool mask : {true, false})
            for (bool wait : {true, false}) {
                SCOPED_TRACE(std::string(mask ? "mask" : "no mask") + (wait ? ", wait" : ", no wait"));
                (room->*&Shape::showCover)(mask, wait);
                EXPECT_EQ(shown(room, "Panel_rollmask"), mask);
                // The wheel has no such panel, so asking for it must simply have no visible
                // effect.
                EXPECT_EQ(shown(room, "Panel_waitlastround"), wait && r.waitPanel);
            }
    }
}

// Refusing while leaving keeps a late timer or message from putting a room that is on its way out
// back into play. The return value tells the caller whether the status was taken.
TEST_F(RoomShapeTest, AStatusIsTakenWithItsTraceLineAndRefusedWhileLeaving) {
    for (RoomId id : {RoomId::Fruit, RoomId::Shark, RoomId::Car, RoomId::BigWheel}) {
        SCOPED_TRACE(nameOf(id));
        banker::RoomShape* room = make(id);
        ASSERT_NE(room, nullptr);
        trace.clear();
        EXPECT_TRUE((room->*&Shape::beginStatus)(7));
        EXPECT_EQ(room->getStatus(), 7);
        EXPECT_EQ(trace, (std::vector<std::string>{std::string("room ") + nameOf(id) + " status 7"}));
        // The switch is set directly and not by really leaving, so the room stays the running
        // scene and can still be asked for its status.
        room->*& Shape::m_leaving = true;
        trace.clear();
        EXPECT_FALSE((room->*&Shape::beginStatus)(2));
        EXPECT_EQ(room->getStatus(), 7);
        EXPECT_TRUE(trace.empty());
    }
}

// The stakes of all areas are added up, multiplied by the cost of a unit and reported when the
// run's status starts: for the wheel (3 + 2) * 1000 = 5000. A sum of 0 leaves no record, as the
// car's row shows.
TEST_F(RoomShapeTest, TheCoinsStakedAreReportedOncePerRunAndOnlyWhenThereAreAny) {
    struct Row {
        RoomId room;
        int runStatus;  // the status whose start reports the stakes
        std::vector<std::pair<int, long long>> bets;
        long long costPerUnit;
        // The last fruit row adds up to 3000000000, above the largest 32-bit int, so it is held at
        // 2147483647 and does not wrap to a negative count.
        std::vector<std::string> reported;  // the counts of the "coin" use records
    } rows[] = {
        {RoomId::Fruit, 3, {{0, 100}, {7, 5}}, 1, {"105"}},
        {RoomId::Shark, 4, {{2, 500000}}, 1, {"500000"}},
        {RoomId::Car, 3, {}, 1, {}},
        {RoomId::BigWheel, 3, {{1, 3}, {6, 2}}, 1000, {"5000"}},
        // Above what a count holds: the largest count.
        {RoomId::Fruit, 3, {{0, 1500000000}, {1, 1500000000}}, 1, {"2147483647"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(nameOf(r.room));
        banker::RoomShape* room = make(r.room);
        ASSERT_NE(room, nullptr);
        banker::BetBook& book = room->*&Shape::m_book;
        book.setCostPerUnit(r.costPerUnit);
        for (auto [area, value] : r.bets) book.setBet(area, value, 1LL << 40);
        // Emptied again after the room was made and its frame stepped, so that nothing recorded
        // while it was set up is counted.
        platform::AnalyticsSink::getInstance().clearRecords();
        room->setStatus(r.runStatus);
        std::vector<std::string> counts;
        // The first argument names what was used and the last holds the count, as text.
        for (const auto& rec : platform::AnalyticsSink::getInstance().recordsOf("onUse")) {
            EXPECT_EQ(rec.args.front(), "coin");
            counts.push_back(rec.args.back());
        }
        EXPECT_EQ(counts, r.reported);
        // Starting the run also starts the room's timed steps; they are stopped so that nothing
        // goes on after the check.
        room->stopAllActions();
    }
}

// Formats come from a text table that can be edited, so the number is put in only where the text
// takes exactly one int. With "%s" or a second "%d", formatting would read an argument that is
// missing or of another type; the number alone is shown instead.
TEST(RoomTextTable, AFormatTakingOneIntGetsItAndAnyOtherTextGivesTheNumberAlone) {
    // There is no fixture here, so the test makes its own folders and has to close them itself.
    eng::test::TempRoots roots;
    ASSERT_TRUE(roots.open("hc_roomtext_"));
    roots.write("res/config/String_new.csv",
                "room_int,\"%d seats\"\nroom_wan,\"%d万\"\nroom_lld,\"%lld coins\"\nroom_str,\"%s\"\n"
                "room_two,\"%d of %d\"\nroom_plain,\"no number\"\n");
    // The reset comes before the load, so the table holds the file just written and not texts from
    // an earlier test.
    GameText::getInstance()->resetForTest();
    GameText::getInstance()->loadCfg();
    // INT_MIN is included because its size does not fit a positive int, so code that first turned
    // it positive would go wrong. An unknown key is treated like a text without a format and gives
    // the number alone.
    struct Row {
        const char* key;
        int value;
        const char* shown;
    } rows[] = {
        {"room_int", 12, "12 seats"},
        {"room_int", -5, "-5 seats"},
        {"room_int", 1234567, "1234567 seats"},  // no grouping
        {"room_int", INT_MIN, "-2147483648 seats"},
        {"room_wan", INT_MAX, "2147483647万"},
        {"room_lld", 7, "7"},
        {"room_str", 7, "7"},
        {"room_two", 7, "7"},
        {"room_plain", -7, "-7"},
        {"no_such_key", 42, "42"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(banker::roomtext::fmtInt(r.key, r.value), r.shown) << r.key << " " << r.value;
    EXPECT_STREQ(banker::roomtext::text("room_plain"), "no number");
    // An unknown key gives an empty text and not null, so callers can pass the result straight on.
    ASSERT_NE(banker::roomtext::text("no_such_key"), nullptr);
    EXPECT_STREQ(banker::roomtext::text("no_such_key"), "");
    // The text table is one shared object, so the test's texts are dropped before its folder goes;
    // later tests would otherwise find them.
    GameText::getInstance()->resetForTest();
    roots.close();
}

class RoomClockTextTest : public eng::test::EngineFixture {};

// The comparison is exact, so the time has to move with the stepped seconds and not with the
// machine's own clock.
TEST_F(RoomClockTextTest, NowIsTheEnginesWallClock) {
    const time_t start = banker::roomtext::now();
    EXPECT_EQ(start, eng::Clock::wallSeconds());
    runSeconds(2);
    EXPECT_EQ(banker::roomtext::now(), start + 2);
}

}  // namespace
