// CSProto banker-game messages (fruit machine, shark ring, car ring).
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_VELKORA_BET_ONCS {
    PROTO_RECORD(CMD_VELKORA_BET_ONCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_BET_ONSC {
    PROTO_RECORD(CMD_VELKORA_BET_ONSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_ENTERDATASC {
    PROTO_RECORD(CMD_VELKORA_ENTERDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_REFRESHDATASC {
    PROTO_RECORD(CMD_VELKORA_REFRESHDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_ROUND_ENDSC {
    PROTO_RECORD(CMD_VELKORA_ROUND_ENDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_REFRESH_SELF_BETSC {
    PROTO_RECORD(CMD_VELKORA_REFRESH_SELF_BETSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_SIGNUP_BANKERSC {
    PROTO_RECORD(CMD_VELKORA_SIGNUP_BANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_QUIT_BANKERSC {
    PROTO_RECORD(CMD_VELKORA_QUIT_BANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_UPDATE_BANKER_STATSC {
    PROTO_RECORD(CMD_VELKORA_UPDATE_BANKER_STATSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_CURBANKERLISTSC {
    PROTO_RECORD(CMD_VELKORA_CURBANKERLISTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VELKORA_UPDATE_CURBANKERSC {
    PROTO_RECORD(CMD_VELKORA_UPDATE_CURBANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_BET_ONCS {
    PROTO_RECORD(CMD_SHARK_BET_ONCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_BET_ONSC {
    PROTO_RECORD(CMD_SHARK_BET_ONSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_ENTERDATASC {
    PROTO_RECORD(CMD_SHARK_ENTERDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_REFRESHDATASC {
    PROTO_RECORD(CMD_SHARK_REFRESHDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_ROUND_ENDSC {
    PROTO_RECORD(CMD_SHARK_ROUND_ENDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_REFRESH_SELF_BETSC {
    PROTO_RECORD(CMD_SHARK_REFRESH_SELF_BETSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_SIGNUP_BANKERSC {
    PROTO_RECORD(CMD_SHARK_SIGNUP_BANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_QUIT_BANKERSC {
    PROTO_RECORD(CMD_SHARK_QUIT_BANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_UPDATE_BANKER_STATSC {
    PROTO_RECORD(CMD_SHARK_UPDATE_BANKER_STATSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_CURBANKERLISTSC {
    PROTO_RECORD(CMD_SHARK_CURBANKERLISTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_UPDATE_CURBANKERSC {
    PROTO_RECORD(CMD_SHARK_UPDATE_CURBANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_BANKER_SETPRIZECS {
    PROTO_RECORD(CMD_SHARK_BANKER_SETPRIZECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHARK_BANKER_SETPRIZESC {
    PROTO_RECORD(CMD_SHARK_BANKER_SETPRIZESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_BET_ONCS {
    PROTO_RECORD(CMD_CAR_BET_ONCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_BET_ONSC {
    PROTO_RECORD(CMD_CAR_BET_ONSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_ENTERDATASC {
    PROTO_RECORD(CMD_CAR_ENTERDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_REFRESHDATASC {
    PROTO_RECORD(CMD_CAR_REFRESHDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_ROUND_ENDSC {
    PROTO_RECORD(CMD_CAR_ROUND_ENDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_REFRESH_SELF_BETSC {
    PROTO_RECORD(CMD_CAR_REFRESH_SELF_BETSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_SIGNUP_BANKERSC {
    PROTO_RECORD(CMD_CAR_SIGNUP_BANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_QUIT_BANKERSC {
    PROTO_RECORD(CMD_CAR_QUIT_BANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_UPDATE_BANKER_STATSC {
    PROTO_RECORD(CMD_CAR_UPDATE_BANKER_STATSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_CURBANKERLISTSC {
    PROTO_RECORD(CMD_CAR_CURBANKERLISTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_UPDATE_CURBANKERSC {
    PROTO_RECORD(CMD_CAR_UPDATE_CURBANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_BANKER_SETPRIZECS {
    PROTO_RECORD(CMD_CAR_BANKER_SETPRIZECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_BANKER_SETPRIZESC {
    PROTO_RECORD(CMD_CAR_BANKER_SETPRIZESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAR_BIGWINNERRANKSC {
    PROTO_RECORD(CMD_CAR_BIGWINNERRANKSC)
    template <class V>
    void Fields(V&) {}
};

using BankerClasses = ProtoCodec::ClassList<
    CMD_VELKORA_BET_ONCS, CMD_VELKORA_BET_ONSC, CMD_VELKORA_ENTERDATASC, CMD_VELKORA_REFRESHDATASC,
    CMD_VELKORA_ROUND_ENDSC, CMD_VELKORA_REFRESH_SELF_BETSC, CMD_VELKORA_SIGNUP_BANKERSC,
    CMD_VELKORA_QUIT_BANKERSC, CMD_VELKORA_UPDATE_BANKER_STATSC, CMD_VELKORA_CURBANKERLISTSC,
    CMD_VELKORA_UPDATE_CURBANKERSC, CMD_SHARK_BET_ONCS, CMD_SHARK_BET_ONSC, CMD_SHARK_ENTERDATASC,
    CMD_SHARK_REFRESHDATASC, CMD_SHARK_ROUND_ENDSC, CMD_SHARK_REFRESH_SELF_BETSC, CMD_SHARK_SIGNUP_BANKERSC,
    CMD_SHARK_QUIT_BANKERSC, CMD_SHARK_UPDATE_BANKER_STATSC, CMD_SHARK_CURBANKERLISTSC,
    CMD_SHARK_UPDATE_CURBANKERSC, CMD_SHARK_BANKER_SETPRIZECS, CMD_SHARK_BANKER_SETPRIZESC, CMD_CAR_BET_ONCS,
    CMD_CAR_BET_ONSC, CMD_CAR_ENTERDATASC, CMD_CAR_REFRESHDATASC, CMD_CAR_ROUND_ENDSC,
    CMD_CAR_REFRESH_SELF_BETSC, CMD_CAR_SIGNUP_BANKERSC, CMD_CAR_QUIT_BANKERSC, CMD_CAR_UPDATE_BANKER_STATSC,
    CMD_CAR_CURBANKERLISTSC, CMD_CAR_UPDATE_CURBANKERSC, CMD_CAR_BANKER_SETPRIZECS, CMD_CAR_BANKER_SETPRIZESC,
    CMD_CAR_BIGWINNERRANKSC>;

}  // namespace CSProto
