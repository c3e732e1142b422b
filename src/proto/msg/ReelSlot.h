// CSProto reel-slot messages (block 2000: enter answer, spin, pool refresh, other players' awards)
// and the item-store messages of its exchange shop (block 2100: goods states, buying, records).
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// The four award pools, shown in the scene's four award labels in this order.
struct LaBaTableData {
    PROTO_RECORD(LaBaTableData)
    int64_t pool1;
    int64_t pool2;
    int64_t pool3;
    int64_t pool4;
    template <class V>
    void Fields(V& v) {
        v(pool1);
        v(pool2);
        v(pool3);
        v(pool4);
    }
};

// The pools' refresh and the value of the coin-type panel.
struct LaBaRefreshData {
    PROTO_RECORD(LaBaRefreshData)
    int64_t pool1;
    int64_t pool2;
    int64_t pool3;
    int64_t pool4;
    uint16_t panelValue;
    template <class V>
    void Fields(V& v) {
        v(pool1);
        v(pool2);
        v(pool3);
        v(pool4);
        v(panelValue);
    }
};

// The free spins the player has left.
struct LaBaPlayerData {
    PROTO_RECORD(LaBaPlayerData)
    int32_t freeSpins;
    template <class V>
    void Fields(V& v) {
        v(freeSpins);
    }
};

// One winning line: its number and how many reels from the first the win covers.
struct LaBaAwardLineData {
    PROTO_RECORD(LaBaAwardLineData)
    uint8_t line;
    uint8_t length;
    template <class V>
    void Fields(V& v) {
        v(line);
        v(length);
    }
};

// One goods item's state.
struct ItemStoreOneItem {
    PROTO_RECORD(ItemStoreOneItem)
    int32_t goodsId;
    int32_t stock;
    int32_t flags;  // bit 0: hot
    template <class V>
    void Fields(V& v) {
        v(goodsId);
        v(stock);
        v(flags);
    }
};

// One past exchange.
struct ItemStoreSaleLog {
    PROTO_RECORD(ItemStoreSaleLog)
    int64_t recordId;
    int32_t goodsId;
    int32_t count;
    int32_t time;   // seconds since 1970, UTC
    int32_t state;  // 1 sent, otherwise waiting
    Text<512> contact;
    template <class V>
    void Fields(V& v) {
        v(recordId);
        v(goodsId);
        v(count);
        v(time);
        v(state);
        v(contact);
    }
};

// 2000: the enter answer.
struct CMD_LABA_ENTERDATASC {
    PROTO_RECORD(CMD_LABA_ENTERDATASC)
    uint16_t mapId;  // 1201 is the coin room
    int32_t tableId;
    int32_t value3;
    LaBaTableData pools;
    LaBaPlayerData freeSpins;
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(tableId);
        v(value3);
        v(pools);
        v(freeSpins);
    }
};

// 2001: one spin.
struct CMD_LABA_PLAY_ONE_ROUNDCS {
    PROTO_RECORD(CMD_LABA_PLAY_ONE_ROUNDCS)
    uint8_t freeSpin;  // 1 when the spin is a free one
    uint8_t lines;     // lines played
    int32_t stake;     // per line
    template <class V>
    void Fields(V& v) {
        v(freeSpin);
        v(lines);
        v(stake);
    }
};

// 2001: the spin's result.
struct CMD_LABA_PLAY_ONE_ROUNDSC {
    PROTO_RECORD(CMD_LABA_PLAY_ONE_ROUNDSC)
    int32_t tableId;
    uint8_t accepted;  // 0: refused, the rest does not apply
    uint8_t byte3;
    int32_t value4;
    Bytes<10> stops;  // one stop position per reel, in reel order
    int32_t value6;
    int64_t win1;         // main win of the coin room (map 1201)
    int64_t win2;         // main win of the other rooms, second win of the coin room
    int64_t win3;         // second win of the other rooms
    uint8_t awardEffect;  // 0 none, else "awardfx_%d"; 2 to 6 are the big awards
    uint8_t panelFlag;    // show the result panel even without a main win
    List<LaBaAwardLineData, 30> lines;
    LaBaPlayerData freeSpins;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(accepted);
        v(byte3);
        v(value4);
        v(stops);
        v(value6);
        v(win1);
        v(win2);
        v(win3);
        v(awardEffect);
        v(panelFlag);
        v(lines);
        v(freeSpins);
    }
};

// 2002: the pools' refresh.
struct CMD_LABA_REFRESHDATASC {
    PROTO_RECORD(CMD_LABA_REFRESHDATASC)
    int32_t tableId;
    LaBaRefreshData refresh;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(refresh);
    }
};

// 2003: another player's award at the table.
struct CMD_LABA_PLAYER_AWARDINFOSC {
    PROTO_RECORD(CMD_LABA_PLAYER_AWARDINFOSC)
    int32_t tableId;
    uint32_t player;      // object id
    uint8_t awardEffect;  // the big-win animation plays from 2
    uint8_t flag;         // not 0 also plays it
    int64_t value5;
    int64_t value6;
    int64_t value7;
    template <class V>
    void Fields(V& v) {
        v(tableId);
        v(player);
        v(awardEffect);
        v(flag);
        v(value5);
        v(value6);
        v(value7);
    }
};

// 2100: the state of every goods item.
struct CMD_ITEMSTORE_GETSALEHISSC {
    PROTO_RECORD(CMD_ITEMSTORE_GETSALEHISSC)
    List<ItemStoreOneItem, 50> items;
    template <class V>
    void Fields(V& v) {
        v(items);
    }
};

// 2101: buy an item; the contact is filled with its terminating zero counted in the length.
struct CMD_ITEMSTORE_DOBUYCS {
    PROTO_RECORD(CMD_ITEMSTORE_DOBUYCS)
    int32_t goodsId;
    int32_t count;
    Text<512> contact;
    template <class V>
    void Fields(V& v) {
        v(goodsId);
        v(count);
        v(contact);
    }
};

// 2101: 0 success; 151 and 152 also carry the item's new state.
struct CMD_ITEMSTORE_DOBUYSC {
    PROTO_RECORD(CMD_ITEMSTORE_DOBUYSC)
    int32_t result;
    ItemStoreOneItem item;
    template <class V>
    void Fields(V& v) {
        v(result);
        v(item);
    }
};

// 2102: the player's exchange records, in the server's order.
struct CMD_ITEMSTORE_QUERY_BUYLOGSC {
    PROTO_RECORD(CMD_ITEMSTORE_QUERY_BUYLOGSC)
    List<ItemStoreSaleLog, 50> logs;
    template <class V>
    void Fields(V& v) {
        v(logs);
    }
};

using ReelSlotClasses =
    ProtoCodec::ClassList<LaBaTableData, LaBaRefreshData, LaBaPlayerData, LaBaAwardLineData, ItemStoreOneItem,
                          ItemStoreSaleLog, CMD_LABA_ENTERDATASC, CMD_LABA_PLAY_ONE_ROUNDCS,
                          CMD_LABA_PLAY_ONE_ROUNDSC, CMD_LABA_REFRESHDATASC, CMD_LABA_PLAYER_AWARDINFOSC,
                          CMD_ITEMSTORE_GETSALEHISSC, CMD_ITEMSTORE_DOBUYCS, CMD_ITEMSTORE_DOBUYSC,
                          CMD_ITEMSTORE_QUERY_BUYLOGSC>;

}  // namespace CSProto
