// The three-card table messages on the wire: sizes with and without their version-gated fields,
// byte vectors, card, name, password and notice capacities, the five-row lists, and the unions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using namespace CSProto;

// Pins the wire layout of the three-card table messages, with attention to fields that exist only
// from a certain protocol version. Sizes are measured on zeroed records while a scoped object sets
// the version; tests without such an object run at the current one, 34. Hand-written vectors then
// fix the field order, oversized and truncated input fixes which class a failure names, and a last
// group sends filled bodies through the client and server unions. A change to a record's layout
// shows up first in the size table and then in the vectors that embed that record.
struct SizeCase {
    const char* name;
    int version;
    unsigned size;
    std::function<unsigned()> encodedSize;
};

// Returns a function instead of a size so that encoding is put off until the test calls it, after
// the row's version has been set. Measuring while the table is being built would give all rows of
// one type the same size.
template <class T>
std::function<unsigned()> ZeroSize() {
    return [] { return EncodedSize(*Zeroed<T>()); };
}

TEST(ThreeCardsTest, EmptyRecordsHaveTheirWireSizesAtEachVersion) {
    // Differences between rows of one type show the gated fields. The full player record loses 2
    // bytes from 34 to 19, its second timer, and 8 more from 19 to 17, its bet. The player update
    // takes 23, 21, 19 and 11 bytes at versions 34, 20, 19 and 17, so it has one gate more.
    // Messages that embed a record inherit its gates: the enter answer is 12 + 33 + 2 = 47 bytes
    // at 34, of which the last two are the password's length.
    const std::vector<SizeCase> cases = {
        {"ZjhPlayerAllData", 34, 25, ZeroSize<ZjhPlayerAllData>()},
        {"ZjhPlayerAllData", 19, 23, ZeroSize<ZjhPlayerAllData>()},
        {"ZjhPlayerAllData", 17, 15, ZeroSize<ZjhPlayerAllData>()},
        {"ZjhPlayerUptData", 34, 23, ZeroSize<ZjhPlayerUptData>()},
        {"ZjhPlayerUptData", 20, 21, ZeroSize<ZjhPlayerUptData>()},
        {"ZjhPlayerUptData", 19, 19, ZeroSize<ZjhPlayerUptData>()},
        {"ZjhPlayerUptData", 17, 11, ZeroSize<ZjhPlayerUptData>()},
        {"ZjhAllData", 34, 33, ZeroSize<ZjhAllData>()},
        {"ZjhAllData", 19, 31, ZeroSize<ZjhAllData>()},
        {"ZjhTableUptData", 34, 29, ZeroSize<ZjhTableUptData>()},
        {"ZjhTableUptData", 19, 27, ZeroSize<ZjhTableUptData>()},
        {"ZjhPlayerMatchRet", 34, 27, ZeroSize<ZjhPlayerMatchRet>()},
        {"ZjhFinalMatchStat", 34, 2, ZeroSize<ZjhFinalMatchStat>()},
        {"CMD_ZJH_ENTERDATASC", 34, 47, ZeroSize<CMD_ZJH_ENTERDATASC>()},
        {"CMD_ZJH_ENTERDATASC", 33, 45, ZeroSize<CMD_ZJH_ENTERDATASC>()},
        {"CMD_ZJH_BEGIN_ONEGAMESC", 34, 37, ZeroSize<CMD_ZJH_BEGIN_ONEGAMESC>()},
        {"CMD_ZJH_UPT_PLAYER_DATASC", 34, 6, ZeroSize<CMD_ZJH_UPT_PLAYER_DATASC>()},
        {"CMD_ZJH_UPT_TABLE_DATASC", 34, 33, ZeroSize<CMD_ZJH_UPT_TABLE_DATASC>()},
        {"CMD_ZJH_END_ONEGAMESC", 34, 6, ZeroSize<CMD_ZJH_END_ONEGAMESC>()},
        {"CMD_ZJH_PLAYER_ALLDATASC", 34, 6, ZeroSize<CMD_ZJH_PLAYER_ALLDATASC>()},
        {"CMD_ZJH_PLAYER_FIRSTROUNDINFOSC", 34, 12, ZeroSize<CMD_ZJH_PLAYER_FIRSTROUNDINFOSC>()},
        {"CMD_ZJH_DO_BETCS", 34, 13, ZeroSize<CMD_ZJH_DO_BETCS>()},
        {"CMD_ZJH_DO_BETCS", 33, 5, ZeroSize<CMD_ZJH_DO_BETCS>()},
        {"CMD_ZJH_DO_BETSC", 34, 22, ZeroSize<CMD_ZJH_DO_BETSC>()},
        {"CMD_ZJH_DO_BETSC", 33, 14, ZeroSize<CMD_ZJH_DO_BETSC>()},
        {"CMD_ZJH_DO_COMPARECS", 34, 4, ZeroSize<CMD_ZJH_DO_COMPARECS>()},
        {"CMD_ZJH_DO_COMPARESC", 34, 21, ZeroSize<CMD_ZJH_DO_COMPARESC>()},
        {"CMD_ZJH_DO_DOUBLECS", 34, 1, ZeroSize<CMD_ZJH_DO_DOUBLECS>()},
        {"CMD_ZJH_DO_VIEWCARDSC", 34, 6, ZeroSize<CMD_ZJH_DO_VIEWCARDSC>()},
        {"CMD_ZJH_DO_KICKPLAYERCS", 34, 9, ZeroSize<CMD_ZJH_DO_KICKPLAYERCS>()},
        {"CMD_ZJH_DO_KICKPLAYERSC", 34, 11, ZeroSize<CMD_ZJH_DO_KICKPLAYERSC>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at version " + std::to_string(c.version));
        // Declared inside the loop, so the version covers one case only. It must come before the
        // size is taken, because the encoder looks at the version while it runs.
        ScopedProtoVersion version(c.version);
        EXPECT_EQ(c.encodedSize(), c.size);
    }
}

TEST(ThreeCardsTest, EnterAnswerWithEmptyPasswordIsTwoBytesLongerThanAtVersion33) {
    auto enter = Zeroed<CMD_ZJH_ENTERDATASC>();
    // Nonzero ids give the comparison of the two encodings below some content besides zeros.
    enter->mapId = 704;
    enter->tableId = 9;
    const WireBytes at34 = Encode(*enter);
    // Declared outside the block, since the bytes are compared after the scoped version has ended.
    WireBytes at33;
    {
        ScopedProtoVersion version(33);
        at33 = Encode(*enter);
    }
    // Fatal, because the comparisons below cut two bytes off the newer form. Those two are the
    // zero length of the empty password. The gated field comes last, so the older form is an exact
    // prefix of the newer one.
    ASSERT_EQ(at34.size(), at33.size() + 2);
    EXPECT_EQ(WireBytes(at34.begin(), at34.end() - 2), at33);
    EXPECT_EQ(WireBytes(at34.end() - 2, at34.end()), (WireBytes{0, 0}));
}

TEST(ThreeCardsTest, EnterAnswerDecodesHeadTableAndPasswordInOrder) {
    // The head is 12 bytes, the table record 33 and the password 2 + 4. The final 0xEE belongs to
    // no field: the decoder has to stop after the password and report that one byte as left over.
    const WireBytes wire = WireBuilder()
                               .u16(704)           // map id
                               .u32(0x11223344)    // table id
                               .u32(886655)        // room number
                               .u16(3)             // own seat
                               .u32(0xFFFFFFFF)    // table: value
                               .u8(7)              // byte
                               .u16(1)             // value
                               .u16(2)             // value
                               .u16(4)             // current turn
                               .u16(20)            // last turn
                               .u64(0x0102030405)  // table bets
                               .u16(5)             // active seat
                               .u64(200)           // bet unit
                               .u16(9)             // value, from version 20
                               .text("pw12")
                               .u8(0xEE);  // left over
    unsigned left = 0;
    auto enter = Decode<CMD_ZJH_ENTERDATASC>(wire, &left);
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(enter->mapId, 704);
    EXPECT_EQ(enter->tableId, 0x11223344);
    EXPECT_EQ(enter->roomNumber, 886655);
    EXPECT_EQ(enter->ownSeat, 3);
    // 0xFFFFFFFF comes back as -1, so this field is signed, unlike the object id of the player
    // record.
    EXPECT_EQ(enter->table.value1, -1);
    EXPECT_EQ(enter->table.byte2, 7);
    EXPECT_EQ(enter->table.currentTurn, 4);
    EXPECT_EQ(enter->table.lastTurn, 20);
    EXPECT_EQ(enter->table.tableBets, 0x0102030405);
    EXPECT_EQ(enter->table.activeSeat, 5);
    EXPECT_EQ(enter->table.betUnit, 200);
    EXPECT_EQ(enter->table.value10, 9);
    EXPECT_EQ(enter->password.View(), "pw12");
}

TEST(ThreeCardsTest, PlayerAllDataKeepsItsTwoBytesAndCardsAfterTheGatedFields) {
    // Several values are picked for their sign: the object id has its top bit set and must stay
    // positive, while the bet is negative. 0xA1 and 0xA2 mark the two bytes between the timers and
    // the cards, so a gated field read with the wrong width would shift them visibly.
    const WireBytes wire = WireBuilder()
                               .u32(0x80000001)  // object id, unsigned
                               .u8(3)
                               .u32(0x22)
                               .u16(15)
                               .u64(static_cast<uint64_t>(-500))  // bet
                               .u16(30)
                               .u8(0xA1)
                               .u8(0xA2)
                               .u16(3)
                               .u8(1)
                               .u8(27)
                               .u8(54);
    auto p = Decode<ZjhPlayerAllData>(wire);
    EXPECT_EQ(p->objId, 0x80000001u);
    EXPECT_EQ(p->status, 3);
    EXPECT_EQ(p->flags, 0x22u);
    EXPECT_EQ(p->turnTime, 15);
    EXPECT_EQ(p->bet, -500);
    EXPECT_EQ(p->secondTurnTime, 30);
    EXPECT_EQ(p->byte7, 0xA1);
    EXPECT_EQ(p->byte8, 0xA2);
    EXPECT_EQ(p->cards.View(), std::string("\x01\x1B\x36", 3));
    EXPECT_EQ(Encode(*p), wire);

    // Below version 18 the bet and the second timer are gone; the two bytes and the cards stay.
    ScopedProtoVersion version(17);
    // The same record without the 8-byte bet and the 2-byte second timer. If the decoder still
    // read them, it would take 0xA1, 0xA2 and the cards for part of the bet.
    const WireBytes old =
        WireBuilder().u32(1).u8(3).u32(0).u16(15).u8(0xA1).u8(0xA2).u16(3).u8(1).u8(2).u8(3);
    auto q = Decode<ZjhPlayerAllData>(old);
    EXPECT_EQ(q->byte7, 0xA1);
    EXPECT_EQ(q->byte8, 0xA2);
    EXPECT_EQ(q->cards.len, 3);
    // The field is absent at this version, so it keeps the zero the record started with.
    EXPECT_EQ(q->bet, 0);
}

TEST(ThreeCardsTest, CardFieldsTakeZeroToThreeBytesAndRejectFour) {
    struct Case {
        unsigned len;
        bool ok;
    };
    // Three is the capacity and four the first length above it. 0x8000 is the smallest 16-bit
    // length with the top bit set; it has to be rejected as too long and not slip through as a
    // negative number.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{3, true}, Case{4, false}, Case{0x8000, false}}) {
        SCOPED_TRACE("card length " + std::to_string(c.len));
        // For 0x8000 only 8 bytes follow, far fewer than announced. The expected failure is still
        // the length one, so the capacity is checked before the remaining input.
        const WireBytes cards = WireBuilder().u16(c.len).fill(c.len < 8 ? c.len : 8, 5);
        const WireBytes player =
            WireBuilder().u32(1).u8(0).u32(0).u16(0).u64(0).u16(0).u8(0).u8(0).raw(cards);
        const WireBytes view = WireBuilder().u32(1).raw(cards);
        // The cards come last in all three messages, so one block built above can be appended to
        // each prefix.
        const WireBytes result =
            WireBuilder().u64(1).u16(0).text("").u8(0).u8(0).text("").u64(0).u8(1).raw(cards);
        if (c.ok) {
            EXPECT_EQ(Decode<ZjhPlayerAllData>(player)->cards.len, c.len);
            EXPECT_EQ(Decode<CMD_ZJH_DO_VIEWCARDSC>(view)->cards.len, c.len);
            EXPECT_EQ(Decode<ZjhPlayerMatchRet>(result)->cards.len, c.len);
        } else {
            EXPECT_EQ(DecodeFailure<ZjhPlayerAllData>(player), LenInvalid("ZjhPlayerAllData"));
            EXPECT_EQ(DecodeFailure<CMD_ZJH_DO_VIEWCARDSC>(view), LenInvalid("CMD_ZJH_DO_VIEWCARDSC"));
            EXPECT_EQ(DecodeFailure<ZjhPlayerMatchRet>(result), LenInvalid("ZjhPlayerMatchRet"));
        }
    }
}

TEST(ThreeCardsTest, TextsDecodeAtCapacityAndFailOneByteAbove) {
    struct Case {
        const char* what;
        unsigned capacity;
        std::function<WireBytes(const std::string&)> wire;
        std::function<std::string(const WireBytes&)> failure;
        std::string cls;
    };
    // The field under test sits between valid neighbours, so at capacity the rest of the message
    // must still decode. The lengths count bytes, and a full text needs no extra place for a zero.
    const std::vector<Case> cases = {
        {"nickname", 21,
         [](const std::string& s) {
             return WireBuilder().u64(1).u16(0).text(s).u8(0).u8(0).text("").u64(0).u8(0).u16(0);
         },
         DecodeFailure<ZjhPlayerMatchRet>, "ZjhPlayerMatchRet"},
        {"portrait", 256,
         [](const std::string& s) {
             return WireBuilder().u64(1).u16(0).text("").u8(0).u8(0).text(s).u64(0).u8(0).u16(0);
         },
         DecodeFailure<ZjhPlayerMatchRet>, "ZjhPlayerMatchRet"},
        {"password", 10,
         [](const std::string& s) {
             // The password follows 12 head bytes and the table record. Encoding a zeroed table
             // instead of writing 33 literal bytes keeps this row right if the table's layout
             // changes.
             return WireBuilder().u16(704).u32(1).u32(2).u16(1).raw(Encode(ZjhAllData{})).text(s);
         },
         DecodeFailure<CMD_ZJH_ENTERDATASC>, "CMD_ZJH_ENTERDATASC"},
        {"notice", 4096, [](const std::string& s) { return WireBuilder().u8(0).text(s).u64(5); },
         DecodeFailure<CMD_ZJH_DO_KICKPLAYERSC>, "CMD_ZJH_DO_KICKPLAYERSC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.failure(c.wire(Pattern(c.capacity))), "no failure");
        EXPECT_EQ(c.failure(c.wire(Pattern(c.capacity + 1))), LenInvalid(c.cls));
    }
}

TEST(ThreeCardsTest, NicknameAndPortraitAtCapacityRoundTrip) {
    auto row = Zeroed<ZjhPlayerMatchRet>();
    row->bornId = -2;
    SetText(row->nickname, Pattern(21));
    SetText(row->portraitUrl, Pattern(256));
    row->coinsWon = -1234567890123;
    row->result = 1;
    SetText(row->cards, "\x0D\x1A\x27");
    const WireBytes wire = Encode(*row);
    // 27 is the size of the row with its texts and cards empty. That already includes their length
    // fields, so only the contents are added: 21 + 256 + 3, for 307 bytes in all.
    EXPECT_EQ(wire.size(), 27u + 21 + 256 + 3);
    auto back = Decode<ZjhPlayerMatchRet>(wire);
    EXPECT_EQ(back->bornId, -2);
    EXPECT_EQ(back->nickname.View(), Pattern(21));
    EXPECT_EQ(back->portraitUrl.View(), Pattern(256));
    EXPECT_EQ(back->coinsWon, -1234567890123);
    EXPECT_EQ(back->cards.View(), "\x0D\x1A\x27");
}

TEST(ThreeCardsTest, FiveRowListsHoldFiveAndRejectSix) {
    // Zeroed elements are enough here, since only their number is under test. They are encoded at
    // the current version and must be decoded at the same one, or their sizes would not match.
    const WireBytes row = Encode(ZjhPlayerMatchRet{});
    const WireBytes upt = Encode(ZjhPlayerUptData{});
    const WireBytes all = Encode(ZjhPlayerAllData{});
    for (unsigned n : {0u, 5u, 6u}) {
        SCOPED_TRACE(std::to_string(n) + " rows");
        WireBuilder stat, updates, players;
        // The settlement record starts directly with its count, while the two table messages put a
        // 32-bit table id before theirs.
        stat.u16(n);
        updates.u32(1).u16(n);
        players.u32(1).u16(n);
        for (unsigned i = 0; i < n; ++i) {
            stat.raw(row);
            updates.raw(upt);
            players.raw(all);
        }
        if (n <= 5) {
            EXPECT_EQ(Decode<ZjhFinalMatchStat>(stat)->rows.count, n);
            EXPECT_EQ(Decode<CMD_ZJH_UPT_PLAYER_DATASC>(updates)->players.count, n);
            EXPECT_EQ(Decode<CMD_ZJH_PLAYER_ALLDATASC>(players)->players.count, n);
        } else {
            EXPECT_EQ(DecodeFailure<ZjhFinalMatchStat>(stat), LenInvalid("ZjhFinalMatchStat"));
            // The end message does not own the list but holds the settlement record, so the
            // failure names that record. The other two messages own their lists and name
            // themselves.
            EXPECT_EQ(DecodeFailure<CMD_ZJH_END_ONEGAMESC>(WireBuilder().u32(1).raw(stat)),
                      LenInvalid("ZjhFinalMatchStat"));
            EXPECT_EQ(DecodeFailure<CMD_ZJH_UPT_PLAYER_DATASC>(updates),
                      LenInvalid("CMD_ZJH_UPT_PLAYER_DATASC"));
            EXPECT_EQ(DecodeFailure<CMD_ZJH_PLAYER_ALLDATASC>(players),
                      LenInvalid("CMD_ZJH_PLAYER_ALLDATASC"));
        }
    }
    // An empty list is nothing but its 16-bit count.
    EXPECT_EQ(Encode(ZjhFinalMatchStat{}), (WireBytes{0, 0}));
}

TEST(ThreeCardsTest, EncodingMoreThanFiveRowsFails) {
    auto stat = Zeroed<ZjhFinalMatchStat>();
    // Only the count is raised, and the encoder must refuse it. It does so with its too-short
    // text, although the cause is the list's capacity of five.
    stat->rows.count = 6;
    EXPECT_EQ(EncodeFailure(*stat), EncodeShort("ZjhFinalMatchStat"));
}

TEST(ThreeCardsTest, ShortInputNamesTheInnermostClass) {
    // 47 bytes: the head at offsets 0 to 11, the table record from 12 to 44 and the password's
    // length at 45 and 46. Keeping 20 bytes ends inside the table record, dropping one splits the
    // password's length, and keeping 11 splits the seat number that ends the head.
    const WireBytes enter = Encode(CMD_ZJH_ENTERDATASC{});
    // Cut inside the table record, then inside the password's length.
    EXPECT_EQ(DecodeFailure<CMD_ZJH_ENTERDATASC>(WireBytes(enter.begin(), enter.begin() + 20)),
              DecodeShort("ZjhAllData"));
    EXPECT_EQ(DecodeFailure<CMD_ZJH_ENTERDATASC>(WireBytes(enter.begin(), enter.end() - 1)),
              DecodeShort("CMD_ZJH_ENTERDATASC"));
    EXPECT_EQ(DecodeFailure<CMD_ZJH_ENTERDATASC>(WireBytes(enter.begin(), enter.begin() + 11)),
              DecodeShort("CMD_ZJH_ENTERDATASC"));
    // A row whose cards are announced but missing.
    const WireBytes row = WireBuilder().u64(1).u16(0).text("").u8(0).u8(0).text("").u64(0).u8(0).u16(3).u8(1);
    // Three cards are within capacity but only one byte follows, so this is the short failure and
    // not the length one. The row is two levels down, inside the settlement record inside the end
    // message, and the text still names the row.
    EXPECT_EQ(DecodeFailure<CMD_ZJH_END_ONEGAMESC>(WireBuilder().u32(1).u16(1).raw(row)),
              DecodeShort("ZjhPlayerMatchRet"));
    // Encoding into too little room fails in the nested table record.
    EXPECT_EQ(EncodeFailure(CMD_ZJH_BEGIN_ONEGAMESC{}, 10), EncodeShort("ZjhAllData"));
    // Three bytes cannot hold the 4-byte table id, so the message itself fails. With 10 bytes the
    // id fits and the table record gets 6, enough for its first two fields but not for the third.
    EXPECT_EQ(EncodeFailure(CMD_ZJH_BEGIN_ONEGAMESC{}, 3), EncodeShort("CMD_ZJH_BEGIN_ONEGAMESC"));
}

TEST(ThreeCardsTest, RaiseRequestIsThePacketOfTheseBytes) {
    // The field between kind and amount is not set and goes out as four zero bytes.
    const WireBytes wire = EncodePacket<packc, CMD_ZJH_DO_BETCS>(1511, 7, [](CMD_ZJH_DO_BETCS& b) {
        b.kind = 1;
        b.amount = 1000;
    });
    // The length 0x17 is 23, a 10-byte head plus a 13-byte body. 0x22 is version 34, 0x05E7 is
    // command 1511 and 0x03E8 is the amount 1000, which fills eight bytes.
    EXPECT_EQ(wire, (WireBytes{0x00, 0x17, 0x00, 0x22, 0x05, 0xE7, 0x00, 0x00, 0x00, 0x07,  // head
                               0x01, 0x00, 0x00, 0x00, 0x00,                                // kind, value
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8}));           // amount
}

TEST(ThreeCardsTest, KickRequestCarriesTheBornIdAndConfirm) {
    const WireBytes wire =
        EncodePacket<packc, CMD_ZJH_DO_KICKPLAYERCS>(1518, 1, [](CMD_ZJH_DO_KICKPLAYERCS& k) {
            // Needs more than 32 bits, so shortening the id anywhere on the way would change the
            // bytes. The packet is 10 + 8 + 1 = 19 bytes.
            k.player = 0x0000012345678901;
            k.confirm = 1;
        });
    EXPECT_EQ(wire, WireBuilder().u16(19).u16(34).u16(1518).u32(1).u64(0x0000012345678901).u8(1).bytes());
}

TEST(ThreeCardsTest, HeadOnlyRequestsAreTenBytes) {
    // Client requests without a body. For 1517 only the request is empty; the server's answer
    // under the same number carries a table id and cards.
    for (unsigned id : {1502u, 1510u, 1513u, 1517u}) {
        SCOPED_TRACE(id);
        packc pk;
        pk.cmd = static_cast<uint16_t>(id);
        char buf[64];
        unsigned len = sizeof buf;
        pk.Encode(buf, len);
        EXPECT_EQ(len, 10u);
        // The packet's length field counts the head itself, so an empty request says 10 and not 0.
        EXPECT_EQ(WireBytes(buf, buf + 2), (WireBytes{0, 10}));
    }
}

TEST(ThreeCardsTest, EveryCommandRoundTripsThroughItsUnion) {
    // Within one union the command number decides which body is encoded, so the number and the
    // type in these calls must belong together. The same number may stand for different bodies in
    // the two unions, as 1511 does for the bet request and its answer.
    ExpectPacketRoundTrip<packc, CMD_ZJH_DO_BETCS>(1511, [](CMD_ZJH_DO_BETCS& b) {
        b.kind = 0;
        b.value2 = -3;
        b.amount = 0;
    });
    ExpectPacketRoundTrip<packc, CMD_ZJH_DO_COMPARECS>(
        1514, [](CMD_ZJH_DO_COMPARECS& c) { c.target = 0xFEDCBA98; });
    ExpectPacketRoundTrip<packc, CMD_ZJH_DO_DOUBLECS>(1516, [](CMD_ZJH_DO_DOUBLECS& d) { d.value = 2; });
    ExpectPacketRoundTrip<packc, CMD_ZJH_DO_KICKPLAYERCS>(1518, [](CMD_ZJH_DO_KICKPLAYERCS& k) {
        k.player = -9;
        k.confirm = 0;
    });

    // Shared by the enter and begin messages, which both embed the table record. Its negative last
    // value is a field that exists only from version 20.
    const auto fillTable = [](ZjhAllData& t) {
        t.value1 = 1;
        t.byte2 = 2;
        t.currentTurn = 3;
        t.lastTurn = 20;
        t.tableBets = 123456789012;
        t.activeSeat = 4;
        t.betUnit = 50;
        t.value10 = -1;
    };
    ExpectPacketRoundTrip<packs, CMD_ZJH_ENTERDATASC>(1500, [&](CMD_ZJH_ENTERDATASC& e) {
        e.mapId = 704;
        e.tableId = 77;
        e.roomNumber = 123456;
        e.ownSeat = 2;
        fillTable(e.table);
        // Ten characters, the full capacity of the password.
        e.password.Assign("0123456789");
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_BEGIN_ONEGAMESC>(1501, [&](CMD_ZJH_BEGIN_ONEGAMESC& b) {
        b.tableId = 77;
        fillTable(b.table);
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_UPT_PLAYER_DATASC>(1503, [](CMD_ZJH_UPT_PLAYER_DATASC& u) {
        u.tableId = 77;
        // The count has to be set along with the rows, since it says how many of them are encoded.
        // Five is the limit of this list.
        u.players.count = 5;
        for (uint16_t i = 0; i < 5; ++i) {
            u.players[i].objId = 100u + i;
            u.players[i].status = 3;
            u.players[i].flags = 0x20;
            u.players[i].bet = i * 10;
            u.players[i].byte8 = 9;
        }
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_UPT_TABLE_DATASC>(1504, [](CMD_ZJH_UPT_TABLE_DATASC& u) {
        u.tableId = 77;
        u.change.tableStatus = 1;
        u.change.countdown = 15;
        u.change.tableBets = 900;
        u.change.betUnit = 30;
        u.change.value8 = 8;
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_END_ONEGAMESC>(1505, [](CMD_ZJH_END_ONEGAMESC& e) {
        e.tableId = 77;
        // Two rows that differ in shape: the first has a name and cards but no portrait, the
        // second a portrait and a negative amount but neither name nor cards. Texts of different
        // lengths move the later fields, so the rows cannot be read at fixed offsets.
        e.settlement.rows.count = 2;
        e.settlement.rows[0].bornId = 5001;
        e.settlement.rows[0].nickname.Assign("winner");
        e.settlement.rows[0].coinsWon = 800;
        e.settlement.rows[0].result = 1;
        e.settlement.rows[0].cards.Assign("\x01\x02\x03");
        e.settlement.rows[1].bornId = 5002;
        e.settlement.rows[1].portraitUrl.Assign("http://example.invalid/p.jpg");
        e.settlement.rows[1].coinsWon = -800;
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_PLAYER_ALLDATASC>(1506, [](CMD_ZJH_PLAYER_ALLDATASC& a) {
        a.tableId = 77;
        a.players.count = 1;
        a.players[0].objId = 100;
        a.players[0].cards.Assign("\x35\x36\x01");
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_PLAYER_FIRSTROUNDINFOSC>(1507,
                                                                  [](CMD_ZJH_PLAYER_FIRSTROUNDINFOSC& f) {
                                                                      f.tableId = 77;
                                                                      f.value2 = -7;
                                                                  });
    ExpectPacketRoundTrip<packs, CMD_ZJH_DO_BETSC>(1511, [](CMD_ZJH_DO_BETSC& b) {
        b.player = 101;
        b.raise = 1;
        // Above 2147483647, the largest signed 32-bit value.
        b.coins = 4000000000u;
        b.chips = 3;
        b.value6 = 6;
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_DO_COMPARESC>(1514, [](CMD_ZJH_DO_COMPARESC& c) {
        c.tableId = 77;
        c.challengerWon = 1;
        c.challenger = 101;
        c.challenged = 102;
        c.coins = 60;
        c.chips = 2;
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_DO_VIEWCARDSC>(1517, [](CMD_ZJH_DO_VIEWCARDSC& v) {
        v.tableId = 77;
        v.cards.Assign("\x0A\x0B\x0C");
    });
    ExpectPacketRoundTrip<packs, CMD_ZJH_DO_KICKPLAYERSC>(1518, [](CMD_ZJH_DO_KICKPLAYERSC& k) {
        k.result = 0;
        k.notice.Assign("confirm?");
        k.player = 5003;
    });
}

TEST(ThreeCardsTest, ViewCardsAnswerDecodesThroughTheServerUnion) {
    // The length 19 is the 10-byte head, a 4-byte table id, a 2-byte card length and three cards.
    // Here the input is written by hand and not taken from the encoder, so an error made alike in
    // encoding and decoding would not cancel out.
    const WireBytes wire = WireBuilder().u16(19).u16(34).u16(1517).u32(3).u32(77).u16(3).u8(1).u8(14).u8(53);
    // Starts at a value other than the expected one, so the check fails if decoding never sets it.
    unsigned left = 1;
    auto pk = DecodePacket<packs>(wire, &left);
    EXPECT_EQ(left, 0u);
    const auto& v = pk->Body<CMD_ZJH_DO_VIEWCARDSC>();
    EXPECT_EQ(v.tableId, 77);
    EXPECT_EQ(v.cards.View(), "\x01\x0E\x35");
}

}  // namespace
