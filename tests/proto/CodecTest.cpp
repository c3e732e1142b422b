// The codec machinery against byte vectors: integers, texts, lists, nesting, version gates, value
// conditions, the packet head and unions, and the failure texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "proto/CSProto.h"
#include "proto/Layout.h"

namespace CodecTestRecords {

using ProtoTraits = CSProto::ProtoTraits;
using namespace CSProto;

// The smallest record with a text. PROTO_RECORD gives it the name that appears in failures, as
// "CSProto:OneText", although the type lives in another namespace. At full capacity it needs 2+21
// = 23 bytes, the number behind the room tests.
struct OneText {
    PROTO_RECORD(OneText)
    Text<21> text;
    // One function serves both directions: V is the visitor that encodes or decodes, and the order
    // of the calls is the order on the wire.
    template <class V>
    void Fields(V& v) {
        v(text);
    }
};

// The smallest record with a list: a two-byte count and up to four 32-bit numbers, so 18 bytes at
// capacity.
struct NumberList {
    PROTO_RECORD(NumberList)
    Numbers<int32_t, 4> numbers;
    template <class V>
    void Fields(V& v) {
        v(numbers);
    }
};

// A kind byte, a value present only for kind 2, a gated value, then a trailing byte.
struct KindRecord {
    PROTO_RECORD(KindRecord)
    uint8_t kind;
    int32_t onlyForTwo;
    int16_t gated;
    uint8_t tail;
    template <class V>
    void Fields(V& v) {
        v(kind);
        // The condition looks at kind, which must have been visited before. On decode an earlier
        // visit is what puts the new value there.
        v(onlyForTwo, IfEq(kind, 2));
        // Present at the normal version 34 and gone at version 9, where the tail moves up by two
        // bytes.
        v(gated, Since{20});
        v(tail);
    }
};

struct AnyOf {
    PROTO_RECORD(AnyOf)
    uint8_t kind;
    int8_t extra;
    int8_t notZero;
    template <class V>
    void Fields(V& v) {
        v(kind);
        // Carries a version gate and a value condition together. At the normal version the field
        // is there for kinds 3 and 4 alone.
        v(extra, Since{5}, IfIn(kind, {3, 4}));
        v(notZero, IfNe(kind, 0));
    }
};

}  // namespace CodecTestRecords

namespace {

using ByteVec = std::vector<unsigned char>;
using namespace CodecTestRecords;

// The room argument is both the real buffer size and the size told to Encode, so the tests can
// find the exact limit by changing one number. Encode replaces len with the number of bytes
// written, and the result is cut to that.
template <class R>
ByteVec EncodeToBytes(const R& r, unsigned room = 1 << 18) {
    std::vector<char> buf(room);
    unsigned len = room;
    r.Encode(buf.data(), len);
    return ByteVec(buf.begin(), buf.begin() + len);
}

// The vectors use unsigned char so that values such as 0xFF can be written plainly, while Decode
// takes char.
std::vector<char> Chars(const ByteVec& b) {
    return std::vector<char>(b.begin(), b.end());
}

// Decodes the bytes into r and returns the bytes left.
template <class R>
unsigned DecodeFrom(R& r, const ByteVec& bytes) {
    // This copy is gone when the function returns, so a record checked afterwards must hold its
    // own bytes and not point into the input.
    const std::vector<char> c = Chars(bytes);
    unsigned len = static_cast<unsigned>(c.size());
    r.Decode(c.data(), len);
    return len;
}

// Turns a codec failure into its text, so that a test can compare the class name and the reason at
// once. Any other exception passes through and fails the test. A run without failure gives "no
// error", which matches none of the expected texts.
template <class F>
std::string ErrorOf(F f) {
    try {
        f();
    } catch (const CSProto_Invalid& e) {
        return e.what();
    }
    return "no error";
}

ByteVec Concat(ByteVec a, const ByteVec& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Parentheses are required: with braces this would be a list of the two values n and c.
ByteVec Filled(std::size_t n, unsigned char c) {
    return ByteVec(n, c);
}

// The parts that follow "CSProto:" and the class name. Decoding separates missing bytes from a
// length above capacity, while encoding reports both with the one text for a short buffer.
const std::string kEncShort = " encode fail: buffersize is too short";
const std::string kDecShort = " decode fail: buffersize is too short";
const std::string kDecLen = " decode fail: buffersize len invalid";

// ---- integers and byte order ----------------------------------------------------------------------

TEST(CodecTest, PropertyIsNineBytesHighByteFirst) {
    // One byte of type and eight of value. 1000 is 0x03E8, so six zero bytes come before 03 E8.
    CSProto::PROPERTY p{};
    p.type = 2;
    p.value = 1000;
    EXPECT_EQ(EncodeToBytes(p), (ByteVec{0x02, 0, 0, 0, 0, 0, 0, 0x03, 0xE8}));
    p.value = -1;
    EXPECT_EQ(EncodeToBytes(p), (ByteVec{0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    CSProto::PROPERTY back{};
    EXPECT_EQ(DecodeFrom(back, EncodeToBytes(p)), 0u);
    EXPECT_EQ(back.type, 2);
    EXPECT_EQ(back.value, -1);
}

TEST(CodecTest, ByteOrderFunctionsWriteHighByteFirstAndSignExtend) {
    char b[8];
    CSProto::h2n_16(b, static_cast<short>(0x1234));
    EXPECT_EQ(ByteVec(b, b + 2), (ByteVec{0x12, 0x34}));
    CSProto::h2n_32(b, 0x01020304);
    EXPECT_EQ(ByteVec(b, b + 4), (ByteVec{1, 2, 3, 4}));
    CSProto::h2n_64(b, 0x0102030405060708LL);
    EXPECT_EQ(ByteVec(b, b + 8), (ByteVec{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(CSProto::n2h_64(b), 0x0102030405060708LL);
    // Both results are negative, which requires sign extension: FF FE read as 16 bits is -2 and
    // not 65534.
    const char m[] = {(char)0xFF, (char)0xFE, (char)0x80, 0};
    EXPECT_EQ(static_cast<int>(CSProto::n2h_16(m)), -2);
    EXPECT_EQ(CSProto::n2h_32(m), static_cast<int>(0xFFFE8000u));
}

TEST(CodecTest, PropertyDecodeReportsLeftOverBytes) {
    CSProto::PROPERTY p{};
    // Eleven bytes go in and the record takes nine. Leftovers are reported to the caller and are
    // not a failure.
    EXPECT_EQ(DecodeFrom(p, ByteVec{2, 0, 0, 0, 0, 0, 0, 3, 0xE8, 7, 7}), 2u);
    EXPECT_EQ(p.value, 1000);
}

TEST(CodecTest, ShortIntegerFailsWithTheTooShortText) {
    CSProto::PROPERTY p{};
    // The type is read, then two bytes remain for a value of eight. In the encode case below, room
    // 8 leaves seven after the type, and room 0 fails at the type already.
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(p, ByteVec{2, 0, 0}); }), "CSProto:PROPERTY" + kDecShort);
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(p, 8); }), "CSProto:PROPERTY" + kEncShort);
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(p, 0); }), "CSProto:PROPERTY" + kEncShort);
}

// ---- texts ----------------------------------------------------------------------------------------

TEST(CodecTest, TextOfExactCapacityRoundTripsAndOneMoreFailsAsLenInvalid) {
    OneText t{};
    t.text.Assign(std::string(21, 'x'));
    const ByteVec wire = EncodeToBytes(t);
    EXPECT_EQ(wire, Concat({0, 21}, Filled(21, 'x')));
    OneText back{};
    EXPECT_EQ(DecodeFrom(back, wire), 0u);
    EXPECT_EQ(back.text.View(), std::string(21, 'x'));

    // 22 bytes announced and present: still "len invalid", never a copy past the array.
    EXPECT_EQ(ErrorOf([&] {
                  DecodeFrom(back, Concat({0, 22}, Filled(22, 'y')));
              }),
              "CSProto:OneText" + kDecLen);
    EXPECT_EQ(back.text.len, 21);     // the length is stored only on success
    EXPECT_EQ(back.text.data[0], 0);  // the array was zeroed before the test
}

// Taken as signed 16-bit numbers these lengths are negative, 0x8000 being -32768, and would pass a
// comparison against the upper limit alone. At most 100 bytes follow each length, so the texts
// expected here also show that the capacity is checked before the bytes left.
TEST(CodecTest, LengthOf0x8000OrMoreIsLenInvalidWhateverTheCapacity) {
    struct Row {
        unsigned char hi, lo;
    };
    for (Row r : {Row{0x80, 0x00}, Row{0xFF, 0xFF}, Row{0x90, 0x00}}) {
        CSProto::CMD_UPLOAD_HEADPHOTOCS up{};  // capacity 20480
        EXPECT_EQ(ErrorOf([&] {
                      DecodeFrom(up, Concat({r.hi, r.lo}, Filled(100, 1)));
                  }),
                  "CSProto:CMD_UPLOAD_HEADPHOTOCS" + kDecLen)
            << int(r.hi) << " " << int(r.lo);
        CSProto::CMD_ATT_CHANGESC att{};  // list of capacity 255
        EXPECT_EQ(ErrorOf([&] {
                      // The list count sits behind a four-byte object id and one more byte, which
                      // is why five bytes come first.
                      DecodeFrom(att, Concat({0, 0, 0, 1, 0, r.hi, r.lo}, Filled(100, 1)));
                  }),
                  "CSProto:CMD_ATT_CHANGESC" + kDecLen);
        NumberList nl{};
        EXPECT_EQ(ErrorOf([&] { DecodeFrom(nl, ByteVec{r.hi, r.lo}); }), "CSProto:NumberList" + kDecLen);
    }
    CSProto::CMD_UPLOAD_HEADPHOTOCS up{};
    // 0x5000 is 20480, so a length at exactly the capacity is still accepted.
    ByteVec full = Concat({0x50, 0x00}, Filled(20480, 7));  // exactly the capacity
    EXPECT_EQ(DecodeFrom(up, full), 0u);
    EXPECT_EQ(up.picture.len, 20480);
}

TEST(CodecTest, TextLongerThanTheBytesLeftIsTooShort) {
    OneText t{};
    // The length 5 is within the capacity of 21, but two bytes follow. The next case ends in the
    // middle of the length itself.
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(t, ByteVec{0, 5, 'a', 'b'}); }), "CSProto:OneText" + kDecShort);
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(t, ByteVec{0}); }), "CSProto:OneText" + kDecShort);
}

// The limit is 2+21 = 23 bytes of room although three are written. Callers must size buffers by
// capacity and not by content: with 22 the encode fails even for this one-letter text.
TEST(CodecTest, EncodingATextNeedsRoomForItsWholeCapacity) {
    OneText t{};
    t.text.Assign("a");
    EXPECT_EQ(EncodeToBytes(t), (ByteVec{0, 1, 'a'}));
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(t, 22); }), "CSProto:OneText" + kEncShort);
    EXPECT_EQ(EncodeToBytes(t, 23), (ByteVec{0, 1, 'a'}));
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(t, 1); }), "CSProto:OneText" + kEncShort);
}

TEST(CodecTest, EncodingTextOrListAboveCapacityFailsWithTheEncodeText) {
    OneText t{};
    // The length is set directly, past the capacity, with the array left as it is. The buffer has
    // ample room, so the failure comes from the length despite its wording.
    t.text.len = 22;
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(t); }), "CSProto:OneText" + kEncShort);
    CSProto::CMD_MODIFY_SELFPROPCS props{};
    props.props.count = 11;
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(props); }), "CSProto:CMD_MODIFY_SELFPROPCS" + kEncShort);
    NumberList nl{};
    nl.numbers.count = 5;
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(nl); }), "CSProto:NumberList" + kEncShort);
}

// ---- lists ----------------------------------------------------------------------------------------

TEST(CodecTest, ListOfNumbersNeedsRoomForItsWholeCapacity) {
    NumberList nl{};
    nl.numbers.count = 1;
    nl.numbers[0] = -2;
    const ByteVec wire{0, 1, 0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(EncodeToBytes(nl), wire);
    // One number makes six bytes of output, yet the room must cover all four: 2+4*4 = 18, so 17
    // fails.
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(nl, 2 + 15); }), "CSProto:NumberList" + kEncShort);
    EXPECT_EQ(EncodeToBytes(nl, 2 + 16), wire);
    NumberList back{};
    EXPECT_EQ(DecodeFrom(back, wire), 0u);
    EXPECT_EQ(back.numbers.count, 1);
    EXPECT_EQ(back.numbers[0], -2);
    EXPECT_EQ(ErrorOf([&] {
                  // Two numbers are announced, the first is whole and the second has three of its
                  // four bytes.
                  DecodeFrom(back, ByteVec{0, 2, 0, 0, 0, 1, 0, 0, 0});
              }),
              "CSProto:NumberList" + kDecShort);
    // Five is above the capacity of four. No elements follow, so the count is judged before any of
    // them is read.
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(back, ByteVec{0, 5}); }), "CSProto:NumberList" + kDecLen);
}

TEST(CodecTest, RoleBaseHoldsUpTo255AttributesAnd256FailAsLenInvalid) {
    CSProto::RoleBase rb{};
    rb.attributes.count = 255;
    // Each attribute gets its own type and value, so the check of number 254 below would notice a
    // shift.
    for (unsigned i = 0; i < 255; ++i) rb.attributes[i] = {static_cast<uint8_t>(i), -static_cast<int64_t>(i)};
    const ByteVec wire = EncodeToBytes(rb);
    // Eleven bytes come before the attributes, the last two being their count, and 255 attributes
    // take nine each: 2306 in all. That also gives the count its offsets 9 and 10 used below.
    EXPECT_EQ(wire.size(), 1u + 2 + 2 + 2 + 2 + 2 + 255 * 9);
    CSProto::RoleBase back{};
    EXPECT_EQ(DecodeFrom(back, wire), 0u);
    EXPECT_EQ(back.attributes.count, 255);
    EXPECT_EQ(back.attributes[254].value, -254);

    ByteVec tooMany = wire;
    tooMany[9] = 0x01;  // the count: 0x00FF -> 0x0100
    tooMany[10] = 0x00;
    // Adds the bytes of a 256th attribute, so the input is complete and only the count can be
    // refused.
    tooMany.insert(tooMany.end(), 9, 0);
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(back, tooMany); }), "CSProto:RoleBase" + kDecLen);
}

// ---- nesting and presence ---------------------------------------------------------------------------

TEST(CodecTest, NestedRecordReportsItsOwnClassName) {
    CSProto::OBJ_ENTERVIEW ov{};
    ov.kind = 2;
    // The object's id and kind take five bytes, leaving ten for the player, which is too few. The
    // failure names the record being written at that moment, the player; with room for three bytes
    // the outer id already fails and the outer class is named.
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(ov, 5 + 10); }), "CSProto:ENTERVIEW_PLAYER" + kEncShort);
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(ov, 3); }), "CSProto:OBJ_ENTERVIEW" + kEncShort);
    EXPECT_EQ(ErrorOf([&] {
                  DecodeFrom(ov, ByteVec{0, 0, 0, 1, 2, 0});
              }),
              "CSProto:ENTERVIEW_PLAYER" + kDecShort);

    // A role snapshot cut inside an attribute names PROPERTY; cut inside the name, RoleBase.
    CSProto::RoleMisc rm{};
    rm.base.attributes.count = 1;
    const ByteVec wire = EncodeToBytes(rm);
    CSProto::RoleMisc back{};
    // The first 15 bytes run up to the end of the attribute count, and four more end inside the
    // nine-byte attribute.
    EXPECT_EQ(
        ErrorOf([&] { DecodeFrom(back, ByteVec(wire.begin(), wire.begin() + 4 + 3 + 2 + 2 + 2 + 2 + 4)); }),
        "CSProto:PROPERTY" + kDecShort);
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(back, ByteVec(wire.begin(), wire.begin() + 4 + 3 + 1)); }),
              "CSProto:RoleBase" + kDecShort);
    CSProto::CMD_ROLE_MISCSC cmd{};
    // Drops the last byte of the key, a field of RoleMisc itself, so neither the inner RoleBase
    // nor the outer command is named.
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(cmd, ByteVec(wire.begin(), wire.end() - 1)); }),
              "CSProto:RoleMisc" + kDecShort);
}

TEST(CodecTest, EnterViewOfAnotherKindIsFiveBytesAndTheNextElementFollows) {
    CSProto::CMD_NTF_ENTERVIEWSC ev{};
    ev.objects.count = 2;
    ev.objects[0].objId = 7;
    ev.objects[0].kind = 1;
    ev.objects[0].player.coins = 99;  // not written for kind 1
    ev.objects[1].objId = 8;
    ev.objects[1].kind = 2;
    ev.objects[1].player.coins = 5;
    ev.objects[1].player.name.Assign("bob");
    const ByteVec wire = EncodeToBytes(ev);
    // The count, then the first object in five bytes, then the second object's id and kind
    // directly behind it. There is no gap for the player that kind 1 leaves out.
    const ByteVec head{0, 2, 0, 0, 0, 7, 1, 0, 0, 0, 8, 2};
    EXPECT_EQ(ByteVec(wire.begin(), wire.begin() + head.size()), head);
    // The player takes 47 bytes with its name written as 2+3, so the total is 59.
    EXPECT_EQ(wire.size(), 2u + 5 + 5 + (2 + 2 + 3 + 1 + 1 + 8 + 2 + 2 + 2 + 4 + 4 + 8 + 8));
    CSProto::CMD_NTF_ENTERVIEWSC back{};
    EXPECT_EQ(DecodeFrom(back, wire), 0u);
    // The 99 set above never reached the wire, so the decoded record keeps its zero.
    EXPECT_EQ(back.objects[0].player.coins, 0);
    EXPECT_EQ(back.objects[1].player.coins, 5);
    EXPECT_EQ(back.objects[1].player.name.View(), "bob");
}

TEST(CodecTest, ObjectIdsWithTheHighBitSetDecodeAsLargeUnsignedValues) {
    CSProto::OBJ_LEAVEVIEW leave{};
    EXPECT_EQ(DecodeFrom(leave, ByteVec{0x80, 0, 0, 0x2A, 3}), 0u);
    EXPECT_EQ(leave.objId, 0x8000002Au);
    CSProto::CMD_ATT_CHANGESC att{};
    EXPECT_EQ(DecodeFrom(att, ByteVec{0xFF, 0xFF, 0xFF, 0xFE, 1, 0, 0}), 0u);
    EXPECT_EQ(att.objId, 0xFFFFFFFEu);
    CSProto::OBJ_ENTERVIEW enter{};
    // Kind 1 has no player, so these five bytes are the complete object and can be compared with
    // the encoding below.
    EXPECT_EQ(DecodeFrom(enter, ByteVec{0xF0, 0, 0, 1, 1}), 0u);
    EXPECT_EQ(enter.objId, 0xF0000001u);
    EXPECT_EQ(EncodeToBytes(enter), (ByteVec{0xF0, 0, 0, 1, 1}));
}

TEST(CodecTest, PackObjOfAnotherKindIsOneByte) {
    CSProto::PackObj po{};
    po.kind = 4;
    po.amount = {2, 10};
    EXPECT_EQ(EncodeToBytes(po), (ByteVec{4}));
    po.kind = 5;
    // Kind 5 carries the amount: one byte of kind and the nine bytes of a property.
    EXPECT_EQ(EncodeToBytes(po), (ByteVec{5, 2, 0, 0, 0, 0, 0, 0, 0, 10}));
}

TEST(CodecTest, ValueConditionMovesTheFollowingFieldsUp) {
    KindRecord k{};
    k.kind = 1;
    k.onlyForTwo = 0x01020304;
    k.gated = 0x0506;
    k.tail = 9;
    EXPECT_EQ(EncodeToBytes(k), (ByteVec{1, 5, 6, 9}));
    k.kind = 2;
    EXPECT_EQ(EncodeToBytes(k), (ByteVec{2, 1, 2, 3, 4, 5, 6, 9}));
    KindRecord back{};
    // For kind 3 no byte belongs to onlyForTwo, so 5 and 6 are the gated value, 9 is the tail and
    // 0xAA is left over.
    EXPECT_EQ(DecodeFrom(back, ByteVec{3, 5, 6, 9, 0xAA}), 1u);
    EXPECT_EQ(back.onlyForTwo, 0);
    EXPECT_EQ(back.tail, 9);
}

TEST(CodecTest, AnyOfAndNotEqualConditionsAndTheirLayout) {
    struct Row {
        uint8_t kind;
        ByteVec wire;
    };
    // Kind 0 meets neither condition, kind 1 only the "not zero" one, and kinds 3 and 4 both. All
    // fields are filled each time, so the kind alone decides the length.
    for (const Row& r : {Row{0, {0}}, Row{1, {1, 0x22}}, Row{3, {3, 0x11, 0x22}}, Row{4, {4, 0x11, 0x22}}}) {
        AnyOf a{};
        a.kind = r.kind;
        a.extra = 0x11;
        a.notZero = 0x22;
        EXPECT_EQ(EncodeToBytes(a), r.wire) << int(r.kind);
        AnyOf back{};
        EXPECT_EQ(DecodeFrom(back, r.wire), 0u);
    }
}

TEST(CodecTest, LoweringTheVersionRemovesGatedFieldsFromBothSides) {
    CSProto::OnlineGiftPara g{};
    g.giftPending = 1;
    g.secondsLeft = 2;
    g.coins = 3;
    g.ratio = 4;
    EXPECT_EQ(EncodeToBytes(g), (ByteVec{1, 0, 2, 0, 3, 0, 4}));
    {
        // The version is one global setting, lowered by this guard and restored when the block
        // ends, which the check for 34 after the block confirms.
        CSProto::ScopedProtoVersion v9(9);
        EXPECT_EQ(_G_CSProto_PROTO_VER_, 9);
        EXPECT_EQ(EncodeToBytes(g), (ByteVec{1, 0, 2, 0, 3}));
        CSProto::OnlineGiftPara back{};
        // Both sides must use the same version: read at version 9, the seven bytes written at 34
        // leave the two of the ratio behind, and the ratio stays zero.
        EXPECT_EQ(DecodeFrom(back, ByteVec{1, 0, 2, 0, 3, 0, 4}), 2u);
        EXPECT_EQ(back.ratio, 0);

        KindRecord k{};
        k.kind = 1;
        k.tail = 9;
        EXPECT_EQ(EncodeToBytes(k), (ByteVec{1, 9}));
    }
    EXPECT_EQ(_G_CSProto_PROTO_VER_, 34);

    CSProto::CMD_WARPCS w{};
    w.mapId = 1;
    {
        CSProto::ScopedProtoVersion v33(33);
        // The four bytes behind the map id exist at 34 but not at 33, so the request shrinks from
        // six bytes to two.
        EXPECT_EQ(EncodeToBytes(w), (ByteVec{0, 1}));
    }
    EXPECT_EQ(EncodeToBytes(w), (ByteVec{0, 1, 0, 0, 0, 0}));
}

TEST(CodecTest, RoleMiscAtVersion34CarriesBothGiftsAndTheKey) {
    CSProto::RoleMisc rm{};
    rm.key.Assign("k");
    const std::size_t base = 1 + 2 + 2 + 2 + 2 + 2;
    // 4+11+6 is the ungated part. The two gifts add 7 each and the key 2+1, which makes 38 bytes
    // at version 34 and 21 at version 3.
    EXPECT_EQ(EncodeToBytes(rm).size(), 4 + base + 6 + 7 + 7 + 3);
    CSProto::ScopedProtoVersion v(3);  // no gift, no key; the gift record loses its ratio too
    EXPECT_EQ(EncodeToBytes(rm).size(), 4 + base + 6);
}

// A failed decode does not roll back. The input ends in the middle of a text length behind the
// result, and the phone, code and result read before it keep their new values, so a record must
// not be taken as unchanged after a failure.
TEST(CodecTest, DecodeKeepsFieldsReadBeforeTheFault) {
    CSProto::CMD_CONFIRM_BIND_SMSCODESC c{};
    const ByteVec partial{0, 3, '1', '3', '8', 0, 0, 0, 42, 2, 0};
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(c, partial); }), "CSProto:CMD_CONFIRM_BIND_SMSCODESC" + kDecShort);
    EXPECT_EQ(c.phone.View(), "138");
    EXPECT_EQ(c.code, 42);
    EXPECT_EQ(c.result, 2);
}

// ---- packets ----------------------------------------------------------------------------------------

ByteVec EncodePacket(const CSProto::packc& pk, unsigned room = 1 << 16) {
    // As in EncodeToBytes, room limits the buffer and len comes back as the whole packet size,
    // head included.
    std::vector<char> buf(room);
    unsigned len = room;
    pk.Encode(buf.data(), len);
    return ByteVec(buf.begin(), buf.begin() + len);
}

TEST(CodecTest, WarpToMapOneIsSixteenBytes) {
    CSProto::packc pk;
    pk.cmd = 204;
    pk.seq = 7;
    pk.Body<CSProto::CMD_WARPCS>().mapId = 1;
    // Total length 16, version 34, id 204 and sequence 7 form the ten-byte head; map 1 and a zero
    // 32-bit field are the body.
    EXPECT_EQ(EncodePacket(pk), (ByteVec{0x00, 0x10, 0x00, 0x22, 0x00, 0xCC, 0, 0, 0, 7, 0, 1, 0, 0, 0, 0}));

    CSProto::packc back;
    // Cleared so that the 34 expected below must come from the bytes and not from the packet's
    // starting value.
    back.version = 0;
    const std::vector<char> c = Chars(EncodePacket(pk));
    unsigned len = static_cast<unsigned>(c.size());
    back.Decode(c.data(), len);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(back.length, 16);
    EXPECT_EQ(back.version, 34);
    EXPECT_EQ(back.cmd, 204);
    EXPECT_EQ(back.seq, 7u);
    EXPECT_EQ(back.Body<CSProto::CMD_WARPCS>().mapId, 1);
}

TEST(CodecTest, HeadOnlyAndUnknownIdsEncodeToTenBytes) {
    // 50 is an id without a body in the union, and 65535 is the largest id that fits. Encoding
    // does not refuse such ids; it writes the head alone.
    for (uint16_t id : {1203, 2300, 50, 65535}) {
        CSProto::packc pk;
        pk.length = 999;  // whatever is held, the real total is written
        pk.cmd = id;
        pk.seq = 3;
        const ByteVec wire = EncodePacket(pk);
        EXPECT_EQ(wire, (ByteVec{0, 10, 0, 34, static_cast<unsigned char>(id >> 8),
                                 static_cast<unsigned char>(id), 0, 0, 0, 3}))
            << id;
    }
}

TEST(CodecTest, UnknownIdDecodesHeadOnlyAndLeavesTheBodyAlone) {
    const std::vector<char> wire = Chars({0, 13, 0, 34, 0, 50, 0, 0, 0, 1, 9, 9, 9});
    CSProto::packs pk;
    // Placed before the decode to show that it survives. A body is meaningful only when the id has
    // one, so callers need PacksHasBody before they read it.
    pk.Body<CSProto::CMD_ERRORSC>().code = 77;
    unsigned len = static_cast<unsigned>(wire.size());
    pk.Decode(wire.data(), len);
    EXPECT_EQ(pk.cmd, 50);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(pk.Body<CSProto::CMD_ERRORSC>().code, 77);
    EXPECT_FALSE(CSProto::PacksHasBody(50));
    // The answer depends on the direction: 101 has a body in packs and none in packc.
    EXPECT_TRUE(CSProto::PacksHasBody(101));
    EXPECT_FALSE(CSProto::PackcHasBody(101));
}

TEST(CodecTest, BodyFollowedByExtraBytesReportsThemAsLeftOver) {
    const std::vector<char> wire = Chars({0, 15, 0, 34, 0, 203, 0, 0, 0, 1, 4, 0xAA, 0xBB, 0xCC, 0xDD});
    CSProto::packs pk;
    unsigned len = static_cast<unsigned>(wire.size());
    pk.Decode(wire.data(), len);
    EXPECT_EQ(pk.Body<CSProto::CMD_KICKOFF_ACCOUNTSC>().reason, 4);
    // Ten bytes of head and one of reason are used out of 15.
    EXPECT_EQ(len, 4u);
}

TEST(CodecTest, ShortHeadOrBodyFailsWithTheRightClass) {
    const ByteVec full{0, 11, 0, 34, 0, 203, 0, 0, 0, 1, 4};
    // Every cut from 0 to 9 bytes falls inside the head and names the union. With exactly ten the
    // head is complete and the missing body names its own class.
    for (std::size_t n = 0; n < 10; ++n) {
        CSProto::packs pk;
        EXPECT_EQ(ErrorOf([&] { DecodeFrom(pk, ByteVec(full.begin(), full.begin() + n)); }),
                  "CSProto:packs" + kDecShort)
            << n;
    }
    CSProto::packs pk;
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(pk, ByteVec(full.begin(), full.begin() + 10)); }),
              "CSProto:CMD_KICKOFF_ACCOUNTSC" + kDecShort);
    CSProto::packs head;
    std::vector<char> ten = Chars(ByteVec(full.begin(), full.begin() + 10));
    unsigned len = 10;
    // Reads the head by itself, so it succeeds on the ten bytes with which a full decode of the
    // same packet fails.
    head.DecodeHead(ten.data(), len);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(head.cmd, 203);

    CSProto::packc c;
    c.cmd = 204;
    for (unsigned room : {0u, 1u, 9u})
        EXPECT_EQ(ErrorOf([&] { EncodePacket(c, room); }), "CSProto:packc" + kEncShort) << room;
    // After ten bytes of head and two of map id, three remain for a field of four.
    EXPECT_EQ(ErrorOf([&] { EncodePacket(c, 15); }), "CSProto:CMD_WARPCS" + kEncShort);
}

TEST(CodecTest, UnionsRoundTripEveryBoundBodyZeroFilled) {
    std::vector<char> buf(1 << 18);
    // Runs over the binding table, so the ids and classes are not repeated here. Only the class
    // name is printed on a failure.
    for (const CSProto::Binding& b : CSProto::Bindings()) {
        unsigned len = static_cast<unsigned>(buf.size());
        if (b.unionName == "packc") {
            CSProto::packc pk;
            pk.cmd = static_cast<uint16_t>(b.id);
            pk.Encode(buf.data(), len);
            CSProto::packc back;
            // A copy, because Decode changes its argument and the written size in len is still
            // needed to check the length field.
            unsigned n = len;
            back.Decode(buf.data(), n);
            EXPECT_EQ(n, 0u) << b.className;
            EXPECT_EQ(back.length, len) << b.className;
        } else {
            CSProto::packs pk;
            pk.cmd = static_cast<uint16_t>(b.id);
            pk.Encode(buf.data(), len);
            CSProto::packs back;
            unsigned n = len;
            back.Decode(buf.data(), n);
            EXPECT_EQ(n, 0u) << b.className;
            EXPECT_EQ(back.length, len) << b.className;
        }
    }
}

TEST(CodecTest, RecordsAreTriviallyCopyable) {
    // The copy below depends on this: texts keep their characters in the record, so a plain copy
    // is complete. A member with its own copy logic would stop the build here.
    static_assert(std::is_trivially_copyable_v<CSProto::packs>);
    static_assert(std::is_trivially_copyable_v<CSProto::packc>);
    static_assert(std::is_trivially_copyable_v<CSProto::RoleMisc>);
    CSProto::CMD_CHATSC a{};
    a.text.Assign("hello");
    CSProto::CMD_CHATSC b = a;
    EXPECT_EQ(b.text.View(), "hello");
}

}  // namespace

namespace {

// A packet decoded into again reads exactly as a fresh one decoded from the same bytes.
TEST(CodecTest, APacketDecodedIntoAgainReadsAsAFreshOne) {
    // Returns exactly the bytes written, so the size passed to both decodes below is the packet
    // size.
    auto encode = [](const CSProto::packs& p) {
        std::vector<char> buffer(70000);
        unsigned int n = static_cast<unsigned int>(buffer.size());
        p.Encode(buffer.data(), n);
        buffer.resize(n);
        return buffer;
    };
    auto longChat = std::make_unique<CSProto::packs>();
    longChat->cmd = 904;
    longChat->Body<CSProto::CMD_CHATSC>().name.Assign("a rather long name");
    longChat->Body<CSProto::CMD_CHATSC>().text.Assign(std::string(200, 'x'));
    auto shortChat = std::make_unique<CSProto::packs>();
    shortChat->cmd = 904;
    shortChat->Body<CSProto::CMD_CHATSC>().text.Assign("hi");
    auto warp = std::make_unique<CSProto::packs>();
    warp->cmd = 204;
    warp->Body<CSProto::CMD_WARPSC>().mapId = 1101;

    auto reused = std::make_unique<CSProto::packs>();
    // The order matters. The short chat follows a long one and must show no remains of its name or
    // text, the warp changes the body type, and the last chat changes it back.
    for (const auto* next : {longChat.get(), shortChat.get(), warp.get(), longChat.get()}) {
        const std::vector<char> bytes = encode(*next);
        unsigned int left = static_cast<unsigned int>(bytes.size());
        reused->DecodeReusing(bytes.data(), left);
        auto fresh = std::make_unique<CSProto::packs>();
        unsigned int freshLeft = static_cast<unsigned int>(bytes.size());
        fresh->Decode(bytes.data(), freshLeft);
        EXPECT_EQ(left, freshLeft);
        // Stops the test on a mismatch, because the id decides which body type is compared below.
        ASSERT_EQ(reused->cmd, fresh->cmd);
        EXPECT_EQ(reused->length, fresh->length);
        EXPECT_EQ(reused->seq, fresh->seq);
        if (fresh->cmd == 904)
            EXPECT_EQ(std::memcmp(&reused->Body<CSProto::CMD_CHATSC>(), &fresh->Body<CSProto::CMD_CHATSC>(),
                                  sizeof(CSProto::CMD_CHATSC)),
                      0);
        else
            EXPECT_EQ(std::memcmp(&reused->Body<CSProto::CMD_WARPSC>(), &fresh->Body<CSProto::CMD_WARPSC>(),
                                  sizeof(CSProto::CMD_WARPSC)),
                      0);
    }
    // The packet still holds the last chat at this point, so both zeros come from Clear.
    reused->Clear();
    EXPECT_EQ(reused->cmd, 0);
    EXPECT_EQ(reused->length, 0);
}

}  // namespace
