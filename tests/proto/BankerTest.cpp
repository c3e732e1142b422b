// WireBuilder layouts of the light-ring banker rooms (fruit machine, shark ring, car-badge ring): sizes,
// presence rules, capacities, version gates, failure texts and round trips through the unions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using CSProto::ScopedProtoVersion;

// Works for the three rooms' banker types because they share these field names. The values are
// repeated in BankerWire, so a change here needs the same change there.
template <class B>
B MakeBanker(std::string_view nick, std::string_view portrait) {
    // Fields not set below must be zero, because BankerWire writes zeros in their places.
    B b{};
    b.playerId = 0x01020304;
    b.vipLevel = 5;
    SetText(b.nickname, nick);
    b.roundsLeft = 3;
    b.coins = 1000000;
    SetText(b.portraitUrl, portrait);
    return b;
}

// The expected bytes of MakeBanker's record. A text is a two-byte length followed by its
// characters, so the fixed part is 4+2+2+2+1+1+1+8+2 = 23 bytes.
WireBuilder BankerWire(std::string_view nick, std::string_view portrait) {
    WireBuilder w;
    w.i32(0x01020304).i16(0).i16(5).text(nick).i8(0).i8(0).i8(3).i64(1000000).text(portrait);
    return w;
}

// ---- banker records ----------------------------------------------------------------------------

template <class B>
class BankerRecordTest : public ::testing::Test {};
using BankerRecords = ::testing::Types<CSProto::VelkoraBanker, CSProto::SharkBanker, CSProto::CarBanker>;
TYPED_TEST_SUITE(BankerRecordTest, BankerRecords);

TYPED_TEST(BankerRecordTest, IsTwentyThreeBytesPlusItsTwoTexts) {
    const auto b = MakeBanker<TypeParam>("ab", "http://p/1.png");
    EXPECT_EQ(Encode(b), BankerWire("ab", "http://p/1.png").bytes());
    // With both texts empty their two length fields still count, which is why the smallest record
    // is 23 bytes and not 19.
    EXPECT_EQ(EncodedSize(MakeBanker<TypeParam>("", "")), 23u);
}

TYPED_TEST(BankerRecordTest, NicknameOfExactlyTwentyOneBytesDecodesWithoutTerminator) {
    // Fills the nickname completely, leaving no place for a closing zero. Readers must go by len,
    // as View does, and not treat the array as a C string.
    const std::string nick(21, 'n');
    auto b = Decode<TypeParam>(BankerWire(nick, "u"));
    EXPECT_EQ(b->nickname.len, 21);
    EXPECT_EQ(b->nickname.View(), nick);
    EXPECT_EQ(b->portraitUrl.View(), "u");
}

TYPED_TEST(BankerRecordTest, NicknameAboveCapacityFailsWithLenInvalid) {
    // One byte over the limit of 21. The input holds all 22 characters, so the failure comes from
    // the length check and not from running out of data.
    EXPECT_EQ(DecodeFailure<TypeParam>(BankerWire(std::string(22, 'n'), "")),
              LenInvalid(TypeParam::ClassName()));
}

TYPED_TEST(BankerRecordTest, EncodingNeedsRoomForTheWholePortraitCapacity) {
    const auto b = MakeBanker<TypeParam>("ab", "p");
    // 23 + 2 bytes of texts; the portrait needs its full 256 bytes of room after its length.
    EXPECT_EQ(EncodeFailure(b, 23 + 2 + 255), EncodeShort(TypeParam::ClassName()));
    // Only 26 bytes are written, yet 281 of room are needed. A buffer sized by the encoded length
    // would be refused.
    EXPECT_EQ(EncodeFailure(b, 23 + 2 + 256), "no failure");
}

TEST(VelkoraBankerTest, PortraitIsPresentOnlyFromVersionSix) {
    const auto b = MakeBanker<CSProto::VelkoraBanker>("ab", "pic");
    {
        // The older version holds only until this block ends. The size check after it runs at the
        // default version again, where the portrait is written.
        ScopedProtoVersion v(5);
        // 21 is the 23-byte fixed part without the portrait's two-byte length, and the 2 is "ab".
        EXPECT_EQ(Encode(b).size(), 21u + 2);
        WireBuilder w;
        // The last byte sits where a portrait length would begin. Decoding must leave it alone, so
        // one unread byte is expected.
        w.i32(0x01020304).i16(0).i16(5).text("ab").i8(0).i8(0).i8(3).i64(1000000).i8(0x77);
        unsigned left = 0;
        auto back = Decode<CSProto::VelkoraBanker>(w, &left);
        EXPECT_EQ(left, 1u);
        EXPECT_EQ(back->portraitUrl.len, 0);
    }
    EXPECT_EQ(Encode(b).size(), 23u + 2 + 3);
}

// ---- banker reports ----------------------------------------------------------------------------

template <class S>
class BankerReportTest : public ::testing::Test {};
using BankerReports = ::testing::Types<CSProto::VelkoraRoundBankerSwitch, CSProto::SharkRoundBankerSwitch,
                                       CSProto::CarRoundBankerSwitch>;
TYPED_TEST_SUITE(BankerReportTest, BankerReports);

TYPED_TEST(BankerReportTest, LengthFollowsTheKind) {
    struct Row {
        int kind;
        std::size_t size;
    };
    // Kind 0 is the kind byte alone. Kinds 3 and 4 add three 8-byte amounts and two flags: 1+24+2
    // = 27. The other kinds listed add the round result: 1+8 = 9. The values 127, 128 and 255 show
    // that large kinds, including those with the top bit set, take the short form too.
    const Row rows[] = {{0, 1}, {1, 9}, {2, 9}, {3, 27}, {4, 27}, {5, 9}, {127, 9}, {128, 9}, {255, 9}};
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        TypeParam s{};
        s.kind = static_cast<uint8_t>(row.kind);
        // The fields are filled for every kind, so a difference in size can come only from the
        // kind and not from empty values.
        s.roundResult = -5;
        s.termResult = 7;
        s.termSecondAmount = 8;
        s.bankrupt = 1;
        s.showTerm = 1;
        const WireBytes w = Encode(s);
        EXPECT_EQ(w.size(), row.size);
        // Decoding reads exactly as many bytes and leaves what follows.
        WireBytes more = w;
        more.push_back(0xAB);
        unsigned left = 0;
        auto back = Decode<TypeParam>(more, &left);
        EXPECT_EQ(left, 1u);
        // Encoding the decoded record again compares just what travelled. Fields the kind leaves
        // out would not survive, so comparing the structs directly would be wrong.
        EXPECT_EQ(Encode(*back), w);
    }
}

TYPED_TEST(BankerReportTest, KindThreeCarriesSignedResultsInOrder) {
    TypeParam s{};
    s.kind = 3;
    s.roundResult = -100000;
    s.termResult = -2;
    s.termSecondAmount = 9;
    s.bankrupt = 1;
    s.showTerm = 0;
    // The order is round result, term result, second amount, bankrupt, showTerm. Two negative
    // amounts of different size would expose a swap or a lost sign.
    EXPECT_EQ(Encode(s), WireBuilder().i8(3).i64(-100000).i64(-2).i64(9).i8(1).i8(0).bytes());
    auto back = Decode<TypeParam>(Encode(s));
    EXPECT_EQ(back->roundResult, -100000);
    EXPECT_EQ(back->termResult, -2);
}

TYPED_TEST(BankerReportTest, ShortInputNamesTheReport) {
    // Kind 4 needs 27 bytes and only 1+8+8 = 17 are given, so the third amount is the one that
    // runs out.
    EXPECT_EQ(DecodeFailure<TypeParam>(WireBuilder().i8(4).i64(1).i64(2).bytes()),
              DecodeShort(TypeParam::ClassName()));
}

// ---- round states ------------------------------------------------------------------------------

TEST(SharkAllDataTest, WithoutBankerOutsideBettingAndEmptyIsTwentySixBytes) {
    // The 26 bytes are round index 4, status 1, history length 2, stake count 2, present byte 1,
    // pool coins 8, pool rate 4 and pool time 4.
    CSProto::SharkAllData d{};
    d.status = 2;
    d.countdown = 9;                                        // not written outside the betting phase
    d.choiceCountdown = 9;                                  // neither is this one
    d.banker = MakeBanker<CSProto::SharkBanker>("x", "y");  // not written without the present byte
    EXPECT_EQ(EncodedSize(d), 26u);
    // Status 1 is the betting phase and brings in both countdowns, one byte each, which gives 28.
    d.status = 1;
    EXPECT_EQ(EncodedSize(d), 28u);
    d.bankerPresent = 1;
    EXPECT_EQ(EncodedSize(d), 28u + 23 + 2);
}

TEST(SharkAllDataTest, BettingStateWithBankerHasTheFieldsInWireOrder) {
    CSProto::SharkAllData d{};
    d.roundIndex = 100;
    d.status = 1;
    d.countdown = 20;
    d.resultHistory.Assign("\x33\x34");
    // Areas are numbered upward from the third argument and amounts are multiples of the fourth:
    // here area 51 with 1000 and area 52 with 2000. StakesWire takes the same numbers and yields
    // the matching bytes, a two-byte count and nine bytes per stake.
    FillStakes(d.poolBets.areaTotals, 2, 51, 1000);
    d.bankerPresent = 1;
    d.banker = MakeBanker<CSProto::SharkBanker>("ab", "p");
    d.choiceCountdown = 5;
    d.poolCoins = 123456789;
    d.poolRate = 250;
    d.poolTime = 3600;
    const WireBuilder expected = WireBuilder()
                                     .i32(100)
                                     .i8(1)
                                     .i8(20)
                                     .text("\x33\x34")
                                     .raw(StakesWire(2, 51, 1000))
                                     .i8(1)
                                     .raw(BankerWire("ab", "p"))
                                     .i8(5)
                                     .i64(123456789)
                                     .i32(250)
                                     .i32(3600);
    EXPECT_EQ(Encode(d), expected.bytes());
    auto back = Decode<CSProto::SharkAllData>(expected);
    EXPECT_EQ(back->countdown, 20);
    EXPECT_EQ(back->banker.nickname.View(), "ab");
    EXPECT_EQ(back->choiceCountdown, 5);
    EXPECT_EQ(back->poolBets.areaTotals[1].type, 52);
    EXPECT_EQ(back->poolBets.areaTotals[1].value, 2000);
    EXPECT_EQ(back->poolTime, 3600);
}

TEST(SharkAllDataTest, PoolFieldsArePresentOnlyFromVersionThirtyThree) {
    CSProto::SharkAllData d{};
    CSProto::SharkTimerData t{};
    {
        ScopedProtoVersion v(32);
        // The 16 bytes that go are the pool's coins, rate and time, 8+4+4. The timer record loses
        // the same three fields.
        EXPECT_EQ(EncodedSize(d), 26u - 16);
        EXPECT_EQ(EncodedSize(t), 1u + 2 + 4 + 4);
    }
    // This runs after the block has restored the default version, so it also shows that the
    // default is at least 33.
    EXPECT_EQ(EncodedSize(t), 1u + 2 + 4 + 4 + 16);
}

TEST(VelkoraAllDataTest, EndsAfterTheBanker) {
    CSProto::VelkoraAllData d{};
    // Round index, status, history length, stake count and present byte. Unlike the shark and car
    // states this one has no pool or jackpot behind the banker.
    EXPECT_EQ(EncodedSize(d), 4u + 1 + 2 + 2 + 1);
    d.status = 1;
    // Betting adds a single byte here, the countdown, because this room has no choice countdown.
    EXPECT_EQ(EncodedSize(d), 11u);
    // Any nonzero value tried here counts as present, not just 1, so code that tests for equality
    // with 1 would disagree with the encoder.
    d.bankerPresent = 7;
    d.banker = MakeBanker<CSProto::VelkoraBanker>("", "");
    const WireBytes w = Encode(d);
    EXPECT_EQ(w.size(), 11u + 23);
    EXPECT_EQ(w.back(), 0);  // the portrait's length closes the record
}

TEST(CarAllDataTest, JackpotFieldsFollowTheChoiceCountdownWithoutGate) {
    CSProto::CarAllData d{};
    d.status = 1;
    d.countdown = 3;
    d.choiceCountdown = 4;
    d.jackpotCoins = -1;
    d.jackpotTime1 = 60;
    d.jackpotTime2 = 120;
    const WireBuilder expected =
        WireBuilder().i32(0).i8(1).i8(3).text("").i16(0).i8(0).i8(4).i64(-1).i32(60).i32(120);
    EXPECT_EQ(Encode(d), expected.bytes());
    // Repeating the check at a very old version shows the jackpot is written regardless, where the
    // shark pool would be missing.
    ScopedProtoVersion v(2);
    EXPECT_EQ(Encode(d), expected.bytes());
}

TEST(RoundStateTest, ResultHistoryAboveCapacityFailsWithLenInvalid) {
    // Holding a pointer to the decode helper for each type lets one loop cover three unrelated
    // record types. The helper returns "no failure" when decoding succeeds.
    struct Row {
        const char* cls;
        std::string (*decode)(const WireBytes&);
        unsigned capacity;
    };
    const Row rows[] = {
        {"VelkoraAllData", &DecodeFailure<CSProto::VelkoraAllData>, 6},
        {"SharkAllData", &DecodeFailure<CSProto::SharkAllData>, 8},
        {"CarAllData", &DecodeFailure<CSProto::CarAllData>, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        // One buffer serves all three states. Status 0 keeps the countdowns out, and the last 16
        // bytes fill the shark pool or the car jackpot. The fruit state ends before them, and
        // bytes left over are not a failure.
        const auto state = [](unsigned historyLen) {
            return WireBuilder()
                .i32(1)
                .i8(0)
                .text(std::string(historyLen, '\x05'))
                .i16(0)
                .i8(0)
                .i64(0)
                .i32(0)
                .i32(0)
                .bytes();
        };
        EXPECT_EQ(row.decode(state(row.capacity)), "no failure");
        EXPECT_EQ(row.decode(state(row.capacity + 1)), LenInvalid(row.cls));
    }
}

TEST(RoundStateTest, PoolBetsAboveTheRoomsAreaCountFailWithLenInvalid) {
    struct Row {
        const char* cls;
        std::string (*decode)(const WireBytes&);
        unsigned capacity;
    };
    // The limits are the number of betting areas in each room. At the limit decoding passes, and
    // one stake more fails although its bytes are all there.
    const Row rows[] = {
        {"VelkoraPoolBetDetail", &DecodeFailure<CSProto::VelkoraPoolBetDetail>, 10},
        {"SharkPoolBetDetail", &DecodeFailure<CSProto::SharkPoolBetDetail>, 12},
        {"CarPoolBetDetail", &DecodeFailure<CSProto::CarPoolBetDetail>, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        EXPECT_EQ(row.decode(StakesWire(row.capacity, 1, 10)), "no failure");
        EXPECT_EQ(row.decode(StakesWire(row.capacity + 1, 1, 10)), LenInvalid(row.cls));
    }
    // Inside a round state the nested record names itself.
    const WireBuilder inState = WireBuilder().i32(1).i8(0).text("").raw(StakesWire(13, 51, 1)).i8(0);
    // 13 stakes are one more than the shark room's 12. The text names the innermost record that
    // failed, not the state around it.
    EXPECT_EQ(DecodeFailure<CSProto::SharkAllData>(inState), LenInvalid("SharkPoolBetDetail"));
}

TEST(RoundStateTest, ShortBankerInsideStateNamesTheBanker) {
    // After the present byte only six bytes of the banker follow, so decoding stops at the VIP
    // level, inside the banker.
    const WireBuilder w = WireBuilder().i32(1).i8(0).text("").i16(0).i8(1).i32(5).i16(0);
    EXPECT_EQ(DecodeFailure<CSProto::VelkoraAllData>(w), DecodeShort("VelkoraBanker"));
}

// ---- refresh records ---------------------------------------------------------------------------

TEST(TimerDataTest, RoundIndexIsPresentOnlyFromVersionEleven) {
    CSProto::VelkoraTimerData v{};
    CSProto::CarTimerData c{};
    // The fruit timer is 1+2+4+4 = 11 bytes, and the car's jackpot coins add 8 to make 19. Below
    // version 11 each loses the four-byte round index, giving 7 and 15.
    EXPECT_EQ(EncodedSize(v), 11u);
    EXPECT_EQ(EncodedSize(c), 19u);
    ScopedProtoVersion ver(10);
    EXPECT_EQ(EncodedSize(v), 7u);
    EXPECT_EQ(EncodedSize(c), 15u);  // the car jackpot has no gate
}

// ---- commands: fixed sizes, gates, capacities --------------------------------------------------

TEST(BankerCommandTest, FixedAnswersHaveTheirWireSizes) {
    struct Row {
        const char* cls;
        std::size_t size;
        std::size_t expected;
    };
    // Sizes are of zeroed records, so lists count only their two-byte length and an absent banker
    // only its present byte. A fruit or shark signup answer is 1+2+2 bytes with an empty message,
    // while the car's has no message and stops at 3. The queue position takes two bytes in these
    // answers but four in the enter and round-end answers.
    const Row rows[] = {
        {"CMD_VELKORA_BET_ONSC", EncodedSize(CSProto::CMD_VELKORA_BET_ONSC{}), 8},
        {"CMD_SHARK_BET_ONSC", EncodedSize(CSProto::CMD_SHARK_BET_ONSC{}), 8},
        {"CMD_CAR_BET_ONSC", EncodedSize(CSProto::CMD_CAR_BET_ONSC{}), 8},
        {"CMD_VELKORA_QUIT_BANKERSC", EncodedSize(CSProto::CMD_VELKORA_QUIT_BANKERSC{}), 1},
        {"CMD_SHARK_QUIT_BANKERSC", EncodedSize(CSProto::CMD_SHARK_QUIT_BANKERSC{}), 1},
        {"CMD_CAR_QUIT_BANKERSC", EncodedSize(CSProto::CMD_CAR_QUIT_BANKERSC{}), 1},
        {"CMD_VELKORA_UPDATE_BANKER_STATSC", EncodedSize(CSProto::CMD_VELKORA_UPDATE_BANKER_STATSC{}), 3},
        {"CMD_SHARK_UPDATE_BANKER_STATSC", EncodedSize(CSProto::CMD_SHARK_UPDATE_BANKER_STATSC{}), 3},
        {"CMD_CAR_UPDATE_BANKER_STATSC", EncodedSize(CSProto::CMD_CAR_UPDATE_BANKER_STATSC{}), 3},
        {"CMD_SHARK_BANKER_SETPRIZECS", EncodedSize(CSProto::CMD_SHARK_BANKER_SETPRIZECS{}), 1},
        {"CMD_SHARK_BANKER_SETPRIZESC", EncodedSize(CSProto::CMD_SHARK_BANKER_SETPRIZESC{}), 1},
        {"CMD_CAR_BANKER_SETPRIZECS", EncodedSize(CSProto::CMD_CAR_BANKER_SETPRIZECS{}), 1},
        {"CMD_CAR_BANKER_SETPRIZESC", EncodedSize(CSProto::CMD_CAR_BANKER_SETPRIZESC{}), 1},
        {"CMD_VELKORA_SIGNUP_BANKERSC", EncodedSize(CSProto::CMD_VELKORA_SIGNUP_BANKERSC{}), 5},
        {"CMD_SHARK_SIGNUP_BANKERSC", EncodedSize(CSProto::CMD_SHARK_SIGNUP_BANKERSC{}), 5},
        {"CMD_CAR_SIGNUP_BANKERSC", EncodedSize(CSProto::CMD_CAR_SIGNUP_BANKERSC{}), 3},
        {"CMD_VELKORA_UPDATE_CURBANKERSC", EncodedSize(CSProto::CMD_VELKORA_UPDATE_CURBANKERSC{}), 1},
        {"CMD_SHARK_UPDATE_CURBANKERSC", EncodedSize(CSProto::CMD_SHARK_UPDATE_CURBANKERSC{}), 1},
        {"CMD_CAR_UPDATE_CURBANKERSC", EncodedSize(CSProto::CMD_CAR_UPDATE_CURBANKERSC{}), 1},
        {"CMD_VELKORA_CURBANKERLISTSC", EncodedSize(CSProto::CMD_VELKORA_CURBANKERLISTSC{}), 2},
        {"CMD_VELKORA_BET_ONCS", EncodedSize(CSProto::CMD_VELKORA_BET_ONCS{}), 7},
        {"CMD_SHARK_REFRESH_SELF_BETSC", EncodedSize(CSProto::CMD_SHARK_REFRESH_SELF_BETSC{}), 14},
    };
    for (const Row& row : rows) EXPECT_EQ(row.size, row.expected) << row.cls;
}

TEST(BankerCommandTest, CurrentBankerCarriesTheBankerOnlyWhenPresent) {
    CSProto::CMD_SHARK_UPDATE_CURBANKERSC c{};
    // The banker is filled in while the present byte is still 0, so the single byte expected next
    // proves that the byte alone decides.
    c.banker = MakeBanker<CSProto::SharkBanker>("ab", "p");
    EXPECT_EQ(Encode(c), WireBuilder().i8(0).bytes());
    c.bankerPresent = 1;
    EXPECT_EQ(Encode(c), WireBuilder().i8(1).raw(BankerWire("ab", "p")).bytes());
    // A zero present byte followed by anything reads one byte and leaves the rest.
    unsigned left = 0;
    auto back = Decode<CSProto::CMD_SHARK_UPDATE_CURBANKERSC>(WireBuilder().i8(0).i32(1), &left);
    EXPECT_EQ(left, 4u);
    // The decoded banker stays zeroed: the four bytes after the present byte were not taken for
    // its player id.
    EXPECT_EQ(back->banker.playerId, 0u);
}

TEST(BankerCommandTest, BankerQueueHoldsThreeAndFailsAtFour) {
    // An empty portrait makes the record end in two zero length bytes, which the older layout
    // further down relies on.
    const WireBytes one = BankerWire("q", "");
    EXPECT_EQ(DecodeFailure<CSProto::CMD_SHARK_CURBANKERLISTSC>(WireBuilder().i16(3).repeat(one, 3)),
              "no failure");
    EXPECT_EQ(DecodeFailure<CSProto::CMD_SHARK_CURBANKERLISTSC>(WireBuilder().i16(4).repeat(one, 4)),
              LenInvalid("CMD_SHARK_CURBANKERLISTSC"));
    EXPECT_EQ(DecodeFailure<CSProto::CMD_CAR_CURBANKERLISTSC>(WireBuilder().i16(4).repeat(one, 4)),
              LenInvalid("CMD_CAR_CURBANKERLISTSC"));
    {
        ScopedProtoVersion v(5);  // the fruit machine's banker has no portrait below version 6
        // Cutting the last two bytes removes the empty portrait's length and leaves exactly the
        // layout used below version 6. It would be wrong for a banker whose portrait has text.
        const WireBytes noPortrait(one.begin(), one.end() - 2);
        auto q = Decode<CSProto::CMD_VELKORA_CURBANKERLISTSC>(WireBuilder().i16(3).repeat(noPortrait, 3));
        EXPECT_EQ(q->queue.count, 3);
        EXPECT_EQ(q->queue[2].nickname.View(), "q");
    }
}

TEST(BankerCommandTest, BankerQueueRunningOutOfRoomNamesTheBanker) {
    CSProto::CMD_VELKORA_CURBANKERLISTSC q{};
    q.queue.count = 1;
    q.queue[0] = MakeBanker<CSProto::VelkoraBanker>("ab", "p");
    // One byte cannot hold the two-byte count, so the list itself fails. With 12 bytes the count
    // fits, but the remaining 10 are too few for a banker, and the failure names the banker
    // instead.
    EXPECT_EQ(EncodeFailure(q, 1), EncodeShort("CMD_VELKORA_CURBANKERLISTSC"));
    EXPECT_EQ(EncodeFailure(q, 2 + 10), EncodeShort("VelkoraBanker"));
}

TEST(BankerCommandTest, BetListsHoldOneEntryPerAreaAndFailAboveCapacity) {
    struct Row {
        const char* cls;
        std::string (*decode)(const WireBytes&);
        unsigned capacity;
    };
    const Row rows[] = {
        {"CMD_VELKORA_BET_ONCS", &DecodeFailure<CSProto::CMD_VELKORA_BET_ONCS>, 10},
        {"CMD_SHARK_BET_ONCS", &DecodeFailure<CSProto::CMD_SHARK_BET_ONCS>, 12},
        {"CMD_CAR_BET_ONCS", &DecodeFailure<CSProto::CMD_CAR_BET_ONCS>, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        // The bytes before and after the stakes are the bet unit and the round index. Both are
        // complete in each case, so only the stake count separates success from failure.
        EXPECT_EQ(row.decode(WireBuilder().i8(1).raw(StakesWire(row.capacity, 1, 5)).i32(9)), "no failure");
        EXPECT_EQ(row.decode(WireBuilder().i8(1).raw(StakesWire(row.capacity + 1, 1, 5)).i32(9)),
                  LenInvalid(row.cls));
    }
}

TEST(BankerCommandTest, BetRequestRoundIndexIsPresentOnlyFromVersionEleven) {
    CSProto::CMD_SHARK_BET_ONCS b{};
    b.betUnit = 2;
    FillStakes(b.bets, 2, 51, 500);
    b.roundIndex = 0xDEADBEEF;
    const WireBuilder base = WireBuilder().i8(2).raw(StakesWire(2, 51, 500));
    // The round index is added to a copy. Builder calls append in place, so extending base itself
    // would spoil the comparison at version 10 below.
    EXPECT_EQ(Encode(b), WireBuilder(base).i32(0xDEADBEEF).bytes());
    ScopedProtoVersion v(10);
    EXPECT_EQ(Encode(b), base.bytes());
}

TEST(BankerCommandTest, FruitEnterAnswerGainsItsLastFieldsAtVersionsFiveAndTwentySix) {
    CSProto::CMD_VELKORA_ENTERDATASC e{};
    const std::size_t full = EncodedSize(e);
    // The terms follow the field order: map, room, spare, state, own total, own bets, banker
    // state, online, bet unit, betting allowed, queue position. Together they make 37 bytes.
    EXPECT_EQ(full, 2u + 4 + 4 + 10 + 4 + 2 + 1 + 4 + 1 + 1 + 4);
    {
        ScopedProtoVersion v(25);
        // Version 25 gives 32 bytes, as the answer lacks the five that arrive at version 26. At
        // version 4 one further byte goes, leaving 31.
        EXPECT_EQ(EncodedSize(e), full - 5);
    }
    {
        ScopedProtoVersion v(4);
        EXPECT_EQ(EncodedSize(e), full - 6);
    }
}

TEST(BankerCommandTest, SharkEnterAnswerGainsBettingAllowedAndQueueAtVersionFifteen) {
    CSProto::CMD_SHARK_ENTERDATASC e{};
    CSProto::CMD_CAR_ENTERDATASC c{};
    // 53 bytes by default, of which 26 are the empty round state. The car answer matches it except
    // for the four-byte queue position, which it does not have, and so comes to 49.
    EXPECT_EQ(EncodedSize(e), 2u + 4 + 4 + 26 + 4 + 2 + 1 + 4 + 1 + 1 + 4);
    const std::size_t car = EncodedSize(c);
    EXPECT_EQ(car, 2u + 4 + 4 + 26 + 4 + 2 + 1 + 4 + 1 + 1);
    std::size_t shark15 = 0;
    {
        ScopedProtoVersion v(15);
        // Version 15 already lacks the 16 pool bytes. Measuring here, and not from the full 53,
        // lets the next step from 15 to 14 show the five-byte gate alone: 37 becomes 32.
        shark15 = EncodedSize(e);  // the round state's pool fields are gone below 33
    }
    ScopedProtoVersion v(14);
    EXPECT_EQ(EncodedSize(e), shark15 - 5);
    // The car answer loses a single byte at the same step, 49 to 48. Its jackpot stays, so the
    // default size can serve as the starting point.
    EXPECT_EQ(EncodedSize(c), car - 1);
}

TEST(BankerCommandTest, RoundEndsCarryTheirRoomsTrailingFields) {
    CSProto::CMD_VELKORA_ROUND_ENDSC v{};
    CSProto::CMD_SHARK_ROUND_ENDSC s{};
    CSProto::CMD_CAR_ROUND_ENDSC c{};
    // State 10, result 1, spare 4, report 1, queue position 4 and winnings 8 make 28. The report
    // is one byte because its kind is 0.
    EXPECT_EQ(EncodedSize(v), 10u + 1 + 4 + 1 + 4 + 8);
    EXPECT_EQ(EncodedSize(s), 26u + 1 + 1 + 8 + 8 + 1 + 4 + 8);
    // The car's round end stops after the banker report, without the queue position and pool
    // winnings that close the shark's.
    EXPECT_EQ(EncodedSize(c), 26u + 1 + 1 + 8 + 8 + 1);
    {
        ScopedProtoVersion ver(28);
        // The eight bytes of winnings are gone at version 28, leaving 20. At version 25 the
        // four-byte queue position is gone as well, leaving 16.
        EXPECT_EQ(EncodedSize(v), 10u + 1 + 4 + 1 + 4);
    }
    {
        ScopedProtoVersion ver(25);
        EXPECT_EQ(EncodedSize(v), 10u + 1 + 4 + 1);
    }
}

TEST(BankerCommandTest, SharkRoundEndWithHandOverReportDecodesEveryField) {
    // Status 0 and a zero present byte keep the countdowns and the banker out of the state, so the
    // result byte 7 comes right after the pool fields. Report kind 4 then takes its long form of
    // 27 bytes.
    const WireBuilder w = WireBuilder()
                              .i32(41)
                              .i8(0)
                              .text("\x01\x02\x03")
                              .i16(0)
                              .i8(0)
                              .i64(0)
                              .i32(0)
                              .i32(0)
                              .i8(7)
                              .i8(0)
                              .i64(-3000)
                              .i64(0)
                              .i8(4)
                              .i64(250000)
                              .i64(-1)
                              .i64(2)
                              .i8(1)
                              .i8(1)
                              .i32(-1)
                              .i64(88);
    // Starts at 1 so that the 0 expected below can only come from the decoder having set it.
    unsigned left = 1;
    auto e = Decode<CSProto::CMD_SHARK_ROUND_ENDSC>(w, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(e->state.roundIndex, 41u);
    EXPECT_EQ(e->state.resultHistory.View(), "\x01\x02\x03");
    EXPECT_EQ(e->result, 7);
    EXPECT_EQ(e->secondResult, 0);
    EXPECT_EQ(e->winnings, -3000);
    EXPECT_EQ(e->bankerReport.kind, 4);
    EXPECT_EQ(e->bankerReport.roundResult, 250000);
    EXPECT_EQ(e->bankerReport.termResult, -1);
    EXPECT_EQ(e->bankerReport.bankrupt, 1);
    EXPECT_EQ(e->queuePosition, -1);
    EXPECT_EQ(e->poolWinnings, 88);
    // Also covers the fields not checked one by one above, such as the second amount and the pool
    // values.
    EXPECT_EQ(Encode(*e), w.bytes());
}

// ---- the fruit machine's enter answer, byte for byte ------------------------------------------

CSProto::CMD_VELKORA_ENTERDATASC SampleFruitEnter() {
    // Shared by the byte-for-byte test and the round trips. EncodesToTheExpectedPacket spells out
    // these values again, so a change here must be repeated there.
    CSProto::CMD_VELKORA_ENTERDATASC e{};
    e.mapId = 701;
    e.room = 3;
    e.spare = 0;
    e.state.roundIndex = 1234;
    e.state.status = 1;
    e.state.countdown = 25;
    e.state.resultHistory.Assign("\x15\x1f");
    FillStakes(e.state.poolBets.areaTotals, 2, 31, 10000);
    // Both this byte and status 1 are needed for the sample to carry the optional parts: without
    // them the banker and the countdown would be dropped from the packet.
    e.state.bankerPresent = 1;
    e.state.banker = MakeBanker<CSProto::VelkoraBanker>("ab", "p");
    e.ownTotal = 300;
    FillStakes(e.ownBets, 1, 33, 300);
    e.bankerState = CSProto::kBankerStateQueued;
    e.online = 57;
    e.betUnit = 2;
    e.bettingAllowed = 1;
    e.queuePosition = 4;
    return e;
}

TEST(FruitEnterTest, EncodesToTheExpectedPacket) {
    // The body is 93 bytes: 10 up to the round state, 57 for the state with two stakes and the
    // banker, and 26 for the player's own part.
    const WireBytes body = WireBuilder()
                               .i16(701)
                               .i32(3)
                               .i32(0)
                               .i32(1234)
                               .i8(1)
                               .i8(25)
                               .text("\x15\x1f")
                               .raw(StakesWire(2, 31, 10000))
                               .i8(1)
                               .raw(BankerWire("ab", "p"))
                               .i32(300)
                               .raw(StakesWire(1, 33, 300))
                               .i8(1)
                               .i32(57)
                               .i8(2)
                               .i8(1)
                               .i32(4);
    EXPECT_EQ(Encode(SampleFruitEnter()), body);
    const WireBytes packet = EncodePacket<CSProto::packs>(701, 9, SampleFruitEnter());
    // The 10-byte head holds the total length with the head included, then 34, the command and the
    // sequence number. For this 93-byte body the length field is 103.
    const WireBytes head = WireBuilder().i16(10 + body.size()).i16(34).i16(701).i32(9);
    EXPECT_EQ(WireBytes(packet.begin(), packet.begin() + 10), head);
    EXPECT_EQ(WireBytes(packet.begin() + 10, packet.end()), body);

    auto p = std::make_unique<CSProto::packs>();
    unsigned len = static_cast<unsigned>(packet.size());
    p->Decode(reinterpret_cast<const char*>(packet.data()), len);
    // The union must be read as the type that belongs to the command, here the fruit enter answer
    // for 701.
    const auto& e = p->Body<CSProto::CMD_VELKORA_ENTERDATASC>();
    EXPECT_EQ(e.mapId, 701);
    EXPECT_EQ(e.state.banker.coins, 1000000);
    EXPECT_EQ(e.ownBets.count, 1);
    EXPECT_EQ(e.ownBets[0].type, 33);
    EXPECT_EQ(e.queuePosition, 4);
}

// ---- round trips through the unions ------------------------------------------------------------

TEST(BankerPacketTest, EveryServerAnswerRoundTripsThroughPacks) {
    using namespace CSProto;
    using P = packs;
    // Fruit commands start at 700, shark at 800 and car at 1000, and the offset means the same in
    // each room: 0 bet, 1 enter, 2 refresh, 3 round end, 4 own bets, 6 signup, 7 quit, 8 banker
    // status, 9 queue, 10 current banker. A wrong number would select another body type.
    ExpectPacketRoundTrip<P>(701, SampleFruitEnter());
    {
        CMD_VELKORA_BET_ONSC a{};
        a.result = 1;
        a.ownTotal = 5000;
        ExpectPacketRoundTrip<P>(700, a);
    }
    {
        CMD_VELKORA_REFRESHDATASC r{};
        r.data.status = 1;
        // Fills all ten fruit areas, 31 to 40, with amounts from 7 to 70.
        FillStakes(r.data.poolBets.areaTotals, 10, 31, 7);
        r.data.online = 99;
        r.data.roundIndex = 8;
        ExpectPacketRoundTrip<P>(702, r);
    }
    {
        CMD_VELKORA_ROUND_ENDSC r{};
        r.state = SampleFruitEnter().state;
        r.result = 40;
        r.spare = -1;
        // The term result travels only with the long report of kinds 3 and 4. A smaller kind would
        // drop the -77 set on the next line.
        r.bankerReport.kind = 3;
        r.bankerReport.termResult = -77;
        r.queuePosition = 2;
        r.winnings = 1 << 30;
        ExpectPacketRoundTrip<P>(703, r);
    }
    {
        CMD_VELKORA_REFRESH_SELF_BETSC r{};
        FillStakes(r.ownBets, 3, 31, 100);
        r.ownTotal = 600;
        r.roundIndex = 77;
        ExpectPacketRoundTrip<P>(704, r);
    }
    {
        CMD_VELKORA_SIGNUP_BANKERSC r{};
        r.queuePosition = 3;
        r.bankerState = 1;
        SetText(r.message, std::string(256, 'm'));
        ExpectPacketRoundTrip<P>(706, r);
    }
    {
        CMD_VELKORA_QUIT_BANKERSC r{};
        r.bankerState = 0;
        ExpectPacketRoundTrip<P>(707, r);
    }
    {
        CMD_VELKORA_UPDATE_BANKER_STATSC r{};
        r.bankerState = 2;
        // A negative position must keep its sign through the two-byte field.
        r.queuePosition = -1;
        ExpectPacketRoundTrip<P>(708, r);
    }
    {
        CMD_VELKORA_CURBANKERLISTSC r{};
        r.queue.count = 3;
        for (auto& b : r.queue) b = MakeBanker<VelkoraBanker>("abc", "");
        ExpectPacketRoundTrip<P>(709, r);
    }
    {
        CMD_VELKORA_UPDATE_CURBANKERSC r{};
        r.bankerPresent = 1;
        // Both texts are at their limits, the largest banker possible: 23+21+256 = 300 bytes, and
        // 301 with the present byte.
        r.banker = MakeBanker<VelkoraBanker>(std::string(21, 'z'), std::string(256, 'u'));
        ExpectPacketRoundTrip<P>(710, r);
    }
    {
        CMD_SHARK_BET_ONSC a{};
        a.ownTotal = 12;
        ExpectPacketRoundTrip<P>(800, a);
    }
    {
        CMD_SHARK_ENTERDATASC e{};
        e.mapId = 801;
        // The betting phase is needed for both countdowns set below to be written.
        e.state.status = 1;
        e.state.countdown = 10;
        // History and both stake lists are filled to the shark room's limits of 8 and 12, with
        // areas running from 51 to 62.
        e.state.resultHistory.Assign(std::string(8, '\x33'));
        FillStakes(e.state.poolBets.areaTotals, 12, 51, 1);
        e.state.bankerPresent = 1;
        e.state.banker = MakeBanker<SharkBanker>("s", "t");
        e.state.choiceCountdown = 6;
        e.state.poolCoins = 5;
        FillStakes(e.ownBets, 12, 51, 2);
        e.bankerState = 2;
        e.betUnit = 1;
        e.bettingAllowed = 1;
        e.queuePosition = 0;
        ExpectPacketRoundTrip<P>(801, e);
    }
    {
        CMD_SHARK_REFRESHDATASC r{};
        r.data.status = 3;
        FillStakes(r.data.poolBets.areaTotals, 4, 51, 9);
        r.data.poolRate = 1234;
        ExpectPacketRoundTrip<P>(802, r);
    }
    {
        CMD_SHARK_ROUND_ENDSC r{};
        r.state.roundIndex = 5;
        r.result = 60;
        r.secondResult = 61;
        r.winnings = -1;
        r.secondWinnings = 2;
        // Kind 1 carries the round result and nothing more, so no other report field is set.
        r.bankerReport.kind = 1;
        r.bankerReport.roundResult = -9;
        r.poolWinnings = 100;
        ExpectPacketRoundTrip<P>(803, r);
    }
    {
        CMD_SHARK_REFRESH_SELF_BETSC r{};
        FillStakes(r.ownBets, 12, 51, 3);
        ExpectPacketRoundTrip<P>(804, r);
    }
    {
        CMD_SHARK_SIGNUP_BANKERSC r{};
        SetText(r.message, "ok");
        ExpectPacketRoundTrip<P>(806, r);
    }
    {
        CMD_SHARK_QUIT_BANKERSC r{};
        r.bankerState = 1;
        ExpectPacketRoundTrip<P>(807, r);
    }
    {
        CMD_SHARK_UPDATE_BANKER_STATSC r{};
        // 300 does not fit into one byte, so a position cut down to eight bits would come back as
        // 44.
        r.queuePosition = 300;
        ExpectPacketRoundTrip<P>(808, r);
    }
    {
        CMD_SHARK_CURBANKERLISTSC r{};
        r.queue.count = 2;
        r.queue[0] = MakeBanker<SharkBanker>("a", "b");
        r.queue[1] = MakeBanker<SharkBanker>("c", "");
        ExpectPacketRoundTrip<P>(809, r);
    }
    {
        CMD_SHARK_UPDATE_CURBANKERSC r{};
        // A present byte other than 1 still brings the banker along.
        r.bankerPresent = 2;
        r.banker = MakeBanker<SharkBanker>("a", "b");
        ExpectPacketRoundTrip<P>(810, r);
    }
    {
        CMD_SHARK_BANKER_SETPRIZESC r{};
        r.result = 55;
        ExpectPacketRoundTrip<P>(811, r);
    }
    {
        CMD_CAR_BET_ONSC a{};
        a.ownTotal = 1;
        ExpectPacketRoundTrip<P>(1000, a);
    }
    {
        CMD_CAR_ENTERDATASC e{};
        e.mapId = 1001;
        e.state.status = 1;
        // Eight stakes fill the car room's list with areas 71 to 78.
        FillStakes(e.state.poolBets.areaTotals, 8, 71, 1);
        e.state.jackpotCoins = 42;
        e.state.jackpotTime2 = 7200;
        FillStakes(e.ownBets, 8, 71, 5);
        e.betUnit = 3;
        e.noMinimum = 1;
        ExpectPacketRoundTrip<P>(1001, e);
    }
    {
        CMD_CAR_REFRESHDATASC r{};
        r.data.jackpotCoins = -5;
        ExpectPacketRoundTrip<P>(1002, r);
    }
    {
        CMD_CAR_ROUND_ENDSC r{};
        r.result = 71;
        r.bankerReport.kind = 2;
        ExpectPacketRoundTrip<P>(1003, r);
    }
    {
        CMD_CAR_REFRESH_SELF_BETSC r{};
        FillStakes(r.ownBets, 8, 71, 1);
        ExpectPacketRoundTrip<P>(1004, r);
    }
    {
        CMD_CAR_SIGNUP_BANKERSC r{};
        r.queuePosition = 1;
        r.bankerState = 1;
        ExpectPacketRoundTrip<P>(1006, r);
    }
    ExpectPacketRoundTrip<P>(1007, CMD_CAR_QUIT_BANKERSC{});
    ExpectPacketRoundTrip<P>(1008, CMD_CAR_UPDATE_BANKER_STATSC{});
    {
        CMD_CAR_CURBANKERLISTSC r{};
        r.queue.count = 1;
        r.queue[0] = MakeBanker<CarBanker>("c", "d");
        ExpectPacketRoundTrip<P>(1009, r);
    }
    {
        CMD_CAR_UPDATE_CURBANKERSC r{};
        r.bankerPresent = 1;
        r.banker = MakeBanker<CarBanker>("c", "d");
        ExpectPacketRoundTrip<P>(1010, r);
    }
    ExpectPacketRoundTrip<P>(1011, CMD_CAR_BANKER_SETPRIZESC{});
    {
        CMD_CAR_BIGWINNERRANKSC r{};
        // The ten entries stay zeroed, so this checks the list's count and layout and not any
        // particular values.
        r.winners.count = 10;
        ExpectPacketRoundTrip<P>(1012, r);
    }
}

TEST(BankerPacketTest, ClientRequestsRoundTripThroughPackc) {
    using namespace CSProto;
    {
        // Requests use the other union, packc. Command 700 is a bet request here and a bet answer
        // in packs, so the number alone does not tell the body type: the direction has to be known
        // too.
        CMD_VELKORA_BET_ONCS b{};
        b.betUnit = 1;
        FillStakes(b.bets, 8, 31, 1000);
        b.roundIndex = 3;
        ExpectPacketRoundTrip<packc>(700, b);
    }
    {
        CMD_SHARK_BET_ONCS b{};
        FillStakes(b.bets, 12, 51, 1);
        ExpectPacketRoundTrip<packc>(800, b);
    }
    {
        CMD_SHARK_BANKER_SETPRIZECS b{};
        b.result = 57;
        ExpectPacketRoundTrip<packc>(811, b);
    }
    {
        CMD_CAR_BET_ONCS b{};
        FillStakes(b.bets, 8, 71, 1);
        ExpectPacketRoundTrip<packc>(1000, b);
    }
    ExpectPacketRoundTrip<packc>(1011, CMD_CAR_BANKER_SETPRIZECS{});
}

TEST(BankerPacketTest, SharkBetRequestIsTheExpectedPacket) {
    CSProto::CMD_SHARK_BET_ONCS b{};
    b.betUnit = 2;
    b.bets.count = 1;
    b.bets[0].type = 51;
    b.bets[0].value = 1000;
    b.roundIndex = 7;
    // The length is head 10, bet unit 1, stake count 2, one stake of 9 and round index 4, which
    // makes 26.
    const WireBytes expected =
        WireBuilder().i16(10 + 1 + 2 + 9 + 4).i16(34).i16(800).i32(5).i8(2).i16(1).i8(51).i64(1000).i32(7);
    EXPECT_EQ(EncodePacket<CSProto::packc>(800, 5, b), expected);
}

TEST(BankerPacketTest, BareRequestsAreTheHeadAlone) {
    // These are the offsets 5, 6 and 7 of each room. As requests they have no body, though the
    // server's answers to 6 and 7 do.
    for (uint16_t id : {705, 706, 707, 805, 806, 807, 1005, 1006, 1007}) {
        SCOPED_TRACE(id);
        auto p = std::make_unique<CSProto::packc>();
        p->cmd = id;
        p->seq = 1;
        char buf[64];
        // Goes in as the room available and comes out as the number of bytes written, so it must
        // be set before Encode.
        unsigned len = sizeof buf;
        p->Encode(buf, len);
        EXPECT_EQ(len, 10u);
        EXPECT_EQ(CSProto::n2h_16(buf), 10);
        // The command sits at offset 4, behind the two-byte length and the two-byte field after
        // it.
        EXPECT_EQ(static_cast<uint16_t>(CSProto::n2h_16(buf + 4)), id);
    }
}

}  // namespace
