// CSProto reel-slot and item-store messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_LABA_ENTERDATASC {
    PROTO_RECORD(CMD_LABA_ENTERDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LABA_PLAY_ONE_ROUNDCS {
    PROTO_RECORD(CMD_LABA_PLAY_ONE_ROUNDCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LABA_PLAY_ONE_ROUNDSC {
    PROTO_RECORD(CMD_LABA_PLAY_ONE_ROUNDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LABA_REFRESHDATASC {
    PROTO_RECORD(CMD_LABA_REFRESHDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LABA_PLAYER_AWARDINFOSC {
    PROTO_RECORD(CMD_LABA_PLAYER_AWARDINFOSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ITEMSTORE_GETSALEHISSC {
    PROTO_RECORD(CMD_ITEMSTORE_GETSALEHISSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ITEMSTORE_DOBUYCS {
    PROTO_RECORD(CMD_ITEMSTORE_DOBUYCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ITEMSTORE_DOBUYSC {
    PROTO_RECORD(CMD_ITEMSTORE_DOBUYSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ITEMSTORE_QUERY_BUYLOGSC {
    PROTO_RECORD(CMD_ITEMSTORE_QUERY_BUYLOGSC)
    template <class V>
    void Fields(V&) {}
};

using ReelSlotClasses =
    ProtoCodec::ClassList<CMD_LABA_ENTERDATASC, CMD_LABA_PLAY_ONE_ROUNDCS, CMD_LABA_PLAY_ONE_ROUNDSC,
                          CMD_LABA_REFRESHDATASC, CMD_LABA_PLAYER_AWARDINFOSC, CMD_ITEMSTORE_GETSALEHISSC,
                          CMD_ITEMSTORE_DOBUYCS, CMD_ITEMSTORE_DOBUYSC, CMD_ITEMSTORE_QUERY_BUYLOGSC>;

}  // namespace CSProto
