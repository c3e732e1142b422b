// Helpers of the betting-room message tests: a builder for expected wire bytes, encode and decode
// wrappers that return bytes or the failure text, and round trips through the packet unions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "proto/CSProto.h"

namespace roomtest {

using WireBytes = std::vector<unsigned char>;

// Builds a byte vector field by field, high byte first.
class Wire {
public:
    Wire& i8(int64_t v) { return Put(v, 1); }
    Wire& i16(int64_t v) { return Put(v, 2); }
    Wire& i32(int64_t v) { return Put(v, 4); }
    Wire& i64(int64_t v) { return Put(v, 8); }
    // A text or byte block: 16-bit length, then the bytes.
    Wire& text(std::string_view s) {
        i16(static_cast<int64_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    Wire& raw(const WireBytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    Wire& repeat(const WireBytes& b, int times) {
        for (int i = 0; i < times; ++i) raw(b);
        return *this;
    }
    const WireBytes& bytes() const { return bytes_; }
    operator const WireBytes&() const { return bytes_; }

private:
    Wire& Put(int64_t v, int width) {
        for (int i = width - 1; i >= 0; --i)
            bytes_.push_back(static_cast<unsigned char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    WireBytes bytes_;
};

template <class R>
WireBytes Encode(const R& r, unsigned room = 1u << 16) {
    std::vector<char> buf(room);
    unsigned len = room;
    r.Encode(buf.data(), len);
    return WireBytes(buf.begin(), buf.begin() + len);
}

template <class R>
std::size_t EncodedSize(const R& r) {
    return Encode(r).size();
}

// Decodes into a zeroed record on the heap; `left` receives the bytes left after it.
template <class R>
std::unique_ptr<R> Decode(const WireBytes& w, unsigned* left = nullptr) {
    auto r = std::make_unique<R>();
    unsigned len = static_cast<unsigned>(w.size());
    r->Decode(reinterpret_cast<const char*>(w.data()), len);
    if (left) *left = len;
    return r;
}

// The failure text of decoding `w` as R, or "no failure".
template <class R>
std::string DecodeFailure(const WireBytes& w) {
    try {
        Decode<R>(w);
    } catch (const CSProto_Invalid& e) {
        return e.what();
    }
    return "no failure";
}

// The failure text of encoding `r` into `room` bytes, or "no failure".
template <class R>
std::string EncodeFailure(const R& r, unsigned room) {
    try {
        std::vector<char> buf(room + 1);
        unsigned len = room;
        r.Encode(buf.data(), len);
    } catch (const CSProto_Invalid& e) {
        return e.what();
    }
    return "no failure";
}

inline std::string LenInvalid(const char* cls) {
    return std::string("CSProto:") + cls + " decode fail: buffersize len invalid";
}
inline std::string DecodeShort(const char* cls) {
    return std::string("CSProto:") + cls + " decode fail: buffersize is too short";
}
inline std::string EncodeShort(const char* cls) {
    return std::string("CSProto:") + cls + " encode fail: buffersize is too short";
}

template <class T>
void SetText(T& field, std::string_view s) {
    field.Assign(s);
}

// Encodes `body` as command `cmd` in the union U (packc or packs).
template <class U, class Body>
WireBytes EncodePacket(uint16_t cmd, const Body& body, uint32_t seq = 1) {
    auto p = std::make_unique<U>();
    p->cmd = cmd;
    p->seq = seq;
    p->template Body<Body>() = body;
    std::vector<char> buf(1u << 16);
    unsigned len = static_cast<unsigned>(buf.size());
    p->Encode(buf.data(), len);
    return WireBytes(buf.begin(), buf.begin() + len);
}

// Encodes `body` through the union U under `cmd`, decodes the packet with a fresh union and checks
// the head, the length field, that nothing is left over and that the body encodes back the same.
template <class U, class Body>
void ExpectPacketRoundTrip(uint16_t cmd, const Body& body) {
    SCOPED_TRACE(std::string(Body::ClassName()) + " as " + U::ClassName() + " " + std::to_string(cmd));
    const WireBytes bodyBytes = Encode(body);
    const WireBytes wire = EncodePacket<U>(cmd, body, 77);
    ASSERT_EQ(wire.size(), CSProto::kHeadSize + bodyBytes.size());
    EXPECT_EQ((wire[0] << 8) | wire[1], static_cast<int>(wire.size()));
    EXPECT_EQ((wire[4] << 8) | wire[5], cmd);
    EXPECT_EQ(WireBytes(wire.begin() + CSProto::kHeadSize, wire.end()), bodyBytes);

    auto back = std::make_unique<U>();
    unsigned len = static_cast<unsigned>(wire.size());
    back->Decode(reinterpret_cast<const char*>(wire.data()), len);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(back->cmd, cmd);
    EXPECT_EQ(back->seq, 77u);
    EXPECT_EQ(back->version, CSProto::kProtoVersion);
    EXPECT_EQ(Encode(back->template Body<Body>()), bodyBytes);
}

// Fills a list with `n` stakes: type = first id + i, value = base * (i + 1).
template <class L>
void FillStakes(L& list, unsigned n, uint8_t firstId, int64_t base) {
    list.count = static_cast<uint16_t>(n);
    for (unsigned i = 0; i < n; ++i) {
        list[i].type = static_cast<uint8_t>(firstId + i);
        list[i].value = base * static_cast<int64_t>(i + 1);
    }
}

// `n` PROPERTY entries on the wire, as FillStakes fills them.
inline Wire StakesWire(unsigned n, uint8_t firstId, int64_t base) {
    Wire w;
    w.i16(n);
    for (unsigned i = 0; i < n; ++i) w.i8(firstId + i).i64(base * static_cast<int64_t>(i + 1));
    return w;
}

}  // namespace roomtest
