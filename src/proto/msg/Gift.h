// CSProto gift, prize-draw and money-tree messages: the online-time and consecutive-login gifts, the
// hall's lucky draw, the money tree, the rating gift, the limited-sale advert, the fishing-hall version
// gift and the coin-throw notice. Most requests of these features are bare heads (no class here).
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// 902: the answer to the online-gift claim.
struct CMD_GET_ONLINETIME_GIFTSC {
    PROTO_RECORD(CMD_GET_ONLINETIME_GIFTSC)
    uint16_t coinsGained;
    OnlineGiftPara nextGift;
    OnlineGiftPara giftAfterNext;
    template <class V>
    void Fields(V& v) {
        v(coinsGained);
        v(nextGift);
        v(giftAfterNext, Since{10});
    }
};

// 925: the online-gift timers, pushed by the server.
struct CMD_REFRESH_CUR_ONLINETIME_GIFTSC {
    PROTO_RECORD(CMD_REFRESH_CUR_ONLINETIME_GIFTSC)
    OnlineGiftPara nextGift;
    OnlineGiftPara giftAfterNext;
    template <class V>
    void Fields(V& v) {
        v(nextGift);
        v(giftAfterNext, Since{10});
    }
};

// 905: the consecutive-login state, pushed by the server.
struct CMD_CONLOGIN_GIFTSC {
    PROTO_RECORD(CMD_CONLOGIN_GIFTSC)
    uint8_t conLoginDays;
    uint8_t giftAvailable;  // non-zero: the day's gift can be claimed
    template <class V>
    void Fields(V& v) {
        v(conLoginDays);
        v(giftAvailable);
    }
};

// 1610: the answer to the consecutive-login claim.
struct CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC {
    PROTO_RECORD(CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC)
    uint8_t result;  // 0: granted
    template <class V>
    void Fields(V& v) {
        v(result);
    }
};

// 909: a coin-throw notice; the client does not use it.
struct CMD_NOTIFY_THROWUP_GOLDSC {
    PROTO_RECORD(CMD_NOTIFY_THROWUP_GOLDSC)
    int16_t amount;
    template <class V>
    void Fields(V& v) {
        v(amount);
    }
};

// 915: the prize-draw state.
struct CMD_PRIZEDRAW_CURINFOSC {
    PROTO_RECORD(CMD_PRIZEDRAW_CURINFOSC)
    int32_t costPerDraw;
    int32_t drawsLeft;
    List<PROPERTY, 20> drawHistory;  // newest first
    int32_t totalDraws;
    template <class V>
    void Fields(V& v) {
        v(costPerDraw);
        v(drawsLeft);
        v(drawHistory);
        v(totalDraws, Since{10});
    }
};

// 916: the answer to one draw; the prize travels only when the draw succeeded.
struct CMD_PLAY_PRIZEDRAWSC {
    PROTO_RECORD(CMD_PLAY_PRIZEDRAWSC)
    uint8_t result;  // 1: success
    PROPERTY prize;
    template <class V>
    void Fields(V& v) {
        v(result);
        v(prize, IfEq(result, 1));
    }
};

// 917: the money-tree state.
struct CMD_QUERY_MONEYTREESC {
    PROTO_RECORD(CMD_QUERY_MONEYTREESC)
    uint8_t treeActive;  // 1: the tree grows for this player
    int32_t level;
    int32_t coinsGrown;
    int32_t capacity;
    int32_t coinsLeft;
    int64_t value6;
    template <class V>
    void Fields(V& v) {
        v(treeActive);
        v(level);
        v(coinsGrown);
        v(capacity);
        v(coinsLeft, Since{31});
        v(value6, Since{33});
    }
};

// 918: the answer to a gather.
struct CMD_GATHER_MONEYTREESC {
    PROTO_RECORD(CMD_GATHER_MONEYTREESC)
    int32_t coinsGathered;
    int32_t level;
    int32_t coinsLeft;
    template <class V>
    void Fields(V& v) {
        v(coinsGathered);
        v(level, Since{31});
        v(coinsLeft, Since{31});
    }
};

// 922: the advert of a limited-sale package.
struct CMD_ADV_ALIPAY_GIFTPKGSC {
    PROTO_RECORD(CMD_ADV_ALIPAY_GIFTPKGSC)
    int32_t goodsId;
    template <class V>
    void Fields(V& v) {
        v(goodsId);
    }
};

// 929: the rating state; the client does not use it.
struct CMD_APPSTORE_REPUTATION_STATESC {
    PROTO_RECORD(CMD_APPSTORE_REPUTATION_STATESC)
    uint8_t ratingState;
    template <class V>
    void Fields(V& v) {
        v(ratingState);
    }
};

// 930: the player went to the app store's rating page.
struct CMD_WRITE_APPSTORE_REPUTATIONCS {
    PROTO_RECORD(CMD_WRITE_APPSTORE_REPUTATIONCS)
    uint8_t ratingState;
    template <class V>
    void Fields(V& v) {
        v(ratingState);
    }
};

// 932: the answer to the rating-gift claim.
struct CMD_GET_APPSTORE_REPUTATION_GIFTSC {
    PROTO_RECORD(CMD_GET_APPSTORE_REPUTATION_GIFTSC)
    int32_t coinsGained;
    template <class V>
    void Fields(V& v) {
        v(coinsGained);
    }
};

// 2300: the answer to the fishing-hall version gift claim.
struct CMD_GET_BUYUHALL_VERSION_GIFTSC {
    PROTO_RECORD(CMD_GET_BUYUHALL_VERSION_GIFTSC)
    uint8_t result;  // 0: granted
    int64_t coinsGained;
    int64_t value3;
    template <class V>
    void Fields(V& v) {
        v(result);
        v(coinsGained);
        v(value3);
    }
};

using GiftClasses =
    ProtoCodec::ClassList<CMD_GET_ONLINETIME_GIFTSC, CMD_REFRESH_CUR_ONLINETIME_GIFTSC, CMD_CONLOGIN_GIFTSC,
                          CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC, CMD_NOTIFY_THROWUP_GOLDSC,
                          CMD_PRIZEDRAW_CURINFOSC, CMD_PLAY_PRIZEDRAWSC, CMD_QUERY_MONEYTREESC,
                          CMD_GATHER_MONEYTREESC, CMD_ADV_ALIPAY_GIFTPKGSC, CMD_APPSTORE_REPUTATION_STATESC,
                          CMD_WRITE_APPSTORE_REPUTATIONCS, CMD_GET_APPSTORE_REPUTATION_GIFTSC,
                          CMD_GET_BUYUHALL_VERSION_GIFTSC>;

}  // namespace CSProto
