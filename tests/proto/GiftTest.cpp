// Gift, prize-draw and money-tree messages: wire sizes, byte layouts through the packet unions, the
// conditional prize, the version-gated tails and the capacity of the draw history.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using CSProto::ScopedProtoVersion;

// Erases the message type behind a function, so that one table can hold many different messages.
struct SizeCase {
    const char* name;
    std::function<std::size_t()> encodedSize;
    std::size_t expected;
};

// Builds a size measurement to be run later: a zeroed message, changed by fill if there is one,
// then encoded. R is always given explicitly, which lets the generic lambdas in the table convert
// to std::function.
template <class R>
std::function<std::size_t()> SizeOf(std::function<void(R&)> fill = {}) {
    // fill is captured by copy because the returned function outlives the parameter.
    return [fill] {
        auto r = Zeroed<R>();
        // Calling an empty std::function would throw, and most rows pass none.
        if (fill) fill(*r);
        return Encode(*r).size();
    };
}

TEST(GiftTest, BodiesHaveTheirWireSizes) {
    using namespace CSProto;
    // Sizes hold at the default protocol version. A gift record is 1 + 2 + 2 + 2 = 7 bytes, a
    // history entry 1 + 8 = 9. Message 915 has 4 + 4 + 2 = 10 bytes ahead of its history and 4
    // after it, so three entries make 41.
    const std::vector<SizeCase> cases = {
        {"902: 2 + two gift records of 7", SizeOf<CMD_GET_ONLINETIME_GIFTSC>(), 2 + 7 + 7},
        {"925: two gift records of 7", SizeOf<CMD_REFRESH_CUR_ONLINETIME_GIFTSC>(), 14},
        {"905", SizeOf<CMD_CONLOGIN_GIFTSC>(), 2},
        {"909", SizeOf<CMD_NOTIFY_THROWUP_GOLDSC>(), 2},
        {"915 without history", SizeOf<CMD_PRIZEDRAW_CURINFOSC>(), 10 + 4},
        {"915 with three entries", SizeOf<CMD_PRIZEDRAW_CURINFOSC>([](auto& r) { r.drawHistory.count = 3; }),
         10 + 9 * 3 + 4},
        {"915 with twenty entries",
         SizeOf<CMD_PRIZEDRAW_CURINFOSC>([](auto& r) { r.drawHistory.count = 20; }), 10 + 9 * 20 + 4},
        {"916 failed draw", SizeOf<CMD_PLAY_PRIZEDRAWSC>(), 1},
        {"916 failed draw with a prize filled in", SizeOf<CMD_PLAY_PRIZEDRAWSC>([](auto& r) {
             // Only result 1 brings the prize onto the wire; with 2 the filled prize stays behind
             // and the size remains 1.
             r.result = 2;
             r.prize.type = 2;
             r.prize.value = 50;
         }),
         1},
        {"916 with the prize", SizeOf<CMD_PLAY_PRIZEDRAWSC>([](auto& r) { r.result = 1; }), 10},
        {"917", SizeOf<CMD_QUERY_MONEYTREESC>(), 25},
        {"918", SizeOf<CMD_GATHER_MONEYTREESC>(), 12},
        {"922", SizeOf<CMD_ADV_ALIPAY_GIFTPKGSC>(), 4},
        {"929", SizeOf<CMD_APPSTORE_REPUTATION_STATESC>(), 1},
        {"930", SizeOf<CMD_WRITE_APPSTORE_REPUTATIONCS>(), 1},
        {"932", SizeOf<CMD_GET_APPSTORE_REPUTATION_GIFTSC>(), 4},
        {"1610", SizeOf<CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC>(), 1},
        {"2300", SizeOf<CMD_GET_BUYUHALL_VERSION_GIFTSC>(), 17},
    };
    // The messages are built and encoded here, and a wrong size does not stop the remaining rows.
    for (const auto& c : cases) EXPECT_EQ(c.encodedSize(), c.expected) << c.name;
}

TEST(GiftTest, EveryClassRoundTripsThroughItsUnion) {
    // Coverage follows the GiftClasses list: a message left out of it is not tried by this test.
    ExpectEveryClassRoundTrips(CSProto::GiftClasses{});
}

TEST(GiftTest, OnlineGiftAnswerDecodesFromBytesWithUnsignedCoins) {
    const WireBytes body = WireBuilder()
                               .i16(0xFFFF)  // coins gained: 65535
                               .i8(1)
                               .i16(300)
                               .i16(500)
                               .i16(150)
                               .i8(0)
                               .i16(0xFFFF)
                               .i16(40000)
                               .i16(100);
    const WireBytes packet = Packet(902, 7, body);
    // Starts at a value that cannot be right, so the zero expected below must come from the
    // decoder.
    unsigned left = 99;
    auto p = DecodePacket<CSProto::packs>(packet, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(p->cmd, 902);
    EXPECT_EQ(p->seq, 7u);
    // A head of 10 bytes and a body of 2 + 7 + 7; the length field counts both.
    EXPECT_EQ(p->length, 10 + 16);
    const auto& b = p->Body<CSProto::CMD_GET_ONLINETIME_GIFTSC>();
    EXPECT_EQ(b.coinsGained, 65535u);
    EXPECT_EQ(b.nextGift.giftPending, 1);
    EXPECT_EQ(b.nextGift.secondsLeft, 300);
    EXPECT_EQ(b.nextGift.coins, 500);
    EXPECT_EQ(b.nextGift.ratio, 150);
    EXPECT_EQ(b.giftAfterNext.giftPending, 0);
    // Read as signed 16-bit numbers, 0xFFFF would come out as -1 and 40000 as -25536.
    EXPECT_EQ(b.giftAfterNext.secondsLeft, 65535u);
    EXPECT_EQ(b.giftAfterNext.coins, 40000u);
    EXPECT_EQ(b.giftAfterNext.ratio, 100);

    std::vector<char> buf(64);
    unsigned len = static_cast<unsigned>(buf.size());
    // Encoding the decoded packet must rebuild the head as well as the body, so the whole packet
    // is compared.
    p->Encode(buf.data(), len);
    EXPECT_EQ(WireBytes(buf.begin(), buf.begin() + len), packet);
}

TEST(GiftTest, OnlineGiftAnswerShortInsideTheSecondGiftNamesTheGiftRecord) {
    // The second gift has 1 + 2 + 2 + 1 = 6 of its 7 bytes, so its ratio is cut in half. The error
    // names the record being read, not the message around it.
    const WireBytes body = WireBuilder().i16(10).i8(1).i16(1).i16(1).i16(1).i8(1).i16(1).i16(1).i8(0);
    EXPECT_EQ(DecodeFailure<CSProto::CMD_GET_ONLINETIME_GIFTSC>(body), DecodeShort("OnlineGiftPara"));
}

TEST(GiftTest, OnlineGiftRecordsLoseTheirRatioAndSecondGiftBelowVersionTen) {
    // Applies to encoding and decoding alike until the end of the test.
    ScopedProtoVersion v(9);
    auto r = Filled<CSProto::CMD_GET_ONLINETIME_GIFTSC>();
    const WireBytes w = Encode(*r);
    // The single gift shrinks to 1 + 2 + 2 = 5 bytes without its ratio, and the second gift is
    // gone altogether.
    EXPECT_EQ(w.size(), 2u + 5u);
    auto back = Decode<CSProto::CMD_GET_ONLINETIME_GIFTSC>(w);
    EXPECT_EQ(back->nextGift.coins, r->nextGift.coins);
    EXPECT_EQ(back->nextGift.ratio, 0);
    EXPECT_EQ(back->giftAfterNext.coins, 0);
    // Message 925 has no leading coin amount, so one short gift is all that is left of its usual
    // 14 bytes.
    EXPECT_EQ(Encode(*Zeroed<CSProto::CMD_REFRESH_CUR_ONLINETIME_GIFTSC>()).size(), 5u);
}

TEST(GiftTest, ConsecutiveLoginNoticeCarriesDaysThenFlag) {
    auto r = Zeroed<CSProto::CMD_CONLOGIN_GIFTSC>();
    r->conLoginDays = 6;
    r->giftAvailable = 1;
    // The values differ, so swapped fields would show.
    EXPECT_EQ(Encode(*r), (WireBytes{6, 1}));
    auto p = DecodePacket<CSProto::packs>(Packet(905, 0, {3, 0}));
    EXPECT_EQ(p->Body<CSProto::CMD_CONLOGIN_GIFTSC>().conLoginDays, 3);
    EXPECT_EQ(p->Body<CSProto::CMD_CONLOGIN_GIFTSC>().giftAvailable, 0);
}

TEST(GiftTest, FailedDrawIsOneByteAndSucceededDrawCarriesThePrize) {
    using CSProto::CMD_PLAY_PRIZEDRAWSC;
    unsigned left = 99;
    auto failed = Decode<CMD_PLAY_PRIZEDRAWSC>({0}, &left);
    EXPECT_EQ(failed->result, 0);
    EXPECT_EQ(left, 0u);

    // A refused draw followed by bytes that look like a prize: the prize is not read.
    const WireBytes refusedThenMore = WireBuilder().i8(2).i8(2).i64(100);
    Decode<CMD_PLAY_PRIZEDRAWSC>(refusedThenMore, &left);
    // Only the result byte is consumed; the 1 + 8 bytes behind it stay unread.
    EXPECT_EQ(left, 9u);

    // A negative amount in 64 bits checks the sign on the way in and, through the encoding below,
    // on the way out.
    const WireBytes won = WireBuilder().i8(1).i8(4).i64(-2);
    auto ok = Decode<CMD_PLAY_PRIZEDRAWSC>(won, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(ok->prize.type, 4);
    EXPECT_EQ(ok->prize.value, -2);
    EXPECT_EQ(Encode(*ok), won);
}

TEST(GiftTest, SucceededDrawWithoutItsPrizeIsTooShort) {
    // Result 1 promises a prize, so its absence is an error of the nested record. The next case
    // gives it 5 of its 9 bytes, and the last has not even a result, which is why that error names
    // the message itself.
    EXPECT_EQ(DecodeFailure<CSProto::CMD_PLAY_PRIZEDRAWSC>({1}), DecodeShort("PROPERTY"));
    EXPECT_EQ(DecodeFailure<CSProto::CMD_PLAY_PRIZEDRAWSC>(WireBuilder().i8(1).i8(2).i32(0)),
              DecodeShort("PROPERTY"));
    EXPECT_EQ(DecodeFailure<CSProto::CMD_PLAY_PRIZEDRAWSC>({}), DecodeShort("CMD_PLAY_PRIZEDRAWSC"));
}

TEST(GiftTest, PrizeNeedsRoomOnlyWhenPresent) {
    auto r = Zeroed<CSProto::CMD_PLAY_PRIZEDRAWSC>();
    r->result = 0;
    // The second argument is the room given to the encoder. One byte is enough when no prize
    // follows, while 9 is one short of 1 + 9.
    EXPECT_EQ(Encode(*r, 1), (WireBytes{0}));
    r->result = 1;
    EXPECT_EQ(EncodeFailure(*r, 9), EncodeShort("PROPERTY"));
    EXPECT_EQ(Encode(*r, 10).size(), 10u);
}

TEST(GiftTest, DrawStateDecodesFromBytes) {
    // The 16-bit 2 is the entry count; two entries of type and 64-bit value follow, then the
    // total, which is found only if both entries were read at their full size.
    const WireBytes body = WireBuilder().i32(500).i32(3).i16(2).i8(2).i64(1000).i8(4).i64(20).i32(77);
    auto p = DecodePacket<CSProto::packs>(Packet(915, 1, body));
    const auto& b = p->Body<CSProto::CMD_PRIZEDRAW_CURINFOSC>();
    EXPECT_EQ(b.costPerDraw, 500);
    EXPECT_EQ(b.drawsLeft, 3);
    // Stops the test here, as the entries below mean nothing if the count is wrong.
    ASSERT_EQ(b.drawHistory.count, 2);
    EXPECT_EQ(b.drawHistory[0].type, 2);
    EXPECT_EQ(b.drawHistory[0].value, 1000);
    EXPECT_EQ(b.drawHistory[1].type, 4);
    EXPECT_EQ(b.drawHistory[1].value, 20);
    EXPECT_EQ(b.totalDraws, 77);
}

TEST(GiftTest, DrawHistoryHoldsTwentyAndRejectsTwentyOneBeforeReadingAny) {
    using CSProto::CMD_PRIZEDRAW_CURINFOSC;
    const WireBytes entry = WireBuilder().i8(2).i64(5);
    // The full history takes 10 + 20 * 9 + 4 = 194 bytes.
    const WireBytes twenty = WireBuilder().i32(1).i32(2).i16(20).repeat(entry, 20).i32(9);
    unsigned left = 99;
    auto r = Decode<CMD_PRIZEDRAW_CURINFOSC>(twenty, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(r->drawHistory.count, 20);
    EXPECT_EQ(r->totalDraws, 9);

    // The count alone is enough to fail: no element bytes follow.
    EXPECT_EQ(DecodeFailure<CMD_PRIZEDRAW_CURINFOSC>(WireBuilder().i32(1).i32(2).i16(21)),
              LenInvalid("CMD_PRIZEDRAW_CURINFOSC"));
    // All 21 entries are present this time, so it is the count that is refused and not a lack of
    // bytes.
    EXPECT_EQ(
        DecodeFailure<CMD_PRIZEDRAW_CURINFOSC>(WireBuilder().i32(1).i32(2).i16(21).repeat(entry, 21).i32(9)),
        LenInvalid("CMD_PRIZEDRAW_CURINFOSC"));
    // 0x8000 is 32768 unsigned but -32768 signed; a signed comparison with the capacity would let
    // it through.
    EXPECT_EQ(DecodeFailure<CMD_PRIZEDRAW_CURINFOSC>(WireBuilder().i32(1).i32(2).i16(0x8000)),
              LenInvalid("CMD_PRIZEDRAW_CURINFOSC"));
    // A count of 3 is within capacity, so reading starts and fails at the third entry, under the
    // entry's own name.
    EXPECT_EQ(DecodeFailure<CMD_PRIZEDRAW_CURINFOSC>(WireBuilder().i32(1).i32(2).i16(3).repeat(entry, 2)),
              DecodeShort("PROPERTY"));
}

TEST(GiftTest, DrawHistoryAboveCapacityIsRefusedOnEncoding) {
    auto r = Zeroed<CSProto::CMD_PRIZEDRAW_CURINFOSC>();
    r->drawHistory.count = 21;
    // 21 entries would need 10 + 189 + 4 = 203 bytes, far below 4096, so the refusal comes from
    // the count even though it is reported as a lack of room.
    EXPECT_EQ(EncodeFailure(*r, 4096), EncodeShort("CMD_PRIZEDRAW_CURINFOSC"));
}

TEST(GiftTest, MoneyTreeStateSizeFollowsTheProtocolVersion) {
    using CSProto::CMD_QUERY_MONEYTREESC;
    const WireBytes full = WireBuilder().i8(1).i32(3).i32(4000).i32(8000).i32(1234567).i64(-9);
    ASSERT_EQ(full.size(), 25u);
    struct Row {
        int version;
        unsigned consumed;
        int32_t coinsLeft;
        int64_t last;
    };
    // The rows stand on both sides of the two gates: 1 + 4 + 4 + 4 = 13 bytes up to version 30, 4
    // more for coinsLeft from 31, and 8 more for the last value from 33.
    for (const Row& row : {Row{30, 13, 0, 0}, Row{31, 17, 1234567, 0}, Row{32, 17, 1234567, 0},
                           Row{33, 25, 1234567, -9}, Row{34, 25, 1234567, -9}}) {
        SCOPED_TRACE(row.version);
        // Declared inside the loop, so a row's version ends before the next one begins.
        ScopedProtoVersion v(row.version);
        unsigned left = 0;
        auto r = Decode<CMD_QUERY_MONEYTREESC>(full, &left);
        // left counts unread bytes: at version 30 it is 12, and 25 - 12 gives 13.
        EXPECT_EQ(full.size() - left, row.consumed);
        EXPECT_EQ(r->treeActive, 1);
        EXPECT_EQ(r->level, 3);
        EXPECT_EQ(r->coinsGrown, 4000);
        EXPECT_EQ(r->capacity, 8000);
        EXPECT_EQ(r->coinsLeft, row.coinsLeft);
        EXPECT_EQ(r->value6, row.last);
        // New fields are only appended, so an older version's encoding is a plain prefix of the
        // full one.
        EXPECT_EQ(Encode(*r), WireBytes(full.begin(), full.begin() + row.consumed));
    }
}

TEST(GiftTest, GatherAnswerDropsLevelAndCoinsLeftBeforeVersionThirtyOne) {
    using CSProto::CMD_GATHER_MONEYTREESC;
    const WireBytes full = WireBuilder().i32(-1).i32(5).i32(6);
    {
        // The inner block ends this version before the decodes below, which need the default one.
        ScopedProtoVersion v(30);
        unsigned left = 0;
        auto r = Decode<CMD_GATHER_MONEYTREESC>(full, &left);
        // Only the first of three 4-byte fields is read.
        EXPECT_EQ(left, 8u);
        EXPECT_EQ(r->coinsGathered, -1);
        EXPECT_EQ(r->level, 0);
        EXPECT_EQ(r->coinsLeft, 0);
    }
    auto r = Decode<CMD_GATHER_MONEYTREESC>(full);
    EXPECT_EQ(r->level, 5);
    EXPECT_EQ(r->coinsLeft, 6);
    // At the default version the later fields are required: 8 bytes are an error, not taken as the
    // shorter old form.
    EXPECT_EQ(DecodeFailure<CMD_GATHER_MONEYTREESC>(WireBuilder().i32(1).i32(5)),
              DecodeShort("CMD_GATHER_MONEYTREESC"));
}

TEST(GiftTest, DrawTotalIsGatedAtVersionTen) {
    ScopedProtoVersion v(9);
    auto r = Zeroed<CSProto::CMD_PRIZEDRAW_CURINFOSC>();
    r->drawHistory.count = 1;
    // Set to a value so that its absence is due to the version; the size is 19 instead of 23.
    r->totalDraws = 5;
    EXPECT_EQ(Encode(*r).size(), 10u + 9u);
}

TEST(GiftTest, RatingStateRequestIsOneByteAfterTheHead) {
    // packc is the union for requests, while the answers in the other tests go through packs.
    auto p = std::make_unique<CSProto::packc>();
    p->cmd = 930;
    p->seq = 7;
    p->Body<CSProto::CMD_WRITE_APPSTORE_REPUTATIONCS>().ratingState = 3;
    std::vector<char> buf(64);
    unsigned len = static_cast<unsigned>(buf.size());
    p->Encode(buf.data(), len);
    // Numbers go high byte first. The length 0x000B is the head of 10 plus 1, 0x03A2 is command
    // 930, the next four bytes are the sequence number 7, and the last byte is the rating state.
    EXPECT_EQ(WireBytes(buf.begin(), buf.begin() + len),
              (WireBytes{0x00, 0x0B, 0x00, 0x22, 0x03, 0xA2, 0x00, 0x00, 0x00, 0x07, 0x03}));
}

TEST(GiftTest, BodilessRequestsAreTheHeadAlone) {
    // The answers under these ids do have bodies; it is the request direction that carries none.
    for (unsigned id : {902u, 915u, 916u, 917u, 918u, 932u, 1610u, 2300u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(CSProto::PackcHasBody(id));
        auto p = std::make_unique<CSProto::packc>();
        p->cmd = static_cast<uint16_t>(id);
        p->seq = 1;
        std::vector<char> buf(64);
        unsigned len = static_cast<unsigned>(buf.size());
        p->Encode(buf.data(), len);
        // Packet with an empty body gives the bare head to compare with, its length included.
        EXPECT_EQ(WireBytes(buf.begin(), buf.begin() + len), Packet(id, 1, {}));
    }
}

TEST(GiftTest, VersionGiftAnswerCarriesResultAndTwoAmounts) {
    // 123456789012 does not fit in 32 bits, so a narrowed amount would not pass.
    const WireBytes body = WireBuilder().i8(0).i64(123456789012LL).i64(-1);
    auto p = DecodePacket<CSProto::packs>(Packet(2300, 0, body));
    const auto& b = p->Body<CSProto::CMD_GET_BUYUHALL_VERSION_GIFTSC>();
    EXPECT_EQ(b.result, 0);
    EXPECT_EQ(b.coinsGained, 123456789012LL);
    EXPECT_EQ(b.value3, -1);
}

TEST(GiftTest, FixedAnswersDecodeTheirSignedAmounts) {
    auto gift = Decode<CSProto::CMD_GET_APPSTORE_REPUTATION_GIFTSC>(WireBuilder().i32(-5));
    EXPECT_EQ(gift->coinsGained, -5);
    auto adv = Decode<CSProto::CMD_ADV_ALIPAY_GIFTPKGSC>(WireBuilder().i32(0x01020304));
    // Four different bytes make a wrong byte order visible.
    EXPECT_EQ(adv->goodsId, 0x01020304);
    auto conlogin = Decode<CSProto::CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC>({0xFF});
    // The result is unsigned: as a signed byte 0xFF would read as -1.
    EXPECT_EQ(conlogin->result, 255);
}

}  // namespace
