// CSProto messages of the hundred-player bull-fight room (Bull, 1701-1713). The banker record and the
// banker-queue answers have the shapes of the light-ring rooms (proto/msg/Banker.h); the round state,
// the round end, the bets and the refresh are the room's own. No field of the block is version-gated.
#pragma once

#include "proto/msg/Banker.h"
#include "proto/msg/Rank.h"
#include "proto/msg/Records.h"

namespace CSProto {

// ---- records -----------------------------------------------------------------------------------

// A banker or applicant; player id 0 is the system banker.
struct BullBanker : BankerFields<0> {
    PROTO_RECORD(BullBanker)
};

// The outcome of one round: one byte per betting area in area order, non-zero when the area's hand
// beat the banker's.
struct BullResult {
    PROTO_RECORD(BullResult)
    Bytes<5> outcome;
    template <class V>
    void Fields(V& v) {
        v(outcome);
    }
};

// The room's round state.
struct BullAllData {
    PROTO_RECORD(BullAllData)
    uint32_t roundIndex;
    uint8_t stage;  // 1 betting, 6 betting closed, 7 waiting for the deal, 8 the deal, 9 closing
    uint8_t secondsLeft;
    List<BullResult, 10> trend;  // newest first
    List<PROPERTY, 4> poolBets;  // type = area id 0-3, value = all players' stake
    BullBanker banker;           // always present
    template <class V>
    void Fields(V& v) {
        v(roundIndex);
        v(stage);
        v(secondsLeft);
        v(trend);
        v(poolBets);
        v(banker);
    }
};

// The banker report of a round end; the banker's round result is in the round end itself.
struct BullRoundBankerSwitch {
    PROTO_RECORD(BullRoundBankerSwitch)
    uint8_t kind;        // 0 nothing, 1 the banker's result, 2 a new banker, 3 and 4 the banker hands over
    uint8_t bankrupt;    // kind 3 or 4
    uint8_t spare;       // kind 3 or 4
    int64_t termResult;  // kind 3 or 4: the banker's result over the term
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(bankrupt, IfIn(kind, {3, 4}));
        v(spare, IfIn(kind, {3, 4}));
        v(termResult, IfIn(kind, {3, 4}));
    }
};

// ---- commands ----------------------------------------------------------------------------------

struct CMD_BULL_ENTERDATASC {
    PROTO_RECORD(CMD_BULL_ENTERDATASC)
    uint16_t mapId;
    int32_t room;
    int32_t spare1;
    BullAllData state;
    int32_t ownTotal;
    List<PROPERTY, 4> ownBets;
    int32_t spare2;
    uint8_t spare3;
    uint8_t bettingAllowed;
    int8_t queuePosition;  // below 1 when not queued
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(room);
        v(spare1);
        v(state);
        v(ownTotal);
        v(ownBets);
        v(spare2);
        v(spare3);
        v(bettingAllowed);
        v(queuePosition);
    }
};

struct CMD_BULL_ROUND_ENDSC {
    PROTO_RECORD(CMD_BULL_ROUND_ENDSC)
    BullAllData state;              // the next round: its index is the ended round's plus 1
    Bytes<25> cards;                // five per hand, hand after hand
    Bytes<5> handTypes;             // one per hand; the number of hands is its length
    List<PROPERTY, 4> areaResults;  // type = multiplier, value = the player's win or loss on the area
    int64_t bankerResult;
    int64_t ownResult;
    int64_t termSecondAmount;
    BullRoundBankerSwitch bankerReport;
    int32_t spare1;
    int32_t spare2;
    Text<256> bigWinnerPortraitUrl;
    Text<21> bigWinnerNickname;
    int64_t bigWinnerWinnings;  // the big-winner panel shows only when above 0
    int16_t bigWinnerVipLevel;
    template <class V>
    void Fields(V& v) {
        v(state);
        v(cards);
        v(handTypes);
        v(areaResults);
        v(bankerResult);
        v(ownResult);
        v(termSecondAmount);
        v(bankerReport);
        v(spare1);
        v(spare2);
        v(bigWinnerPortraitUrl);
        v(bigWinnerNickname);
        v(bigWinnerWinnings);
        v(bigWinnerVipLevel);
    }
};

// One batch of the player's stakes: type = area id 0-3, value = the whole stake on that area.
struct CMD_BULL_BET_ONCS {
    PROTO_RECORD(CMD_BULL_BET_ONCS)
    List<PROPERTY, 4> bets;
    uint8_t betUnit;  // index of the selected chip, from 0
    uint32_t roundIndex;
    template <class V>
    void Fields(V& v) {
        v(bets);
        v(betUnit);
        v(roundIndex);
    }
};

struct CMD_BULL_BET_ONSC {
    PROTO_RECORD(CMD_BULL_BET_ONSC)
    uint32_t roundIndex;
    uint8_t result;
    List<PROPERTY, 4> ownBets;
    int32_t ownTotal;
    template <class V>
    void Fields(V& v) {
        v(roundIndex);
        v(result);
        v(ownBets);
        v(ownTotal);
    }
};

struct CMD_BULL_SIGNUP_BANKERSC : SignupBankerFields {
    PROTO_RECORD(CMD_BULL_SIGNUP_BANKERSC)
};

struct CMD_BULL_QUIT_BANKERSC : QuitBankerFields {
    PROTO_RECORD(CMD_BULL_QUIT_BANKERSC)
};

// The banker queue, with the player's own position in it.
struct CMD_BULL_CURBANKERLISTSC {
    PROTO_RECORD(CMD_BULL_CURBANKERLISTSC)
    List<BullBanker, 10> queue;
    int8_t queuePosition;  // below 1 when not queued
    template <class V>
    void Fields(V& v) {
        v(queue);
        v(queuePosition);
    }
};

struct CMD_BULL_REFRESHDATASC {
    PROTO_RECORD(CMD_BULL_REFRESHDATASC)
    uint8_t stage;
    List<PROPERTY, 4> poolBets;
    int32_t spare;
    uint32_t roundIndex;
    template <class V>
    void Fields(V& v) {
        v(stage);
        v(poolBets);
        v(spare);
        v(roundIndex);
    }
};

struct CMD_BULL_UPDATE_CURBANKERSC : CurrentBankerFields<BullBanker> {
    PROTO_RECORD(CMD_BULL_UPDATE_CURBANKERSC)
};

struct CMD_BULL_BIGWINNERRANKSC {
    PROTO_RECORD(CMD_BULL_BIGWINNERRANKSC)
    List<OneRankData, 10> winners;
    template <class V>
    void Fields(V& v) {
        v(winners);
    }
};

struct CMD_BULL_UPDATE_BANKER_STATSC : BankerStatFields {
    PROTO_RECORD(CMD_BULL_UPDATE_BANKER_STATSC)
};

struct CMD_BULL_ROUND_STARTSC {
    PROTO_RECORD(CMD_BULL_ROUND_STARTSC)
    int32_t value;
    uint8_t byte1;
    uint8_t byte2;
    template <class V>
    void Fields(V& v) {
        v(value);
        v(byte1);
        v(byte2);
    }
};

struct CMD_BULL_REFRESH_SELF_BETSC {
    PROTO_RECORD(CMD_BULL_REFRESH_SELF_BETSC)
    int32_t ownTotal;
    List<PROPERTY, 4> ownBets;
    int32_t spare;
    template <class V>
    void Fields(V& v) {
        v(ownTotal);
        v(ownBets);
        v(spare);
    }
};

// ---- registry ----------------------------------------------------------------------------------

using BullFightClasses =
    ProtoCodec::ClassList<BullBanker, BullResult, BullAllData, BullRoundBankerSwitch, CMD_BULL_ENTERDATASC,
                          CMD_BULL_ROUND_ENDSC, CMD_BULL_BET_ONCS, CMD_BULL_BET_ONSC,
                          CMD_BULL_SIGNUP_BANKERSC, CMD_BULL_QUIT_BANKERSC, CMD_BULL_CURBANKERLISTSC,
                          CMD_BULL_REFRESHDATASC, CMD_BULL_UPDATE_CURBANKERSC, CMD_BULL_BIGWINNERRANKSC,
                          CMD_BULL_UPDATE_BANKER_STATSC, CMD_BULL_ROUND_STARTSC, CMD_BULL_REFRESH_SELF_BETSC>;

}  // namespace CSProto
