// Encode and decode of the gateway unions: the 6-byte head, then the body that the command id picks.
#include "proto/KConnectProto.h"

KConnectProto_Invalid::~KConnectProto_Invalid() = default;

namespace KConnectProto {
namespace {

template <class P, class F>
void EncodePacket(const P& pk, char* buffer, unsigned int& length, F encodeBody) {
    ProtoCodec::Encoder<ProtoTraits> e(P::ClassName(), buffer, length);
    e.Put(pk.length);
    e.Put(pk.version);
    e.Put(pk.cmd);
    unsigned room = length - kHeadSize;
    unsigned total = kHeadSize;
    if (encodeBody(buffer + kHeadSize, room)) total += room;
    ProtoCodec::PutBE<uint16_t>(buffer, static_cast<uint16_t>(total));
    length = total;
}

template <class P, class F>
void DecodePacket(P& pk, const char* data, unsigned int& length, F decodeBody) {
    ProtoCodec::Decoder<ProtoTraits> d(P::ClassName(), data, length);
    d.Get(pk.length);
    d.Get(pk.version);
    d.Get(pk.cmd);
    unsigned left = d.Left();
    decodeBody(data + kHeadSize, left);
    length = left;
}

}  // namespace

#define KCONNECT_ENCODE_CASE(id, T)          \
    case id:                                 \
        body.template Get<T>().Encode(p, n); \
        return true;
#define KCONNECT_DECODE_CASE(id, T)          \
    case id:                                 \
        body.template Get<T>().Decode(p, n); \
        return true;

void packc::Encode(char* buffer, unsigned int& length) const {
    EncodePacket(*this, buffer, length, [this](char* p, unsigned& n) {
        auto& body = const_cast<packc*>(this)->body;
        switch (cmd) {
            KCONNECT_PACKC_BODIES(KCONNECT_ENCODE_CASE)
            default:
                return false;
        }
    });
}

void packc::Decode(const char* data, unsigned int& length) {
    DecodePacket(*this, data, length, [this](const char* p, unsigned& n) {
        switch (cmd) {
            KCONNECT_PACKC_BODIES(KCONNECT_DECODE_CASE)
            default:
                return false;
        }
    });
}

void packc::DecodeHead(const char* data, unsigned int& length) {
    DecodePacket(*this, data, length, [](const char*, unsigned&) { return false; });
}

void packs::Encode(char* buffer, unsigned int& length) const {
    EncodePacket(*this, buffer, length, [this](char* p, unsigned& n) {
        auto& body = const_cast<packs*>(this)->body;
        switch (cmd) {
            KCONNECT_PACKS_BODIES(KCONNECT_ENCODE_CASE)
            default:
                return false;
        }
    });
}

void packs::Decode(const char* data, unsigned int& length) {
    DecodePacket(*this, data, length, [this](const char* p, unsigned& n) {
        switch (cmd) {
            KCONNECT_PACKS_BODIES(KCONNECT_DECODE_CASE)
            default:
                return false;
        }
    });
}

void packs::DecodeHead(const char* data, unsigned int& length) {
    DecodePacket(*this, data, length, [](const char*, unsigned&) { return false; });
}

}  // namespace KConnectProto
