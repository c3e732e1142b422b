// CSProto three-card table messages (block 1500): the table and seat records, the enter answer, the
// hand's start, changes and settlement, and the table actions (bet, compare, look, kick).
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// One seated player in full.
struct ZjhPlayerAllData {
    PROTO_RECORD(ZjhPlayerAllData)
    uint32_t objId;          // the seat key
    uint8_t status;          // 3: takes part in the current hand
    uint32_t flags;          // 0x02 folded, 0x10 out of the hand, 0x20 offline
    int16_t turnTime;        // seconds left on the turn timer
    int64_t bet;             // coins put into the current hand
    int16_t secondTurnTime;  // seconds
    uint8_t byte7;
    uint8_t byte8;
    Bytes<3> cards;  // shown when exactly 3
    template <class V>
    void Fields(V& v) {
        v(objId);
        v(status);
        v(flags);
        v(turnTime);
        v(bet, Since{18});
        v(secondTurnTime, Since{20});
        v(byte7);
        v(byte8);
        v(cards);
    }
};

// One seated player's change.
struct ZjhPlayerUptData {
    PROTO_RECORD(ZjhPlayerUptData)
    uint32_t objId;
    uint8_t status;
    uint32_t flags;
    int16_t turnTime;
    int64_t bet;
    int16_t secondTurnTime;
    uint8_t byte7;
    uint8_t byte8;
    template <class V>
    void Fields(V& v) {
        v(objId);
        v(status);
        v(flags);
        v(turnTime);
        v(bet, Since{18});
        v(secondTurnTime, Since{20});
        v(byte7, Since{21});
        v(byte8, Since{21});
    }
};

// The table in full.
struct ZjhAllData {
    PROTO_RECORD(ZjhAllData)
    int32_t value1;
    uint8_t byte2;
    int16_t value3;
    int16_t value4;
    int16_t currentTurn;
    int16_t lastTurn;
    int64_t tableBets;   // total coins bet on the table in this hand
    int16_t activeSeat;  // seat whose turn it is
    int64_t betUnit;     // stake per call
    int16_t value10;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(byte2);
        v(value3);
        v(value4);
        v(currentTurn);
        v(lastTurn);
        v(tableBets);
        v(activeSeat);
        v(betUnit);
        v(value10, Since{20});
    }
};

// The table's change.
struct ZjhTableUptData {
    PROTO_RECORD(ZjhTableUptData)
    int32_t value1;
    uint8_t tableStatus;  // 0 waiting, 1 counting down to the next hand, 2 hand in play
    int16_t countdown;    // seconds, for statuses 1 and 2
    int16_t currentTurn;
    int64_t tableBets;
    int16_t activeSeat;
    int64_t betUnit;
    int16_t value8;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(tableStatus);
        v(countdown);
        v(currentTurn);
        v(tableBets);
        v(activeSeat);
        v(betUnit);
        v(value8, Since{20});
    }
};

// One player's result of a hand.
struct ZjhPlayerMatchRet {
    PROTO_RECORD(ZjhPlayerMatchRet)
    int64_t bornId;
    int16_t value2;
    Text<21> nickname;
    uint8_t byte4;
    uint8_t byte5;
    Text<256> portraitUrl;
    int64_t coinsWon;  // won or lost
    uint8_t result;    // 1 won (the hand's winner), 2 lost, 3 folded
    Bytes<3> cards;
    template <class V>
    void Fields(V& v) {
        v(bornId);
        v(value2);
        v(nickname);
        v(byte4);
        v(byte5);
        v(portraitUrl);
        v(coinsWon);
        v(result);
        v(cards);
    }
};

// A hand's settlement: one row per player of the hand.
struct ZjhFinalMatchStat {
    PROTO_RECORD(ZjhFinalMatchStat)
    List<ZjhPlayerMatchRet, 5> rows;
    template <class V>
    void Fields(V& v) {
        v(rows);
    }
};

// 1500: the enter answer.
struct CMD_ZJH_ENTERDATASC {
    PROTO_RECORD(CMD_ZJH_ENTERDATASC)
    uint16_t mapId;  // 704 is a private table
    int32_t tableId;
    int32_t roomNumber;
    int16_t ownSeat;
    ZjhAllData table;
    Text<10> password;  // private room's password
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(tableId);
        v(roomNumber);
        v(ownSeat);
        v(table);
        v(password, Since{34});
    }
};

// 1501: a hand starts.
struct CMD_ZJH_BEGIN_ONEGAMESC {
    PROTO_RECORD(CMD_ZJH_BEGIN_ONEGAMESC)
    int32_t tableId;
    ZjhAllData table;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(table);
    }
};

// 1503: the changed players.
struct CMD_ZJH_UPT_PLAYER_DATASC {
    PROTO_RECORD(CMD_ZJH_UPT_PLAYER_DATASC)
    int32_t tableId;
    List<ZjhPlayerUptData, 5> players;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(players);
    }
};

// 1504: the table's change.
struct CMD_ZJH_UPT_TABLE_DATASC {
    PROTO_RECORD(CMD_ZJH_UPT_TABLE_DATASC)
    int32_t tableId;
    ZjhTableUptData change;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(change);
    }
};

// 1505: a hand is settled.
struct CMD_ZJH_END_ONEGAMESC {
    PROTO_RECORD(CMD_ZJH_END_ONEGAMESC)
    int32_t tableId;
    ZjhFinalMatchStat settlement;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(settlement);
    }
};

// 1506: every seated player.
struct CMD_ZJH_PLAYER_ALLDATASC {
    PROTO_RECORD(CMD_ZJH_PLAYER_ALLDATASC)
    int32_t tableId;
    List<ZjhPlayerAllData, 5> players;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(players);
    }
};

// 1507: decoded, observed by nobody.
struct CMD_ZJH_PLAYER_FIRSTROUNDINFOSC {
    PROTO_RECORD(CMD_ZJH_PLAYER_FIRSTROUNDINFOSC)
    int32_t tableId;
    int64_t value2;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(value2);
    }
};

// 1511: call (kind 0) or raise (kind 1).
struct CMD_ZJH_DO_BETCS {
    PROTO_RECORD(CMD_ZJH_DO_BETCS)
    uint8_t kind;
    int32_t value2;  // left 0
    int64_t amount;  // raise amount in coins; 0 for a call
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(value2);
        v(amount, Since{34});
    }
};

// 1511: a player's call or raise.
struct CMD_ZJH_DO_BETSC {
    PROTO_RECORD(CMD_ZJH_DO_BETSC)
    int32_t value1;
    uint32_t player;  // object id of the betting player
    uint8_t raise;    // 1 raise, 0 call
    uint32_t coins;   // coins put in
    uint8_t chips;    // chips thrown in the animation
    int64_t value6;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(player);
        v(raise);
        v(coins);
        v(chips);
        v(value6, Since{34});
    }
};

// 1514: compare hands with the player of this object id.
struct CMD_ZJH_DO_COMPARECS {
    PROTO_RECORD(CMD_ZJH_DO_COMPARECS)
    uint32_t target;
    template <class V>
    void Fields(V& v) {
        v(target);
    }
};

// 1514: a comparison's result.
struct CMD_ZJH_DO_COMPARESC {
    PROTO_RECORD(CMD_ZJH_DO_COMPARESC)
    int32_t tableId;
    int32_t challengerWon;  // not 0 when the challenger won
    uint32_t challenger;    // object ids
    uint32_t challenged;
    int32_t coins;  // paid by the challenger
    uint8_t chips;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(challengerWon);
        v(challenger);
        v(challenged);
        v(coins);
        v(chips);
    }
};

// 1516: never sent by the client.
struct CMD_ZJH_DO_DOUBLECS {
    PROTO_RECORD(CMD_ZJH_DO_DOUBLECS)
    uint8_t value;
    template <class V>
    void Fields(V& v) {
        v(value);
    }
};

// 1517: the own cards after a look.
struct CMD_ZJH_DO_VIEWCARDSC {
    PROTO_RECORD(CMD_ZJH_DO_VIEWCARDSC)
    int32_t tableId;
    Bytes<3> cards;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(cards);
    }
};

// 1518: remove a player from the table; confirm 1 after the server's notice.
struct CMD_ZJH_DO_KICKPLAYERCS {
    PROTO_RECORD(CMD_ZJH_DO_KICKPLAYERCS)
    int64_t player;  // born id
    uint8_t confirm;
    template <class V>
    void Fields(V& v) {
        v(player);
        v(confirm);
    }
};

// 1518: 1 when the player was removed; otherwise the notice asks for a confirmation.
struct CMD_ZJH_DO_KICKPLAYERSC {
    PROTO_RECORD(CMD_ZJH_DO_KICKPLAYERSC)
    uint8_t result;
    Text<4096> notice;
    int64_t player;  // born id
    template <class V>
    void Fields(V& v) {
        v(result);
        v(notice);
        v(player);
    }
};

using ThreeCardsClasses =
    ProtoCodec::ClassList<ZjhPlayerAllData, ZjhPlayerUptData, ZjhAllData, ZjhTableUptData, ZjhPlayerMatchRet,
                          ZjhFinalMatchStat, CMD_ZJH_ENTERDATASC, CMD_ZJH_BEGIN_ONEGAMESC,
                          CMD_ZJH_UPT_PLAYER_DATASC, CMD_ZJH_UPT_TABLE_DATASC, CMD_ZJH_END_ONEGAMESC,
                          CMD_ZJH_PLAYER_ALLDATASC, CMD_ZJH_PLAYER_FIRSTROUNDINFOSC, CMD_ZJH_DO_BETCS,
                          CMD_ZJH_DO_BETSC, CMD_ZJH_DO_COMPARECS, CMD_ZJH_DO_COMPARESC, CMD_ZJH_DO_DOUBLECS,
                          CMD_ZJH_DO_VIEWCARDSC, CMD_ZJH_DO_KICKPLAYERCS, CMD_ZJH_DO_KICKPLAYERSC>;

}  // namespace CSProto
