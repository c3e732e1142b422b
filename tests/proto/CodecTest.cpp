// The codec machinery against byte vectors: integers, texts, lists, nesting, gates, conditions,
// the packet head and unions, and the failure texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/CSProto.h"

namespace {

using Bytes = std::vector<unsigned char>;

template <class R>
Bytes EncodeToBytes(const R& r, unsigned room = 1 << 16) {
    std::vector<char> buf(room);
    unsigned len = room;
    r.Encode(buf.data(), len);
    return Bytes(buf.begin(), buf.begin() + len);
}

TEST(CodecTest, PropertyIsNineBytesHighByteFirst) {
    CSProto::PROPERTY p{};
    p.type = 2;
    p.value = 1000;
    EXPECT_EQ(EncodeToBytes(p), (Bytes{0x02, 0, 0, 0, 0, 0, 0, 0x03, 0xE8}));
    p.value = -1;
    EXPECT_EQ(EncodeToBytes(p), (Bytes{0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(CodecTest, PropertyDecodesBackAndReportsLeftOver) {
    const char wire[] = {2, 0, 0, 0, 0, 0, 0, 3, (char)0xE8, 7, 7};
    CSProto::PROPERTY p{};
    unsigned len = sizeof wire;
    p.Decode(wire, len);
    EXPECT_EQ(p.type, 2);
    EXPECT_EQ(p.value, 1000);
    EXPECT_EQ(len, 2u);
}

TEST(CodecTest, ShortPropertyNamesItsClass) {
    const char wire[] = {2, 0, 0};
    CSProto::PROPERTY p{};
    unsigned len = sizeof wire;
    try {
        p.Decode(wire, len);
        FAIL() << "no exception";
    } catch (const CSProto_Invalid& e) {
        EXPECT_STREQ(e.what(), "CSProto:PROPERTY decode fail: buffersize is too short");
    }
}

}  // namespace
