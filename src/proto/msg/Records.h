// CSProto shared records: the attribute pair, the role snapshot, the online-gift state, the paging head,
// the view records, the chat-record line, the resource path records, the order option and the button
// of the rich message box. The command headers name these as field types.
#pragma once

#include "proto/Codec.h"

namespace CSProto {

// One typed amount: a player attribute, a bet per area, a prize.
struct PROPERTY {
    PROTO_RECORD(PROPERTY)
    uint8_t type;
    int64_t value;
    template <class V>
    void Fields(V& v) {
        v(type);
        v(value);
    }
};

struct Privilege {
    PROTO_RECORD(Privilege)
    int32_t value1;
    int16_t value2;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(value2);
    }
};

// The state of one online-time gift.
struct OnlineGiftPara {
    PROTO_RECORD(OnlineGiftPara)
    uint8_t giftPending;
    uint16_t secondsLeft;
    uint16_t coins;
    uint16_t ratio;  // percent
    template <class V>
    void Fields(V& v) {
        v(giftPending);
        v(secondsLeft);
        v(coins);
        v(ratio, Since{10});
    }
};

// The player's base data.
struct RoleBase {
    PROTO_RECORD(RoleBase)
    uint8_t firstByte;
    int16_t secondValue;
    Text<21> name;
    Text<256> portraitUrl;
    Text<21> phoneNumber;
    List<PROPERTY, 255> attributes;
    template <class V>
    void Fields(V& v) {
        v(firstByte);
        v(secondValue);
        v(name);
        v(portraitUrl);
        v(phoneNumber);
        v(attributes);
    }
};

// The role snapshot of the login answer.
struct RoleMisc {
    PROTO_RECORD(RoleMisc)
    uint32_t objId;
    RoleBase base;
    Privilege privilege;
    OnlineGiftPara onlineGift;
    OnlineGiftPara bullOnlineGift;
    Text<136> key;  // key for the fishing game's own server
    template <class V>
    void Fields(V& v) {
        v(objId);
        v(base);
        v(privilege);
        v(onlineGift, Since{4});
        v(bullOnlineGift, Since{10});
        v(key, Since{30});
    }
};

// A player who comes into view at a table.
struct ENTERVIEW_PLAYER {
    PROTO_RECORD(ENTERVIEW_PLAYER)
    int16_t vipLevel;
    Text<21> name;
    uint8_t byte3;
    uint8_t hasPortrait;
    int64_t coins;
    Text<256> portraitUrl;
    int16_t seat;
    int16_t value8;
    int32_t value9;
    int32_t value10;
    int64_t playerId;
    int64_t value12;
    template <class V>
    void Fields(V& v) {
        v(vipLevel);
        v(name);
        v(byte3);
        v(hasPortrait);
        v(coins);
        v(portraitUrl);
        v(seat);
        v(value8);
        v(value9);
        v(value10);
        v(playerId);
        v(value12);
    }
};

// One object coming into view; kind 2 is a player and carries the player record.
struct OBJ_ENTERVIEW {
    PROTO_RECORD(OBJ_ENTERVIEW)
    uint32_t objId;
    uint8_t kind;
    ENTERVIEW_PLAYER player;
    template <class V>
    void Fields(V& v) {
        v(objId);
        v(kind);
        v(player, IfEq(kind, 2));
    }
};

// One object leaving the view.
struct OBJ_LEAVEVIEW {
    PROTO_RECORD(OBJ_LEAVEVIEW)
    uint32_t objId;
    uint8_t kind;
    template <class V>
    void Fields(V& v) {
        v(objId);
        v(kind);
    }
};

// One item of a mail attachment; kind 5 carries an amount.
struct PackObj {
    PROTO_RECORD(PackObj)
    uint8_t kind;
    PROPERTY amount;
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(amount, IfEq(kind, 5));
    }
};

// The paging head of paged answers.
struct PageBreakPara {
    PROTO_RECORD(PageBreakPara)
    int16_t page;  // from 1
    int16_t value2;
    int16_t pageCount;
    int32_t total;
    template <class V>
    void Fields(V& v) {
        v(page);
        v(value2);
        v(pageCount);
        v(total);
    }
};

// One resource path.
struct ResID {
    PROTO_RECORD(ResID)
    Text<128> path;
    template <class V>
    void Fields(V& v) {
        v(path);
    }
};

// One resource path with its MD5 digest in hexadecimal.
struct MD5Code {
    PROTO_RECORD(MD5Code)
    Text<128> path;
    Text<33> md5;
    template <class V>
    void Fields(V& v) {
        v(path);
        v(md5);
    }
};

// One line of a room's chat record.
struct OneChatHisMsg {
    PROTO_RECORD(OneChatHisMsg)
    Text<21> name;
    Text<4096> text;
    uint8_t vipLevel;
    uint8_t byte4;
    uint8_t byte5;
    uint8_t attribute;
    uint8_t channel;
    uint8_t tableLine;
    int64_t senderId;
    template <class V>
    void Fields(V& v) {
        v(name);
        v(text);
        v(vipLevel);
        v(byte4);
        v(byte5);
        v(attribute);
        v(channel, Since{3});
        v(tableLine, Since{17});
        v(senderId, Since{28});
    }
};

// One option of an order or an exchange.
struct OptionPara {
    PROTO_RECORD(OptionPara)
    int32_t key;
    Text<3072> value;
    template <class V>
    void Fields(V& v) {
        v(key);
        v(value);
    }
};

// One button of the rich message box.
struct ButtonDef {
    PROTO_RECORD(ButtonDef)
    Text<64> caption;
    Text<256> action;
    uint8_t kind;
    template <class V>
    void Fields(V& v) {
        v(caption);
        v(action);
        v(kind);
    }
};

using RecordsClasses =
    ProtoCodec::ClassList<PROPERTY, Privilege, OnlineGiftPara, RoleBase, RoleMisc, ENTERVIEW_PLAYER,
                          OBJ_ENTERVIEW, OBJ_LEAVEVIEW, PackObj, PageBreakPara, ResID, MD5Code, OneChatHisMsg,
                          OptionPara, ButtonDef>;

}  // namespace CSProto
