// CSProto bull-fight messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_BULL_ENTERDATASC {
    PROTO_RECORD(CMD_BULL_ENTERDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_ROUND_ENDSC {
    PROTO_RECORD(CMD_BULL_ROUND_ENDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_BET_ONCS {
    PROTO_RECORD(CMD_BULL_BET_ONCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_BET_ONSC {
    PROTO_RECORD(CMD_BULL_BET_ONSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_SIGNUP_BANKERSC {
    PROTO_RECORD(CMD_BULL_SIGNUP_BANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_QUIT_BANKERSC {
    PROTO_RECORD(CMD_BULL_QUIT_BANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_CURBANKERLISTSC {
    PROTO_RECORD(CMD_BULL_CURBANKERLISTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_REFRESHDATASC {
    PROTO_RECORD(CMD_BULL_REFRESHDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_UPDATE_CURBANKERSC {
    PROTO_RECORD(CMD_BULL_UPDATE_CURBANKERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_BIGWINNERRANKSC {
    PROTO_RECORD(CMD_BULL_BIGWINNERRANKSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_UPDATE_BANKER_STATSC {
    PROTO_RECORD(CMD_BULL_UPDATE_BANKER_STATSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_ROUND_STARTSC {
    PROTO_RECORD(CMD_BULL_ROUND_STARTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_BULL_REFRESH_SELF_BETSC {
    PROTO_RECORD(CMD_BULL_REFRESH_SELF_BETSC)
    template <class V>
    void Fields(V&) {}
};

using BullFightClasses =
    ProtoCodec::ClassList<CMD_BULL_ENTERDATASC, CMD_BULL_ROUND_ENDSC, CMD_BULL_BET_ONCS, CMD_BULL_BET_ONSC,
                          CMD_BULL_SIGNUP_BANKERSC, CMD_BULL_QUIT_BANKERSC, CMD_BULL_CURBANKERLISTSC,
                          CMD_BULL_REFRESHDATASC, CMD_BULL_UPDATE_CURBANKERSC, CMD_BULL_BIGWINNERRANKSC,
                          CMD_BULL_UPDATE_BANKER_STATSC, CMD_BULL_ROUND_STARTSC, CMD_BULL_REFRESH_SELF_BETSC>;

}  // namespace CSProto
