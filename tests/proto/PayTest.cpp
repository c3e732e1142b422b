// Payment and order messages: byte layouts through the packet unions, the version-gated fields, the
// option and platform list capacities, the room a list of numbers needs, and the card scrambling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using CSProto::ScopedProtoVersion;

// Runs the payment messages through encoding and decoding and compares them with byte strings
// built by hand in field order. The generic round trip comes first, but it cannot notice two like
// fields swapped in both directions; the literal layouts after it can. Capacities are probed with
// a text or list that is exactly full and then with one element more. ScopedProtoVersion makes the
// codec skip gated fields while WireBuilder ignores the version, so skipped fields show up as
// bytes left over.
TEST(PayTest, EveryClassRoundTripsThroughItsUnion) {
    ExpectEveryClassRoundTrips(CSProto::PayClasses{});
}

// Builds the body alone, without a head. Option i gets key i + 1 and text "v" followed by i, so
// keys and texts differ by one and a mix-up shows. The last byte is the stop field.
WireBuilder OrderAnswer(int options) {
    WireBuilder w;
    w.i32(23).text("appid").text("PAY01").text("inner-9").text("priv").i16(options);
    for (int i = 0; i < options; ++i) w.i32(i + 1).text("v" + std::to_string(i));
    w.i32(1001).i32(600).i8(0);
    return w;
}

TEST(PayTest, OrderAnswerDecodesFromBytes) {
    // Starts at a value other than the expected 0, so the check below also proves that the
    // decoder's count was stored.
    unsigned left = 9;
    auto p = DecodePacket<CSProto::packs>(Packet(1601, 5, OrderAnswer(2)), &left);
    EXPECT_EQ(left, 0u);
    const auto& b = p->Body<CSProto::CMD_PAYCENTER_GEN_ORDERSC>();
    EXPECT_EQ(b.chargePlatform, 23);
    EXPECT_EQ(b.pluginAppId.View(), "appid");
    EXPECT_EQ(b.payCode.View(), "PAY01");
    EXPECT_EQ(b.innerOrderId.View(), "inner-9");
    EXPECT_EQ(b.privateInfo.View(), "priv");
    ASSERT_EQ(b.options.count, 2);
    EXPECT_EQ(b.options[1].key, 2);
    EXPECT_EQ(b.options[1].value.View(), "v1");
    EXPECT_EQ(b.goodsId, 1001);
    EXPECT_EQ(b.price, 600);
    EXPECT_EQ(b.stop, 0);
}

// All eleven options are present in the bytes, so it is the capacity of ten that fails. The text
// names the message and not OptionPara, because the list belongs to the message.
TEST(PayTest, OrderAnswerHoldsTenOptionsAndRejectsEleven) {
    EXPECT_EQ(DecodeFailure<CSProto::CMD_PAYCENTER_GEN_ORDERSC>(OrderAnswer(10)), "no failure");
    EXPECT_EQ(DecodeFailure<CSProto::CMD_PAYCENTER_GEN_ORDERSC>(OrderAnswer(11)),
              LenInvalid("CMD_PAYCENTER_GEN_ORDERSC"));
}

TEST(PayTest, OrderAnswerStopByteNeedsVersionTwentyFour) {
    // The builder writes the stop byte at every version; at 23 the decoder does not read it, and
    // it remains as the 1 byte left.
    const WireBytes w = OrderAnswer(1);
    ScopedProtoVersion v(23);
    unsigned left = 0;
    Decode<CSProto::CMD_PAYCENTER_GEN_ORDERSC>(w, &left);
    EXPECT_EQ(left, 1u);
}

// OptionPara is decoded on its own here, so its own name appears in the failure text.
TEST(PayTest, OptionTextHoldsItsCapacityAndRejectsOneMore) {
    const auto option = [](std::size_t n) { return WireBuilder().i32(7).text(std::string(n, 'o')).bytes(); };
    auto r = Decode<CSProto::OptionPara>(option(3072));
    EXPECT_EQ(r->value.len, 3072);
    EXPECT_EQ(DecodeFailure<CSProto::OptionPara>(option(3073)), LenInvalid("OptionPara"));
}

TEST(PayTest, OrderRequestWithThreeOptionsGoesOutThroughThePacketUnion) {
    auto p = std::make_unique<CSProto::packc>();
    p->cmd = 1601;
    p->seq = 9;
    auto& b = p->Body<CSProto::CMD_PAYCENTER_GEN_ORDERCS>();
    b.chargePlatform = 40;
    b.pluginAppId.Assign("id");
    b.goodsId = 3;
    b.channelCode.Assign("c1");
    // The count is set by hand together with the entries; it goes out as the 16-bit number in
    // front of them.
    b.options.count = 3;
    b.options[0].key = 3;
    b.options[0].value.Assign("wx");
    b.options[1].key = 7;
    b.options[1].value.Assign("Hall");
    b.options[2].key = 8;
    b.options[2].value.Assign("com.x");
    std::vector<char> buf(1 << 15);
    unsigned len = static_cast<unsigned>(buf.size());
    p->Encode(buf.data(), len);
    const WireBytes body = WireBuilder()
                               .i32(40)
                               .text("id")
                               .i32(3)
                               .text("c1")
                               .i16(3)
                               .i32(3)
                               .text("wx")
                               .i32(7)
                               .text("Hall")
                               .i32(8)
                               .text("com.x");
    EXPECT_EQ(WireBytes(buf.begin(), buf.begin() + len), Packet(1601, 9, body));
}

// The goods id of -1 shows that negative numbers keep their sign bits on the wire. The outer order
// id is filled to its 512 bytes, and 513 are refused on decoding even though they are all there.
TEST(PayTest, ServerSuccessReportHasItsByteLayout) {
    auto r = Zeroed<CSProto::CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS>();
    r->chargePlatform = 156;
    r->pluginAppId.Assign("a");
    r->goodsId = -1;
    r->outerOrderId.Assign(std::string(512, 'o'));
    r->innerOrderId.Assign("in");
    const WireBytes w = Encode(*r);
    EXPECT_EQ(w, WireBuilder().i32(156).text("a").i32(-1).text(std::string(512, 'o')).text("in").bytes());
    const WireBytes over = WireBuilder().i32(156).text("a").i32(-1).text(std::string(513, 'o')).text("in");
    EXPECT_EQ(DecodeFailure<CSProto::CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS>(over),
              LenInvalid("CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS"));
}

// Each number has its own value, so two fields read in the wrong order would show. The negative
// 64-bit amount checks that the sign is kept.
TEST(PayTest, ClientSuccessNoticeDecodesFromBytes) {
    const WireBytes body =
        WireBuilder().text("t1").text("t2").i8(2).i32(10).i32(20).i32(30).i32(4).i64(12000).i64(-3).i32(99);
    unsigned left = 9;
    auto p = DecodePacket<CSProto::packs>(Packet(1603, 0, body), &left);
    EXPECT_EQ(left, 0u);
    const auto& b = p->Body<CSProto::CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC>();
    EXPECT_EQ(b.kind, 2);
    EXPECT_EQ(b.itemAmountA, 10);
    EXPECT_EQ(b.itemAmountB, 20);
    EXPECT_EQ(b.itemAmountC, 30);
    EXPECT_EQ(b.rank, 4);
    EXPECT_EQ(b.coinFigure, 12000);
    EXPECT_EQ(b.coinsCredited, -3);
    EXPECT_EQ(b.value10, 99);
    {
        // Below its gate the last 32-bit field is not read, so its 4 bytes stay over. This decodes
        // the bare body, which has no head to skip.
        ScopedProtoVersion v(21);
        Decode<CSProto::CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC>(body, &left);
        EXPECT_EQ(left, 4u);
    }
}

// The full body is 57 bytes: 2 + 7 for the order id, 8 times 4 for the values, then two 64-bit
// numbers. Version 7 reads only the 9 bytes of the order id, version 8 adds 32 + 8 and version 9
// the final 8. Each row is decoded into a zeroed record, so fields behind a gate must still be 0.
TEST(PayTest, ChargeNoticeFieldsFollowTheProtocolVersion) {
    using CSProto::CMD_NOTIFY_CHARGESUCCSC;
    WireBuilder w;
    w.text("order-1");
    for (int i = 1; i <= 8; ++i) w.i32(-i);
    w.i64(5).i64(8888);
    const WireBytes full = w;
    struct Row {
        int version;
        unsigned consumed;
        int64_t coins;
    };
    for (const Row& row :
         {Row{7, 9, 0}, Row{8, 9 + 32 + 8, 0}, Row{9, 9 + 32 + 16, 8888}, Row{34, 57, 8888}}) {
        SCOPED_TRACE(row.version);
        ScopedProtoVersion v(row.version);
        unsigned left = 0;
        auto r = Decode<CMD_NOTIFY_CHARGESUCCSC>(full, &left);
        EXPECT_EQ(full.size() - left, row.consumed);
        EXPECT_EQ(r->orderId.View(), "order-1");
        EXPECT_EQ(r->coinsCredited, row.coins);
        if (row.version >= 8) {
            EXPECT_EQ(r->values[0], -1);
            EXPECT_EQ(r->values[7], -8);
            EXPECT_EQ(r->value10, 5);
        } else {
            EXPECT_EQ(r->values[0], 0);
            EXPECT_EQ(r->value10, 0);
        }
        // Encoding at the same version must stop at the same field, so both directions have to
        // share their gates.
        EXPECT_EQ(Encode(*r), WireBytes(full.begin(), full.begin() + row.consumed));
    }
}

// The rest of the notice is complete and zero, so the length of the order id alone decides the
// result.
TEST(PayTest, ChargeNoticeOrderIdHoldsOneHundredBytes) {
    const auto notice = [](std::size_t n) {
        WireBuilder w;
        w.text(std::string(n, 'x'));
        for (int i = 0; i < 8; ++i) w.i32(0);
        return w.i64(0).i64(0).bytes();
    };
    EXPECT_EQ(DecodeFailure<CSProto::CMD_NOTIFY_CHARGESUCCSC>(notice(100)), "no failure");
    EXPECT_EQ(DecodeFailure<CSProto::CMD_NOTIFY_CHARGESUCCSC>(notice(101)),
              LenInvalid("CMD_NOTIFY_CHARGESUCCSC"));
}

// Entry i holds 100 + i, so the last of 256 is 355. An empty list is valid and takes just its 2
// count bytes.
TEST(PayTest, HiddenPlatformListHoldsTwoHundredFiftySixNumbers) {
    using CSProto::CMD_HIDDEN_CHARGE_PLATFORMSC;
    const auto platforms = [](int n) {
        WireBuilder w;
        w.i16(n);
        for (int i = 0; i < n; ++i) w.i32(100 + i);
        return w.bytes();
    };
    unsigned left = 9;
    auto none = Decode<CMD_HIDDEN_CHARGE_PLATFORMSC>(platforms(0), &left);
    EXPECT_EQ(none->platforms.count, 0);
    EXPECT_EQ(left, 0u);

    auto all = Decode<CMD_HIDDEN_CHARGE_PLATFORMSC>(platforms(256), &left);
    EXPECT_EQ(all->platforms.count, 256);
    EXPECT_EQ(all->platforms[255], 355);
    EXPECT_EQ(left, 0u);

    EXPECT_EQ(DecodeFailure<CMD_HIDDEN_CHARGE_PLATFORMSC>(platforms(257)),
              LenInvalid("CMD_HIDDEN_CHARGE_PLATFORMSC"));
    // The count still says 3, but 11 of the 12 bytes it needs are left. The count is within the
    // capacity, so this fails as too short and not as an invalid length.
    WireBytes cut = platforms(3);
    cut.pop_back();
    EXPECT_EQ(DecodeFailure<CMD_HIDDEN_CHARGE_PLATFORMSC>(cut), DecodeShort("CMD_HIDDEN_CHARGE_PLATFORMSC"));
}

// The encoder wants room for 256 numbers whatever the count: 2 + 256 * 4 = 1026 bytes, although
// one number writes only 6. A caller that sizes its buffer by the count would get the exception.
TEST(PayTest, HiddenPlatformListNeedsRoomForItsWholeCapacityWhenEncoded) {
    auto r = Zeroed<CSProto::CMD_HIDDEN_CHARGE_PLATFORMSC>();
    r->platforms.count = 1;
    r->platforms[0] = 156;
    EXPECT_EQ(Encode(*r, 2 + 1024), (WireBytes{0, 1, 0, 0, 0, 156}));
    EXPECT_EQ(EncodeFailure(*r, 2 + 1023), EncodeShort("CMD_HIDDEN_CHARGE_PLATFORMSC"));
    // 257 numbers would take 1030 bytes and fit in 4096, so here the capacity is the cause. On
    // encoding it gives the same text as missing room, unlike on decoding.
    r->platforms.count = 257;
    EXPECT_EQ(EncodeFailure(*r, 4096), EncodeShort("CMD_HIDDEN_CHARGE_PLATFORMSC"));
}

// The last text is empty, so its whole trace is a 2-byte zero length. At version 26 these two
// bytes disappear and the rest stays the same.
TEST(PayTest, ReceiptCheckRequestDropsItsLastTextBeforeVersionTwentySeven) {
    auto r = Zeroed<CSProto::CMD_APPSTORE_PAYRECEPIT_VERIFYCS>();
    r->order.Assign("o");
    r->type = 2;
    r->piText.Assign("pi");
    r->receipt.Assign(std::string(4096, 'r'));
    const WireBytes full = WireBuilder().text("o").i32(2).text("pi").text(std::string(4096, 'r')).text("");
    EXPECT_EQ(Encode(*r), full);
    ScopedProtoVersion v(26);
    EXPECT_EQ(Encode(*r), WireBytes(full.begin(), full.end() - 2));
}

TEST(PayTest, ReceiptCheckAnswerAndCardAnswerDecode) {
    auto check = Decode<CSProto::CMD_APPSTORE_PAYRECEPIT_VERIFYSC>(WireBuilder().text("ok").i8(1));
    EXPECT_EQ(check->text1.View(), "ok");
    EXPECT_EQ(check->byte2, 1);
    auto p = DecodePacket<CSProto::packs>(Packet(1604, 0, {0}));
    EXPECT_EQ(p->Body<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYSC>().result, 0);
}

// The 32-bit zero after the card type is a field this test leaves unset; it still takes its 4
// bytes between the type and the card number.
TEST(PayTest, CardRequestHasItsByteLayout) {
    auto r = Zeroed<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYCS>();
    r->cardType = 2;
    r->cardNumber.Assign("12");
    r->cardPassword.Assign("3");
    r->innerOrderId.Assign("io");
    r->goodsId = 5;
    r->privateInfo.Assign("p");
    EXPECT_EQ(Encode(*r),
              WireBuilder().i8(2).i32(0).text("12").text("3").text("io").i32(5).text("p").bytes());
}

// Byte i of each text is combined with byte i % 5 of the order id, the 5 being the id's length.
// Both texts are longer than the id, so the wrap-around is covered.
TEST(PayTest, CardScramblingXorsWithTheRepeatedInnerOrderId) {
    auto r = Zeroed<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYCS>();
    const std::string number = "123456789012";  // 12 bytes
    const std::string password = "secretpass";
    const std::string order = "ABCDE";  // 5 bytes
    r->cardNumber.Assign(number);
    r->cardPassword.Assign(password);
    r->innerOrderId.Assign(order);
    CSProto::ScramblePrepaidCard(*r);
    ASSERT_EQ(r->cardNumber.len, 12);
    for (std::size_t i = 0; i < number.size(); ++i)
        EXPECT_EQ(r->cardNumber.data[i], static_cast<char>(number[i] ^ order[i % 5])) << i;
    // Card byte 7 goes with order-id byte 2.
    EXPECT_EQ(r->cardNumber.data[7], static_cast<char>('8' ^ 'C'));
    // The key starts again at its first byte for the password; it does not go on from where the
    // 12-byte card number ended, which would be byte 2.
    for (std::size_t i = 0; i < password.size(); ++i)
        EXPECT_EQ(r->cardPassword.data[i], static_cast<char>(password[i] ^ order[i % 5])) << i;
    EXPECT_EQ(r->innerOrderId.View(), order);  // the key travels plain

    // XOR with the same key undoes itself, so a second call restores both texts. This works only
    // because the order id was left unchanged, and it means that a message must be scrambled
    // exactly once before it is sent.
    CSProto::ScramblePrepaidCard(*r);
    EXPECT_EQ(r->cardNumber.View(), number);
    EXPECT_EQ(r->cardPassword.View(), password);
}

// An empty key has no byte to combine with, and an index modulo a length of zero is undefined, so
// this case needs its own path.
TEST(PayTest, CardScramblingWithAnEmptyOrderIdLeavesTheCardAsItIs) {
    auto r = Zeroed<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYCS>();
    r->cardNumber.Assign("1234");
    r->cardPassword.Assign("pw");
    CSProto::ScramblePrepaidCard(*r);
    EXPECT_EQ(r->cardNumber.View(), "1234");
    EXPECT_EQ(r->cardPassword.View(), "pw");
}

// The first text is full at 20 bytes and refused at 21.
TEST(PayTest, UnfilledClientMessagesHaveTheirByteLayouts) {
    auto notify = Zeroed<CSProto::CMD_NOTIFY_CHARGE_SUCCCS>();
    notify->text1.Assign(std::string(20, 'a'));
    notify->text2.Assign("b");
    EXPECT_EQ(Encode(*notify), WireBuilder().text(std::string(20, 'a')).text("b").bytes());
    EXPECT_EQ(
        DecodeFailure<CSProto::CMD_NOTIFY_CHARGE_SUCCCS>(WireBuilder().text(std::string(21, 'a')).text("")),
        LenInvalid("CMD_NOTIFY_CHARGE_SUCCCS"));
    auto begin = Zeroed<CSProto::CMD_NOTIFY_BEGIN_CHARGECS>();
    // Four different bytes make a wrong byte order visible.
    begin->value1 = 0x0A0B0C0D;
    EXPECT_EQ(Encode(*begin), (WireBytes{0x0A, 0x0B, 0x0C, 0x0D}));
}

}  // namespace
