// CSProto channel order messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_VIVO_GEN_ORDERCS {
    PROTO_RECORD(CMD_VIVO_GEN_ORDERCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_VIVO_GEN_ORDERSC {
    PROTO_RECORD(CMD_VIVO_GEN_ORDERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHECK_MALLBUYCS {
    PROTO_RECORD(CMD_CHECK_MALLBUYCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHECK_MALLBUYSC {
    PROTO_RECORD(CMD_CHECK_MALLBUYSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_UNICOM_GEN_ORDERCS {
    PROTO_RECORD(CMD_UNICOM_GEN_ORDERCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_UNICOM_GEN_ORDERSC {
    PROTO_RECORD(CMD_UNICOM_GEN_ORDERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LENOVO_GEN_ORDERCS {
    PROTO_RECORD(CMD_LENOVO_GEN_ORDERCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_LENOVO_GEN_ORDERSC {
    PROTO_RECORD(CMD_LENOVO_GEN_ORDERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_COMM_MALL_GEN_ORDERCS {
    PROTO_RECORD(CMD_COMM_MALL_GEN_ORDERCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_COMM_MALL_GEN_ORDERSC {
    PROTO_RECORD(CMD_COMM_MALL_GEN_ORDERSC)
    template <class V>
    void Fields(V&) {}
};

using ChannelOrderClasses =
    ProtoCodec::ClassList<CMD_VIVO_GEN_ORDERCS, CMD_VIVO_GEN_ORDERSC, CMD_CHECK_MALLBUYCS,
                          CMD_CHECK_MALLBUYSC, CMD_UNICOM_GEN_ORDERCS, CMD_UNICOM_GEN_ORDERSC,
                          CMD_LENOVO_GEN_ORDERCS, CMD_LENOVO_GEN_ORDERSC, CMD_COMM_MALL_GEN_ORDERCS,
                          CMD_COMM_MALL_GEN_ORDERSC>;

}  // namespace CSProto
