// CSProto slot-round messages (block 400), the task list and task rewards (block 500), and the two
// partner exchanges: points exchange (1611) and money exchange in or out (1920).
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// A slot round's base record; no field is read by the client.
struct SlotBaseData {
    PROTO_RECORD(SlotBaseData)
    uint8_t byte1;
    int16_t value2;
    int16_t value3;
    int16_t value4;
    int16_t value5;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(value2);
        v(value3);
        v(value4);
        v(value5);
    }
};

// A slot round's record: the kind byte decides which fields follow (19 bytes for kind 5, 11 for
// kind 4, 10 otherwise). No field is read by the client.
struct SlotRoundData {
    PROTO_RECORD(SlotRoundData)
    uint8_t byte1;
    uint8_t byte2;
    uint8_t kind;
    int16_t value4;
    uint8_t byte5;
    uint8_t byte6;
    int16_t value7;
    uint8_t byte8;
    uint8_t byte9;
    uint8_t byte10;
    uint8_t byte11;
    uint8_t byte12;
    uint8_t byte13;
    uint8_t byte14;
    uint8_t byte15;
    uint8_t byte16;
    int16_t value17;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(byte2);
        v(kind);
        v(value4);
        v(byte5);
        v(byte6);
        v(value7, IfEq(kind, 5));
        v(byte8, IfEq(kind, 5));
        v(byte9);
        v(byte10, IfEq(kind, 5));
        v(byte11, IfEq(kind, 5));
        v(byte12, IfEq(kind, 5));
        v(byte13, IfEq(kind, 5));
        v(byte14, IfEq(kind, 4));
        v(byte15, IfEq(kind, 5));
        v(byte16, IfEq(kind, 5));
        v(value17);
    }
};

// One task of the list.
struct OneTask {
    PROTO_RECORD(OneTask)
    int16_t taskId;
    uint8_t state;  // 1 in progress, 2 reward waiting, 3 reward collected
    Text<48> title;
    Text<128> description;
    int32_t progress;
    int32_t needed;
    int32_t reward;  // coins
    int32_t value8;
    uint8_t repeats;  // 1: starts again once its reward is collected
    template <class V>
    void Fields(V& v) {
        v(taskId);
        v(state);
        v(title);
        v(description);
        v(progress);
        v(needed);
        v(reward);
        v(value8);
        v(repeats);
    }
};

// 403.
struct CMD_CAN_BEGIN_SLOTCS {
    PROTO_RECORD(CMD_CAN_BEGIN_SLOTCS)
    uint8_t value;
    template <class V>
    void Fields(V& v) {
        v(value);
    }
};

// 403.
struct CMD_CAN_BEGIN_SLOTSC {
    PROTO_RECORD(CMD_CAN_BEGIN_SLOTSC)
    int16_t value1;
    int32_t value2;
    int32_t value3;
    SlotBaseData base;
    SlotRoundData round;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(value2);
        v(value3);
        v(base);
        v(round);
    }
};

// 404: a second round record follows when the flag is 1.
struct CMD_DO_SLOTROUND_BEGINSC {
    PROTO_RECORD(CMD_DO_SLOTROUND_BEGINSC)
    SlotBaseData base;
    uint8_t secondRound;
    SlotRoundData round;
    SlotRoundData secondRoundData;
    template <class V>
    void Fields(V& v) {
        v(base);
        v(secondRound);
        v(round);
        v(secondRoundData, IfEq(secondRound, 1));
    }
};

// 405: the flag given to the sender (0 or 1).
struct CMD_DO_SLOTROUND_ENDCS {
    PROTO_RECORD(CMD_DO_SLOTROUND_ENDCS)
    uint8_t flag;
    template <class V>
    void Fields(V& v) {
        v(flag);
    }
};

// 407.
struct CMD_NOTIFY_SLOTTABDATASC {
    PROTO_RECORD(CMD_NOTIFY_SLOTTABDATASC)
    uint8_t value;
    template <class V>
    void Fields(V& v) {
        v(value);
    }
};

// 500: the page to fetch, from 1.
struct CMD_TASK_LISTCS {
    PROTO_RECORD(CMD_TASK_LISTCS)
    int16_t page;
    template <class V>
    void Fields(V& v) {
        v(page);
    }
};

// 500: one page of tasks.
struct CMD_TASK_LISTSC {
    PROTO_RECORD(CMD_TASK_LISTSC)
    PageBreakPara paging;
    List<OneTask, 6> tasks;
    template <class V>
    void Fields(V& v) {
        v(paging);
        v(tasks);
    }
};

// 501: collect a finished task's reward.
struct CMD_GET_TASK_AWARDCS {
    PROTO_RECORD(CMD_GET_TASK_AWARDCS)
    int16_t taskId;
    template <class V>
    void Fields(V& v) {
        v(taskId);
    }
};

// 501: the task whose reward was paid.
struct CMD_GET_TASK_AWARDSC {
    PROTO_RECORD(CMD_GET_TASK_AWARDSC)
    int16_t taskId;
    template <class V>
    void Fields(V& v) {
        v(taskId);
    }
};

// 1611: points exchange with a partner account; the texts go out with their terminating zero counted.
struct CMD_SHANXI_POINTS_EXCHANGECS {
    PROTO_RECORD(CMD_SHANXI_POINTS_EXCHANGECS)
    Text<136> dialogText;
    Text<128> account;
    Text<64> passwordDigest;  // MD5, uppercase hexadecimal
    template <class V>
    void Fields(V& v) {
        v(dialogText);
        v(account);
        v(passwordDigest);
    }
};

// 1611: 0 is success.
struct CMD_SHANXI_POINTS_EXCHANGESC {
    PROTO_RECORD(CMD_SHANXI_POINTS_EXCHANGESC)
    uint8_t result;
    Text<136> text2;
    Text<128> text3;
    int32_t value4;
    template <class V>
    void Fields(V& v) {
        v(result);
        v(text2);
        v(text3);
        v(value4);
    }
};

// 1920: money exchange in or out; neither filled nor read by the client.
struct CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS {
    PROTO_RECORD(CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS)
    uint8_t value1;
    int32_t value2;
    List<OptionPara, 10> options;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(value2);
        v(options);
    }
};

// 1920: neither read by the client.
struct CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC {
    PROTO_RECORD(CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC)
    uint8_t byte1;
    uint8_t byte2;
    int32_t value3;
    Text<256> text4;
    int64_t value5;
    int64_t value6;
    List<OptionPara, 10> options;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(byte2);
        v(value3);
        v(text4);
        v(value5);
        v(value6);
        v(options);
    }
};

using SlotRoundTaskClasses =
    ProtoCodec::ClassList<SlotBaseData, SlotRoundData, OneTask, CMD_CAN_BEGIN_SLOTCS, CMD_CAN_BEGIN_SLOTSC,
                          CMD_DO_SLOTROUND_BEGINSC, CMD_DO_SLOTROUND_ENDCS, CMD_NOTIFY_SLOTTABDATASC,
                          CMD_TASK_LISTCS, CMD_TASK_LISTSC, CMD_GET_TASK_AWARDCS, CMD_GET_TASK_AWARDSC,
                          CMD_SHANXI_POINTS_EXCHANGECS, CMD_SHANXI_POINTS_EXCHANGESC,
                          CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS, CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC>;

}  // namespace CSProto
