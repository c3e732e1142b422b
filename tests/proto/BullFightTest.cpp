// WireBuilder layouts of the bull-fight room: outcomes, round state, banker report, round end with cards,
// stakes, the banker queue, capacities, signed queue positions and round trips through the unions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using CSProto::ScopedProtoVersion;

// Both callers and BullBankerWire depend on the same constants: player 42, VIP level 3, 2 rounds
// left, 5000000 coins. Fields not set here stay zero from the braces, and BullBankerWire writes
// zeros in their places. A value changed here must change there too, or each byte comparison
// between the two fails.
CSProto::BullBanker MakeBullBanker(std::string_view nick, std::string_view portrait) {
    CSProto::BullBanker b{};
    b.playerId = 42;
    b.vipLevel = 3;
    SetText(b.nickname, nick);
    b.roundsLeft = 2;
    b.coins = 5000000;
    SetText(b.portraitUrl, portrait);
    return b;
}

// The expected banker bytes, spelled out by hand so that they do not depend on the encoder under
// test. With both texts empty this is 4+2+2+2+1+1+1+8+2 = 23 bytes, the banker's share in the
// empty round state size. Each text adds its own length to that.
WireBuilder BullBankerWire(std::string_view nick, std::string_view portrait) {
    WireBuilder w;
    w.i32(42).i16(0).i16(3).text(nick).i8(0).i8(0).i8(2).i64(5000000).text(portrait);
    return w;
}

// A round state: index 9, stage 1, 12 s left, the given trend entries and stakes, banker "b".
WireBuilder StateWire(unsigned trend, unsigned stakes) {
    // The trend count goes out as given, even above capacity, which is how the capacity tests
    // build bad input: StateWire(11, 4) really carries eleven entries, so a failure cannot come
    // from missing bytes.
    WireBuilder w;
    w.i32(9).i8(1).i8(12).i16(trend);
    // The explicit length 4 is needed because the outcome holds zero bytes. Built from the bare
    // literal, the string would stop at the first zero and be one byte long.
    for (unsigned i = 0; i < trend; ++i) w.text(std::string("\x01\x00\x01\x00", 4));
    // The empty portrait still costs its two length bytes, so the banker "b" takes 24 bytes here.
    w.raw(StakesWire(stakes, 0, 100)).raw(BullBankerWire("b", ""));
    return w;
}

// Two checks are needed: the first ties the two record types to each other, the second ties them
// to fixed bytes. With the first alone, a change made to both records in the same way would go
// unnoticed.
TEST(BullRecordTest, BankerHasTheSharkBankerLayout) {
    CSProto::SharkBanker s{};
    s.playerId = 42;
    s.vipLevel = 3;
    SetText(s.nickname, "sys");
    s.roundsLeft = 2;
    s.coins = 5000000;
    SetText(s.portraitUrl, "http://p");
    EXPECT_EQ(Encode(MakeBullBanker("sys", "http://p")), Encode(s));
    EXPECT_EQ(Encode(MakeBullBanker("sys", "http://p")), BullBankerWire("sys", "http://p").bytes());
}

TEST(BullRecordTest, OutcomeIsTwoBytesPlusItsLengthAndHoldsFive) {
    CSProto::BullResult r{};
    // Four outcome bytes give six on the wire: a two-byte length, 0x0004, and then the bytes
    // themselves.
    r.outcome.Assign(std::string("\x01\x00\x00\x01", 4));
    EXPECT_EQ(Encode(r), WireBuilder().text(std::string("\x01\x00\x00\x01", 4)).bytes());
    // Five is the last accepted length. The six-byte case below carries all six bytes, so it fails
    // on the capacity and not on a short buffer.
    EXPECT_EQ(DecodeFailure<CSProto::BullResult>(WireBuilder().text(std::string(5, '\x01'))), "no failure");
    EXPECT_EQ(DecodeFailure<CSProto::BullResult>(WireBuilder().text(std::string(6, '\x01'))),
              LenInvalid("BullResult"));
}

TEST(BullRecordTest, ShortOutcomeLeavesTheMissingAreasZero) {
    // Decode into a record that held an earlier outcome: the whole array is cleared first.
    CSProto::BullResult r{};
    // No byte here is zero, so the plain literal gives the full length of five. All five places
    // start as 1, which makes a byte left over from this outcome visible after the second decode.
    r.outcome.Assign("\x01\x01\x01\x01\x01");
    const WireBytes w = WireBuilder().text("\x01\x01");
    // Decode takes the number of bytes available in this variable and changes it to the number
    // left. It is called directly because the Decode helper used elsewhere hands back a record of
    // its own and could not show what happens to old content.
    unsigned len = static_cast<unsigned>(w.size());
    r.Decode(reinterpret_cast<const char*>(w.data()), len);
    EXPECT_EQ(r.outcome.len, 2);
    EXPECT_EQ(r.outcome.data[0], 1);
    EXPECT_EQ(r.outcome.data[1], 1);
    // Places 2 to 4 held 1 before the decode and the wire has no bytes for them, so these zeros
    // can only come from clearing the array.
    EXPECT_EQ(r.outcome.data[2], 0);
    EXPECT_EQ(r.outcome.data[3], 0);
    EXPECT_EQ(r.outcome.data[4], 0);
}

TEST(BullRecordTest, EmptyRoundStateIsThirtyThreeBytes) {
    CSProto::BullAllData d{};
    // Round index 4, stage 1, seconds 1, trend count 2, stake count 2 and an empty banker of 23
    // make 33. Empty lists are not skipped; each still writes its count.
    EXPECT_EQ(EncodedSize(d), 4u + 1 + 1 + 2 + 2 + 23);
}

TEST(BullRecordTest, RoundStateDecodesEveryFieldInOrder) {
    const WireBuilder w = StateWire(2, 4);
    // Starts at 1 so that the zero expected below proves the decode stored a result here.
    unsigned left = 1;
    auto d = Decode<CSProto::BullAllData>(w, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(d->roundIndex, 9u);
    EXPECT_EQ(d->stage, 1);
    EXPECT_EQ(d->secondsLeft, 12);
    ASSERT_EQ(d->trend.count, 2);
    // The second entry is checked rather than the first, because it is read correctly only if the
    // first consumed exactly its six bytes.
    EXPECT_EQ(d->trend[1].outcome.len, 4);
    EXPECT_EQ(d->trend[1].outcome.data[2], 1);
    ASSERT_EQ(d->poolBets.count, 4);
    EXPECT_EQ(d->poolBets[3].type, 3);
    // The stakes are built with a step of 100, so the entry at index 3 holds 400 and its type
    // equals its index. A shift by one entry would show in both values.
    EXPECT_EQ(d->poolBets[3].value, 400);
    EXPECT_EQ(d->banker.nickname.View(), "b");
    // Encoding the decoded record again covers the fields not asserted one by one, since a value
    // lost on the way in would change the bytes.
    EXPECT_EQ(Encode(*d), w.bytes());
}

// Ten trend entries and four stakes are the limits. Both lists belong to the round state itself,
// so the failure text names BullAllData in either case and cannot tell which list was too long.
// The last case therefore uses an empty trend, leaving the fifth stake as the sole cause.
TEST(BullRecordTest, TrendOrStakesAboveCapacityFailTheRoundState) {
    EXPECT_EQ(DecodeFailure<CSProto::BullAllData>(StateWire(10, 4)), "no failure");
    EXPECT_EQ(DecodeFailure<CSProto::BullAllData>(StateWire(11, 4)), LenInvalid("BullAllData"));
    EXPECT_EQ(DecodeFailure<CSProto::BullAllData>(StateWire(0, 5)), LenInvalid("BullAllData"));
}

TEST(BullRecordTest, BankerReportIsOneOrElevenBytes) {
    struct Row {
        int kind;
        std::size_t size;
    };
    // Kinds 3 and 4 carry two more bytes and a 64-bit result: 1+1+1+8 = 11. The rows for 5 and 255
    // matter because a condition written as "3 or more" would pass all the others.
    const Row rows[] = {{0, 1}, {1, 1}, {2, 1}, {3, 11}, {4, 11}, {5, 1}, {255, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        CSProto::BullRoundBankerSwitch s{};
        s.kind = static_cast<uint8_t>(row.kind);
        // The payload is filled for every kind, so a size of one byte shows that the kind
        // suppresses these fields, not that they happened to be zero.
        s.bankrupt = 1;
        s.spare = 2;
        s.termResult = -123456;
        const WireBytes w = Encode(s);
        EXPECT_EQ(w.size(), row.size);
        WireBytes more = w;
        // One foreign byte follows the report. A decoder that read the payload for a kind without
        // one would run into this byte and fail, while a correct one leaves exactly it behind.
        more.push_back(0x5A);
        unsigned left = 0;
        auto back = Decode<CSProto::BullRoundBankerSwitch>(more, &left);
        EXPECT_EQ(left, 1u);
        EXPECT_EQ(Encode(*back), w);
    }
    // The sizes above would not notice two swapped fields, so the order is pinned here: kind,
    // bankrupt, spare, then the result. The spare byte is not set and must go out as zero.
    CSProto::BullRoundBankerSwitch s{};
    s.kind = 4;
    s.bankrupt = 1;
    s.termResult = -2;
    EXPECT_EQ(Encode(s), WireBuilder().i8(4).i8(1).i8(0).i64(-2).bytes());
}

// ---- commands ----------------------------------------------------------------------------------

WireBuilder RoundEndWire(const std::string& cards, const std::string& types) {
    // The texts are passed through unchecked, so callers can exceed either capacity. The four area
    // results follow as type and amount pairs, then three 64-bit amounts, then the banker report.
    // That report is written with kind 3 and therefore with all 11 bytes; for a kind without
    // payload its last ten would be read as the fields behind it. For the big winner, the portrait
    // address comes before the nickname.
    WireBuilder w;
    w.raw(StateWire(1, 0))
        .text(cards)
        .text(types)
        .i16(4)
        .i8(1)
        .i64(-100)
        .i8(2)
        .i64(200)
        .i8(1)
        .i64(0)
        .i8(3)
        .i64(-300)
        .i64(-1000)
        .i64(-200)
        .i64(77)
        .i8(3)
        .i8(1)
        .i8(0)
        .i64(-9999)
        .i32(0)
        .i32(0)
        .text("http://w")
        .text("winner")
        .i64(880000)
        .i16(-1);
    return w;
}

TEST(BullCommandTest, RoundEndDecodesCardsResultsAndBigWinner) {
    std::string cards;
    // Gives the values 2, 4, up to 50: all different, so a lost or shifted card shows, and none
    // zero.
    for (int i = 1; i <= 25; ++i) cards.push_back(static_cast<char>(i * 2));
    // The length is explicit because the first type is zero; without it the string would be empty.
    const std::string types("\x00\x05\x0d\x01\x02", 5);
    const WireBuilder w = RoundEndWire(cards, types);
    unsigned left = 1;
    auto e = Decode<CSProto::CMD_BULL_ROUND_ENDSC>(w, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(e->cards.View(), cards);
    EXPECT_EQ(e->handTypes.len, 5);
    EXPECT_EQ(e->handTypes.data[2], 13);
    ASSERT_EQ(e->areaResults.count, 4);
    // Only the last of the four pairs is checked. It reads as 3 and -300 only if the nine-byte
    // pairs before it were consumed correctly.
    EXPECT_EQ(e->areaResults[3].type, 3);
    EXPECT_EQ(e->areaResults[3].value, -300);
    EXPECT_EQ(e->bankerResult, -1000);
    EXPECT_EQ(e->ownResult, -200);
    EXPECT_EQ(e->termSecondAmount, 77);
    EXPECT_EQ(e->bankerReport.kind, 3);
    EXPECT_EQ(e->bankerReport.termResult, -9999);
    EXPECT_EQ(e->bigWinnerPortraitUrl.View(), "http://w");
    EXPECT_EQ(e->bigWinnerNickname.View(), "winner");
    EXPECT_EQ(e->bigWinnerWinnings, 880000);
    // Written as 0xFFFF, which must come back as -1 and not as 65535.
    EXPECT_EQ(e->bigWinnerVipLevel, -1);
    EXPECT_EQ(Encode(*e), w.bytes());
}

// The cards and the hand types are separate texts with limits of 25 and 5. The second case keeps
// the cards at exactly 25, so that only the sixth type can cause the failure, as both report the
// same class name.
TEST(BullCommandTest, RoundEndRejectsCardsAboveTwentyFive) {
    const std::string types("\x01\x01\x01\x01\x01", 5);
    EXPECT_EQ(DecodeFailure<CSProto::CMD_BULL_ROUND_ENDSC>(RoundEndWire(std::string(26, '\x07'), types)),
              LenInvalid("CMD_BULL_ROUND_ENDSC"));
    EXPECT_EQ(DecodeFailure<CSProto::CMD_BULL_ROUND_ENDSC>(
                  RoundEndWire(std::string(25, '\x07'), std::string(6, '\x01'))),
              LenInvalid("CMD_BULL_ROUND_ENDSC"));
}

TEST(BullCommandTest, RoundEndWithAnyRoundIndexDecodes) {
    // The codec does not judge the round index; the scene does.
    WireBuilder w = RoundEndWire(std::string(25, '\x01'), std::string(5, '\x00'));
    // The round index is the very first field of the message and goes out high byte first, so
    // changing byte 0 turns 9 into 0xFF000009 without moving anything else.
    WireBytes bytes = w.bytes();
    bytes[0] = 0xFF;  // round index 0xFF000009
    auto e = Decode<CSProto::CMD_BULL_ROUND_ENDSC>(bytes);
    EXPECT_EQ(e->state.roundIndex, 0xFF000009u);
}

TEST(BullCommandTest, CurrentBankerWithPresentZeroIsOneByte) {
    CSProto::CMD_BULL_UPDATE_CURBANKERSC c{};
    // The banker is filled while the present flag is still zero, so the single expected byte
    // proves that the flag alone decides whether the banker is written.
    c.banker = MakeBullBanker("x", "y");
    EXPECT_EQ(Encode(c), WireBuilder().i8(0).bytes());
    c.bankerPresent = 1;
    EXPECT_EQ(Encode(c), WireBuilder().i8(1).raw(BullBankerWire("x", "y")).bytes());
}

TEST(BullCommandTest, EmptyBankerQueueIsThreeBytesAndQueuePositionIsSigned) {
    CSProto::CMD_BULL_CURBANKERLISTSC q{};
    q.queuePosition = -1;
    // Two bytes of count and one of position. The -1 goes out as 0xFF, and the decode below must
    // turn it back into a negative number.
    EXPECT_EQ(Encode(q), WireBuilder().i16(0).i8(0xFF).bytes());
    auto back = Decode<CSProto::CMD_BULL_CURBANKERLISTSC>(WireBuilder().i16(0).i8(0xFF));
    EXPECT_EQ(back->queuePosition, -1);
    // States what code comparing positions relies on: read as an unsigned byte, the value would be
    // 255 and this comparison would fail.
    EXPECT_LT(back->queuePosition, 1);
}

TEST(BullCommandTest, BankerQueueHoldsTenAndFailsAtEleven) {
    // One entry encoded once and repeated, so the count and the number of entries present agree at
    // both ten and eleven. The trailing position of 3 is read correctly only if all ten entries
    // were consumed.
    const WireBytes one = BullBankerWire("q", "");
    auto ten = Decode<CSProto::CMD_BULL_CURBANKERLISTSC>(WireBuilder().i16(10).repeat(one, 10).i8(3));
    EXPECT_EQ(ten->queue.count, 10);
    EXPECT_EQ(ten->queue[9].nickname.View(), "q");
    EXPECT_EQ(ten->queuePosition, 3);
    EXPECT_EQ(DecodeFailure<CSProto::CMD_BULL_CURBANKERLISTSC>(WireBuilder().i16(11).repeat(one, 11).i8(3)),
              LenInvalid("CMD_BULL_CURBANKERLISTSC"));
}

TEST(BullCommandTest, EnterAnswerReadsANegativeQueuePosition) {
    // The byte 0xFF at the very end is the queue position. It sits behind two variable-length
    // parts, the round state and the player's own stakes, so a wrong size in either of them would
    // move it.
    const WireBuilder w = WireBuilder()
                              .i16(1701)
                              .i32(2)
                              .i32(0)
                              .raw(StateWire(0, 1))
                              .i32(100)
                              .raw(StakesWire(1, 2, 100))
                              .i32(0)
                              .i8(0)
                              .i8(1)
                              .i8(0xFF);
    unsigned left = 1;
    auto e = Decode<CSProto::CMD_BULL_ENTERDATASC>(w, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(e->mapId, 1701);
    EXPECT_EQ(e->state.poolBets.count, 1);
    EXPECT_EQ(e->ownTotal, 100);
    EXPECT_EQ(e->ownBets[0].type, 2);
    EXPECT_EQ(e->bettingAllowed, 1);
    EXPECT_EQ(e->queuePosition, -1);
}

TEST(BullCommandTest, StakeListsHoldFourAndFailAtFive) {
    // The stake list stands at a different place in each message, so each row brings its own
    // builder. The lambdas capture nothing, which lets them be stored as plain function pointers.
    struct Row {
        const char* cls;
        std::string (*decode)(const WireBytes&);
        WireBuilder (*wire)(unsigned);
    };
    const Row rows[] = {
        {"CMD_BULL_BET_ONCS", &DecodeFailure<CSProto::CMD_BULL_BET_ONCS>,
         [](unsigned n) { return WireBuilder().raw(StakesWire(n, 0, 1)).i8(0).i32(1); }},
        {"CMD_BULL_BET_ONSC", &DecodeFailure<CSProto::CMD_BULL_BET_ONSC>,
         [](unsigned n) { return WireBuilder().i32(1).i8(0).raw(StakesWire(n, 0, 1)).i32(1); }},
        {"CMD_BULL_REFRESHDATASC", &DecodeFailure<CSProto::CMD_BULL_REFRESHDATASC>,
         [](unsigned n) { return WireBuilder().i8(0).raw(StakesWire(n, 0, 1)).i32(0).i32(1); }},
        {"CMD_BULL_REFRESH_SELF_BETSC", &DecodeFailure<CSProto::CMD_BULL_REFRESH_SELF_BETSC>,
         [](unsigned n) { return WireBuilder().i32(1).raw(StakesWire(n, 0, 1)).i32(0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        // The same builder makes both inputs, so the only difference between success and failure
        // is the fifth stake.
        EXPECT_EQ(row.decode(row.wire(4)), "no failure");
        EXPECT_EQ(row.decode(row.wire(5)), LenInvalid(row.cls));
    }
}

TEST(BullCommandTest, FixedCommandsHaveTheirWireSizes) {
    struct Row {
        const char* cls;
        std::size_t size;
        std::size_t expected;
    };
    // Sizes of zero-filled messages, where a list or text shrinks to its two-byte count.
    // CMD_BULL_BET_ONCS, for example, is 2 for the empty stakes, 1 for the unit and 4 for the
    // round index. The 33 inside CMD_BULL_ENTERDATASC is the empty round state, and the whole
    // comes to 56.
    const Row rows[] = {
        {"CMD_BULL_QUIT_BANKERSC", EncodedSize(CSProto::CMD_BULL_QUIT_BANKERSC{}), 1},
        {"CMD_BULL_UPDATE_BANKER_STATSC", EncodedSize(CSProto::CMD_BULL_UPDATE_BANKER_STATSC{}), 3},
        {"CMD_BULL_ROUND_STARTSC", EncodedSize(CSProto::CMD_BULL_ROUND_STARTSC{}), 6},
        {"CMD_BULL_SIGNUP_BANKERSC", EncodedSize(CSProto::CMD_BULL_SIGNUP_BANKERSC{}), 5},
        {"CMD_BULL_BET_ONCS", EncodedSize(CSProto::CMD_BULL_BET_ONCS{}), 7},
        {"CMD_BULL_BET_ONSC", EncodedSize(CSProto::CMD_BULL_BET_ONSC{}), 11},
        {"CMD_BULL_REFRESHDATASC", EncodedSize(CSProto::CMD_BULL_REFRESHDATASC{}), 11},
        {"CMD_BULL_REFRESH_SELF_BETSC", EncodedSize(CSProto::CMD_BULL_REFRESH_SELF_BETSC{}), 10},
        {"CMD_BULL_BIGWINNERRANKSC", EncodedSize(CSProto::CMD_BULL_BIGWINNERRANKSC{}), 2},
        {"CMD_BULL_ENTERDATASC", EncodedSize(CSProto::CMD_BULL_ENTERDATASC{}),
         2 + 4 + 4 + 33 + 4 + 2 + 4 + 1 + 1 + 1},
    };
    for (const Row& row : rows) EXPECT_EQ(row.size, row.expected) << row.cls;
}

TEST(BullCommandTest, SignupAnswerHasTheSharkLayout) {
    CSProto::CMD_BULL_SIGNUP_BANKERSC b{};
    // In the signup answer the queue position takes two bytes, while the banker queue message has
    // it in one. Both are signed.
    b.queuePosition = -2;
    b.bankerState = 1;
    SetText(b.message, "queued");
    CSProto::CMD_SHARK_SIGNUP_BANKERSC s{};
    s.queuePosition = -2;
    s.bankerState = 1;
    SetText(s.message, "queued");
    EXPECT_EQ(Encode(b), Encode(s));
    EXPECT_EQ(Encode(b), WireBuilder().i16(-2).i8(1).text("queued").bytes());
}

TEST(BullCommandTest, BetRequestPutsTheStakesFirst) {
    // The stakes, unit and round index hold different values, so the comparison fails if the
    // variable-length stakes are not the first thing written.
    CSProto::CMD_BULL_BET_ONCS b{};
    FillStakes(b.bets, 2, 0, 5000);
    b.betUnit = 0;
    b.roundIndex = 31;
    EXPECT_EQ(Encode(b), WireBuilder().raw(StakesWire(2, 0, 5000)).i8(0).i32(31).bytes());
}

TEST(BullCommandTest, NoFieldOfTheBlockDependsOnTheProtocolVersion) {
    CSProto::CMD_BULL_ROUND_ENDSC e{};
    {
        // Filled from a decoded message rather than left at zero, so that lists and texts are
        // present when the version changes. The record is copied out because the decoded one ends
        // with the block.
        auto d = Decode<CSProto::CMD_BULL_ROUND_ENDSC>(RoundEndWire(std::string(25, '\x01'), "\x01\x02"));
        e = *d;
    }
    CSProto::CMD_BULL_ENTERDATASC n{};
    n.state = e.state;
    n.queuePosition = 5;
    // Both encodings are taken before the version drops to 2. A field gated above version 2 would
    // be missing from the later bytes and break the equality.
    const WireBytes end34 = Encode(e);
    const WireBytes enter34 = Encode(n);
    ScopedProtoVersion v(2);
    EXPECT_EQ(Encode(e), end34);
    EXPECT_EQ(Encode(n), enter34);
}

// ---- round trips through the unions ------------------------------------------------------------

TEST(BullPacketTest, EveryServerAnswerRoundTripsThroughPacks) {
    using namespace CSProto;
    using P = packs;
    // Copied out of the temporary that Decode returns. Both lists are at their limits of 10 and 4,
    // so the round state is at its largest list counts.
    const auto state = *Decode<BullAllData>(StateWire(10, 4));
    {
        CMD_BULL_ENTERDATASC e{};
        e.mapId = 1701;
        e.state = state;
        FillStakes(e.ownBets, 4, 0, 10);
        e.ownTotal = 100;
        e.bettingAllowed = 1;
        e.queuePosition = -1;
        ExpectPacketRoundTrip<P>(1701, e);
    }
    {
        auto e = Decode<CMD_BULL_ROUND_ENDSC>(RoundEndWire(std::string(25, '\x35'), std::string(5, '\x0d')));
        ExpectPacketRoundTrip<P>(1702, *e);
    }
    {
        CMD_BULL_BET_ONSC a{};
        a.roundIndex = 9;
        FillStakes(a.ownBets, 3, 0, 1000);
        a.ownTotal = 6000;
        ExpectPacketRoundTrip<P>(1703, a);
    }
    {
        CMD_BULL_SIGNUP_BANKERSC s{};
        // A length of 256 is 0x0100 and needs both length bytes, so a text whose length were kept
        // in one byte would come back empty.
        SetText(s.message, std::string(256, 'x'));
        ExpectPacketRoundTrip<P>(1704, s);
    }
    ExpectPacketRoundTrip<P>(1705, CMD_BULL_QUIT_BANKERSC{});
    {
        CMD_BULL_CURBANKERLISTSC q{};
        // The count is a field of its own. Filling entries does not raise it, and with zero here
        // the list would be sent as empty.
        q.queue.count = 10;
        for (auto& b : q.queue) b = MakeBullBanker("n", "p");
        q.queuePosition = 4;
        ExpectPacketRoundTrip<P>(1706, q);
    }
    {
        CMD_BULL_REFRESHDATASC r{};
        r.stage = 6;
        FillStakes(r.poolBets, 4, 0, 77);
        r.roundIndex = 10;
        ExpectPacketRoundTrip<P>(1708, r);
    }
    {
        CMD_BULL_UPDATE_CURBANKERSC c{};
        c.bankerPresent = 1;
        c.banker = MakeBullBanker(std::string(21, 'k'), std::string(256, 'u'));
        ExpectPacketRoundTrip<P>(1709, c);
    }
    {
        CMD_BULL_BIGWINNERRANKSC w{};
        // The ten winners stay zero-filled; this checks the count and entry sizes, not the
        // content.
        w.winners.count = 10;
        ExpectPacketRoundTrip<P>(1710, w);
    }
    {
        CMD_BULL_UPDATE_BANKER_STATSC s{};
        s.bankerState = 1;
        s.queuePosition = -1;
        ExpectPacketRoundTrip<P>(1711, s);
    }
    {
        CMD_BULL_ROUND_STARTSC s{};
        s.value = 11;
        s.byte1 = 1;
        s.byte2 = 2;
        ExpectPacketRoundTrip<P>(1712, s);
    }
    {
        CMD_BULL_REFRESH_SELF_BETSC s{};
        s.ownTotal = 40;
        FillStakes(s.ownBets, 4, 0, 10);
        ExpectPacketRoundTrip<P>(1713, s);
    }
}

TEST(BullPacketTest, BetRequestRoundTripsThroughPackcAndBareRequestsAreTheHeadAlone) {
    CSProto::CMD_BULL_BET_ONCS b{};
    FillStakes(b.bets, 4, 0, 100);
    b.betUnit = 3;
    b.roundIndex = 12;
    ExpectPacketRoundTrip<CSProto::packc>(1703, b);
    // These ids are requests without a body. 1704 and 1705 also exist on the server side with a
    // body, so the same id means different content in packc and packs.
    for (uint16_t id : {1704, 1705, 1707}) {
        SCOPED_TRACE(id);
        auto p = std::make_unique<CSProto::packc>();
        p->cmd = id;
        // Small on purpose: a bare request needs room for the ten-byte head alone, 2+2+2 for
        // length, version and id and 4 for the sequence number.
        char buf[32];
        unsigned len = sizeof buf;
        p->Encode(buf, len);
        EXPECT_EQ(len, 10u);
    }
}

TEST(BullPacketTest, BigWinnerListAboveTenFails) {
    CSProto::CMD_BULL_BIGWINNERRANKSC w{};
    w.winners.count = 1;
    const WireBytes withCount = Encode(w);
    // Cuts off the two count bytes and keeps the bytes of one zero-filled winner. The test can
    // then repeat an entry without knowing its layout, and it stays correct if the entry gains a
    // field.
    const WireBytes one(withCount.begin() + 2, withCount.end());
    EXPECT_EQ(DecodeFailure<CSProto::CMD_BULL_BIGWINNERRANKSC>(WireBuilder().i16(10).repeat(one, 10)),
              "no failure");
    EXPECT_EQ(DecodeFailure<CSProto::CMD_BULL_BIGWINNERRANKSC>(WireBuilder().i16(11).repeat(one, 11)),
              LenInvalid("CMD_BULL_BIGWINNERRANKSC"));
}

}  // namespace
