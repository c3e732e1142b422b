// CSProto gift, prize-draw and money-tree messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_GET_ONLINETIME_GIFTSC {
    PROTO_RECORD(CMD_GET_ONLINETIME_GIFTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CONLOGIN_GIFTSC {
    PROTO_RECORD(CMD_CONLOGIN_GIFTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NOTIFY_THROWUP_GOLDSC {
    PROTO_RECORD(CMD_NOTIFY_THROWUP_GOLDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PRIZEDRAW_CURINFOSC {
    PROTO_RECORD(CMD_PRIZEDRAW_CURINFOSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PLAY_PRIZEDRAWSC {
    PROTO_RECORD(CMD_PLAY_PRIZEDRAWSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_QUERY_MONEYTREESC {
    PROTO_RECORD(CMD_QUERY_MONEYTREESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GATHER_MONEYTREESC {
    PROTO_RECORD(CMD_GATHER_MONEYTREESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ADV_ALIPAY_GIFTPKGSC {
    PROTO_RECORD(CMD_ADV_ALIPAY_GIFTPKGSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_REFRESH_CUR_ONLINETIME_GIFTSC {
    PROTO_RECORD(CMD_REFRESH_CUR_ONLINETIME_GIFTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_APPSTORE_REPUTATION_STATESC {
    PROTO_RECORD(CMD_APPSTORE_REPUTATION_STATESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_WRITE_APPSTORE_REPUTATIONCS {
    PROTO_RECORD(CMD_WRITE_APPSTORE_REPUTATIONCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_APPSTORE_REPUTATION_GIFTSC {
    PROTO_RECORD(CMD_GET_APPSTORE_REPUTATION_GIFTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC {
    PROTO_RECORD(CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_BUYUHALL_VERSION_GIFTSC {
    PROTO_RECORD(CMD_GET_BUYUHALL_VERSION_GIFTSC)
    template <class V>
    void Fields(V&) {}
};

using GiftClasses = ProtoCodec::ClassList<
    CMD_GET_ONLINETIME_GIFTSC, CMD_CONLOGIN_GIFTSC, CMD_NOTIFY_THROWUP_GOLDSC, CMD_PRIZEDRAW_CURINFOSC,
    CMD_PLAY_PRIZEDRAWSC, CMD_QUERY_MONEYTREESC, CMD_GATHER_MONEYTREESC, CMD_ADV_ALIPAY_GIFTPKGSC,
    CMD_REFRESH_CUR_ONLINETIME_GIFTSC, CMD_APPSTORE_REPUTATION_STATESC, CMD_WRITE_APPSTORE_REPUTATIONCS,
    CMD_GET_APPSTORE_REPUTATION_GIFTSC, CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC, CMD_GET_BUYUHALL_VERSION_GIFTSC>;

}  // namespace CSProto
