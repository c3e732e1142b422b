// The gateway envelope: head, PROC payload limits, conditional session id, room for the
// authentication packet and the failure texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/KConnectProto.h"

namespace {

using ByteVec = std::vector<unsigned char>;

// Feeds hand-written bytes to the packet unions packs and packc and compares the result, or the
// exact text of the exception, with literals. Encode and Decode take the length by reference: it
// goes in as the room or bytes available and comes back as the bytes written or left over, which
// EncodeToBytes and DecodeFrom turn into return values. ErrorOf turns a KConnectProto_Invalid into
// its text, so a call that succeeds yields "no error" and an exception of another type fails the
// test.
template <class F>
std::string ErrorOf(F f) {
    try {
        f();
    } catch (const KConnectProto_Invalid& e) {
        return e.what();
    }
    return "no error";
}

template <class P>
unsigned DecodeFrom(P& p, const ByteVec& bytes) {
    std::vector<char> c(bytes.begin(), bytes.end());
    unsigned len = static_cast<unsigned>(c.size());
    p.Decode(c.data(), len);
    return len;
}

template <class P>
ByteVec EncodeToBytes(const P& p, unsigned room = 1 << 16) {
    std::vector<char> buf(room);
    unsigned len = room;
    p.Encode(buf.data(), len);
    return ByteVec(buf.begin(), buf.begin() + len);
}

// The length field and the number of payload bytes are separate arguments, so a test can claim
// more than it sends. The total is 6 head bytes, 1 for the flags, 2 for the length and the
// payload: 32767 bytes give 32776, which still fits the 16-bit head field.
ByteVec ProcPacket(unsigned payloadLenField, unsigned payloadBytes) {
    const unsigned total = 6 + 1 + 2 + payloadBytes;
    ByteVec b{static_cast<unsigned char>(total >> 8),
              static_cast<unsigned char>(total),
              0,
              1,
              0,
              96,
              1,
              static_cast<unsigned char>(payloadLenField >> 8),
              static_cast<unsigned char>(payloadLenField)};
    b.insert(b.end(), payloadBytes, 0x5A);
    return b;
}

// 32767 is the largest value of a signed 16-bit number and the last length accepted. Byte 32766 is
// checked to show that the payload arrived to its end.
TEST(KConnectProtoTest, ProcPayloadOf32767BytesDecodes) {
    KConnectProto::packs pk;
    EXPECT_EQ(DecodeFrom(pk, ProcPacket(32767, 32767)), 0u);
    EXPECT_EQ(pk.cmd, 96);
    const auto& proc = pk.Body<KConnectProto::WX_CMD_PROCSC>();
    EXPECT_EQ(proc.flags, 1);
    EXPECT_EQ(proc.payload.len, 32767);
    EXPECT_EQ(proc.payload.data[32766], 0x5A);
}

// Each claim comes with 32768 real bytes, so 40000 and 65535 also exceed what is left. They still
// fail as an invalid length, which shows that the limit is tested before the bytes left.
TEST(KConnectProtoTest, ProcPayloadLengthOf32768OrMoreIsLenInvalid) {
    for (unsigned n : {32768u, 40000u, 65535u}) {
        KConnectProto::packs pk;
        EXPECT_EQ(ErrorOf([&] { DecodeFrom(pk, ProcPacket(n, 32768)); }),
                  "KConnectProto:WX_CMD_PROCSC decode fail: buffersize len invalid")
            << n;
    }
}

TEST(KConnectProtoTest, ProcPayloadLongerThanTheBytesLeftIsTooShort) {
    KConnectProto::packs pk;
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(pk, ProcPacket(100, 99)); }),
              "KConnectProto:WX_CMD_PROCSC decode fail: buffersize is too short");
}

// Id 50 has no body to decode, which is no error: 6 of the 8 bytes are read and 2 are reported as
// left.
TEST(KConnectProtoTest, UnknownIdDecodesToItsHeadAlone) {
    KConnectProto::packs pk;
    EXPECT_EQ(DecodeFrom(pk, ByteVec{0, 8, 0, 1, 0, 50, 7, 7}), 2u);
    EXPECT_EQ(pk.cmd, 50);
    EXPECT_EQ(pk.length, 8);
    EXPECT_EQ(pk.version, 1);
}

TEST(KConnectProtoTest, UnknownIdEncodesSixBytesWithTotalLengthSix) {
    KConnectProto::packc pk;
    pk.cmd = 50;
    // The encoder works out the length itself, so this value must not reach the wire.
    pk.length = 1234;
    EXPECT_EQ(EncodeToBytes(pk), (ByteVec{0, 6, 0, 1, 0, 50}));
}

// The three packets decoded here are 12, 17 and 17 bytes long, yet their heads all say 10:
// decoding goes by the byte count passed in, not by the head.
TEST(KConnectProtoTest, UniAuthAnswerCarriesTheSessionIdOnlyOnSuccess) {
    // result 0, message "ok", no session id: too short.
    const ByteVec noSession{0, 10, 0, 1, 0, 22, 0, 0, 0, 2, 'o', 'k'};
    KConnectProto::packs pk;
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(pk, noSession); }),
              "KConnectProto:WX_CMD_NEW_UNIAUTHSC decode fail: buffersize is too short");

    ByteVec withSession = noSession;
    withSession.insert(withSession.end(), {0, 3, 's', 'i', 'd'});
    EXPECT_EQ(DecodeFrom(pk, withSession), 0u);
    EXPECT_EQ(pk.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>().sessionId.View(), "sid");

    // result 5 ends after the message text; what follows is left over.
    ByteVec refused{0, 10, 0, 1, 0, 22, 0, 5, 0, 2, 'n', 'o', 0, 3, 's', 'i', 'd'};
    KConnectProto::packs r;
    EXPECT_EQ(DecodeFrom(r, refused), 5u);
    EXPECT_EQ(r.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>().result, 5);
    EXPECT_EQ(r.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>().sessionId.len, 0);

    KConnectProto::packs enc;
    enc.cmd = 22;
    enc.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>().result = 5;
    // With result 5 the encoder must leave this text out, so the packet is 6 + 2 + 2 = 10 bytes.
    enc.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>().sessionId.Assign("never");
    EXPECT_EQ(EncodeToBytes(enc), (ByteVec{0, 10, 0, 1, 0, 22, 0, 5, 0, 0}));
}

TEST(KConnectProtoTest, TextLongerThanItsCapacityIsLenInvalidEvenWithTheBytesPresent) {
    // WX_CMD_AUTHCS: 16-bit, 8-bit, text(136), text(17); the last text claims 18 bytes.
    ByteVec b{0, 0, 0, 1, 0, 16, 0, 1, 2, 0, 0, 0, 18};
    b.insert(b.end(), 18, 'x');
    KConnectProto::packc pk;
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(pk, b); }),
              "KConnectProto:WX_CMD_AUTHCS decode fail: buffersize len invalid");
}

TEST(KConnectProtoTest, AuthenticationNeedsRoomFor1552BytesWhateverTheTexts) {
    KConnectProto::packc pk;
    pk.cmd = 22;
    auto& auth = pk.Body<KConnectProto::WX_CMD_NEW_UNIAUTHCS>();
    auth.channel = 3;
    auth.account.Assign("acct");
    auth.deviceId.Assign("dev");
    auth.token.Assign("tok");
    // The room asked for does not depend on the texts: 1551 bytes fail although the packet is only
    // 26 long.
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(pk, 1551); }),
              "KConnectProto:WX_CMD_NEW_UNIAUTHCS encode fail: buffersize is too short");
    const ByteVec wire = EncodeToBytes(pk, 1552);
    EXPECT_EQ(wire.size(), 6u + 4 + 2 + 4 + 2 + 3 + 2 + 3);
    EXPECT_EQ(ByteVec(wire.begin(), wire.begin() + 10), (ByteVec{0, 26, 0, 1, 0, 22, 0, 0, 0, 3}));
    // 5 bytes cannot hold the 6-byte head, so the failure names the union and not the body.
    EXPECT_EQ(ErrorOf([&] { EncodeToBytes(pk, 5); }),
              "KConnectProto:packc encode fail: buffersize is too short");

    KConnectProto::packc back;
    EXPECT_EQ(DecodeFrom(back, wire), 0u);
    EXPECT_EQ(back.Body<KConnectProto::WX_CMD_NEW_UNIAUTHCS>().token.View(), "tok");
}

TEST(KConnectProtoTest, ShortHeadFailsAsTheUnion) {
    const ByteVec head{0, 6, 0, 1, 0, 1};
    for (std::size_t n = 0; n < 6; ++n) {
        KConnectProto::packs pk;
        EXPECT_EQ(ErrorOf([&] { DecodeFrom(pk, ByteVec(head.begin(), head.begin() + n)); }),
                  "KConnectProto:packs decode fail: buffersize is too short")
            << n;
    }
    // With all 6 bytes the head passes and id 1 goes on to its body, which finds nothing left;
    // hence the other class name in the text.
    KConnectProto::packs pk;
    EXPECT_EQ(ErrorOf([&] { DecodeFrom(pk, head); }),
              "KConnectProto:WX_CMD_ERRORSC decode fail: buffersize is too short");
    KConnectProto::packc c;
    std::vector<char> cs(head.begin(), head.end());
    unsigned len = 6;
    c.DecodeHead(cs.data(), len);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(c.cmd, 1);
}

// The bodies keep their initial values, so this checks sizes and not field contents: each decode
// must use up exactly what its encode wrote.
TEST(KConnectProtoTest, EveryBodyRoundTripsBothWays) {
    std::vector<char> buf(1 << 17);
    for (uint16_t id : {1, 16, 18, 21, 22, 96}) {
        KConnectProto::packs s;
        s.cmd = id;
        unsigned len = static_cast<unsigned>(buf.size());
        s.Encode(buf.data(), len);
        KConnectProto::packs back;
        unsigned n = len;
        back.Decode(buf.data(), n);
        EXPECT_EQ(n, 0u) << id;
        EXPECT_EQ(back.length, len) << id;
    }
    for (uint16_t id : {16, 18, 21, 22, 96}) {
        KConnectProto::packc c;
        c.cmd = id;
        unsigned len = static_cast<unsigned>(buf.size());
        c.Encode(buf.data(), len);
        KConnectProto::packc back;
        unsigned n = len;
        back.Decode(buf.data(), n);
        EXPECT_EQ(n, 0u) << id;
    }
    // id 1 has no client-to-server body: a bare head.
    KConnectProto::packc c;
    c.cmd = 1;
    EXPECT_EQ(EncodeToBytes(c).size(), 6u);
}

// -3 travels as FF FD and must widen to int as -3, not as 65533. -70000 does not fit 16 bits, so
// it shows that both halves of the 32-bit number survive.
TEST(KConnectProtoTest, ByteOrderFunctionsSignExtendSixteenBits) {
    char b[4];
    KConnectProto::h2n_16(b, static_cast<short>(-3));
    EXPECT_EQ(static_cast<int>(KConnectProto::n2h_16(b)), -3);
    KConnectProto::h2n_32(b, -70000);
    EXPECT_EQ(KConnectProto::n2h_32(b), -70000);
}

}  // namespace
