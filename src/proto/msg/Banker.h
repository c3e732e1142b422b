// CSProto banker-game messages of the three light-ring rooms: the fruit machine (Velkora, 700-710),
// the shark ring (Shark, 800-811) and the car-badge ring (Car, 1000-1012). The rooms share one schema;
// the shapes they have in common are written once below as field templates, each room's class names
// them with its own capacities. The bull-fight room reuses the banker shapes (proto/msg/BullFight.h).
#pragma once

#include "proto/msg/Rank.h"
#include "proto/msg/Records.h"

namespace CSProto {

// Area ids on the wire (the type of each stake PROPERTY): fruit machine 31-38, shark ring 51-62,
// car-badge ring 71-78. Bet lists carry the whole stake per area.

// Banker state of the player, an 8-bit value in several answers.
enum : uint8_t {
    kBankerStateNone = 0,
    kBankerStateQueued = 1,
    kBankerStateBanker = 2,
};

// ---- shapes shared by the rooms ----------------------------------------------------------------

// The bets of all players per area: type = area id, value = the whole stake on that area.
template <unsigned Areas>
struct PoolBetDetailFields {
    List<PROPERTY, Areas> areaTotals;
    template <class V>
    void Fields(V& v) {
        v(areaTotals);
    }
};

// One banker or banker applicant. PortraitSince > 0 gates the portrait by protocol version.
template <int32_t PortraitSince>
struct BankerFields {
    uint32_t playerId;  // the player's object id; 0 for the system banker where a room has one
    int16_t spare1;
    int16_t vipLevel;
    Text<21> nickname;
    uint8_t spare2;
    uint8_t spare3;
    uint8_t roundsLeft;  // banker rounds left in the term
    int64_t coins;
    Text<256> portraitUrl;
    template <class V>
    void Fields(V& v) {
        v(playerId);
        v(spare1);
        v(vipLevel);
        v(nickname);
        v(spare2);
        v(spare3);
        v(roundsLeft);
        v(coins);
        if constexpr (PortraitSince > 0)
            v(portraitUrl, Since{PortraitSince});
        else
            v(portraitUrl);
    }
};

// The banker report of a round end.
struct RoundBankerSwitchFields {
    // 0 nothing, 1 the banker's round result, 2 a new banker, 3 the banker leaves early,
    // 4 the banker hands over to the next in the queue; other values are carried.
    uint8_t kind;
    int64_t roundResult;       // kind != 0: the banker's win (> 0) or loss (< 0) in the round
    int64_t termResult;        // kind 3 or 4: the banker's result over the whole term
    int64_t termSecondAmount;  // kind 3 or 4: shown beside a winning term result
    uint8_t bankrupt;          // kind 3 or 4
    uint8_t showTerm;          // kind 3 or 4: the notices add the term result
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(roundResult, IfNe(kind, 0));
        v(termResult, IfIn(kind, {3, 4}));
        v(termSecondAmount, IfIn(kind, {3, 4}));
        v(bankrupt, IfIn(kind, {3, 4}));
        v(showTerm, IfIn(kind, {3, 4}));
    }
};

// One batch of the player's bets: type = area id, value = the whole stake on that area.
template <unsigned Areas>
struct BetOnRequestFields {
    uint8_t betUnit;  // index of the selected chip
    List<PROPERTY, Areas> bets;
    uint32_t roundIndex;
    template <class V>
    void Fields(V& v) {
        v(betUnit);
        v(bets);
        v(roundIndex, Since{11});
    }
};

// The answer to a bet.
struct BetOnAnswerFields {
    int32_t result;
    int32_t ownTotal;  // the player's total stake in the round
    template <class V>
    void Fields(V& v) {
        v(result);
        v(ownTotal);
    }
};

// The player's own bets.
template <unsigned Areas>
struct SelfBetFields {
    int32_t spare;
    int32_t ownTotal;
    List<PROPERTY, Areas> ownBets;
    uint32_t roundIndex;
    template <class V>
    void Fields(V& v) {
        v(spare);
        v(ownTotal);
        v(ownBets);
        v(roundIndex, Since{11});
    }
};

// The answer to a banker sign-up, with a text for the player.
struct SignupBankerFields {
    int16_t queuePosition;
    uint8_t bankerState;
    Text<256> message;  // shown as a toast
    template <class V>
    void Fields(V& v) {
        v(queuePosition);
        v(bankerState);
        v(message);
    }
};

// The player's banker state after leaving the queue or the banker seat.
struct QuitBankerFields {
    uint8_t bankerState;
    template <class V>
    void Fields(V& v) {
        v(bankerState);
    }
};

// The player's banker state and queue position.
struct BankerStatFields {
    uint8_t bankerState;
    int16_t queuePosition;
    template <class V>
    void Fields(V& v) {
        v(bankerState);
        v(queuePosition);
    }
};

// The head of the banker queue.
template <class Banker>
struct BankerQueueFields {
    List<Banker, 3> queue;
    template <class V>
    void Fields(V& v) {
        v(queue);
    }
};

// The current banker, when there is one.
template <class Banker>
struct CurrentBankerFields {
    uint8_t bankerPresent;
    Banker banker;  // only when bankerPresent != 0
    template <class V>
    void Fields(V& v) {
        v(bankerPresent);
        v(banker, IfNe(bankerPresent, 0));
    }
};

// The result the banker picks while the choice countdown runs (and its answer).
struct SetPrizeFields {
    uint8_t result;
    template <class V>
    void Fields(V& v) {
        v(result);
    }
};

// ---- fruit machine: records --------------------------------------------------------------------

struct VelkoraPoolBetDetail : PoolBetDetailFields<10> {
    PROTO_RECORD(VelkoraPoolBetDetail)
};

struct VelkoraBanker : BankerFields<6> {
    PROTO_RECORD(VelkoraBanker)
};

struct VelkoraRoundBankerSwitch : RoundBankerSwitchFields {
    PROTO_RECORD(VelkoraRoundBankerSwitch)
};

// The fruit machine's round state: it ends after the banker.
struct VelkoraAllData {
    PROTO_RECORD(VelkoraAllData)
    uint32_t roundIndex;
    uint8_t status;     // 1 betting
    uint8_t countdown;  // status 1: seconds left to bet
    Bytes<6> resultHistory;
    VelkoraPoolBetDetail poolBets;
    uint8_t bankerPresent;
    VelkoraBanker banker;  // only when bankerPresent != 0
    template <class V>
    void Fields(V& v) {
        v(roundIndex);
        v(status);
        v(countdown, IfEq(status, 1));
        v(resultHistory);
        v(poolBets);
        v(bankerPresent);
        v(banker, IfNe(bankerPresent, 0));
    }
};

struct VelkoraTimerData {
    PROTO_RECORD(VelkoraTimerData)
    uint8_t status;
    VelkoraPoolBetDetail poolBets;
    int32_t online;
    uint32_t roundIndex;
    template <class V>
    void Fields(V& v) {
        v(status);
        v(poolBets);
        v(online);
        v(roundIndex, Since{11});
    }
};

// ---- fruit machine: commands -------------------------------------------------------------------

struct CMD_VELKORA_BET_ONCS : BetOnRequestFields<10> {
    PROTO_RECORD(CMD_VELKORA_BET_ONCS)
};

struct CMD_VELKORA_BET_ONSC : BetOnAnswerFields {
    PROTO_RECORD(CMD_VELKORA_BET_ONSC)
};

struct CMD_VELKORA_ENTERDATASC {
    PROTO_RECORD(CMD_VELKORA_ENTERDATASC)
    uint16_t mapId;
    int32_t room;
    int32_t spare;
    VelkoraAllData state;
    int32_t ownTotal;
    List<PROPERTY, 10> ownBets;
    uint8_t bankerState;
    int32_t online;
    uint8_t betUnit;  // 0 leaves the scene's default
    uint8_t bettingAllowed;
    int32_t queuePosition;
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(room);
        v(spare);
        v(state);
        v(ownTotal);
        v(ownBets);
        v(bankerState);
        v(online);
        v(betUnit, Since{5});
        v(bettingAllowed, Since{26});
        v(queuePosition, Since{26});
    }
};

struct CMD_VELKORA_REFRESHDATASC {
    PROTO_RECORD(CMD_VELKORA_REFRESHDATASC)
    VelkoraTimerData data;
    template <class V>
    void Fields(V& v) {
        v(data);
    }
};

struct CMD_VELKORA_ROUND_ENDSC {
    PROTO_RECORD(CMD_VELKORA_ROUND_ENDSC)
    VelkoraAllData state;  // its round index is the round that ended
    uint8_t result;        // fruit result ids 21-28, 31-38, 40-45
    int32_t spare;
    VelkoraRoundBankerSwitch bankerReport;
    int32_t queuePosition;
    int64_t winnings;  // the player's winnings in the round
    template <class V>
    void Fields(V& v) {
        v(state);
        v(result);
        v(spare);
        v(bankerReport);
        v(queuePosition, Since{26});
        v(winnings, Since{29});
    }
};

struct CMD_VELKORA_REFRESH_SELF_BETSC : SelfBetFields<10> {
    PROTO_RECORD(CMD_VELKORA_REFRESH_SELF_BETSC)
};

struct CMD_VELKORA_SIGNUP_BANKERSC : SignupBankerFields {
    PROTO_RECORD(CMD_VELKORA_SIGNUP_BANKERSC)
};

struct CMD_VELKORA_QUIT_BANKERSC : QuitBankerFields {
    PROTO_RECORD(CMD_VELKORA_QUIT_BANKERSC)
};

struct CMD_VELKORA_UPDATE_BANKER_STATSC : BankerStatFields {
    PROTO_RECORD(CMD_VELKORA_UPDATE_BANKER_STATSC)
};

struct CMD_VELKORA_CURBANKERLISTSC : BankerQueueFields<VelkoraBanker> {
    PROTO_RECORD(CMD_VELKORA_CURBANKERLISTSC)
};

struct CMD_VELKORA_UPDATE_CURBANKERSC : CurrentBankerFields<VelkoraBanker> {
    PROTO_RECORD(CMD_VELKORA_UPDATE_CURBANKERSC)
};

// ---- shark ring: records -----------------------------------------------------------------------

struct SharkPoolBetDetail : PoolBetDetailFields<12> {
    PROTO_RECORD(SharkPoolBetDetail)
};

struct SharkBanker : BankerFields<0> {
    PROTO_RECORD(SharkBanker)
};

struct SharkRoundBankerSwitch : RoundBankerSwitchFields {
    PROTO_RECORD(SharkRoundBankerSwitch)
};

struct SharkAllData {
    PROTO_RECORD(SharkAllData)
    uint32_t roundIndex;
    uint8_t status;     // 1 betting
    uint8_t countdown;  // status 1: seconds left to bet
    Bytes<8> resultHistory;
    SharkPoolBetDetail poolBets;
    uint8_t bankerPresent;
    SharkBanker banker;       // only when bankerPresent != 0
    uint8_t choiceCountdown;  // status 1: seconds left for the banker's result choice
    int64_t poolCoins;        // jackpot pool
    int32_t poolRate;         // hundredths of a percent
    int32_t poolTime;         // seconds
    template <class V>
    void Fields(V& v) {
        v(roundIndex);
        v(status);
        v(countdown, IfEq(status, 1));
        v(resultHistory);
        v(poolBets);
        v(bankerPresent);
        v(banker, IfNe(bankerPresent, 0));
        v(choiceCountdown, IfEq(status, 1));
        v(poolCoins, Since{33});
        v(poolRate, Since{33});
        v(poolTime, Since{33});
    }
};

struct SharkTimerData {
    PROTO_RECORD(SharkTimerData)
    uint8_t status;
    SharkPoolBetDetail poolBets;
    int32_t online;
    uint32_t roundIndex;
    int64_t poolCoins;
    int32_t poolRate;
    int32_t poolTime;
    template <class V>
    void Fields(V& v) {
        v(status);
        v(poolBets);
        v(online);
        v(roundIndex, Since{11});
        v(poolCoins, Since{33});
        v(poolRate, Since{33});
        v(poolTime, Since{33});
    }
};

// ---- shark ring: commands ----------------------------------------------------------------------

struct CMD_SHARK_BET_ONCS : BetOnRequestFields<12> {
    PROTO_RECORD(CMD_SHARK_BET_ONCS)
};

struct CMD_SHARK_BET_ONSC : BetOnAnswerFields {
    PROTO_RECORD(CMD_SHARK_BET_ONSC)
};

struct CMD_SHARK_ENTERDATASC {
    PROTO_RECORD(CMD_SHARK_ENTERDATASC)
    uint16_t mapId;
    int32_t room;
    int32_t spare;
    SharkAllData state;
    int32_t ownTotal;
    List<PROPERTY, 12> ownBets;
    uint8_t bankerState;
    int32_t online;
    uint8_t betUnit;  // 0 leaves the scene's default
    uint8_t bettingAllowed;
    int32_t queuePosition;
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(room);
        v(spare);
        v(state);
        v(ownTotal);
        v(ownBets);
        v(bankerState);
        v(online);
        v(betUnit);
        v(bettingAllowed, Since{15});
        v(queuePosition, Since{15});
    }
};

struct CMD_SHARK_REFRESHDATASC {
    PROTO_RECORD(CMD_SHARK_REFRESHDATASC)
    SharkTimerData data;
    template <class V>
    void Fields(V& v) {
        v(data);
    }
};

struct CMD_SHARK_ROUND_ENDSC {
    PROTO_RECORD(CMD_SHARK_ROUND_ENDSC)
    SharkAllData state;  // its round index is the round that ended
    uint8_t result;
    uint8_t secondResult;  // 0: a single run
    int64_t winnings;
    int64_t secondWinnings;
    SharkRoundBankerSwitch bankerReport;
    int32_t queuePosition;
    int64_t poolWinnings;
    template <class V>
    void Fields(V& v) {
        v(state);
        v(result);
        v(secondResult);
        v(winnings);
        v(secondWinnings);
        v(bankerReport);
        v(queuePosition, Since{15});
        v(poolWinnings, Since{33});
    }
};

struct CMD_SHARK_REFRESH_SELF_BETSC : SelfBetFields<12> {
    PROTO_RECORD(CMD_SHARK_REFRESH_SELF_BETSC)
};

struct CMD_SHARK_SIGNUP_BANKERSC : SignupBankerFields {
    PROTO_RECORD(CMD_SHARK_SIGNUP_BANKERSC)
};

struct CMD_SHARK_QUIT_BANKERSC : QuitBankerFields {
    PROTO_RECORD(CMD_SHARK_QUIT_BANKERSC)
};

struct CMD_SHARK_UPDATE_BANKER_STATSC : BankerStatFields {
    PROTO_RECORD(CMD_SHARK_UPDATE_BANKER_STATSC)
};

struct CMD_SHARK_CURBANKERLISTSC : BankerQueueFields<SharkBanker> {
    PROTO_RECORD(CMD_SHARK_CURBANKERLISTSC)
};

struct CMD_SHARK_UPDATE_CURBANKERSC : CurrentBankerFields<SharkBanker> {
    PROTO_RECORD(CMD_SHARK_UPDATE_CURBANKERSC)
};

struct CMD_SHARK_BANKER_SETPRIZECS : SetPrizeFields {
    PROTO_RECORD(CMD_SHARK_BANKER_SETPRIZECS)
};

struct CMD_SHARK_BANKER_SETPRIZESC : SetPrizeFields {
    PROTO_RECORD(CMD_SHARK_BANKER_SETPRIZESC)
};

// ---- car-badge ring: records -------------------------------------------------------------------

struct CarPoolBetDetail : PoolBetDetailFields<8> {
    PROTO_RECORD(CarPoolBetDetail)
};

struct CarBanker : BankerFields<0> {
    PROTO_RECORD(CarBanker)
};

struct CarRoundBankerSwitch : RoundBankerSwitchFields {
    PROTO_RECORD(CarRoundBankerSwitch)
};

struct CarAllData {
    PROTO_RECORD(CarAllData)
    uint32_t roundIndex;
    uint8_t status;     // 1 betting
    uint8_t countdown;  // status 1: seconds left to bet
    Bytes<8> resultHistory;
    CarPoolBetDetail poolBets;
    uint8_t bankerPresent;
    CarBanker banker;         // only when bankerPresent != 0
    uint8_t choiceCountdown;  // status 1
    int64_t jackpotCoins;
    int32_t jackpotTime1;  // seconds
    int32_t jackpotTime2;  // seconds
    template <class V>
    void Fields(V& v) {
        v(roundIndex);
        v(status);
        v(countdown, IfEq(status, 1));
        v(resultHistory);
        v(poolBets);
        v(bankerPresent);
        v(banker, IfNe(bankerPresent, 0));
        v(choiceCountdown, IfEq(status, 1));
        v(jackpotCoins);
        v(jackpotTime1);
        v(jackpotTime2);
    }
};

struct CarTimerData {
    PROTO_RECORD(CarTimerData)
    uint8_t status;
    CarPoolBetDetail poolBets;
    int32_t online;
    uint32_t roundIndex;
    int64_t jackpotCoins;
    template <class V>
    void Fields(V& v) {
        v(status);
        v(poolBets);
        v(online);
        v(roundIndex, Since{11});
        v(jackpotCoins);
    }
};

// ---- car-badge ring: commands ------------------------------------------------------------------

struct CMD_CAR_BET_ONCS : BetOnRequestFields<8> {
    PROTO_RECORD(CMD_CAR_BET_ONCS)
};

struct CMD_CAR_BET_ONSC : BetOnAnswerFields {
    PROTO_RECORD(CMD_CAR_BET_ONSC)
};

struct CMD_CAR_ENTERDATASC {
    PROTO_RECORD(CMD_CAR_ENTERDATASC)
    uint16_t mapId;
    int32_t room;
    int32_t spare;
    CarAllData state;
    int32_t ownTotal;
    List<PROPERTY, 8> ownBets;
    uint8_t bankerState;
    int32_t online;
    uint8_t betUnit;    // 0 leaves the scene's default
    uint8_t noMinimum;  // the room has no minimum for betting
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(room);
        v(spare);
        v(state);
        v(ownTotal);
        v(ownBets);
        v(bankerState);
        v(online);
        v(betUnit);
        v(noMinimum, Since{15});
    }
};

struct CMD_CAR_REFRESHDATASC {
    PROTO_RECORD(CMD_CAR_REFRESHDATASC)
    CarTimerData data;
    template <class V>
    void Fields(V& v) {
        v(data);
    }
};

struct CMD_CAR_ROUND_ENDSC {
    PROTO_RECORD(CMD_CAR_ROUND_ENDSC)
    CarAllData state;  // its round index is the round that ended
    uint8_t result;
    uint8_t secondResult;  // 0: a single run
    int64_t winnings;
    int64_t secondWinnings;
    CarRoundBankerSwitch bankerReport;
    template <class V>
    void Fields(V& v) {
        v(state);
        v(result);
        v(secondResult);
        v(winnings);
        v(secondWinnings);
        v(bankerReport);
    }
};

struct CMD_CAR_REFRESH_SELF_BETSC : SelfBetFields<8> {
    PROTO_RECORD(CMD_CAR_REFRESH_SELF_BETSC)
};

// The car ring's sign-up answer carries no text.
struct CMD_CAR_SIGNUP_BANKERSC {
    PROTO_RECORD(CMD_CAR_SIGNUP_BANKERSC)
    int16_t queuePosition;
    uint8_t bankerState;
    template <class V>
    void Fields(V& v) {
        v(queuePosition);
        v(bankerState);
    }
};

struct CMD_CAR_QUIT_BANKERSC : QuitBankerFields {
    PROTO_RECORD(CMD_CAR_QUIT_BANKERSC)
};

struct CMD_CAR_UPDATE_BANKER_STATSC : BankerStatFields {
    PROTO_RECORD(CMD_CAR_UPDATE_BANKER_STATSC)
};

struct CMD_CAR_CURBANKERLISTSC : BankerQueueFields<CarBanker> {
    PROTO_RECORD(CMD_CAR_CURBANKERLISTSC)
};

struct CMD_CAR_UPDATE_CURBANKERSC : CurrentBankerFields<CarBanker> {
    PROTO_RECORD(CMD_CAR_UPDATE_CURBANKERSC)
};

struct CMD_CAR_BANKER_SETPRIZECS : SetPrizeFields {
    PROTO_RECORD(CMD_CAR_BANKER_SETPRIZECS)
};

struct CMD_CAR_BANKER_SETPRIZESC : SetPrizeFields {
    PROTO_RECORD(CMD_CAR_BANKER_SETPRIZESC)
};

// The round's big winners.
struct CMD_CAR_BIGWINNERRANKSC {
    PROTO_RECORD(CMD_CAR_BIGWINNERRANKSC)
    List<OneRankData, 10> winners;
    template <class V>
    void Fields(V& v) {
        v(winners);
    }
};

// ---- registry ----------------------------------------------------------------------------------

using BankerClasses = ProtoCodec::ClassList<
    VelkoraPoolBetDetail, VelkoraBanker, VelkoraRoundBankerSwitch, VelkoraAllData, VelkoraTimerData,
    CMD_VELKORA_BET_ONCS, CMD_VELKORA_BET_ONSC, CMD_VELKORA_ENTERDATASC, CMD_VELKORA_REFRESHDATASC,
    CMD_VELKORA_ROUND_ENDSC, CMD_VELKORA_REFRESH_SELF_BETSC, CMD_VELKORA_SIGNUP_BANKERSC,
    CMD_VELKORA_QUIT_BANKERSC, CMD_VELKORA_UPDATE_BANKER_STATSC, CMD_VELKORA_CURBANKERLISTSC,
    CMD_VELKORA_UPDATE_CURBANKERSC, SharkPoolBetDetail, SharkBanker, SharkRoundBankerSwitch, SharkAllData,
    SharkTimerData, CMD_SHARK_BET_ONCS, CMD_SHARK_BET_ONSC, CMD_SHARK_ENTERDATASC, CMD_SHARK_REFRESHDATASC,
    CMD_SHARK_ROUND_ENDSC, CMD_SHARK_REFRESH_SELF_BETSC, CMD_SHARK_SIGNUP_BANKERSC, CMD_SHARK_QUIT_BANKERSC,
    CMD_SHARK_UPDATE_BANKER_STATSC, CMD_SHARK_CURBANKERLISTSC, CMD_SHARK_UPDATE_CURBANKERSC,
    CMD_SHARK_BANKER_SETPRIZECS, CMD_SHARK_BANKER_SETPRIZESC, CarPoolBetDetail, CarBanker,
    CarRoundBankerSwitch, CarAllData, CarTimerData, CMD_CAR_BET_ONCS, CMD_CAR_BET_ONSC, CMD_CAR_ENTERDATASC,
    CMD_CAR_REFRESHDATASC, CMD_CAR_ROUND_ENDSC, CMD_CAR_REFRESH_SELF_BETSC, CMD_CAR_SIGNUP_BANKERSC,
    CMD_CAR_QUIT_BANKERSC, CMD_CAR_UPDATE_BANKER_STATSC, CMD_CAR_CURBANKERLISTSC, CMD_CAR_UPDATE_CURBANKERSC,
    CMD_CAR_BANKER_SETPRIZECS, CMD_CAR_BANKER_SETPRIZESC, CMD_CAR_BIGWINNERRANKSC>;

}  // namespace CSProto
