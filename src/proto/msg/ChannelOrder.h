// CSProto order messages of individual pay channels (VIVO, UNICOM, LENOVO), the general shop order and
// the shop purchase check. The client neither fills nor reads them; they are carried by the packet
// unions like any other command, so their fields are named by position.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// 1301
struct CMD_VIVO_GEN_ORDERCS {
    PROTO_RECORD(CMD_VIVO_GEN_ORDERCS)
    Text<256> text1;
    Text<136> text2;
    Text<10> text3;
    Text<128> text4;
    Text<256> text5;
    // V is left open, so this one list serves whatever visitor is passed in; v is taken by
    // reference, so state the visitor keeps carries on from one field to the next.
    template <class V>
    void Fields(V& v) {
        // The order of these calls, not of the declarations, is the order a visitor meets the
        // fields. For one that works in sequence, swapping two calls moves data into the wrong
        // member.
        v(text1);
        v(text2);
        v(text3);
        v(text4);
        v(text5);
    }
};

// 1301
struct CMD_VIVO_GEN_ORDERSC {
    // Numbering restarts in each struct, so equal names do not pair up: text1 is Text<256> in the
    // request but Text<136> here, where the request has that size in text2.
    PROTO_RECORD(CMD_VIVO_GEN_ORDERSC)
    Text<136> text1;
    Text<256> text2;
    Text<256> text3;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(text2);
        v(text3);
    }
};

// 1303
struct CMD_CHECK_MALLBUYCS {
    PROTO_RECORD(CMD_CHECK_MALLBUYCS)
    Text<136> text1;
    int32_t number1;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(number1);
    }
};

// 1303
struct CMD_CHECK_MALLBUYSC {
    PROTO_RECORD(CMD_CHECK_MALLBUYSC)
    uint8_t byte1;
    Text<136> text1;
    int32_t number1;
    template <class V>
    void Fields(V& v) {
        // byte1 goes first, so the two fields laid out as in the request come one position later
        // here.
        v(byte1);
        v(text1);
        v(number1);
    }
};

// 1304
struct CMD_UNICOM_GEN_ORDERCS {
    // The 255 sizes differ from the 256 used by the VIVO pair; Text<255> and Text<256> are
    // distinct types, so keep each as it stands.
    PROTO_RECORD(CMD_UNICOM_GEN_ORDERCS)
    Text<255> text1;
    Text<255> text2;
    Text<136> text3;
    Text<10> text4;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(text2);
        v(text3);
        v(text4);
    }
};

// 1304
struct CMD_UNICOM_GEN_ORDERSC {
    PROTO_RECORD(CMD_UNICOM_GEN_ORDERSC)
    Text<136> text1;
    Text<255> text2;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(text2);
    }
};

// 1305
struct CMD_LENOVO_GEN_ORDERCS {
    PROTO_RECORD(CMD_LENOVO_GEN_ORDERCS)
    Text<255> text1;
    Text<136> text2;
    Text<10> text3;
    template <class V>
    void Fields(V& v) {
        // No call carries a condition such as Since or IfIn, so all three fields are visited every
        // time, even when empty.
        v(text1);
        v(text2);
        v(text3);
    }
};

// 1305
struct CMD_LENOVO_GEN_ORDERSC {
    PROTO_RECORD(CMD_LENOVO_GEN_ORDERSC)
    Text<136> text1;
    Text<50> text2;
    Text<128> text3;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(text2);
        v(text3);
    }
};

// 1306
struct CMD_COMM_MALL_GEN_ORDERCS {
    PROTO_RECORD(CMD_COMM_MALL_GEN_ORDERCS)
    int32_t number1;
    Text<512> text1;
    Text<136> text2;
    Text<10> text3;
    Text<512> text4;
    Text<512> text5;
    int64_t number2;
    int64_t number3;
    template <class V>
    void Fields(V& v) {
        // Names count per kind, not per position: number2 is the seventh field visited here, after
        // number1 and five texts.
        v(number1);
        v(text1);
        v(text2);
        v(text3);
        v(text4);
        v(text5);
        v(number2);
        v(number3);
    }
};

// 1306
struct CMD_COMM_MALL_GEN_ORDERSC {
    PROTO_RECORD(CMD_COMM_MALL_GEN_ORDERSC)
    int32_t number1;
    Text<512> text1;
    Text<136> text2;
    Text<256> text3;
    Text<256> text4;
    Text<512> text5;
    Text<512> text6;
    int64_t number2;
    int64_t number3;
    template <class V>
    void Fields(V& v) {
        v(number1);
        v(text1);
        v(text2);
        // The layouts part here: the first three fields match the request's types, but text3 is
        // Text<256> against Text<10>, and with one text more number2 comes eighth.
        v(text3);
        v(text4);
        v(text5);
        v(text6);
        v(number2);
        v(number3);
    }
};

using ChannelOrderClasses =
    ProtoCodec::ClassList<CMD_VIVO_GEN_ORDERCS, CMD_VIVO_GEN_ORDERSC, CMD_CHECK_MALLBUYCS,
                          CMD_CHECK_MALLBUYSC, CMD_UNICOM_GEN_ORDERCS, CMD_UNICOM_GEN_ORDERSC,
                          CMD_LENOVO_GEN_ORDERCS, CMD_LENOVO_GEN_ORDERSC, CMD_COMM_MALL_GEN_ORDERCS,
                          CMD_COMM_MALL_GEN_ORDERSC>;

}  // namespace CSProto
