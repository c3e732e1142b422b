// CSProto golden-miner and phrase-captcha messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_GOLDMINER_ENTERDATASC {
    PROTO_RECORD(CMD_GOLDMINER_ENTERDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GOLDMINER_GAME_AGAINSC {
    PROTO_RECORD(CMD_GOLDMINER_GAME_AGAINSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GOLDMINER_ONEGRAB_RETCS {
    PROTO_RECORD(CMD_GOLDMINER_ONEGRAB_RETCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GOLDMINER_ONEGRAB_RETSC {
    PROTO_RECORD(CMD_GOLDMINER_ONEGRAB_RETSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHINESEPHRASE_DO_GAMESC {
    PROTO_RECORD(CMD_CHINESEPHRASE_DO_GAMESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHINESEPHRASE_REFRESHSC {
    PROTO_RECORD(CMD_CHINESEPHRASE_REFRESHSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHINESEPHRASE_FINALCOMMITCS {
    PROTO_RECORD(CMD_CHINESEPHRASE_FINALCOMMITCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHINESEPHRASE_FINALCOMMITSC {
    PROTO_RECORD(CMD_CHINESEPHRASE_FINALCOMMITSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHINESEPHRASE_PICNOTFOUNDCS {
    PROTO_RECORD(CMD_CHINESEPHRASE_PICNOTFOUNDCS)
    template <class V>
    void Fields(V&) {}
};

using GoldMinerClasses =
    ProtoCodec::ClassList<CMD_GOLDMINER_ENTERDATASC, CMD_GOLDMINER_GAME_AGAINSC, CMD_GOLDMINER_ONEGRAB_RETCS,
                          CMD_GOLDMINER_ONEGRAB_RETSC, CMD_CHINESEPHRASE_DO_GAMESC,
                          CMD_CHINESEPHRASE_REFRESHSC, CMD_CHINESEPHRASE_FINALCOMMITCS,
                          CMD_CHINESEPHRASE_FINALCOMMITSC, CMD_CHINESEPHRASE_PICNOTFOUNDCS>;

}  // namespace CSProto
