// CSProto three-card table messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_ZJH_ENTERDATASC {
    PROTO_RECORD(CMD_ZJH_ENTERDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_BEGIN_ONEGAMESC {
    PROTO_RECORD(CMD_ZJH_BEGIN_ONEGAMESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_UPT_PLAYER_DATASC {
    PROTO_RECORD(CMD_ZJH_UPT_PLAYER_DATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_UPT_TABLE_DATASC {
    PROTO_RECORD(CMD_ZJH_UPT_TABLE_DATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_END_ONEGAMESC {
    PROTO_RECORD(CMD_ZJH_END_ONEGAMESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_PLAYER_ALLDATASC {
    PROTO_RECORD(CMD_ZJH_PLAYER_ALLDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_PLAYER_FIRSTROUNDINFOSC {
    PROTO_RECORD(CMD_ZJH_PLAYER_FIRSTROUNDINFOSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_DO_BETCS {
    PROTO_RECORD(CMD_ZJH_DO_BETCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_DO_BETSC {
    PROTO_RECORD(CMD_ZJH_DO_BETSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_DO_COMPARECS {
    PROTO_RECORD(CMD_ZJH_DO_COMPARECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_DO_COMPARESC {
    PROTO_RECORD(CMD_ZJH_DO_COMPARESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_DO_DOUBLECS {
    PROTO_RECORD(CMD_ZJH_DO_DOUBLECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_DO_VIEWCARDSC {
    PROTO_RECORD(CMD_ZJH_DO_VIEWCARDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_DO_KICKPLAYERCS {
    PROTO_RECORD(CMD_ZJH_DO_KICKPLAYERCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ZJH_DO_KICKPLAYERSC {
    PROTO_RECORD(CMD_ZJH_DO_KICKPLAYERSC)
    template <class V>
    void Fields(V&) {}
};

using ThreeCardsClasses =
    ProtoCodec::ClassList<CMD_ZJH_ENTERDATASC, CMD_ZJH_BEGIN_ONEGAMESC, CMD_ZJH_UPT_PLAYER_DATASC,
                          CMD_ZJH_UPT_TABLE_DATASC, CMD_ZJH_END_ONEGAMESC, CMD_ZJH_PLAYER_ALLDATASC,
                          CMD_ZJH_PLAYER_FIRSTROUNDINFOSC, CMD_ZJH_DO_BETCS, CMD_ZJH_DO_BETSC,
                          CMD_ZJH_DO_COMPARECS, CMD_ZJH_DO_COMPARESC, CMD_ZJH_DO_DOUBLECS,
                          CMD_ZJH_DO_VIEWCARDSC, CMD_ZJH_DO_KICKPLAYERCS, CMD_ZJH_DO_KICKPLAYERSC>;

}  // namespace CSProto
