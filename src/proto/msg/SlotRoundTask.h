// CSProto slot-round, task and partner-exchange messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_CAN_BEGIN_SLOTCS {
    PROTO_RECORD(CMD_CAN_BEGIN_SLOTCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CAN_BEGIN_SLOTSC {
    PROTO_RECORD(CMD_CAN_BEGIN_SLOTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_DO_SLOTROUND_BEGINSC {
    PROTO_RECORD(CMD_DO_SLOTROUND_BEGINSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_DO_SLOTROUND_ENDCS {
    PROTO_RECORD(CMD_DO_SLOTROUND_ENDCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NOTIFY_SLOTTABDATASC {
    PROTO_RECORD(CMD_NOTIFY_SLOTTABDATASC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_TASK_LISTCS {
    PROTO_RECORD(CMD_TASK_LISTCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_TASK_LISTSC {
    PROTO_RECORD(CMD_TASK_LISTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_TASK_AWARDCS {
    PROTO_RECORD(CMD_GET_TASK_AWARDCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_TASK_AWARDSC {
    PROTO_RECORD(CMD_GET_TASK_AWARDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHANXI_POINTS_EXCHANGECS {
    PROTO_RECORD(CMD_SHANXI_POINTS_EXCHANGECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SHANXI_POINTS_EXCHANGESC {
    PROTO_RECORD(CMD_SHANXI_POINTS_EXCHANGESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS {
    PROTO_RECORD(CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC {
    PROTO_RECORD(CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC)
    template <class V>
    void Fields(V&) {}
};

using SlotRoundTaskClasses =
    ProtoCodec::ClassList<CMD_CAN_BEGIN_SLOTCS, CMD_CAN_BEGIN_SLOTSC, CMD_DO_SLOTROUND_BEGINSC,
                          CMD_DO_SLOTROUND_ENDCS, CMD_NOTIFY_SLOTTABDATASC, CMD_TASK_LISTCS, CMD_TASK_LISTSC,
                          CMD_GET_TASK_AWARDCS, CMD_GET_TASK_AWARDSC, CMD_SHANXI_POINTS_EXCHANGECS,
                          CMD_SHANXI_POINTS_EXCHANGESC, CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS,
                          CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC>;

}  // namespace CSProto
