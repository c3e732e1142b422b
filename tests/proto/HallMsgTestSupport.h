// Helpers of the hall-service message tests (gifts, ranks, mail, payment, channel orders): a builder
// for expected wire bytes, encode and decode wrappers that return bytes or the failure text, packets
// through the unions, and a filler that gives every field of any record a distinct value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "proto/CSProto.h"

namespace halltest {

using WireBytes = std::vector<unsigned char>;

// Builds a byte vector field by field, high byte first.
class Wire {
public:
    Wire& i8(int64_t v) { return Put(v, 1); }
    Wire& i16(int64_t v) { return Put(v, 2); }
    Wire& i32(int64_t v) { return Put(v, 4); }
    Wire& i64(int64_t v) { return Put(v, 8); }
    // A text: 16-bit length, then the bytes.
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

// A zeroed record on the heap (some records are tens of kilobytes).
template <class R>
std::unique_ptr<R> Zeroed() {
    static_assert(std::is_trivially_copyable_v<R>);
    return std::make_unique<R>();  // value-initialised: all zero
}

template <class R>
WireBytes Encode(const R& r, unsigned room = 1u << 17) {
    std::vector<char> buf(room);
    unsigned len = room;
    r.Encode(buf.data(), len);
    return WireBytes(buf.begin(), buf.begin() + len);
}

// The failure text of encoding r into `room` bytes, or "no failure".
template <class R>
std::string EncodeFailure(const R& r, unsigned room) {
    try {
        Encode(r, room);
    } catch (const CSProto_Invalid& e) {
        return e.what();
    }
    return "no failure";
}

// Decodes into a zeroed record; `left` receives the bytes left after it.
template <class R>
std::unique_ptr<R> Decode(const WireBytes& w, unsigned* left = nullptr) {
    auto r = Zeroed<R>();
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

inline std::string EncodeShort(const char* cls) {
    return std::string("CSProto:") + cls + " encode fail: buffersize is too short";
}
inline std::string DecodeShort(const char* cls) {
    return std::string("CSProto:") + cls + " decode fail: buffersize is too short";
}
inline std::string LenInvalid(const char* cls) {
    return std::string("CSProto:") + cls + " decode fail: buffersize len invalid";
}

// The 10-byte head of a packet whose body is `bodySize` bytes long.
inline Wire Head(unsigned cmd, uint32_t seq, std::size_t bodySize) {
    Wire w;
    w.i16(static_cast<int64_t>(CSProto::kHeadSize + bodySize)).i16(CSProto::kProtoVersion).i16(cmd).i32(seq);
    return w;
}

// A whole packet: head and body.
inline WireBytes Packet(unsigned cmd, uint32_t seq, const WireBytes& body) {
    return Head(cmd, seq, body.size()).raw(body).bytes();
}

// Decodes a whole packet into a packet union (packs or packc) on the heap.
template <class Union>
std::unique_ptr<Union> DecodePacket(const WireBytes& w, unsigned* left = nullptr) {
    auto u = std::make_unique<Union>();
    unsigned len = static_cast<unsigned>(w.size());
    u->Decode(reinterpret_cast<const char*>(w.data()), len);
    if (left) *left = len;
    return u;
}

// Gives every field of a record a value that depends on its place: integers count up from a seed,
// texts hold a few letters (up to their capacity), lists and numbers hold two or three elements,
// each element filled the same way. Fields behind a false value condition keep their fill but are
// not carried, as on the real wire.
class Filler {
public:
    explicit Filler(int seed) : next_(seed) {}

    template <class T, class... O>
    void operator()(T& f, const O&...) {
        Fill(f);
    }

    template <class T>
    void Fill(T& f) {
        using namespace ProtoCodec;
        if constexpr (kIsInt<T>) {
            f = static_cast<T>(next_++);
        } else if constexpr (IsText<T>::value) {
            const unsigned n = T::kCapacity < 5 ? T::kCapacity : 1 + static_cast<unsigned>(next_++ % 4);
            for (unsigned i = 0; i < n; ++i) f.data[i] = static_cast<char>('a' + (next_ + i) % 26);
            f.len = static_cast<uint16_t>(n);
        } else if constexpr (IsList<T>::value || IsNumbers<T>::value) {
            const unsigned n = T::kCapacity < 3 ? T::kCapacity : 3;
            for (unsigned i = 0; i < n; ++i) Fill(f.items[i]);
            f.count = static_cast<uint16_t>(n);
        } else {
            f.Fields(*this);
        }
    }

private:
    int next_;
};

// A record of class R with every field filled.
template <class R>
std::unique_ptr<R> Filled(int seed = 1) {
    auto r = Zeroed<R>();
    Filler f(seed);
    f.Fill(*r);
    return r;
}

// The command id that binds R in packs (server to client) or packc (client to server); -1 when none.
template <class R>
constexpr int PacksIdOf() {
    int id = -1;
#define HALLTEST_ID(i, T) \
    if (std::is_same_v<R, CSProto::T>) id = i;
    CSPROTO_PACKS_BODIES(HALLTEST_ID)
#undef HALLTEST_ID
    return id;
}
template <class R>
constexpr int PackcIdOf() {
    int id = -1;
#define HALLTEST_ID(i, T) \
    if (std::is_same_v<R, CSProto::T>) id = i;
    CSPROTO_PACKC_BODIES(HALLTEST_ID)
#undef HALLTEST_ID
    return id;
}

// Calls f.template operator()<T>() for every class of a header's class list.
template <class... Ts, class F>
void ForEachClass(ProtoCodec::ClassList<Ts...>, F&& f) {
    (f.template operator()<Ts>(), ...);
}

// Encodes a packet union holding body `r` under command id `cmd` and returns the bytes.
template <class Union, class R>
WireBytes EncodePacket(unsigned cmd, uint32_t seq, const R& r) {
    auto u = std::make_unique<Union>();
    u->cmd = static_cast<uint16_t>(cmd);
    u->seq = seq;
    u->template Body<R>() = r;
    std::vector<char> buf(1u << 17);
    unsigned len = static_cast<unsigned>(buf.size());
    u->Encode(buf.data(), len);
    return WireBytes(buf.begin(), buf.begin() + len);
}

// The round trip every class must pass: a filled record encodes, decodes back to a record that
// encodes to the same bytes, consumes exactly what was written, reports extra bytes as left over,
// fails as "too short" when its last byte is missing, and travels unchanged through the packet
// union that binds it.
template <class Union, int id, class R>
void ExpectUnionRoundTrip(const R& r, const WireBytes& body) {
    if constexpr (id >= 0) {
        const WireBytes packet = EncodePacket<Union>(static_cast<unsigned>(id), 0x01020304u, r);
        EXPECT_EQ(packet, Packet(static_cast<unsigned>(id), 0x01020304u, body));
        unsigned left = 1;
        auto u = DecodePacket<Union>(packet, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(u->cmd, id);
        EXPECT_EQ(u->seq, 0x01020304u);
        EXPECT_EQ(Encode(u->template Body<R>()), body);
    }
}

template <class R>
void ExpectRoundTrip(int seed) {
    SCOPED_TRACE(R::ClassName());
    auto r = Filled<R>(seed);
    const WireBytes w = Encode(*r);
    unsigned left = 99;
    auto back = Decode<R>(w, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(Encode(*back), w);

    WireBytes longer = w;
    longer.push_back(0xAB);
    longer.push_back(0xCD);
    Decode<R>(longer, &left);
    EXPECT_EQ(left, 2u);

    if (!w.empty()) {
        const std::string failure = DecodeFailure<R>(WireBytes(w.begin(), w.end() - 1));
        EXPECT_NE(failure.find(" decode fail: buffersize is too short"), std::string::npos) << failure;
    }
    ExpectUnionRoundTrip<CSProto::packs, PacksIdOf<R>()>(*r, w);
    ExpectUnionRoundTrip<CSProto::packc, PackcIdOf<R>()>(*r, w);
}

// Runs ExpectRoundTrip over every class of a header's class list, with two different fillings.
template <class List>
void ExpectEveryClassRoundTrips(List list) {
    ForEachClass(list, []<class R>() {
        ExpectRoundTrip<R>(1);
        ExpectRoundTrip<R>(200);
    });
}

}  // namespace halltest
