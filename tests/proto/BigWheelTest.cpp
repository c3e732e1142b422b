// WireBuilder layouts of the big-wheel room: the round state and its countdown condition, the refresh, bets,
// the paged online list, capacities, version gates, failure texts and round trips through the unions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using CSProto::ScopedProtoVersion;

// Builds the expected bytes by hand, independently of the encoder, in wire order: round id,
// status, prize pool, happiness, optional countdown, history, seconds, progress. The values match
// SampleState, so the two must change together. A history passed as a literal ends at its first
// zero byte, because it becomes a std::string.
WireBuilder AllDataWire(int status, const std::string& history) {
    WireBuilder w;
    // The id has its top bit set and the happiness is negative, so a wrong signedness or width
    // shows up in the comparisons.
    w.i32(0x80000001).i8(status).i64(987654321).i16(-250);
    // The countdown byte exists only for status 1. For other statuses the history length comes
    // directly after the happiness.
    if (status == 1) w.i8(30);
    w.text(history).i32(600).i8(4);
    return w;
}

// The struct counterpart of AllDataWire with the history 1, 8, 10. The countdown is set to 30
// whatever the status, which lets the tests see that the encoder drops it when the status is not
// 1.
CSProto::LotteryAllData SampleState(uint8_t status) {
    CSProto::LotteryAllData d{};
    d.roundId = 0x80000001u;
    d.status = status;
    d.prizePool = 987654321;
    d.happiness = -250;
    d.countdown = 30;
    d.resultHistory.Assign("\x01\x08\x0a");
    d.red7Seconds = 600;
    d.windmillProgress = 4;
    return d;
}

// One player row: nickname, then the fixed fields, with 2 as the VIP level and 5 as the portrait
// id. The remaining fields stay zero, as they do in a value-initialised OneOnlineAcc.
WireBuilder OnlineAccWire(std::string_view nick) {
    WireBuilder w;
    w.text(nick).i16(0).i16(2).i8(5).i8(0);
    return w;
}

// ---- records -----------------------------------------------------------------------------------

TEST(LotteryAllDataTest, BettingStateIsOneByteLongerForItsCountdown) {
    EXPECT_EQ(Encode(SampleState(1)), AllDataWire(1, "\x01\x08\x0a").bytes());
    EXPECT_EQ(Encode(SampleState(0)), AllDataWire(0, "\x01\x08\x0a").bytes());
    EXPECT_EQ(EncodedSize(SampleState(1)), EncodedSize(SampleState(0)) + 1);
    // A zeroed state has status 0 and so no countdown. The second 2 is the length prefix of the
    // empty history, giving 22 bytes in total; the enter answer's size below relies on that
    // number.
    EXPECT_EQ(EncodedSize(CSProto::LotteryAllData{}), 4u + 1 + 8 + 2 + 2 + 4 + 1);
}

TEST(LotteryAllDataTest, OutsideBettingTheHistoryLengthFollowsTheHappiness) {
    // Starts at 1 so that the check for 0 also proves that the helper wrote the number of unread
    // bytes.
    unsigned left = 1;
    auto d = Decode<CSProto::LotteryAllData>(AllDataWire(2, "\x03\x04"), &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(d->roundId, 0x80000001u);
    EXPECT_EQ(d->status, 2);
    EXPECT_EQ(d->happiness, -250);
    // Nothing was read for the countdown, so it keeps its zero. A decoder that always read it
    // would take the first byte of the history length and shift every later field.
    EXPECT_EQ(d->countdown, 0);
    EXPECT_EQ(d->resultHistory.View(), "\x03\x04");
    EXPECT_EQ(d->red7Seconds, 600);
    EXPECT_EQ(d->windmillProgress, 4);

    auto b = Decode<CSProto::LotteryAllData>(AllDataWire(1, "\x03"));
    EXPECT_EQ(b->countdown, 30);
    EXPECT_EQ(b->resultHistory.View(), "\x03");
}

TEST(LotteryAllDataTest, HistoryHoldsSixIdsAndFailsAtSeven) {
    // Six one-byte ids are the last length that fits. The seven-byte history is complete on the
    // wire, so its failure comes from the capacity and not from missing input.
    EXPECT_EQ(DecodeFailure<CSProto::LotteryAllData>(AllDataWire(1, std::string(6, '\x02'))), "no failure");
    EXPECT_EQ(DecodeFailure<CSProto::LotteryAllData>(AllDataWire(1, std::string(7, '\x02'))),
              LenInvalid("LotteryAllData"));
}

TEST(LotteryAllDataTest, ShortInputNamesTheState) {
    const WireBytes full = AllDataWire(1, "\x01");
    // Drops just the final progress byte, so every earlier field can still be read and the failure
    // falls on the last one.
    const WireBytes cut(full.begin(), full.end() - 1);
    EXPECT_EQ(DecodeFailure<CSProto::LotteryAllData>(cut), DecodeShort("LotteryAllData"));
}

TEST(LotteryTimerDataTest, RefreshIsNineBytesBelowVersionElevenAndThirteenFrom) {
    CSProto::CMD_LOTTERY_REFRESHDATASC r{};
    r.data.status = 1;
    r.data.prizePool = -7;
    r.data.value = 5;
    EXPECT_EQ(Encode(r), WireBuilder().i8(1).i64(-7).i32(5).bytes());
    {
        ScopedProtoVersion v(10);
        // At version 10 the trailing four-byte value is left out: 1 + 8 = 9 bytes, against 13 with
        // it.
        EXPECT_EQ(Encode(r), WireBuilder().i8(1).i64(-7).bytes());
        unsigned left = 0;
        auto back = Decode<CSProto::CMD_LOTTERY_REFRESHDATASC>(WireBuilder().i8(1).i64(-7).i32(5), &left);
        // The input still carries the value, but a version 10 decoder stops before it and leaves
        // its four bytes unread.
        EXPECT_EQ(left, 4u);
    }
    ScopedProtoVersion v(11);
    EXPECT_EQ(EncodedSize(r), 13u);
}

TEST(OneOnlineAccTest, HasItsFieldsInWireOrder) {
    CSProto::OneOnlineAcc a{};
    SetText(a.nickname, "player");
    a.vipLevel = 2;
    a.portraitId = 5;
    EXPECT_EQ(Encode(a), OnlineAccWire("player").bytes());
    // 22 letters are one too many; the packet round trip further down uses 21, the longest
    // nickname that passes.
    EXPECT_EQ(DecodeFailure<CSProto::OneOnlineAcc>(OnlineAccWire(std::string(22, 'a'))),
              LenInvalid("OneOnlineAcc"));
}

// ---- commands ----------------------------------------------------------------------------------

TEST(LotteryCommandTest, EmptyBetRequestIsSevenBytesAtVersionThirtyFour) {
    CSProto::CMD_LOTTERY_BET_ONCS b{};
    b.betUnit = 3;
    b.roundId = 44;
    // With no bets the list shrinks to its two-byte count: 1 + 2 + 4 = 7 bytes. At version 10 the
    // round id goes too, leaving 3.
    EXPECT_EQ(Encode(b), WireBuilder().i8(3).i16(0).i32(44).bytes());
    ScopedProtoVersion v(10);
    EXPECT_EQ(Encode(b), WireBuilder().i8(3).i16(0).bytes());
}

TEST(LotteryCommandTest, BetRowsCarryTheWholeStakeInBetUnits) {
    CSProto::CMD_LOTTERY_BET_ONCS b{};
    b.betUnit = 1;
    // The area ids skip 7, so a row's type has to come from its own field and cannot be derived
    // from its index.
    const uint8_t areas[] = {1, 2, 3, 4, 5, 6, 8};
    b.bets.count = 7;
    for (int i = 0; i < 7; ++i) {
        b.bets[i].type = areas[i];
        b.bets[i].value = 10 * (i + 1);
    }
    b.roundId = 9;
    WireBuilder expected;
    expected.i8(1).i16(7);
    // Each row is one byte of type and eight of value, so the message takes 1 + 2 + 7 * 9 + 4 = 70
    // bytes. The values 10 to 70 are written as given, without being divided by the bet unit.
    for (int i = 0; i < 7; ++i) expected.i8(areas[i]).i64(10 * (i + 1));
    expected.i32(9);
    EXPECT_EQ(Encode(b), expected.bytes());
}

TEST(LotteryCommandTest, ListsAboveTheirCapacityFailWithLenInvalid) {
    CSProto::CMD_LOTTERY_HERORANKSC heroes{};
    heroes.heroes.count = 1;
    const WireBytes heroWithCount = Encode(heroes);
    // Encodes a list of one and strips the two-byte count, which leaves the bytes of a single row.
    // The table can then repeat that row without spelling out its layout; the chat line below is
    // cut out the same way.
    const WireBytes hero(heroWithCount.begin() + 2, heroWithCount.end());
    CSProto::CMD_LOTTERY_HISTORY_CHATMSGSC chat{};
    chat.lines.count = 1;
    SetText(chat.lines[0].text, "hi");
    const WireBytes chatWithCount = Encode(chat);
    const WireBytes line(chatWithCount.begin() + 2, chatWithCount.end());

    // One message class with two inputs that differ in a single list row. The class name serves
    // both as the trace label and as the name expected in the failure text.
    struct Row {
        const char* cls;
        std::string (*decode)(const WireBytes&);
        WireBytes atCapacity;
        WireBytes aboveCapacity;
    };
    // The limits are ten stakes, ten heroes, ten chat lines and eight players. Each oversized
    // input really contains its extra row, so it cannot fail for being short, and the input at
    // capacity proves that the rest of the layout is right.
    const Row rows[] = {
        {"CMD_LOTTERY_BET_ONCS", &DecodeFailure<CSProto::CMD_LOTTERY_BET_ONCS>,
         WireBuilder().i8(0).raw(StakesWire(10, 1, 1)).i32(1),
         WireBuilder().i8(0).raw(StakesWire(11, 1, 1)).i32(1)},
        {"CMD_LOTTERY_ENTERSC", &DecodeFailure<CSProto::CMD_LOTTERY_ENTERSC>,
         WireBuilder().i16(601).i32(1).i32(0).raw(AllDataWire(0, "")).i32(0).raw(StakesWire(10, 1, 1)).i8(0),
         WireBuilder().i16(601).i32(1).i32(0).raw(AllDataWire(0, "")).i32(0).raw(StakesWire(11, 1, 1)).i8(0)},
        {"CMD_LOTTERY_REFRESH_SELF_BETSC", &DecodeFailure<CSProto::CMD_LOTTERY_REFRESH_SELF_BETSC>,
         WireBuilder().i64(0).i32(0).raw(StakesWire(10, 1, 1)).i32(1),
         WireBuilder().i64(0).i32(0).raw(StakesWire(11, 1, 1)).i32(1)},
        {"CMD_LOTTERY_HERORANKSC", &DecodeFailure<CSProto::CMD_LOTTERY_HERORANKSC>,
         WireBuilder().i16(10).repeat(hero, 10), WireBuilder().i16(11).repeat(hero, 11)},
        {"CMD_LOTTERY_HISTORY_CHATMSGSC", &DecodeFailure<CSProto::CMD_LOTTERY_HISTORY_CHATMSGSC>,
         WireBuilder().i16(10).repeat(line, 10), WireBuilder().i16(11).repeat(line, 11)},
        {"CMD_SCENE_ONLINELIST_PAGESC", &DecodeFailure<CSProto::CMD_SCENE_ONLINELIST_PAGESC>,
         WireBuilder().i16(1).i16(0).i16(3).i32(20).i16(8).repeat(OnlineAccWire("a"), 8).i32(0),
         WireBuilder().i16(1).i16(0).i16(3).i32(20).i16(9).repeat(OnlineAccWire("a"), 9).i32(0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        EXPECT_EQ(row.decode(row.atCapacity), "no failure");
        EXPECT_EQ(row.decode(row.aboveCapacity), LenInvalid(row.cls));
    }
}

TEST(LotteryCommandTest, OnlinePageOfNineRowsFailsAfterItsPagingIsDecoded) {
    const WireBytes w =
        WireBuilder().i16(2).i16(0).i16(5).i32(37).i16(9).repeat(OnlineAccWire("a"), 9).i32(0);
    // Decodes into a local object directly, so that what was filled in before the exception can
    // still be inspected.
    CSProto::CMD_SCENE_ONLINELIST_PAGESC page{};
    unsigned len = static_cast<unsigned>(w.size());
    try {
        page.Decode(reinterpret_cast<const char*>(w.data()), len);
        // FAIL returns from the test, so the paging checks below run only after the expected
        // exception.
        FAIL() << "no failure";
    } catch (const CSProto_Invalid& e) {
        EXPECT_EQ(std::string(e.what()), LenInvalid("CMD_SCENE_ONLINELIST_PAGESC"));
    }
    // The paging precedes the row count on the wire, so it is already stored when the count of 9
    // is rejected. A caller that catches the exception holds a partly filled message.
    EXPECT_EQ(page.paging.page, 2);
    EXPECT_EQ(page.paging.pageCount, 5);
    EXPECT_EQ(page.paging.total, 37);
}

TEST(LotteryCommandTest, OnlinePageDecodesItsPlayers) {
    const WireBuilder w = WireBuilder()
                              .i16(1)
                              .i16(0)
                              .i16(2)
                              .i32(9)
                              .i16(2)
                              .raw(OnlineAccWire("first"))
                              .raw(OnlineAccWire("second"))
                              .i32(-1);
    unsigned left = 1;
    auto page = Decode<CSProto::CMD_SCENE_ONLINELIST_PAGESC>(w, &left);
    EXPECT_EQ(left, 0u);
    // A fatal assertion, because the following checks index the second player.
    ASSERT_EQ(page->players.count, 2);
    EXPECT_EQ(page->players[1].nickname.View(), "second");
    EXPECT_EQ(page->players[1].vipLevel, 2);
    EXPECT_EQ(page->players[1].portraitId, 5);
    EXPECT_EQ(page->value, -1);
    ScopedProtoVersion v(2);
    auto old = Decode<CSProto::CMD_SCENE_ONLINELIST_PAGESC>(w, &left);
    // At version 2 the closing value is not read: its four bytes stay behind and the field keeps
    // its zero instead of -1.
    EXPECT_EQ(left, 4u);
    EXPECT_EQ(old->value, 0);
}

TEST(LotteryCommandTest, VersionGatesOfTheAnswers) {
    CSProto::CMD_LOTTERY_ENTERSC enter{};
    CSProto::CMD_LOTTERY_REFRESH_SELF_BETSC self{};
    // 22 is the zeroed round state and the 2 after it the count of an empty stake list, 39 bytes
    // in all. Version 4 encodes one byte less.
    const std::size_t enterSize = 2 + 4 + 4 + 22 + 4 + 2 + 1;
    const std::size_t selfSize = 8 + 4 + 2 + 4;
    EXPECT_EQ(EncodedSize(enter), enterSize);
    EXPECT_EQ(EncodedSize(self), selfSize);
    {
        ScopedProtoVersion v(4);
        EXPECT_EQ(EncodedSize(enter), enterSize - 1);
    }
    ScopedProtoVersion v(10);
    // Version 10 drops the four-byte round id, taking the answer from 18 bytes to 14.
    EXPECT_EQ(EncodedSize(self), selfSize - 4);
}

TEST(LotteryCommandTest, RoundEndHandsTheRestToTheNestedStateAndContinues) {
    // The nested state takes 24 bytes here, countdown and one history id included. It must consume
    // exactly those, since the command reads its own six bytes from where the state stopped.
    const WireBuilder w = WireBuilder().raw(AllDataWire(1, "\x09")).i8(9).i8(3).i32(-500);
    unsigned left = 1;
    auto e = Decode<CSProto::CMD_LOTTERY_ROUND_ENDSC>(w, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(e->round.roundId, 0x80000001u);
    EXPECT_EQ(e->round.countdown, 30);
    EXPECT_EQ(e->result, 9);
    EXPECT_EQ(e->windmillStep, 3);
    EXPECT_EQ(e->winnings, -500);
    // Cut inside the state, the state names itself; cut after it, the command does.
    const WireBytes state = AllDataWire(1, "\x09");
    // Removing two bytes takes the progress byte and one byte of the four-byte seconds field, so
    // the state runs out first.
    EXPECT_EQ(DecodeFailure<CSProto::CMD_LOTTERY_ROUND_ENDSC>(WireBytes(state.begin(), state.end() - 2)),
              DecodeShort("LotteryAllData"));
    // The state, result and step are complete, but only two of the four bytes of the winnings are
    // there.
    EXPECT_EQ(DecodeFailure<CSProto::CMD_LOTTERY_ROUND_ENDSC>(WireBuilder().raw(state).i8(9).i8(3).i16(0)),
              DecodeShort("CMD_LOTTERY_ROUND_ENDSC"));
}

TEST(LotteryCommandTest, EncodingIntoTooSmallARoomNamesTheClassThatRanOut) {
    CSProto::CMD_LOTTERY_ROUND_ENDSC e{};
    e.round = SampleState(1);
    // Ten bytes hold the id and status, 5 bytes, but not the eight-byte prize pool after them.
    EXPECT_EQ(EncodeFailure(e, 10), EncodeShort("LotteryAllData"));
    // Room for the whole state leaves the command's own fields short.
    const std::size_t stateSize = EncodedSize(e.round);
    // Three spare bytes take the result and the step and leave one for the four-byte winnings. Six
    // are an exact fit, which must succeed.
    EXPECT_EQ(EncodeFailure(e, static_cast<unsigned>(stateSize + 3)), EncodeShort("CMD_LOTTERY_ROUND_ENDSC"));
    EXPECT_EQ(EncodeFailure(e, static_cast<unsigned>(stateSize + 6)), "no failure");
    EXPECT_EQ(EncodeFailure(CSProto::CMD_LOTTERY_BET_ONSC{}, 7), EncodeShort("CMD_LOTTERY_BET_ONSC"));
}

TEST(LotteryCommandTest, OnlineListRequestIsTheExpectedPacket) {
    CSProto::CMD_SCENE_ONLINELIST_PAGECS r{};
    r.roomId = 0x0102;
    r.page = 3;
    // The first field is the length of the whole packet, header included: 2 + 2 + 2 + 4 for the
    // header plus 4 + 2 for the body makes 16. The header goes on with the version, the command
    // and the second argument given to EncodePacket.
    const WireBytes expected = WireBuilder().i16(16).i16(34).i16(605).i32(2).i32(0x0102).i16(3);
    EXPECT_EQ(EncodePacket<CSProto::packc>(605, 2, r), expected);
}

// ---- round trips through the unions ------------------------------------------------------------

TEST(LotteryPacketTest, EveryServerAnswerRoundTripsThroughPacks) {
    using namespace CSProto;
    using P = packs;
    {
        CMD_LOTTERY_BET_ONSC a{};
        a.value = -1;
        a.betTotal = 150000;
        ExpectPacketRoundTrip<P>(600, a);
    }
    {
        CMD_LOTTERY_ENTERSC e{};
        e.mapId = 601;
        e.roomId = 77;
        e.round = SampleState(1);
        FillStakes(e.ownBets, 7, 1, 10);
        e.lastBetUnit = 2;
        ExpectPacketRoundTrip<P>(601, e);
    }
    {
        CMD_LOTTERY_REFRESHDATASC r{};
        r.data.status = 1;
        // Needs more than 32 bits; a pool narrowed to 32 bits would come back as zero.
        r.data.prizePool = 1LL << 40;
        ExpectPacketRoundTrip<P>(602, r);
    }
    {
        CMD_LOTTERY_ROUND_ENDSC r{};
        // Status 0 covers the shorter state without a countdown, while the enter answer above
        // carries the longer one.
        r.round = SampleState(0);
        r.result = 10;
        r.windmillStep = 2;
        r.winnings = 5000;
        ExpectPacketRoundTrip<P>(603, r);
    }
    {
        CMD_LOTTERY_HERORANKSC h{};
        h.heroes.count = 10;
        ExpectPacketRoundTrip<P>(604, h);
    }
    {
        CMD_SCENE_ONLINELIST_PAGESC p{};
        p.paging.page = 1;
        p.paging.pageCount = 4;
        p.players.count = 8;
        for (auto& a : p.players) SetText(a.nickname, std::string(21, 'n'));
        ExpectPacketRoundTrip<P>(605, p);
    }
    {
        CMD_LOTTERY_REFRESH_SELF_BETSC s{};
        FillStakes(s.ownBets, 10, 1, 3);
        s.roundId = 0xFFFFFFFFu;
        ExpectPacketRoundTrip<P>(606, s);
    }
    {
        CMD_LOTTERY_HISTORY_CHATMSGSC c{};
        c.lines.count = 10;
        // Ten lines of 4096 letters make 40960 bytes of text, more than a signed 16-bit packet
        // length could express.
        for (auto& l : c.lines) SetText(l.text, std::string(4096, 't'));
        ExpectPacketRoundTrip<P>(607, c);
    }
}

TEST(LotteryPacketTest, ClientRequestsRoundTripThroughPackcAndTheEnterRequestIsAHead) {
    CSProto::CMD_LOTTERY_BET_ONCS b{};
    FillStakes(b.bets, 7, 1, 1);
    b.roundId = 3;
    ExpectPacketRoundTrip<CSProto::packc>(600, b);
    CSProto::CMD_SCENE_ONLINELIST_PAGECS r{};
    r.page = 2;
    ExpectPacketRoundTrip<CSProto::packc>(605, r);

    auto p = std::make_unique<CSProto::packc>();
    p->cmd = 601;
    char buf[32];
    // Goes in as the room available and comes back as the number of bytes written.
    unsigned len = sizeof buf;
    p->Encode(buf, len);
    // Command 601 has no body in the client union, so only the ten header bytes are written.
    EXPECT_EQ(len, 10u);
}

}  // namespace
