// CSProto payment and order messages: the pay centre's orders, payment reports and confirmations,
// prepaid-card payments, store receipts, the server's charge notices and the charge platforms to hide.
// Option lists carry OptionPara records (key, text of at most 3072 bytes).
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// The charge platform of the app store's in-app purchase.
inline constexpr int32_t kAppStoreChargePlatform = 156;

// 1601: asks the pay centre for an order.
struct CMD_PAYCENTER_GEN_ORDERCS {
    PROTO_RECORD(CMD_PAYCENTER_GEN_ORDERCS)
    int32_t chargePlatform;
    Text<512> pluginAppId;
    int32_t goodsId;
    Text<10> channelCode;
    List<OptionPara, 10> options;
    template <class V>
    void Fields(V& v) {
        v(chargePlatform);
        v(pluginAppId);
        v(goodsId);
        v(channelCode);
        v(options);
    }
};

// 1601: the order issued by the pay centre.
struct CMD_PAYCENTER_GEN_ORDERSC {
    PROTO_RECORD(CMD_PAYCENTER_GEN_ORDERSC)
    int32_t chargePlatform;
    Text<512> pluginAppId;
    Text<136> payCode;
    Text<256> innerOrderId;
    Text<256> privateInfo;
    List<OptionPara, 10> options;
    int32_t goodsId;
    int32_t price;
    uint8_t stop;  // not 0: the client does not go on with this order
    template <class V>
    void Fields(V& v) {
        v(chargePlatform);
        v(pluginAppId);
        v(payCode);
        v(innerOrderId);
        v(privateInfo);
        v(options);
        v(goodsId);
        v(price);
        v(stop, Since{24});
    }
};

// 1602: reports a finished payment to the pay centre.
struct CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS {
    PROTO_RECORD(CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS)
    int32_t chargePlatform;
    Text<512> pluginAppId;
    int32_t goodsId;
    Text<512> outerOrderId;
    Text<256> innerOrderId;
    template <class V>
    void Fields(V& v) {
        v(chargePlatform);
        v(pluginAppId);
        v(goodsId);
        v(outerOrderId);
        v(innerOrderId);
    }
};

// 1603: the pay centre's confirmation that a charge was credited.
struct CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC {
    PROTO_RECORD(CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC)
    Text<512> text1;
    Text<256> text2;
    uint8_t kind;
    int32_t itemAmountA;
    int32_t itemAmountB;
    int32_t itemAmountC;
    int32_t rank;  // 0: no place
    int64_t coinFigure;
    int64_t coinsCredited;
    int32_t value10;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(text2);
        v(kind);
        v(itemAmountA);
        v(itemAmountB);
        v(itemAmountC);
        v(rank);
        v(coinFigure);
        v(coinsCredited);
        v(value10, Since{22});
    }
};

// 910: the server's charge notice.
struct CMD_NOTIFY_CHARGESUCCSC {
    PROTO_RECORD(CMD_NOTIFY_CHARGESUCCSC)
    Text<100> orderId;
    int32_t values[8];
    int64_t value10;
    int64_t coinsCredited;
    template <class V>
    void Fields(V& v) {
        v(orderId);
        for (int32_t& x : values) v(x, Since{8});
        v(value10, Since{8});
        v(coinsCredited, Since{9});
    }
};

// 1604: pays with a prepaid phone card; the card number and password travel scrambled with the
// inner order id (ScramblePrepaidCard).
struct CMD_PAYCENTER_PREPAID_CARD_DOPAYCS {
    PROTO_RECORD(CMD_PAYCENTER_PREPAID_CARD_DOPAYCS)
    uint8_t cardType;
    int32_t value2;  // 0 from the sender
    Text<128> cardNumber;
    Text<128> cardPassword;
    Text<256> innerOrderId;
    int32_t goodsId;
    Text<256> privateInfo;
    template <class V>
    void Fields(V& v) {
        v(cardType);
        v(value2);
        v(cardNumber);
        v(cardPassword);
        v(innerOrderId);
        v(goodsId);
        v(privateInfo);
    }
};

// XORs byte i of the card number and of the card password with byte i modulo L of the inner order id
// (L its length); applying it twice gives the plain texts back. With an empty order id nothing changes.
inline void ScramblePrepaidCard(CMD_PAYCENTER_PREPAID_CARD_DOPAYCS& req) {
    const unsigned keyLen = req.innerOrderId.len <= 256u ? req.innerOrderId.len : 256u;
    if (keyLen == 0) return;
    auto apply = [&](auto& text) {
        const unsigned n = text.len <= 128u ? text.len : 128u;
        for (unsigned i = 0; i < n; ++i)
            text.data[i] = static_cast<char>(text.data[i] ^ req.innerOrderId.data[i % keyLen]);
    };
    apply(req.cardNumber);
    apply(req.cardPassword);
}

// 1604: the card payment's result (0 success).
struct CMD_PAYCENTER_PREPAID_CARD_DOPAYSC {
    PROTO_RECORD(CMD_PAYCENTER_PREPAID_CARD_DOPAYSC)
    uint8_t result;
    template <class V>
    void Fields(V& v) {
        v(result);
    }
};

// 1801: hands an app-store receipt to the server for checking.
struct CMD_APPSTORE_PAYRECEPIT_VERIFYCS {
    PROTO_RECORD(CMD_APPSTORE_PAYRECEPIT_VERIFYCS)
    Text<256> order;
    int32_t type;
    Text<256> piText;
    Text<4096> receipt;
    Text<512> text5;  // left empty by the sender
    template <class V>
    void Fields(V& v) {
        v(order);
        v(type);
        v(piText);
        v(receipt);
        v(text5, Since{27});
    }
};

// 1801: the receipt check's answer; the client does not use it.
struct CMD_APPSTORE_PAYRECEPIT_VERIFYSC {
    PROTO_RECORD(CMD_APPSTORE_PAYRECEPIT_VERIFYSC)
    Text<256> text1;
    uint8_t byte2;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(byte2);
    }
};

// 933: the charge platforms whose pay plug-ins are to be hidden.
struct CMD_HIDDEN_CHARGE_PLATFORMSC {
    PROTO_RECORD(CMD_HIDDEN_CHARGE_PLATFORMSC)
    Numbers<int32_t, 256> platforms;
    template <class V>
    void Fields(V& v) {
        v(platforms);
    }
};

// 907: a charge notice from the client; no sender fills it.
struct CMD_NOTIFY_CHARGE_SUCCCS {
    PROTO_RECORD(CMD_NOTIFY_CHARGE_SUCCCS)
    Text<20> text1;
    Text<300> text2;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(text2);
    }
};

// 923: the start of a charge; no sender fills it.
struct CMD_NOTIFY_BEGIN_CHARGECS {
    PROTO_RECORD(CMD_NOTIFY_BEGIN_CHARGECS)
    int32_t value1;
    template <class V>
    void Fields(V& v) {
        v(value1);
    }
};

using PayClasses = ProtoCodec::ClassList<
    CMD_PAYCENTER_GEN_ORDERCS, CMD_PAYCENTER_GEN_ORDERSC, CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS,
    CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC, CMD_NOTIFY_CHARGESUCCSC, CMD_PAYCENTER_PREPAID_CARD_DOPAYCS,
    CMD_PAYCENTER_PREPAID_CARD_DOPAYSC, CMD_APPSTORE_PAYRECEPIT_VERIFYCS, CMD_APPSTORE_PAYRECEPIT_VERIFYSC,
    CMD_HIDDEN_CHARGE_PLATFORMSC, CMD_NOTIFY_CHARGE_SUCCCS, CMD_NOTIFY_BEGIN_CHARGECS>;

}  // namespace CSProto
