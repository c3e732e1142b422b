// Helpers of the game-message tests: a builder of big-endian byte vectors, encoding a record to a
// byte vector, decoding one and catching the failure text, and round trips through the packet unions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "proto/CSProto.h"

namespace msgwire {

using Wire = std::vector<unsigned char>;

// Room given to encoders unless a test says otherwise.
inline constexpr unsigned kRoom = 1u << 17;

// Builds a byte vector field by field, integers high byte first.
class WireBuilder {
public:
    WireBuilder& u8(uint64_t v) { return Put(v, 1); }
    WireBuilder& u16(uint64_t v) { return Put(v, 2); }
    WireBuilder& u32(uint64_t v) { return Put(v, 4); }
    WireBuilder& u64(uint64_t v) { return Put(v, 8); }
    // A 16-bit length, then the bytes.
    WireBuilder& text(std::string_view s) {
        u16(s.size());
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    WireBuilder& raw(const Wire& w) {
        bytes_.insert(bytes_.end(), w.begin(), w.end());
        return *this;
    }
    WireBuilder& fill(std::size_t n, unsigned char b) {
        bytes_.insert(bytes_.end(), n, b);
        return *this;
    }
    const Wire& bytes() const { return bytes_; }
    operator Wire() const { return bytes_; }

private:
    WireBuilder& Put(uint64_t v, int width) {
        for (int i = width - 1; i >= 0; --i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Wire bytes_;
};

// A zeroed record on the heap (some records are tens of kilobytes).
template <class T>
std::unique_ptr<T> Zeroed() {
    return std::make_unique<T>();
}

template <class T>
Wire Encode(const T& r, unsigned room = kRoom) {
    std::vector<char> buf(room);
    unsigned len = room;
    r.Encode(buf.data(), len);
    return Wire(buf.begin(), buf.begin() + len);
}

template <class T>
unsigned EncodedSize(const T& r) {
    return static_cast<unsigned>(Encode(r).size());
}

// Decodes w into a fresh record; `left` receives the bytes left over.
template <class T>
std::unique_ptr<T> Decode(const Wire& w, unsigned* left = nullptr) {
    auto r = Zeroed<T>();
    unsigned len = static_cast<unsigned>(w.size());
    r->Decode(reinterpret_cast<const char*>(w.data()), len);
    if (left) *left = len;
    return r;
}

// The failure text of decoding w as T, or "no failure".
template <class T>
std::string DecodeFailure(const Wire& w) {
    try {
        Decode<T>(w);
    } catch (const CSProto_Invalid& e) {
        return e.what();
    }
    return "no failure";
}

// The failure text of encoding r into `room` bytes, or "no failure".
template <class T>
std::string EncodeFailure(const T& r, unsigned room = kRoom) {
    try {
        Encode(r, room);
    } catch (const CSProto_Invalid& e) {
        return e.what();
    }
    return "no failure";
}

inline std::string DecodeShort(const std::string& cls) {
    return "CSProto:" + cls + " decode fail: buffersize is too short";
}
inline std::string DecodeLen(const std::string& cls) {
    return "CSProto:" + cls + " decode fail: buffersize len invalid";
}
inline std::string EncodeShort(const std::string& cls) {
    return "CSProto:" + cls + " encode fail: buffersize is too short";
}

// Sets a text or byte block to s, which must fit its capacity.
template <class F>
void Set(F& field, std::string_view s) {
    ASSERT_LE(s.size(), F::kCapacity);
    field.Assign(s);
}

// n bytes of a repeating pattern, so that misplaced bytes show.
inline std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Encodes a packet union with the body T of command `id` filled by `fill`.
template <class Pack, class T, class Fill>
Wire EncodePacket(unsigned id, uint32_t seq, Fill fill) {
    auto pk = std::make_unique<Pack>();
    pk->cmd = static_cast<uint16_t>(id);
    pk->seq = seq;
    fill(pk->template Body<T>());
    std::vector<char> buf(kRoom);
    unsigned len = kRoom;
    pk->Encode(buf.data(), len);
    return Wire(buf.begin(), buf.begin() + len);
}

// Decodes a packet union from w; `left` receives the bytes left after the body.
template <class Pack>
std::unique_ptr<Pack> DecodePacket(const Wire& w, unsigned* left = nullptr) {
    auto pk = std::make_unique<Pack>();
    unsigned len = static_cast<unsigned>(w.size());
    pk->Decode(reinterpret_cast<const char*>(w.data()), len);
    if (left) *left = len;
    return pk;
}

// A packet's wire is the 10-byte head (length, version 34, id, sequence) and then the body's own
// encoding; decoding it through the union and encoding again gives the same bytes.
template <class Pack, class T, class Fill>
void ExpectPacketRoundTrip(unsigned id, Fill fill) {
    SCOPED_TRACE(std::string(Pack::ClassName()) + " " + std::to_string(id) + " " + T::ClassName());
    const Wire wire = EncodePacket<Pack, T>(id, 0x01020304u, fill);
    auto body = Zeroed<T>();
    fill(*body);
    const Wire bodyWire = Encode(*body);
    const Wire head = WireBuilder().u16(10 + bodyWire.size()).u16(34).u16(id).u32(0x01020304u);
    EXPECT_EQ(wire, WireBuilder().raw(head).raw(bodyWire).bytes());

    unsigned left = 1;
    auto back = DecodePacket<Pack>(wire, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(back->cmd, id);
    EXPECT_EQ(back->seq, 0x01020304u);
    EXPECT_EQ(Encode(back->template Body<T>()), bodyWire);
}

}  // namespace msgwire
