// The reel-slot and item-store messages on the wire: sizes, the spin's byte layout, stop, line,
// goods, record and contact capacities, version independence, and the unions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using namespace CSProto;

const std::vector<SizeCase>& EmptySizes() {
    // Records are measured zeroed, so a text or list counts as its two-byte length or count alone.
    // Nested records explain several sums: the enter message is 10 + 32 + 4 = 46, the refresh
    // message 4 + 34 = 38 and the buy answer 4 + 12 = 16. The table is built on the first call and
    // shared by the next two tests.
    static const std::vector<SizeCase> cases = {
        {"LaBaTableData", 32, ZeroWire<LaBaTableData>()},
        {"LaBaRefreshData", 34, ZeroWire<LaBaRefreshData>()},
        {"LaBaPlayerData", 4, ZeroWire<LaBaPlayerData>()},
        {"LaBaAwardLineData", 2, ZeroWire<LaBaAwardLineData>()},
        {"ItemStoreOneItem", 12, ZeroWire<ItemStoreOneItem>()},
        {"ItemStoreSaleLog", 26, ZeroWire<ItemStoreSaleLog>()},
        {"CMD_LABA_ENTERDATASC", 46, ZeroWire<CMD_LABA_ENTERDATASC>()},
        {"CMD_LABA_PLAY_ONE_ROUNDCS", 6, ZeroWire<CMD_LABA_PLAY_ONE_ROUNDCS>()},
        {"CMD_LABA_PLAY_ONE_ROUNDSC", 4 + 1 + 1 + 4 + 2 + 4 + 24 + 1 + 1 + 2 + 4,
         ZeroWire<CMD_LABA_PLAY_ONE_ROUNDSC>()},
        {"CMD_LABA_REFRESHDATASC", 38, ZeroWire<CMD_LABA_REFRESHDATASC>()},
        {"CMD_LABA_PLAYER_AWARDINFOSC", 34, ZeroWire<CMD_LABA_PLAYER_AWARDINFOSC>()},
        {"CMD_ITEMSTORE_GETSALEHISSC", 2, ZeroWire<CMD_ITEMSTORE_GETSALEHISSC>()},
        {"CMD_ITEMSTORE_DOBUYCS", 10, ZeroWire<CMD_ITEMSTORE_DOBUYCS>()},
        {"CMD_ITEMSTORE_DOBUYSC", 16, ZeroWire<CMD_ITEMSTORE_DOBUYSC>()},
        {"CMD_ITEMSTORE_QUERY_BUYLOGSC", 2, ZeroWire<CMD_ITEMSTORE_QUERY_BUYLOGSC>()},
    };
    return cases;
}

TEST(ReelSlotTest, EmptyRecordsHaveTheirWireSizes) {
    ExpectWireSizes(EmptySizes());
}

TEST(ReelSlotTest, NoFieldDependsOnTheProtocolVersion) {
    // This reuses the size table, so a message with a version-dependent field cannot be listed
    // there without failing here.
    ExpectNoVersionGates(EmptySizes());
}

TEST(ReelSlotTest, SpinRequestIsAlwaysSixBytes) {
    // Ten bytes of head and six of body give the length 0x10 = 16. The id 0x07D1 is 2001. Free
    // spin and lines take one byte each (0x19 = 25) and the stake takes four (0x64 = 100).
    const WireBytes wire =
        EncodePacket<packc, CMD_LABA_PLAY_ONE_ROUNDCS>(2001, 9, [](CMD_LABA_PLAY_ONE_ROUNDCS& r) {
            r.freeSpin = 1;
            r.lines = 25;
            r.stake = 100;
        });
    EXPECT_EQ(wire, (WireBytes{0x00, 0x10, 0x00, 0x22, 0x07, 0xD1, 0x00, 0x00, 0x00, 0x09,  // head
                               0x01, 0x19, 0x00, 0x00, 0x00, 0x64}));
}

TEST(ReelSlotTest, SpinResultDecodesFieldByField) {
    // The message is 48 fixed bytes, five stops and two lines of two bytes, 57 in all. The last
    // two bytes belong to no field, so they must be reported as left over and be missing when the
    // record is encoded again.
    const WireBytes wire = WireBuilder()
                               .u32(42)  // table id
                               .u8(1)    // accepted
                               .u8(0xB3)
                               .u32(0xC4C4C4C4)
                               .u16(5)
                               .u8(3)
                               .u8(0)
                               .u8(17)
                               .u8(9)
                               .u8(255)
                               .u32(6)
                               .u64(1500)                        // win 1
                               .u64(static_cast<uint64_t>(-20))  // win 2
                               .u64(0x7FFFFFFFFFFFFFFF)          // win 3
                               .u8(4)                            // award effect
                               .u8(1)                            // panel flag
                               .u16(2)
                               .u8(7)
                               .u8(3)
                               .u8(25)
                               .u8(5)
                               .u32(12)  // free spins left
                               .u16(0xABCD);
    unsigned left = 0;
    auto r = Decode<CMD_LABA_PLAY_ONE_ROUNDSC>(wire, &left);
    EXPECT_EQ(left, 2u);
    EXPECT_EQ(r->tableId, 42);
    EXPECT_EQ(r->accepted, 1);
    EXPECT_EQ(r->byte3, 0xB3);
    EXPECT_EQ(r->value4, static_cast<int32_t>(0xC4C4C4C4));
    // The explicit length of 5 is needed because the second stop is 0. A string made from the
    // literal alone would end after the first stop.
    EXPECT_EQ(r->stops.View(), std::string("\x03\x00\x11\x09\xFF", 5));
    EXPECT_EQ(r->value6, 6);
    EXPECT_EQ(r->win1, 1500);
    EXPECT_EQ(r->win2, -20);
    EXPECT_EQ(r->win3, 0x7FFFFFFFFFFFFFFF);
    EXPECT_EQ(r->awardEffect, 4);
    EXPECT_EQ(r->panelFlag, 1);
    ASSERT_EQ(r->lines.count, 2);
    EXPECT_EQ(r->lines[0].line, 7);
    EXPECT_EQ(r->lines[0].length, 3);
    EXPECT_EQ(r->lines[1].line, 25);
    EXPECT_EQ(r->lines[1].length, 5);
    EXPECT_EQ(r->freeSpins.freeSpins, 12);
    EXPECT_EQ(Encode(*r), WireBytes(wire.begin(), wire.end() - 2));
}

TEST(ReelSlotTest, RefusedSpinStillCarriesTheWholeLayout) {
    auto r = Zeroed<CMD_LABA_PLAY_ONE_ROUNDSC>();
    // No field is dropped when accepted is zero. The answer keeps its 48 bytes, with the free
    // spins in the last four, so a reader must not stop early on a refusal.
    r->accepted = 0;
    r->freeSpins.freeSpins = 3;
    const WireBytes wire = Encode(*r);
    ASSERT_EQ(wire.size(), 48u);
    EXPECT_EQ(WireBytes(wire.end() - 4, wire.end()), (WireBytes{0, 0, 0, 3}));
    EXPECT_EQ(Decode<CMD_LABA_PLAY_ONE_ROUNDSC>(wire)->freeSpins.freeSpins, 3);
}

WireBytes SpinResult(unsigned stops, unsigned lines) {
    WireBuilder w;
    // Each argument sets both an announced count and the number of elements written, so the input
    // is complete even beyond the limits. The size is 48 + stops + 2 * lines, for example 118
    // bytes for 10 stops and 30 lines.
    w.u32(1).u8(1).u8(0).u32(0).u16(stops).fill(stops, 2).u32(0).u64(0).u64(0).u64(0).u8(0).u8(0);
    w.u16(lines);
    for (unsigned i = 0; i < lines; ++i) w.u8(i + 1).u8(3);
    w.u32(0);
    return w;
}

TEST(ReelSlotTest, StopsHoldTenAndLinesThirty) {
    EXPECT_EQ(Decode<CMD_LABA_PLAY_ONE_ROUNDSC>(SpinResult(10, 30))->stops.len, 10);
    EXPECT_EQ(Decode<CMD_LABA_PLAY_ONE_ROUNDSC>(SpinResult(10, 30))->lines.count, 30);
    EXPECT_EQ(Decode<CMD_LABA_PLAY_ONE_ROUNDSC>(SpinResult(0, 0))->lines.count, 0);
    // One list is a single element over its limit while the other is empty, so each failure has
    // one cause. Both counts belong to the spin result itself, hence the same class name in both
    // errors.
    EXPECT_EQ(DecodeFailure<CMD_LABA_PLAY_ONE_ROUNDSC>(SpinResult(11, 0)),
              LenInvalid("CMD_LABA_PLAY_ONE_ROUNDSC"));
    EXPECT_EQ(DecodeFailure<CMD_LABA_PLAY_ONE_ROUNDSC>(SpinResult(0, 31)),
              LenInvalid("CMD_LABA_PLAY_ONE_ROUNDSC"));
}

TEST(ReelSlotTest, GoodsAndRecordListsHoldFiftyAndRejectFiftyOne) {
    const WireBytes item = WireBuilder().u32(1).u32(2).u32(1);
    const WireBytes log = WireBuilder().u64(1).u32(2).u32(3).u32(4).u32(1).text("13800000000");
    // These are the empty list, the smallest one and both sides of the limit. At 51 the rows are
    // really there, 51 * 12 = 612 bytes of goods and 51 * 37 = 1887 of logs, so the count is at
    // fault and not a lack of input.
    for (unsigned n : {0u, 1u, 50u, 51u}) {
        SCOPED_TRACE(std::to_string(n) + " rows");
        WireBuilder items, logs;
        items.u16(n);
        logs.u16(n);
        for (unsigned i = 0; i < n; ++i) {
            items.raw(item);
            logs.raw(log);
        }
        if (n <= 50) {
            EXPECT_EQ(Decode<CMD_ITEMSTORE_GETSALEHISSC>(items)->items.count, n);
            EXPECT_EQ(Decode<CMD_ITEMSTORE_QUERY_BUYLOGSC>(logs)->logs.count, n);
        } else {
            EXPECT_EQ(DecodeFailure<CMD_ITEMSTORE_GETSALEHISSC>(items),
                      LenInvalid("CMD_ITEMSTORE_GETSALEHISSC"));
            EXPECT_EQ(DecodeFailure<CMD_ITEMSTORE_QUERY_BUYLOGSC>(logs),
                      LenInvalid("CMD_ITEMSTORE_QUERY_BUYLOGSC"));
        }
    }
}

TEST(ReelSlotTest, ContactHoldsFiveHundredTwelveBytesAndRejectsMore) {
    const auto saleLog = [](const std::string& contact) {
        return WireBuilder().u64(1).u32(2).u32(3).u32(4).u32(1).text(contact).bytes();
    };
    const auto buy = [](const std::string& contact) {
        return WireBuilder().u32(5).u32(1).text(contact).bytes();
    };
    EXPECT_EQ(Decode<ItemStoreSaleLog>(saleLog(Pattern(512)))->contact.View(), Pattern(512));
    EXPECT_EQ(Decode<CMD_ITEMSTORE_DOBUYCS>(buy(Pattern(512)))->contact.View(), Pattern(512));
    EXPECT_EQ(DecodeFailure<ItemStoreSaleLog>(saleLog(Pattern(513))), LenInvalid("ItemStoreSaleLog"));
    // Inside a list of one row the error still names the row's class, because the contact is
    // checked there and the list's own count is fine.
    EXPECT_EQ(DecodeFailure<CMD_ITEMSTORE_QUERY_BUYLOGSC>(WireBuilder().u16(1).raw(saleLog(Pattern(513)))),
              LenInvalid("ItemStoreSaleLog"));
    EXPECT_EQ(DecodeFailure<CMD_ITEMSTORE_DOBUYCS>(buy(Pattern(513))), LenInvalid("CMD_ITEMSTORE_DOBUYCS"));
}

TEST(ReelSlotTest, BuyRequestCarriesTheContactWithItsTerminatingZero) {
    // 511 typed bytes and the zero the filling copy adds: length 512, the whole capacity.
    std::string contact = Pattern(511);
    // The zero counts as data: it is part of the length on the wire, and View returns it on the
    // receiving side as well.
    contact.push_back('\0');
    const WireBytes wire = EncodePacket<packc, CMD_ITEMSTORE_DOBUYCS>(2101, 4, [&](CMD_ITEMSTORE_DOBUYCS& b) {
        b.goodsId = 3001;
        b.count = 2;
        b.contact.Assign(contact);
    });
    ASSERT_EQ(wire.size(), 10u + 4 + 4 + 2 + 512);
    // The first 20 bytes are the head, both 32-bit fields and the contact length. 532 is the whole
    // packet, 10 + 4 + 4 + 2 + 512, and 512 includes the closing zero.
    EXPECT_EQ(WireBytes(wire.begin(), wire.begin() + 20),
              WireBuilder().u16(532).u16(34).u16(2101).u32(4).u32(3001).u32(2).u16(512).bytes());
    EXPECT_EQ(wire.back(), 0);
    auto back = DecodePacket<packc>(wire);
    EXPECT_EQ(back->Body<CMD_ITEMSTORE_DOBUYCS>().contact.View(), contact);
}

TEST(ReelSlotTest, EncodingTheContactNeedsRoomForTheWholeCapacity) {
    auto buy = Zeroed<CMD_ITEMSTORE_DOBUYCS>();
    // A one-character contact takes 11 bytes on the wire, yet the encoder wants room for 512 after
    // the ten fixed bytes: 521 is refused and 522 is enough. A buffer sized from the actual text
    // would therefore fail.
    buy->contact.Assign("1");
    EXPECT_EQ(EncodeFailure(*buy, 4 + 4 + 2 + 511), EncodeShort("CMD_ITEMSTORE_DOBUYCS"));
    EXPECT_EQ(Encode(*buy, 4 + 4 + 2 + 512).size(), 11u);
}

TEST(ReelSlotTest, ShortInputNamesTheInnermostClass) {
    // The 46 bytes are 10 of the message itself, 32 of LaBaTableData and 4 of LaBaPlayerData. Cut
    // to 45, 20 and 5 bytes, the input ends in the third, second and first part, and the error
    // names the record being read at that point.
    const WireBytes enter = Encode(*Zeroed<CMD_LABA_ENTERDATASC>());
    EXPECT_EQ(DecodeFailure<CMD_LABA_ENTERDATASC>(WireBytes(enter.begin(), enter.end() - 1)),
              DecodeShort("LaBaPlayerData"));
    EXPECT_EQ(DecodeFailure<CMD_LABA_ENTERDATASC>(WireBytes(enter.begin(), enter.begin() + 20)),
              DecodeShort("LaBaTableData"));
    EXPECT_EQ(DecodeFailure<CMD_LABA_ENTERDATASC>(WireBytes(enter.begin(), enter.begin() + 5)),
              DecodeShort("CMD_LABA_ENTERDATASC"));
    const WireBytes refresh = Encode(*Zeroed<CMD_LABA_REFRESHDATASC>());
    EXPECT_EQ(DecodeFailure<CMD_LABA_REFRESHDATASC>(WireBytes(refresh.begin(), refresh.end() - 1)),
              DecodeShort("LaBaRefreshData"));
    // A spin result whose line list announces one line more than it carries.
    WireBytes spin = SpinResult(0, 2);
    // With two lines the result has 52 bytes. The last six are the second line and the four bytes
    // of free spins, so one line is read and the next finds nothing.
    spin.erase(spin.end() - 6, spin.end());
    EXPECT_EQ(DecodeFailure<CMD_LABA_PLAY_ONE_ROUNDSC>(spin), DecodeShort("LaBaAwardLineData"));
    // After the four-byte result, eight of the item's twelve bytes are present.
    EXPECT_EQ(DecodeFailure<CMD_ITEMSTORE_DOBUYSC>(WireBuilder().u32(0).u32(1).u32(2)),
              DecodeShort("ItemStoreOneItem"));
}

TEST(ReelSlotTest, EncodingMoreRowsThanTheCapacityFails) {
    auto spin = Zeroed<CMD_LABA_PLAY_ONE_ROUNDSC>();
    // The count alone trips the check, with no row filled in. As in the rank messages, encoding
    // reports too many rows as lack of room, while decoding calls it an invalid length.
    spin->lines.count = 31;
    EXPECT_EQ(EncodeFailure(*spin), EncodeShort("CMD_LABA_PLAY_ONE_ROUNDSC"));
    auto goods = Zeroed<CMD_ITEMSTORE_GETSALEHISSC>();
    goods->items.count = 51;
    EXPECT_EQ(EncodeFailure(*goods), EncodeShort("CMD_ITEMSTORE_GETSALEHISSC"));
}

TEST(ReelSlotTest, StoreQueriesAreHeadOnlyRequests) {
    for (unsigned id : {2100u, 2102u}) {
        SCOPED_TRACE(id);
        packc pk;
        pk.cmd = static_cast<uint16_t>(id);
        pk.seq = 5;
        char buf[32];
        // On entry this is the room in buf, and after Encode it is the number of bytes written.
        // For these two ids that is the ten-byte head alone, whose length field counts the head
        // itself.
        unsigned len = sizeof buf;
        pk.Encode(buf, len);
        EXPECT_EQ(WireBytes(buf, buf + len), WireBuilder().u16(10).u16(34).u16(id).u32(5).bytes());
    }
}

TEST(ReelSlotTest, EveryCommandRoundTripsThroughItsUnion) {
    // Ids 2001 and 2101 occur in both unions, as a request in packc and as an answer in packs with
    // a different body. The union must therefore match the direction, since the id alone does not
    // settle the body type.
    ExpectPacketRoundTrip<packc, CMD_LABA_PLAY_ONE_ROUNDCS>(2001, [](CMD_LABA_PLAY_ONE_ROUNDCS& r) {
        r.freeSpin = 0;
        r.lines = 9;
        r.stake = 2000;
    });
    ExpectPacketRoundTrip<packc, CMD_ITEMSTORE_DOBUYCS>(2101, [](CMD_ITEMSTORE_DOBUYCS& b) {
        b.goodsId = 7;
        b.count = 1;
        // The count of 12 keeps the zero after the 11 digits; without it the string would end
        // before the zero.
        b.contact.Assign(std::string("13912345678\0", 12));
    });
    ExpectPacketRoundTrip<packs, CMD_LABA_ENTERDATASC>(2000, [](CMD_LABA_ENTERDATASC& e) {
        e.mapId = 1201;
        e.tableId = 31;
        e.value3 = -1;
        e.pools.pool1 = 1;
        e.pools.pool2 = 22;
        e.pools.pool3 = 333;
        e.pools.pool4 = -4444;
        e.freeSpins.freeSpins = 5;
    });
    ExpectPacketRoundTrip<packs, CMD_LABA_PLAY_ONE_ROUNDSC>(2001, [](CMD_LABA_PLAY_ONE_ROUNDSC& r) {
        r.tableId = 31;
        r.accepted = 1;
        // Ten stops here and thirty lines below fill both lists, which gives the longest body this
        // message can have, 118 bytes.
        r.stops.Assign(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10));
        r.win1 = 100;
        r.win2 = 200;
        r.win3 = 300;
        r.awardEffect = 6;
        r.lines.count = 30;
        // The cast is required because i + 1 is an int, and brace initialization does not allow
        // narrowing it to a byte.
        for (uint8_t i = 0; i < 30; ++i) r.lines[i] = LaBaAwardLineData{static_cast<uint8_t>(i + 1), 5};
        r.freeSpins.freeSpins = 0;
    });
    ExpectPacketRoundTrip<packs, CMD_LABA_REFRESHDATASC>(2002, [](CMD_LABA_REFRESHDATASC& r) {
        r.tableId = 31;
        r.refresh.pool4 = 99;
        // All 16 bits are set, so a signed or narrower field would not return the same value.
        r.refresh.panelValue = 65535;
    });
    ExpectPacketRoundTrip<packs, CMD_LABA_PLAYER_AWARDINFOSC>(2003, [](CMD_LABA_PLAYER_AWARDINFOSC& a) {
        a.tableId = 31;
        a.player = 1001;
        a.awardEffect = 2;
        a.flag = 1;
        a.value5 = 5;
        a.value6 = 6;
        a.value7 = 7;
    });
    ExpectPacketRoundTrip<packs, CMD_ITEMSTORE_GETSALEHISSC>(2100, [](CMD_ITEMSTORE_GETSALEHISSC& g) {
        g.items.count = 50;
        // Row i is {3000 + i, 50 - i, i % 2}, which makes the last one {3049, 1, 1}. As the rows
        // differ, one that is skipped or repeated shows up.
        for (int i = 0; i < 50; ++i) g.items[i] = ItemStoreOneItem{3000 + i, 50 - i, i % 2};
    });
    ExpectPacketRoundTrip<packs, CMD_ITEMSTORE_DOBUYSC>(2101, [](CMD_ITEMSTORE_DOBUYSC& b) {
        b.result = 151;
        b.item = ItemStoreOneItem{3001, 0, 1};
    });
    ExpectPacketRoundTrip<packs, CMD_ITEMSTORE_QUERY_BUYLOGSC>(2102, [](CMD_ITEMSTORE_QUERY_BUYLOGSC& q) {
        q.logs.count = 50;
        // Fifty rows with full contacts make 2 + 50 * (26 + 512) = 26902 bytes, the largest body
        // this message can have. With the head it is 26912, which still fits the 16-bit packet
        // length.
        for (int i = 0; i < 50; ++i) {
            // Ids from 9000000000 need 34 bits, so a field cut to 32 would not survive the trip.
            q.logs[i].recordId = 9000000000LL + i;
            q.logs[i].goodsId = 3000 + i;
            q.logs[i].count = 1;
            q.logs[i].time = 1700000000 + i;
            q.logs[i].state = i % 2;
            q.logs[i].contact.Assign(Pattern(512));
        }
    });
}

}  // namespace
