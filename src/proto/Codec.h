// The machinery behind every protocol record: one field list per class drives its Encode, its Decode
// and the layout printer. Shared by the game protocol (CSProto) and the gateway envelope (KConnectProto),
// which differ only in their exception type and the prefix of their failure texts.
//
// How to declare a record or a command (inside namespace CSProto, or KConnectProto):
//
//     struct OBJ_ENTERVIEW {
//         PROTO_RECORD(OBJ_ENTERVIEW)            // name, Encode(char*, unsigned&), Decode(const char*,
//         unsigned&) int32_t objId; uint8_t kind; ENTERVIEW_PLAYER player;               // a nested record,
//         inline on the wire template <class V> void Fields(V& v) {
//             v(objId);                          // integers of 8, 16, 32 or 64 bits (sign is ours)
//             v(kind);
//             v(player, IfEq(kind, 2));          // present only when kind == 2 (IfNe, IfIn(kind, {3, 4}))
//         }
//     };
//
// Field types: integers (int8_t ... uint64_t, enums), Text<N> and Bytes<N> (16-bit length + N bytes),
// List<Record, N> (16-bit count + N records), Numbers<Int, N> (16-bit count + N integers), and any
// record declared as above. Options after the field: Since{V} (present while the protocol version
// _G_CSProto_PROTO_VER_ >= V) and one value condition on an earlier field of the same record
// (IfEq(f, x), IfNe(f, x), IfIn(f, {x, y})); when both are given, Since comes first.
// A class with no fields writes `template <class V> void Fields(V&) {}`.
//
// Every msg/ header ends with the list of the classes it defines, for the layout registry:
//     using RecordsClasses = ProtoCodec::ClassList<PROPERTY, Privilege, OnlineGiftPara>;
// Layout.cpp joins those lists; a class left out of its header's list is missing from the golden test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

// The protocol version that decides every gated field, in both directions. 34 for the life of the
// process; tests lower it through CSProto::ScopedProtoVersion.
extern int32_t _G_CSProto_PROTO_VER_;

namespace ProtoCodec {

// ---- field types -------------------------------------------------------------------------------

// A text of capacity N: the length beside an array of exactly N bytes, no terminator.
template <unsigned N>
struct Text {
    static constexpr unsigned kCapacity = N;
    uint16_t len;
    char data[N];

    std::string_view View() const { return {data, len <= N ? len : N}; }
    // Copies at most N bytes of s and sets the length.
    void Assign(std::string_view s) {
        len = static_cast<uint16_t>(s.size() < N ? s.size() : N);
        std::memcpy(data, s.data(), len);
    }
};

// A byte block of capacity N: the same wire form as a text, holding other content.
template <unsigned N>
struct Bytes {
    static constexpr unsigned kCapacity = N;
    uint16_t len;
    char data[N];

    std::string_view View() const { return {data, len <= N ? len : N}; }
    void Assign(std::string_view s) {
        len = static_cast<uint16_t>(s.size() < N ? s.size() : N);
        std::memcpy(data, s.data(), len);
    }
};

// A list of capacity N of records T.
template <class T, unsigned N>
struct List {
    static constexpr unsigned kCapacity = N;
    uint16_t count;
    T items[N];

    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + (count <= N ? count : N); }
    const T* begin() const { return items; }
    const T* end() const { return items + (count <= N ? count : N); }
};

// A list of capacity N of integers T.
template <class T, unsigned N>
struct Numbers {
    static constexpr unsigned kCapacity = N;
    uint16_t count;
    T items[N];

    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + (count <= N ? count : N); }
    const T* begin() const { return items; }
    const T* end() const { return items + (count <= N ? count : N); }
};

// The registry list of a header.
template <class... Ts>
struct ClassList {};

// ---- field options -----------------------------------------------------------------------------

// Version gate: the field is present while the protocol version is at least `version`.
struct Since {
    int32_t version;
};

// Value condition on an earlier integer field of the same record.
struct Cond {
    enum Op { kEq, kNe, kIn };
    const void* field;
    int64_t (*read)(const void*);
    Op op;
    int64_t values[4];
    int count;

    bool Holds() const {
        const int64_t v = read(field);
        switch (op) {
            case kEq:
                return v == values[0];
            case kNe:
                return v != values[0];
            case kIn:
                for (int i = 0; i < count; ++i)
                    if (v == values[i]) return true;
                return false;
        }
        return false;
    }
};

template <class F>
int64_t ReadIntField(const void* p) {
    static_assert(std::is_integral_v<F> || std::is_enum_v<F>, "conditions test integer fields");
    return static_cast<int64_t>(*static_cast<const F*>(p));
}

template <class F>
Cond IfEq(const F& field, int64_t x) {
    return Cond{&field, &ReadIntField<F>, Cond::kEq, {x, 0, 0, 0}, 1};
}
template <class F>
Cond IfNe(const F& field, int64_t x) {
    return Cond{&field, &ReadIntField<F>, Cond::kNe, {x, 0, 0, 0}, 1};
}
// Present when the field equals one of up to four values.
template <class F>
Cond IfIn(const F& field, std::initializer_list<int64_t> xs) {
    Cond c{&field, &ReadIntField<F>, Cond::kIn, {0, 0, 0, 0}, 0};
    for (int64_t x : xs)
        if (c.count < 4) c.values[c.count++] = x;
    return c;
}

// ---- byte order --------------------------------------------------------------------------------

template <class U>
inline U SwapToBig(U v) {
    if constexpr (sizeof(U) == 1)
        return v;
    else if constexpr (sizeof(U) == 2)
        return static_cast<U>(__builtin_bswap16(v));
    else if constexpr (sizeof(U) == 4)
        return static_cast<U>(__builtin_bswap32(v));
    else
        return static_cast<U>(__builtin_bswap64(v));
}

// Writes / reads an unsigned value high byte first.
template <class U>
inline void PutBE(char* p, U v) {
    static_assert(std::is_unsigned_v<U>);
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) v = SwapToBig(v);
    std::memcpy(p, &v, sizeof v);
}
template <class U>
inline U GetBE(const char* p) {
    static_assert(std::is_unsigned_v<U>);
    U v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) v = SwapToBig(v);
    return v;
}

template <std::size_t W>
struct UIntOfWidth;
template <>
struct UIntOfWidth<1> {
    using type = uint8_t;
};
template <>
struct UIntOfWidth<2> {
    using type = uint16_t;
};
template <>
struct UIntOfWidth<4> {
    using type = uint32_t;
};
template <>
struct UIntOfWidth<8> {
    using type = uint64_t;
};

// ---- kind detection ----------------------------------------------------------------------------

template <class T>
struct IsText : std::false_type {};
template <unsigned N>
struct IsText<Text<N>> : std::true_type {};
template <unsigned N>
struct IsText<Bytes<N>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T, unsigned N>
struct IsList<List<T, N>> : std::true_type {};
template <class T>
struct IsNumbers : std::false_type {};
template <class T, unsigned N>
struct IsNumbers<Numbers<T, N>> : std::true_type {};

template <class T>
constexpr bool kIsInt = (std::is_integral_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>;

// ---- presence ----------------------------------------------------------------------------------

inline bool Present() {
    return true;
}
inline bool Present(const Since& s) {
    return _G_CSProto_PROTO_VER_ >= s.version;
}
inline bool Present(const Cond& c) {
    return c.Holds();
}
inline bool Present(const Since& s, const Cond& c) {
    return Present(s) && c.Holds();
}

// ---- failures ----------------------------------------------------------------------------------

#define PROTO_INLINE inline __attribute__((always_inline))

// Zero-fills n bytes through the C library's memset (kept out of line so that the fixed sizes of
// the arrays do not turn into slow inline string stores).
void ZeroBytes(void* p, std::size_t n);
// Copies n bytes through the C library's memcpy, for the same reason.
void CopyBytes(void* to, const void* from, std::size_t n);

// Zero-fills an array of fixed size: small ones with inline stores, larger ones through memset.
template <std::size_t N>
PROTO_INLINE void ZeroArray(void* p) {
    if constexpr (N <= 64)
        std::memset(p, 0, N);
    else
        ZeroBytes(p, N);
}

// Zero-fills bytes [from, N) of an array of fixed size N (from <= N).
template <std::size_t N>
PROTO_INLINE void ZeroTail(char* p, std::size_t from) {
    if constexpr (N <= 64)
        std::memset(p, 0, N);
    else
        ZeroBytes(p + from, N - from);
}

// Copies n bytes; up to 16 with two overlapping fixed-size moves, more through memcpy.
PROTO_INLINE void CopySmall(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    } else if (n > 16) {
        CopyBytes(to, from, n);
    }
}

template <class Traits>
[[noreturn]] __attribute__((noinline, cold)) void Fail(const char* cls, const char* tail) {
    throw typename Traits::Error(std::string(Traits::kPrefix) + cls + tail);
}
inline constexpr const char* kEncodeShort = " encode fail: buffersize is too short";
inline constexpr const char* kDecodeShort = " decode fail: buffersize is too short";
inline constexpr const char* kDecodeLen = " decode fail: buffersize len invalid";

// ---- encoder -----------------------------------------------------------------------------------

template <class Traits>
class Encoder {
public:
    Encoder(const char* cls, char* buffer, unsigned room) : cls_(cls), p_(buffer), room_(room) {}
    unsigned Written() const { return written_; }

    template <class T, class... O>
    PROTO_INLINE void operator()(T& f, const O&... opts) {
        if (Present(opts...)) Put(f);
    }

    // Head fields of the unions.
    template <class T>
    PROTO_INLINE void Put(const T& f) {
        if constexpr (kIsInt<T>) {
            using U = typename UIntOfWidth<sizeof(T)>::type;
            Need(sizeof(T));
            U u;
            std::memcpy(&u, &f, sizeof(T));
            PutBE<U>(p_, u);
            Advance(sizeof(T));
        } else if constexpr (IsText<T>::value) {
            Need(2);
            PutBE<uint16_t>(p_, f.len);
            if (f.len > T::kCapacity || room_ - 2 < T::kCapacity) Fail<Traits>(cls_, kEncodeShort);
            CopySmall(p_ + 2, f.data, f.len);
            Advance(2u + f.len);
            // The gateway envelope keeps the whole capacity of each text for the rest of the record.
            if constexpr (Traits::kReserveTextCapacity) room_ -= T::kCapacity - f.len;
        } else if constexpr (IsList<T>::value) {
            Need(2);
            if (f.count > T::kCapacity) Fail<Traits>(cls_, kEncodeShort);
            PutBE<uint16_t>(p_, f.count);
            Advance(2);
            for (unsigned i = 0; i < f.count; ++i) Nested(f.items[i]);
        } else if constexpr (IsNumbers<T>::value) {
            using E = std::remove_cv_t<std::remove_reference_t<decltype(f.items[0])>>;
            Need(2);
            if (f.count > T::kCapacity) Fail<Traits>(cls_, kEncodeShort);
            PutBE<uint16_t>(p_, f.count);
            Advance(2);
            Need(T::kCapacity * sizeof(E));
            for (unsigned i = 0; i < f.count; ++i) Put(f.items[i]);
        } else {
            Nested(f);
        }
    }

private:
    template <class R>
    PROTO_INLINE void Nested(const R& r) {
        unsigned len = room_;
        r.Encode(p_, len);
        Advance(len);
    }
    PROTO_INLINE void Need(unsigned n) {
        if (__builtin_expect(room_ < n, 0)) Fail<Traits>(cls_, kEncodeShort);
    }
    PROTO_INLINE void Advance(unsigned n) {
        p_ += n;
        room_ -= n;
        written_ += n;
    }

    const char* cls_;
    char* p_;
    unsigned room_;
    unsigned written_ = 0;
};

// ---- decoder -----------------------------------------------------------------------------------

// Wire size of a record made only of integers with no gate or condition (PROPERTY and the like);
// 0 for any other record. Lists of such records are checked for room once, not field by field.
class PlainSizer {
public:
    unsigned size = 0;
    bool plain = true;
    template <class T, class... O>
    void operator()(T&, const O&...) {
        if constexpr (sizeof...(O) == 0 && kIsInt<T>)
            size += sizeof(T);
        else
            plain = false;
    }
};
template <class R>
unsigned PlainWireSize() {
    static const unsigned size = [] {
        static R sample;
        PlainSizer s;
        sample.Fields(s);
        return s.plain ? s.size : 0u;
    }();
    return size;
}

// kChecked false: the caller has checked the room for every field already.
template <class Traits, bool kChecked = true>
class Decoder {
public:
    Decoder(const char* cls, const char* data, unsigned avail) : cls_(cls), p_(data), end_(data + avail) {}
    unsigned Left() const { return static_cast<unsigned>(end_ - p_); }

    template <class T, class... O>
    PROTO_INLINE void operator()(T& f, const O&... opts) {
        if (Present(opts...)) Get(f);
    }

    template <class T>
    PROTO_INLINE void Get(T& f) {
        if constexpr (kIsInt<T>) {
            using U = typename UIntOfWidth<sizeof(T)>::type;
            Need(sizeof(T));
            const U u = GetBE<U>(p_);
            std::memcpy(&f, &u, sizeof(T));
            Advance(sizeof(T));
        } else if constexpr (IsText<T>::value) {
            const uint32_t len = ReadCount();
            if (__builtin_expect(len > T::kCapacity || Left() < len, 0)) {
                ZeroArray<sizeof f.data>(f.data);
                if (len > T::kCapacity) Fail<Traits>(cls_, kDecodeLen);
                Need(len);
            }
            // The first len bytes are copied below; only the rest of the array needs the zero-fill.
            ZeroTail<sizeof f.data>(f.data, len);
            CopySmall(f.data, p_, len);
            Advance(len);
            f.len = static_cast<uint16_t>(len);
        } else if constexpr (IsList<T>::value) {
            using E = std::remove_cv_t<std::remove_reference_t<decltype(f.items[0])>>;
            const uint32_t count = ReadCount();
            const unsigned plain = PlainWireSize<E>();
            if (count <= T::kCapacity && plain != 0 && Left() >= count * plain) {
                // Every field of the first `count` elements is written below and cannot fail, so
                // only the rest of the array needs the zero-fill.
                if (count < T::kCapacity)
                    ZeroBytes(static_cast<void*>(f.items + count), (T::kCapacity - count) * sizeof(E));
                Decoder<Traits, false> d(E::ClassName(), p_, Left());
#pragma GCC unroll 4
                for (uint32_t i = 0; i < count; ++i) f.items[i].Fields(d);
                Advance(count * plain);
            } else {
                ZeroArray<sizeof f.items>(static_cast<void*>(f.items));
                if (count > T::kCapacity) Fail<Traits>(cls_, kDecodeLen);
                for (uint32_t i = 0; i < count; ++i) Nested(f.items[i]);
            }
            f.count = static_cast<uint16_t>(count);
        } else if constexpr (IsNumbers<T>::value) {
            using E = std::remove_cv_t<std::remove_reference_t<decltype(f.items[0])>>;
            const uint32_t count = ReadCount();
            ZeroArray<sizeof f.items>(f.items);
            if (count > T::kCapacity) Fail<Traits>(cls_, kDecodeLen);
            Need(count * static_cast<uint32_t>(sizeof(E)));
            for (uint32_t i = 0; i < count; ++i) Get(f.items[i]);
            f.count = static_cast<uint16_t>(count);
        } else {
            Nested(f);
        }
    }

private:
    // A length or count: signed 16 bits widened to 32, then taken as unsigned, so 0x8000 and above
    // are larger than any capacity.
    PROTO_INLINE uint32_t ReadCount() {
        Need(2);
        const int32_t v = static_cast<int16_t>(GetBE<uint16_t>(p_));
        Advance(2);
        return static_cast<uint32_t>(v);
    }
    template <class R>
    PROTO_INLINE void Nested(R& r) {
        const unsigned avail = Left();
        unsigned len = avail;
        r.Decode(p_, len);
        Advance(avail - len);
    }
    PROTO_INLINE void Need(uint32_t n) {
        if constexpr (kChecked)
            if (__builtin_expect(Left() < n, 0)) Fail<Traits>(cls_, kDecodeShort);
    }
    PROTO_INLINE void Advance(unsigned n) {
        p_ += n;
    }

    const char* cls_;
    const char* p_;
    const char* end_;
};

// ---- record entry points -----------------------------------------------------------------------

// Flattened: the whole field tree of the record is inlined, so the cursor stays in registers.
template <class Traits, class R>
__attribute__((flatten)) inline void EncodeRecord(const R& r, char* buffer, unsigned int& length) {
    static_assert(std::is_trivially_copyable_v<R>, "records are plain values");
    Encoder<Traits> e(R::ClassName(), buffer, length);
    const_cast<R&>(r).Fields(e);  // the encoder only reads
    length = e.Written();
}

template <class Traits, class R>
__attribute__((flatten)) inline void DecodeRecord(R& r, const char* data, unsigned int& length) {
    static_assert(std::is_trivially_copyable_v<R>, "records are plain values");
    Decoder<Traits> d(R::ClassName(), data, length);
    r.Fields(d);
    length = d.Left();
}

// ---- union bodies ------------------------------------------------------------------------------

// Ends the class list of a body union.
struct NoBody {};

// One body of a packet union: a union of every body class of one direction.
template <class... Ts>
union BodyUnion {
    template <class U>
    U& Get() {
        static_assert(sizeof(U) == 0, "this class is not a body of this union");
    }
};
template <class T, class... Ts>
union BodyUnion<T, Ts...> {
    T head;
    BodyUnion<Ts...> tail;

    template <class U>
    U& Get() {
        if constexpr (std::is_same_v<U, T>)
            return head;
        else
            return tail.template Get<U>();
    }
    template <class U>
    const U& Get() const {
        return const_cast<BodyUnion*>(this)->template Get<U>();
    }
};

// True when every id of the list differs from every other.
template <std::size_t N>
constexpr bool IdsUnique(const int (&ids)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (ids[i] == ids[j]) return false;
    return true;
}

// ---- packet unions -----------------------------------------------------------------------------

// Encode and decode of a packet union P: its head (P::Head(visitor), HeadSize bytes on the wire), then
// the body that the command id picks. `body(p, n)` codes the body bound to P::cmd at p with room or
// bytes n, sets n to the bytes used or left, and returns false when the id has no body.
template <class Traits, unsigned HeadSize>
struct PacketCodec {
    template <class P, class F>
    static void Encode(const P& pk, char* buffer, unsigned int& length, F body) {
        Encoder<Traits> e(P::ClassName(), buffer, length);
        const_cast<P&>(pk).Head(e);  // the encoder only reads
        unsigned room = length - HeadSize;
        unsigned total = HeadSize;
        if (body(buffer + HeadSize, room)) total += room;
        PutBE<uint16_t>(buffer, static_cast<uint16_t>(total));
        length = total;
    }
    template <class P, class F>
    static void Decode(P& pk, const char* data, unsigned int& length, F body) {
        Decoder<Traits> d(P::ClassName(), data, length);
        pk.Head(d);
        unsigned left = d.Left();
        body(data + HeadSize, left);
        length = left;
    }
};

}  // namespace ProtoCodec

// Declares the class name and the Encode / Decode pair of a record; see the top of this file.
// ProtoTraits is found in the enclosing namespace (CSProto or KConnectProto).
#define PROTO_RECORD(Name)                                               \
    static constexpr const char* ClassName() {                           \
        return #Name;                                                    \
    }                                                                    \
    template <class Tr = ProtoTraits>                                    \
    PROTO_INLINE void Encode(char* buffer, unsigned int& length) const { \
        ::ProtoCodec::EncodeRecord<Tr>(*this, buffer, length);           \
    }                                                                    \
    template <class Tr = ProtoTraits>                                    \
    PROTO_INLINE void Decode(const char* data, unsigned int& length) {   \
        ::ProtoCodec::DecodeRecord<Tr>(*this, data, length);             \
    }

// Defines Encode, Decode and DecodeHead of the packet union P of the enclosing namespace, whose
// bodies are bound by the list BODIES (X(id, Class) ...); the namespace has ProtoTraits and kHeadSize.
#define PROTO_ENCODE_BODY_CASE(id, T)        \
    case id:                                 \
        body.template Get<T>().Encode(p, n); \
        return true;
#define PROTO_DECODE_BODY_CASE(id, T)        \
    case id:                                 \
        body.template Get<T>().Decode(p, n); \
        return true;
#define PROTO_CLEAR_BODY_CASE(id, T)                                                \
    case id:                                                                        \
        std::memset(static_cast<void*>(&body.template Get<T>()), 0, sizeof(T));     \
        break;
#define PROTO_PACKET_CODEC(P, BODIES)                                                                    \
    void P::Encode(char* buffer, unsigned int& length) const {                                           \
        ::ProtoCodec::PacketCodec<ProtoTraits, kHeadSize>::Encode(                                       \
            *this, buffer, length, [this](char* p, unsigned& n) {                                        \
                auto& body = const_cast<P*>(this)->body;                                                 \
                switch (cmd) {                                                                           \
                    BODIES(PROTO_ENCODE_BODY_CASE)                                                       \
                    default:                                                                             \
                        return false;                                                                    \
                }                                                                                        \
            });                                                                                          \
    }                                                                                                    \
    void P::Decode(const char* data, unsigned int& length) {                                             \
        ::ProtoCodec::PacketCodec<ProtoTraits, kHeadSize>::Decode(*this, data, length,                   \
                                                                  [this](const char* p, unsigned& n) {   \
                                                                      switch (cmd) {                     \
                                                                          BODIES(PROTO_DECODE_BODY_CASE) \
                                                                          default:                       \
                                                                              return false;              \
                                                                      }                                  \
                                                                  });                                    \
    }                                                                                                    \
    void P::DecodeHead(const char* data, unsigned int& length) {                                         \
        ::ProtoCodec::PacketCodec<ProtoTraits, kHeadSize>::Decode(                                       \
            *this, data, length, [](const char*, unsigned&) { return false; });                          \
    }                                                                                                    \
    void P::ClearBody() {                                                                                \
        switch (cmd) {                                                                                   \
            BODIES(PROTO_CLEAR_BODY_CASE)                                                                \
            default:                                                                                     \
                break;                                                                                   \
        }                                                                                                \
    }                                                                                                    \
    void P::Clear() {                                                                                    \
        ClearBody();                                                                                     \
        std::memset(static_cast<void*>(this), 0,                                                         \
                    static_cast<size_t>(reinterpret_cast<char*>(&body) - reinterpret_cast<char*>(this)));  \
        SetDefault();                                                                                    \
    }                                                                                                    \
    void P::DecodeReusing(const char* data, unsigned int& length) {                                      \
        std::memset(static_cast<void*>(this), 0,                                                         \
                    static_cast<size_t>(reinterpret_cast<char*>(&body) - reinterpret_cast<char*>(this)));  \
        SetDefault();                                                                                    \
        unsigned int headLeft = length;                                                                  \
        DecodeHead(data, headLeft);                                                                      \
        ClearBody();                                                                                     \
        Decode(data, length);                                                                            \
    }

// ---- the game protocol's codec basics ----------------------------------------------------------

// Thrown by every CSProto class on a short buffer or an oversized length.
class CSProto_Invalid : public std::runtime_error {
public:
    explicit CSProto_Invalid(const std::string& what) : std::runtime_error(what) {}
    ~CSProto_Invalid() override;
};

namespace CSProto {

struct ProtoTraits {
    using Error = CSProto_Invalid;
    static constexpr const char* kPrefix = "CSProto:";
    // Room left after a text shrinks by the bytes written, not by the capacity.
    static constexpr bool kReserveTextCapacity = false;
};

using ProtoCodec::Bytes;
using ProtoCodec::IfEq;
using ProtoCodec::IfIn;
using ProtoCodec::IfNe;
using ProtoCodec::List;
using ProtoCodec::Numbers;
using ProtoCodec::Since;
using ProtoCodec::Text;

// The protocol version this client speaks and puts in every packet head.
inline constexpr int32_t kProtoVersion = 34;

// Byte order: high byte first. None of them tests the room; the calling class has.
inline void h2n_16(char* p, short v) {
    ProtoCodec::PutBE<uint16_t>(p, static_cast<uint16_t>(v));
}
inline void h2n_32(char* p, int v) {
    ProtoCodec::PutBE<uint32_t>(p, static_cast<uint32_t>(v));
}
inline void h2n_64(char* p, long long v) {
    ProtoCodec::PutBE<uint64_t>(p, static_cast<uint64_t>(v));
}
inline short n2h_16(const char* p) {
    return static_cast<short>(ProtoCodec::GetBE<uint16_t>(p));
}
inline int n2h_32(const char* p) {
    return static_cast<int>(ProtoCodec::GetBE<uint32_t>(p));
}
inline long long n2h_64(const char* p) {
    return static_cast<long long>(ProtoCodec::GetBE<uint64_t>(p));
}

// Sets the protocol version for the life of the guard (tests of the version gates), then restores it.
class ScopedProtoVersion {
public:
    explicit ScopedProtoVersion(int32_t version) : saved_(_G_CSProto_PROTO_VER_) {
        _G_CSProto_PROTO_VER_ = version;
    }
    ~ScopedProtoVersion() { _G_CSProto_PROTO_VER_ = saved_; }
    ScopedProtoVersion(const ScopedProtoVersion&) = delete;
    ScopedProtoVersion& operator=(const ScopedProtoVersion&) = delete;

private:
    int32_t saved_;
};

}  // namespace CSProto
