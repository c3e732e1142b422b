// Helpers of the message tests: a builder of expected wire bytes (high byte first), encode and decode
// wrappers that return bytes or the failure text, packets through the unions and their round trips,
// and a filler that gives every field of any record a distinct value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "proto/CSProto.h"

namespace msgtest {

using WireBytes = std::vector<unsigned char>;

// Room given to encoders unless a test says otherwise.
inline constexpr unsigned kRoom = 1u << 17;

// Builds a byte vector field by field, integers high byte first (iN and uN write the same bytes).
class WireBuilder {
public:
    WireBuilder& i8(int64_t v) { return Put(static_cast<uint64_t>(v), 1); }
    WireBuilder& i16(int64_t v) { return Put(static_cast<uint64_t>(v), 2); }
    WireBuilder& i32(int64_t v) { return Put(static_cast<uint64_t>(v), 4); }
    WireBuilder& i64(int64_t v) { return Put(static_cast<uint64_t>(v), 8); }
    WireBuilder& u8(uint64_t v) { return Put(v, 1); }
    WireBuilder& u16(uint64_t v) { return Put(v, 2); }
    WireBuilder& u32(uint64_t v) { return Put(v, 4); }
    WireBuilder& u64(uint64_t v) { return Put(v, 8); }
    // A text or byte block: 16-bit length, then the bytes.
    WireBuilder& text(std::string_view s) {
        u16(s.size());
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    WireBuilder& raw(const WireBytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    WireBuilder& repeat(const WireBytes& b, int times) {
        for (int i = 0; i < times; ++i) raw(b);
        return *this;
    }
    WireBuilder& fill(std::size_t n, unsigned char b) {
        bytes_.insert(bytes_.end(), n, b);
        return *this;
    }
    const WireBytes& bytes() const { return bytes_; }
    operator const WireBytes&() const { return bytes_; }

private:
    WireBuilder& Put(uint64_t v, int width) {
        for (int i = width - 1; i >= 0; --i)
            bytes_.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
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
WireBytes Encode(const R& r, unsigned room = kRoom) {
    std::vector<char> buf(room);
    unsigned len = room;
    r.Encode(buf.data(), len);
    return WireBytes(buf.begin(), buf.begin() + len);
}

template <class R>
std::size_t EncodedSize(const R& r) {
    return Encode(r).size();
}

// The failure text of encoding r into `room` bytes, or "no failure".
template <class R>
std::string EncodeFailure(const R& r, unsigned room = kRoom) {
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

inline std::string EncodeShort(std::string_view cls) {
    return "CSProto:" + std::string(cls) + " encode fail: buffersize is too short";
}
inline std::string DecodeShort(std::string_view cls) {
    return "CSProto:" + std::string(cls) + " decode fail: buffersize is too short";
}
inline std::string LenInvalid(std::string_view cls) {
    return "CSProto:" + std::string(cls) + " decode fail: buffersize len invalid";
}

// Sets a text or byte block to s, which must fit its capacity.
template <class F>
void SetText(F& field, std::string_view s) {
    ASSERT_LE(s.size(), F::kCapacity);
    field.Assign(s);
}

// n bytes of a repeating pattern, so that misplaced bytes show.
inline std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// ---- packets -----------------------------------------------------------------------------------

// The 10-byte head of a packet whose body is `bodySize` bytes long.
inline WireBuilder Head(unsigned cmd, uint32_t seq, std::size_t bodySize) {
    WireBuilder w;
    w.u16(CSProto::kHeadSize + bodySize).u16(CSProto::kProtoVersion).u16(cmd).u32(seq);
    return w;
}

// A whole packet: head and body.
inline WireBytes Packet(unsigned cmd, uint32_t seq, const WireBytes& body) {
    return Head(cmd, seq, body.size()).raw(body).bytes();
}

// Encodes a packet union (packs or packc) with the body T of command `id` filled by `fill`.
template <class Pack, class T, class Fill>
requires std::is_invocable_v<Fill&, T&> WireBytes EncodePacket(unsigned id, uint32_t seq, Fill fill) {
    auto pk = std::make_unique<Pack>();
    pk->cmd = static_cast<uint16_t>(id);
    pk->seq = seq;
    fill(pk->template Body<T>());
    std::vector<char> buf(kRoom);
    unsigned len = kRoom;
    pk->Encode(buf.data(), len);
    return WireBytes(buf.begin(), buf.begin() + len);
}

// Encodes a packet union holding body `r` under command id `cmd`.
template <class Pack, class R>
WireBytes EncodePacket(unsigned cmd, uint32_t seq, const R& r) {
    return EncodePacket<Pack, R>(cmd, seq, [&](R& b) { b = r; });
}

// Decodes a whole packet into a packet union on the heap; `left` receives the bytes left after it.
template <class Pack>
std::unique_ptr<Pack> DecodePacket(const WireBytes& w, unsigned* left = nullptr) {
    auto pk = std::make_unique<Pack>();
    unsigned len = static_cast<unsigned>(w.size());
    pk->Decode(reinterpret_cast<const char*>(w.data()), len);
    if (left) *left = len;
    return pk;
}

// A packet's wire is the 10-byte head (length, version 34, id, sequence) and then the body's own
// encoding; decoding it through a fresh union leaves nothing over, gives back the head, and its
// body encodes to the same bytes.
template <class Pack, class T, class Fill>
requires std::is_invocable_v<Fill&, T&>
void ExpectPacketRoundTrip(unsigned id, Fill fill) {
    SCOPED_TRACE(std::string(T::ClassName()) + " as " + Pack::ClassName() + " " + std::to_string(id));
    const WireBytes wire = EncodePacket<Pack, T>(id, 0x01020304u, fill);
    auto body = Zeroed<T>();
    fill(*body);
    const WireBytes bodyWire = Encode(*body);
    ASSERT_EQ(wire.size(), CSProto::kHeadSize + bodyWire.size());
    EXPECT_EQ(wire, Packet(id, 0x01020304u, bodyWire));

    unsigned left = 1;
    auto back = DecodePacket<Pack>(wire, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(back->cmd, id);
    EXPECT_EQ(back->seq, 0x01020304u);
    EXPECT_EQ(back->version, CSProto::kProtoVersion);
    EXPECT_EQ(Encode(back->template Body<T>()), bodyWire);
}

// The same for a body given as a value.
template <class Pack, class T>
void ExpectPacketRoundTrip(unsigned id, const T& body) {
    ExpectPacketRoundTrip<Pack, T>(id, [&](T& b) { b = body; });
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
inline WireBuilder StakesWire(unsigned n, uint8_t firstId, int64_t base) {
    WireBuilder w;
    w.i16(n);
    for (unsigned i = 0; i < n; ++i) w.i8(firstId + i).i64(base * static_cast<int64_t>(i + 1));
    return w;
}

// ---- every class of a header -------------------------------------------------------------------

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
#define MSGTEST_ID(i, T) \
    if (std::is_same_v<R, CSProto::T>) id = i;
    CSPROTO_PACKS_BODIES(MSGTEST_ID)
#undef MSGTEST_ID
    return id;
}
template <class R>
constexpr int PackcIdOf() {
    int id = -1;
#define MSGTEST_ID(i, T) \
    if (std::is_same_v<R, CSProto::T>) id = i;
    CSPROTO_PACKC_BODIES(MSGTEST_ID)
#undef MSGTEST_ID
    return id;
}

// Calls f.template operator()<T>() for every class of a header's class list.
template <class... Ts, class F>
void ForEachClass(ProtoCodec::ClassList<Ts...>, F&& f) {
    (f.template operator()<Ts>(), ...);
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

// One row of a table of empty-record sizes: the class name, its wire size with every field zero,
// and a function that encodes it.
struct SizeCase {
    const char* name;
    unsigned size;
    std::function<WireBytes()> wire;
};

template <class T>
std::function<WireBytes()> ZeroWire() {
    return [] { return Encode(*Zeroed<T>()); };
}

// Every row encodes to its size.
inline void ExpectWireSizes(const std::vector<SizeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.wire().size(), c.size);
    }
}

// Every row encodes to the same bytes at protocol version 2 as at the current version.
inline void ExpectNoVersionGates(const std::vector<SizeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WireBytes now = c.wire();
        CSProto::ScopedProtoVersion version(2);
        EXPECT_EQ(c.wire(), now);
    }
}
}  // namespace msgtest
