// The gateway envelope: every packet on the TCP link to the game gateway is a 6-byte head (total
// length, version, command id) and one body. Command 96 carries one game packet as opaque bytes;
// the others authenticate the link, report link errors and replay. Built on the same codec machinery.
#pragma once

#include "proto/Codec.h"

// Thrown by every KConnectProto class on a short buffer or an oversized length.
class KConnectProto_Invalid : public std::runtime_error {
public:
    explicit KConnectProto_Invalid(const std::string& what) : std::runtime_error(what) {}
    ~KConnectProto_Invalid() override;
};

namespace KConnectProto {

struct ProtoTraits {
    using Error = KConnectProto_Invalid;
    static constexpr const char* kPrefix = "KConnectProto:";
    // Each text takes its whole capacity from the room, so a packet encodes only into a buffer that
    // holds every text at full length, whatever their real lengths.
    static constexpr bool kReserveTextCapacity = true;
};

using ProtoCodec::Bytes;
using ProtoCodec::IfEq;
using ProtoCodec::Text;

inline constexpr unsigned kHeadSize = 6;
inline constexpr uint16_t kVersion = 1;

inline void h2n_16(char* p, short v) {
    ProtoCodec::PutBE<uint16_t>(p, static_cast<uint16_t>(v));
}
inline void h2n_32(char* p, int v) {
    ProtoCodec::PutBE<uint32_t>(p, static_cast<uint32_t>(v));
}
// Sign-extended when widened.
inline short n2h_16(const char* p) {
    return static_cast<short>(ProtoCodec::GetBE<uint16_t>(p));
}
inline int n2h_32(const char* p) {
    return static_cast<int>(ProtoCodec::GetBE<uint32_t>(p));
}

// Command ids.
enum : uint16_t {
    WX_CMD_ERROR = 1,
    WX_CMD_AUTH = 16,
    WX_CMD_REPLAY = 18,
    WX_CMD_AUTH_EXTERNAL = 21,
    WX_CMD_NEW_UNIAUTH = 22,
    WX_CMD_PROC = 96,
};

// Link error notice (1).
struct WX_CMD_ERRORSC {
    PROTO_RECORD(WX_CMD_ERRORSC)
    int16_t code;
    template <class V>
    void Fields(V& v) {
        v(code);
    }
};

// Authentication (16).
struct WX_CMD_AUTHCS {
    PROTO_RECORD(WX_CMD_AUTHCS)
    uint16_t value1;
    uint8_t value2;
    Text<136> text3;
    Text<17> text4;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(value2);
        v(text3);
        v(text4);
    }
};

struct WX_CMD_AUTHSC {
    PROTO_RECORD(WX_CMD_AUTHSC)
    uint16_t value1;
    Text<136> text2;
    int16_t status;
    Text<512> message;
    Text<129> sessionId;  // only when status is 0
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(text2);
        v(status);
        v(message);
        v(sessionId, IfEq(status, 0));
    }
};

// Replay (18).
struct WX_CMD_REPLAYCS {
    PROTO_RECORD(WX_CMD_REPLAYCS)
    int32_t value1;
    Text<512> text2;
    Text<129> text3;
    Text<512> text4;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(text2);
        v(text3);
        v(text4);
    }
};

struct WX_CMD_REPLAYSC {
    PROTO_RECORD(WX_CMD_REPLAYSC)
    int16_t status;
    template <class V>
    void Fields(V& v) {
        v(status);
    }
};

// External authentication (21).
struct WX_CMD_AUTH_EXTERNALCS {
    PROTO_RECORD(WX_CMD_AUTH_EXTERNALCS)
    int32_t value1;
    Text<512> text2;
    Text<512> text3;
    Text<512> text4;
    Text<256> text5;
    Text<256> text6;
    Text<256> text7;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(text2);
        v(text3);
        v(text4);
        v(text5);
        v(text6);
        v(text7);
    }
};

struct WX_CMD_AUTH_EXTERNALSC {
    PROTO_RECORD(WX_CMD_AUTH_EXTERNALSC)
    Text<512> text1;
    uint16_t value2;
    Text<256> text3;
    Text<256> text4;
    Text<256> text5;
    int16_t status;
    Text<512> message;
    Text<129> sessionId;  // only when status is 0
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(value2);
        v(text3);
        v(text4);
        v(text5);
        v(status);
        v(message);
        v(sessionId, IfEq(status, 0));
    }
};

// Unified authentication (22), the one the client uses.
struct WX_CMD_NEW_UNIAUTHCS {
    PROTO_RECORD(WX_CMD_NEW_UNIAUTHCS)
    int32_t channel;
    Text<512> account;
    Text<512> deviceId;
    Text<512> token;
    template <class V>
    void Fields(V& v) {
        v(channel);
        v(account);
        v(deviceId);
        v(token);
    }
};

struct WX_CMD_NEW_UNIAUTHSC {
    PROTO_RECORD(WX_CMD_NEW_UNIAUTHSC)
    int16_t result;  // 0 is success
    Text<512> message;
    Text<129> sessionId;  // only when result is 0
    template <class V>
    void Fields(V& v) {
        v(result);
        v(message);
        v(sessionId, IfEq(result, 0));
    }
};

// One game packet (96), the same layout both ways. Flag bit 0: the payload is enciphered.
struct WX_CMD_PROCCS {
    PROTO_RECORD(WX_CMD_PROCCS)
    uint8_t flags;
    Bytes<32768> payload;
    template <class V>
    void Fields(V& v) {
        v(flags);
        v(payload);
    }
};

struct WX_CMD_PROCSC {
    PROTO_RECORD(WX_CMD_PROCSC)
    uint8_t flags;
    Bytes<32768> payload;
    template <class V>
    void Fields(V& v) {
        v(flags);
        v(payload);
    }
};

using KConnectClasses =
    ProtoCodec::ClassList<WX_CMD_ERRORSC, WX_CMD_AUTHCS, WX_CMD_AUTHSC, WX_CMD_REPLAYCS, WX_CMD_REPLAYSC,
                          WX_CMD_AUTH_EXTERNALCS, WX_CMD_AUTH_EXTERNALSC, WX_CMD_NEW_UNIAUTHCS,
                          WX_CMD_NEW_UNIAUTHSC, WX_CMD_PROCCS, WX_CMD_PROCSC>;

// The binding lists, one per direction: (command id, body class).
#define KCONNECT_PACKC_BODIES(X)  \
    X(16, WX_CMD_AUTHCS)          \
    X(18, WX_CMD_REPLAYCS)        \
    X(21, WX_CMD_AUTH_EXTERNALCS) \
    X(22, WX_CMD_NEW_UNIAUTHCS)   \
    X(96, WX_CMD_PROCCS)

#define KCONNECT_PACKS_BODIES(X)  \
    X(1, WX_CMD_ERRORSC)          \
    X(16, WX_CMD_AUTHSC)          \
    X(18, WX_CMD_REPLAYSC)        \
    X(21, WX_CMD_AUTH_EXTERNALSC) \
    X(22, WX_CMD_NEW_UNIAUTHSC)   \
    X(96, WX_CMD_PROCSC)

#define KCONNECT_BODY_TYPE(id, T) T,

// What the client sends on the link.
struct packc {
    static constexpr const char* ClassName() { return "packc"; }

    uint16_t length;   // total length, head included; Encode writes the real one
    uint16_t version;  // 1; never checked
    uint16_t cmd;
    ProtoCodec::BodyUnion<KCONNECT_PACKC_BODIES(KCONNECT_BODY_TYPE) ProtoCodec::NoBody> body;

    packc() {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        SetDefault();
    }
    void SetDefault() { version = kVersion; }
    template <class T>
    T& Body() {
        return body.template Get<T>();
    }
    template <class T>
    const T& Body() const {
        return body.template Get<T>();
    }

    // The head fields in wire order.
    template <class V>
    void Head(V& v) {
        v(length);
        v(version);
        v(cmd);
    }

    void Encode(char* buffer, unsigned int& length) const;
    void Decode(const char* data, unsigned int& length);
    void DecodeHead(const char* data, unsigned int& length);
    // For a packet kept and decoded into again and again: afterwards it reads exactly as a fresh
    // packet decoded from the same bytes, but only the head and the body the command picks are
    // zeroed first (not the whole union).
    void DecodeReusing(const char* data, unsigned int& length);
    // Back to a fresh packet's state, zeroing the head and the current command's body only.
    void Clear();
    void ClearBody();
};

// What the gateway sends.
struct packs {
    static constexpr const char* ClassName() { return "packs"; }

    uint16_t length;
    uint16_t version;
    uint16_t cmd;
    ProtoCodec::BodyUnion<KCONNECT_PACKS_BODIES(KCONNECT_BODY_TYPE) ProtoCodec::NoBody> body;

    packs() {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        SetDefault();
    }
    void SetDefault() { version = kVersion; }
    template <class T>
    T& Body() {
        return body.template Get<T>();
    }
    template <class T>
    const T& Body() const {
        return body.template Get<T>();
    }

    // The head fields in wire order.
    template <class V>
    void Head(V& v) {
        v(length);
        v(version);
        v(cmd);
    }

    void Encode(char* buffer, unsigned int& length) const;
    void Decode(const char* data, unsigned int& length);
    void DecodeHead(const char* data, unsigned int& length);
    // For a packet kept and decoded into again and again: afterwards it reads exactly as a fresh
    // packet decoded from the same bytes, but only the head and the body the command picks are
    // zeroed first (not the whole union).
    void DecodeReusing(const char* data, unsigned int& length);
    // Back to a fresh packet's state, zeroing the head and the current command's body only.
    void Clear();
    void ClearBody();
};

}  // namespace KConnectProto
