// Encode and decode of the two packet unions: the head, then the body that the command id picks.
#include "proto/CSProto.h"

namespace CSProto {
namespace {

template <class P>
void EncodeHead(const P& pk, ProtoCodec::Encoder<ProtoTraits>& e) {
    e.Put(pk.length);
    e.Put(pk.version);
    e.Put(pk.cmd);
    e.Put(pk.seq);
}

template <class P>
void DecodeHeadFields(P& pk, ProtoCodec::Decoder<ProtoTraits>& d) {
    d.Get(pk.length);
    d.Get(pk.version);
    d.Get(pk.cmd);
    d.Get(pk.seq);
}

// Encodes the head and the body; `encodeBody` returns false when the id has no body.
template <class P, class F>
void EncodePacket(const P& pk, char* buffer, unsigned int& length, F encodeBody) {
    ProtoCodec::Encoder<ProtoTraits> e(P::ClassName(), buffer, length);
    EncodeHead(pk, e);
    unsigned room = length - kHeadSize;
    unsigned total = kHeadSize;
    if (encodeBody(buffer + kHeadSize, room)) total += room;
    ProtoCodec::PutBE<uint16_t>(buffer, static_cast<uint16_t>(total));
    length = total;
}

template <class P, class F>
void DecodePacket(P& pk, const char* data, unsigned int& length, F decodeBody) {
    ProtoCodec::Decoder<ProtoTraits> d(P::ClassName(), data, length);
    DecodeHeadFields(pk, d);
    unsigned left = d.Left();
    decodeBody(data + kHeadSize, left);
    length = left;
}

}  // namespace

#define CSPROTO_ENCODE_CASE(id, T)           \
    case id:                                 \
        body.template Get<T>().Encode(p, n); \
        return true;
#define CSPROTO_DECODE_CASE(id, T)           \
    case id:                                 \
        body.template Get<T>().Decode(p, n); \
        return true;
#define CSPROTO_ID_CASE(id, T) case id:

void packc::Encode(char* buffer, unsigned int& length) const {
    EncodePacket(*this, buffer, length, [this](char* p, unsigned& n) {
        auto& body = const_cast<packc*>(this)->body;
        switch (cmd) {
            CSPROTO_PACKC_BODIES(CSPROTO_ENCODE_CASE)
            default:
                return false;
        }
    });
}

void packc::Decode(const char* data, unsigned int& length) {
    DecodePacket(*this, data, length, [this](const char* p, unsigned& n) {
        switch (cmd) {
            CSPROTO_PACKC_BODIES(CSPROTO_DECODE_CASE)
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
            CSPROTO_PACKS_BODIES(CSPROTO_ENCODE_CASE)
            default:
                return false;
        }
    });
}

void packs::Decode(const char* data, unsigned int& length) {
    DecodePacket(*this, data, length, [this](const char* p, unsigned& n) {
        switch (cmd) {
            CSPROTO_PACKS_BODIES(CSPROTO_DECODE_CASE)
            default:
                return false;
        }
    });
}

void packs::DecodeHead(const char* data, unsigned int& length) {
    DecodePacket(*this, data, length, [](const char*, unsigned&) { return false; });
}

bool PackcHasBody(unsigned id) {
    switch (id) {
        CSPROTO_PACKC_BODIES(CSPROTO_ID_CASE)
        return true;
        default:
            return false;
    }
}

bool PacksHasBody(unsigned id) {
    switch (id) {
        CSPROTO_PACKS_BODIES(CSPROTO_ID_CASE)
        return true;
        default:
            return false;
    }
}

}  // namespace CSProto
