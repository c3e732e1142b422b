// Channel order messages: every class round-trips through its packet union, text capacities hold at
// N and fail at N + 1, and encoding needs room for each text's whole capacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;

// The classes come from the type list in CSProto, so no class is named here.
TEST(ChannelOrderTest, EveryClassRoundTripsThroughItsUnion) {
    ExpectEveryClassRoundTrips(CSProto::ChannelOrderClasses{});
}

TEST(ChannelOrderTest, UnicomTextsHoldTwoHundredFiftyFiveBytes) {
    using CSProto::CMD_UNICOM_GEN_ORDERCS;
    // One text at the limit of 255 and one just above it, shared by the cases below.
    const std::string t255(255, 'u'), t256(256, 'u');
    const WireBytes ok = WireBuilder().text(t255).text(t255).text("").text("");
    // Starts at a value other than zero so that the zero below proves the decode wrote it.
    unsigned left = 9;
    auto r = Decode<CMD_UNICOM_GEN_ORDERCS>(ok, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(r->text1.View(), t255);
    EXPECT_EQ(r->text2.View(), t255);
    EXPECT_EQ(Encode(*r), ok);
    EXPECT_EQ(DecodeFailure<CMD_UNICOM_GEN_ORDERCS>(WireBuilder().text(t256).text("").text("").text("")),
              LenInvalid("CMD_UNICOM_GEN_ORDERCS"));
    // The first text is at its limit and passes, so the failure comes from the second one. Each
    // text has its own check.
    EXPECT_EQ(DecodeFailure<CMD_UNICOM_GEN_ORDERCS>(WireBuilder().text(t255).text(t256).text("").text("")),
              LenInvalid("CMD_UNICOM_GEN_ORDERCS"));
    EXPECT_EQ(DecodeFailure<CSProto::CMD_UNICOM_GEN_ORDERSC>(WireBuilder().text("").text(t256)),
              LenInvalid("CMD_UNICOM_GEN_ORDERSC"));
}

// Fifty bytes pass and 51 fail. The texts around the second one are a single byte, so neither can
// cause the failure.
TEST(ChannelOrderTest, LenovoAnswerRejectsASecondTextOfFiftyOneBytes) {
    using CSProto::CMD_LENOVO_GEN_ORDERSC;
    EXPECT_EQ(
        DecodeFailure<CMD_LENOVO_GEN_ORDERSC>(WireBuilder().text("a").text(std::string(50, 'b')).text("c")),
        "no failure");
    EXPECT_EQ(
        DecodeFailure<CMD_LENOVO_GEN_ORDERSC>(WireBuilder().text("a").text(std::string(51, 'b')).text("c")),
        LenInvalid("CMD_LENOVO_GEN_ORDERSC"));
}

TEST(ChannelOrderTest, ShopOrderAnswerNeedsRoomForEveryTextCapacity) {
    auto r = Zeroed<CSProto::CMD_COMM_MALL_GEN_ORDERSC>();
    // The two numbers behind the texts differ in sign, which shows a swap or a lost sign in the
    // final comparison.
    r->number2 = 1;
    r->number3 = -1;
    // 14 bytes go out before the last text, which needs 2 + 512 of room.
    EXPECT_EQ(EncodeFailure(*r, 527), EncodeShort("CMD_COMM_MALL_GEN_ORDERSC"));
    // The four-byte number and five empty texts make 4+5*2 = 14, and 14+514 = 528. The result
    // itself is just 32 bytes, so a buffer sized to the expected output would be refused.
    const WireBytes w = Encode(*r, 528);
    EXPECT_EQ(
        w, WireBuilder().i32(0).text("").text("").text("").text("").text("").text("").i64(1).i64(-1).bytes());
}

TEST(ChannelOrderTest, CommandsHaveTheirByteLayouts) {
    auto check = Zeroed<CSProto::CMD_CHECK_MALLBUYSC>();
    check->byte1 = 1;
    check->text1.Assign("ord");
    check->number1 = 258;
    // 258 is 0x00000102, which shows the byte order; the text is preceded by its length of 3.
    EXPECT_EQ(Encode(*check), (WireBytes{1, 0, 3, 'o', 'r', 'd', 0, 0, 1, 2}));

    auto mall = Zeroed<CSProto::CMD_COMM_MALL_GEN_ORDERCS>();
    // Empty texts between filled ones still write two zero bytes each, so they cannot be left out.
    mall->number1 = 7;
    mall->text1.Assign("a");
    mall->text3.Assign(std::string(10, 'c'));
    mall->text5.Assign("e");
    mall->number2 = 2;
    mall->number3 = 3;
    EXPECT_EQ(Encode(*mall), WireBuilder()
                                 .i32(7)
                                 .text("a")
                                 .text("")
                                 .text(std::string(10, 'c'))
                                 .text("")
                                 .text("e")
                                 .i64(2)
                                 .i64(3)
                                 .bytes());

    // Five texts of lengths 1 to 5, so any mix-up of fields changes what is read.
    const WireBytes vivo = WireBuilder().text("1").text("22").text("333").text("4444").text("55555");
    auto p = DecodePacket<CSProto::packc>(Packet(1301, 0, vivo));
    // A reference into the packet held by p, which must outlive it.
    const auto& b = p->Body<CSProto::CMD_VIVO_GEN_ORDERCS>();
    EXPECT_EQ(b.text3.View(), "333");
    EXPECT_EQ(b.text5.View(), "55555");
    EXPECT_EQ(DecodeFailure<CSProto::CMD_VIVO_GEN_ORDERCS>(
                  WireBuilder().text("1").text("22").text(std::string(11, '3')).text("").text("")),
              LenInvalid("CMD_VIVO_GEN_ORDERCS"));
}

}  // namespace
