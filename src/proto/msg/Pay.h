// CSProto payment and order messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_NOTIFY_CHARGE_SUCCCS {
    PROTO_RECORD(CMD_NOTIFY_CHARGE_SUCCCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NOTIFY_CHARGESUCCSC {
    PROTO_RECORD(CMD_NOTIFY_CHARGESUCCSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NOTIFY_BEGIN_CHARGECS {
    PROTO_RECORD(CMD_NOTIFY_BEGIN_CHARGECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_HIDDEN_CHARGE_PLATFORMSC {
    PROTO_RECORD(CMD_HIDDEN_CHARGE_PLATFORMSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PAYCENTER_GEN_ORDERCS {
    PROTO_RECORD(CMD_PAYCENTER_GEN_ORDERCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PAYCENTER_GEN_ORDERSC {
    PROTO_RECORD(CMD_PAYCENTER_GEN_ORDERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS {
    PROTO_RECORD(CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC {
    PROTO_RECORD(CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PAYCENTER_PREPAID_CARD_DOPAYCS {
    PROTO_RECORD(CMD_PAYCENTER_PREPAID_CARD_DOPAYCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PAYCENTER_PREPAID_CARD_DOPAYSC {
    PROTO_RECORD(CMD_PAYCENTER_PREPAID_CARD_DOPAYSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_APPSTORE_PAYRECEPIT_VERIFYCS {
    PROTO_RECORD(CMD_APPSTORE_PAYRECEPIT_VERIFYCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_APPSTORE_PAYRECEPIT_VERIFYSC {
    PROTO_RECORD(CMD_APPSTORE_PAYRECEPIT_VERIFYSC)
    template <class V>
    void Fields(V&) {}
};

using PayClasses =
    ProtoCodec::ClassList<CMD_NOTIFY_CHARGE_SUCCCS, CMD_NOTIFY_CHARGESUCCSC, CMD_NOTIFY_BEGIN_CHARGECS,
                          CMD_HIDDEN_CHARGE_PLATFORMSC, CMD_PAYCENTER_GEN_ORDERCS, CMD_PAYCENTER_GEN_ORDERSC,
                          CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS, CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC,
                          CMD_PAYCENTER_PREPAID_CARD_DOPAYCS, CMD_PAYCENTER_PREPAID_CARD_DOPAYSC,
                          CMD_APPSTORE_PAYRECEPIT_VERIFYCS, CMD_APPSTORE_PAYRECEPIT_VERIFYSC>;

}  // namespace CSProto
