// CSProto messages of the big-wheel room (Lottery, 600-607): the round state, its refresh, bets, the
// round end, the hero rank, the paged online-player list and the room's chat record.
// Area and result ids are the server's: bet areas 1-6 and 8, results 1-10 (8, 9, 10 the windmill).
#pragma once

#include "proto/msg/Rank.h"
#include "proto/msg/Records.h"

namespace CSProto {

// ---- records -----------------------------------------------------------------------------------

// The round state.
struct LotteryAllData {
    PROTO_RECORD(LotteryAllData)
    uint32_t roundId;
    uint8_t status;  // 1 betting
    int64_t prizePool;
    int16_t happiness;  // hundredths
    uint8_t countdown;  // status 1: seconds left to bet
    Bytes<6> resultHistory;
    int32_t red7Seconds;  // seconds since the last red 7
    uint8_t windmillProgress;
    template <class V>
    void Fields(V& v) {
        v(roundId);
        v(status);
        v(prizePool);
        v(happiness);
        v(countdown, IfEq(status, 1));
        v(resultHistory);
        v(red7Seconds);
        v(windmillProgress);
    }
};

// The state refresh.
struct LotteryTimerData {
    PROTO_RECORD(LotteryTimerData)
    uint8_t status;
    int64_t prizePool;
    int32_t value;
    template <class V>
    void Fields(V& v) {
        v(status);
        v(prizePool);
        v(value, Since{11});
    }
};

// One player of the online list.
struct OneOnlineAcc {
    PROTO_RECORD(OneOnlineAcc)
    Text<21> nickname;
    int16_t value;
    int16_t vipLevel;  // 0 hides the badge
    uint8_t portraitId;
    uint8_t spare;
    template <class V>
    void Fields(V& v) {
        v(nickname);
        v(value);
        v(vipLevel);
        v(portraitId);
        v(spare);
    }
};

// ---- commands ----------------------------------------------------------------------------------

// The bets gathered since the last send: type = area id, value = the whole stake in bet units.
struct CMD_LOTTERY_BET_ONCS {
    PROTO_RECORD(CMD_LOTTERY_BET_ONCS)
    uint8_t betUnit;  // index of the selected chip level
    List<PROPERTY, 10> bets;
    uint32_t roundId;
    template <class V>
    void Fields(V& v) {
        v(betUnit);
        v(bets);
        v(roundId, Since{11});
    }
};

struct CMD_LOTTERY_BET_ONSC {
    PROTO_RECORD(CMD_LOTTERY_BET_ONSC)
    int32_t value;
    int32_t betTotal;
    template <class V>
    void Fields(V& v) {
        v(value);
        v(betTotal);
    }
};

// The enter answer.
struct CMD_LOTTERY_ENTERSC {
    PROTO_RECORD(CMD_LOTTERY_ENTERSC)
    uint16_t mapId;
    int32_t roomId;  // sent back in CMD_SCENE_ONLINELIST_PAGECS
    int32_t value1;
    LotteryAllData round;
    int32_t value2;
    List<PROPERTY, 10> ownBets;
    uint8_t lastBetUnit;  // 0 leaves the scene's default
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(roomId);
        v(value1);
        v(round);
        v(value2);
        v(ownBets);
        v(lastBetUnit, Since{5});
    }
};

struct CMD_LOTTERY_REFRESHDATASC {
    PROTO_RECORD(CMD_LOTTERY_REFRESHDATASC)
    LotteryTimerData data;
    template <class V>
    void Fields(V& v) {
        v(data);
    }
};

struct CMD_LOTTERY_ROUND_ENDSC {
    PROTO_RECORD(CMD_LOTTERY_ROUND_ENDSC)
    LotteryAllData round;  // the round that ended
    uint8_t result;        // 1-10
    uint8_t windmillStep;  // used when the result is 8, 9 or 10
    int32_t winnings;
    template <class V>
    void Fields(V& v) {
        v(round);
        v(result);
        v(windmillStep);
        v(winnings);
    }
};

// The room's big winners.
struct CMD_LOTTERY_HERORANKSC {
    PROTO_RECORD(CMD_LOTTERY_HERORANKSC)
    List<OneRankData, 10> heroes;
    template <class V>
    void Fields(V& v) {
        v(heroes);
    }
};

struct CMD_SCENE_ONLINELIST_PAGECS {
    PROTO_RECORD(CMD_SCENE_ONLINELIST_PAGECS)
    int32_t roomId;
    int16_t page;  // from 1
    template <class V>
    void Fields(V& v) {
        v(roomId);
        v(page);
    }
};

struct CMD_SCENE_ONLINELIST_PAGESC {
    PROTO_RECORD(CMD_SCENE_ONLINELIST_PAGESC)
    PageBreakPara paging;
    List<OneOnlineAcc, 8> players;
    int32_t value;
    template <class V>
    void Fields(V& v) {
        v(paging);
        v(players);
        v(value, Since{3});
    }
};

// The server's statement of the player's bets after a failed bet request.
struct CMD_LOTTERY_REFRESH_SELF_BETSC {
    PROTO_RECORD(CMD_LOTTERY_REFRESH_SELF_BETSC)
    int64_t value1;
    int32_t value2;
    List<PROPERTY, 10> ownBets;
    uint32_t roundId;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(value2);
        v(ownBets);
        v(roundId, Since{11});
    }
};

struct CMD_LOTTERY_HISTORY_CHATMSGSC {
    PROTO_RECORD(CMD_LOTTERY_HISTORY_CHATMSGSC)
    List<OneChatHisMsg, 10> lines;
    template <class V>
    void Fields(V& v) {
        v(lines);
    }
};

// ---- registry ----------------------------------------------------------------------------------

using BigWheelClasses =
    ProtoCodec::ClassList<LotteryAllData, LotteryTimerData, OneOnlineAcc, CMD_LOTTERY_BET_ONCS,
                          CMD_LOTTERY_BET_ONSC, CMD_LOTTERY_ENTERSC, CMD_LOTTERY_REFRESHDATASC,
                          CMD_LOTTERY_ROUND_ENDSC, CMD_LOTTERY_HERORANKSC, CMD_SCENE_ONLINELIST_PAGECS,
                          CMD_SCENE_ONLINELIST_PAGESC, CMD_LOTTERY_REFRESH_SELF_BETSC,
                          CMD_LOTTERY_HISTORY_CHATMSGSC>;

}  // namespace CSProto
