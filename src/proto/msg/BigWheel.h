// CSProto big-wheel messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_LOTTERY_BET_ONCS {
    PROTO_RECORD(CMD_LOTTERY_BET_ONCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LOTTERY_BET_ONSC {
    PROTO_RECORD(CMD_LOTTERY_BET_ONSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LOTTERY_ENTERSC {
    PROTO_RECORD(CMD_LOTTERY_ENTERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LOTTERY_REFRESHDATASC {
    PROTO_RECORD(CMD_LOTTERY_REFRESHDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LOTTERY_ROUND_ENDSC {
    PROTO_RECORD(CMD_LOTTERY_ROUND_ENDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LOTTERY_HERORANKSC {
    PROTO_RECORD(CMD_LOTTERY_HERORANKSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SCENE_ONLINELIST_PAGECS {
    PROTO_RECORD(CMD_SCENE_ONLINELIST_PAGECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SCENE_ONLINELIST_PAGESC {
    PROTO_RECORD(CMD_SCENE_ONLINELIST_PAGESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LOTTERY_REFRESH_SELF_BETSC {
    PROTO_RECORD(CMD_LOTTERY_REFRESH_SELF_BETSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LOTTERY_HISTORY_CHATMSGSC {
    PROTO_RECORD(CMD_LOTTERY_HISTORY_CHATMSGSC)
    template <class V>
    void Fields(V&) {}
};

using BigWheelClasses =
    ProtoCodec::ClassList<CMD_LOTTERY_BET_ONCS, CMD_LOTTERY_BET_ONSC, CMD_LOTTERY_ENTERSC,
                          CMD_LOTTERY_REFRESHDATASC, CMD_LOTTERY_ROUND_ENDSC, CMD_LOTTERY_HERORANKSC,
                          CMD_SCENE_ONLINELIST_PAGECS, CMD_SCENE_ONLINELIST_PAGESC,
                          CMD_LOTTERY_REFRESH_SELF_BETSC, CMD_LOTTERY_HISTORY_CHATMSGSC>;

}  // namespace CSProto
