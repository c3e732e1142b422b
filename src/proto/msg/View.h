// CSProto view, warp, chat, profile and notice messages: warp, objects in view, chat lines
// and a room's chat record, nickname, gender and portrait changes, the rich message box and the
// figures of the exit box.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// A rich message box (108); kind 0 shows it.
struct CMD_COMM_HYPER_MSGBOXSC {
    PROTO_RECORD(CMD_COMM_HYPER_MSGBOXSC)
    uint8_t kind;
    int32_t value2;
    Text<512> title;
    Text<4096> content;
    List<ButtonDef, 10> buttons;
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(value2);
        v(title);
        v(content);
        v(buttons);
    }
};

// Hyper-notice click (109), unused by the client.
struct CMD_CLICK_HYPER_NOTICECS {
    PROTO_RECORD(CMD_CLICK_HYPER_NOTICECS)
    Text<256> text;
    template <class V>
    void Fields(V& v) {
        v(text);
    }
};

struct CMD_CLICK_HYPER_NOTICESC {
    PROTO_RECORD(CMD_CLICK_HYPER_NOTICESC)
    uint8_t value;
    template <class V>
    void Fields(V& v) {
        v(value);
    }
};

// The map of the scene the client has just put up (111).
struct CMD_CLT_FIN_WRAPCS {
    PROTO_RECORD(CMD_CLT_FIN_WRAPCS)
    int16_t mapId;
    template <class V>
    void Fields(V& v) {
        v(mapId);
    }
};

// Move to a map (204).
struct CMD_WARPCS {
    PROTO_RECORD(CMD_WARPCS)
    int16_t mapId;
    int16_t value2;
    Text<10> text3;
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(value2, Since{34});
        v(text3, Since{34});
    }
};

struct CMD_WARPSC {
    PROTO_RECORD(CMD_WARPSC)
    int16_t mapId;
    int16_t value2;
    Text<10> text3;
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(value2, Since{34});
        v(text3, Since{34});
    }
};

// Objects coming into and leaving the view (205, 206).
struct CMD_NTF_ENTERVIEWSC {
    PROTO_RECORD(CMD_NTF_ENTERVIEWSC)
    List<OBJ_ENTERVIEW, 25> objects;
    template <class V>
    void Fields(V& v) {
        v(objects);
    }
};

struct CMD_NTF_LEAVEVIEWSC {
    PROTO_RECORD(CMD_NTF_LEAVEVIEWSC)
    List<OBJ_LEAVEVIEW, 25> objects;
    template <class V>
    void Fields(V& v) {
        v(objects);
    }
};

// A room's recent chat (207).
struct CMD_SCENE_HISTORY_CHATMSGSC {
    PROTO_RECORD(CMD_SCENE_HISTORY_CHATMSGSC)
    List<OneChatHisMsg, 10> lines;
    template <class V>
    void Fields(V& v) {
        v(lines);
    }
};

// A chat line (904).
struct CMD_CHATCS {
    PROTO_RECORD(CMD_CHATCS)
    uint8_t channel;
    Text<4096> text;
    uint8_t tableLine;
    template <class V>
    void Fields(V& v) {
        v(channel);
        v(text);
        v(tableLine, Since{17});
    }
};

struct CMD_CHATSC {
    PROTO_RECORD(CMD_CHATSC)
    uint8_t channel;
    Text<21> name;
    Text<4096> text;
    uint8_t vipLevel;
    uint8_t ownLine;
    uint8_t byte6;
    uint8_t attribute;
    uint8_t tableLine;
    uint32_t senderObjId;
    int64_t senderId;
    template <class V>
    void Fields(V& v) {
        v(channel);
        v(name);
        v(text);
        v(vipLevel, Since{2});
        v(ownLine, Since{2});
        v(byte6, Since{2});
        v(attribute, Since{2});
        v(tableLine, Since{17});
        v(senderObjId, Since{19});
        v(senderId, Since{28});
    }
};

// Built-in portrait to use (908).
struct CMD_CHANGE_HEADPHOTOCS {
    PROTO_RECORD(CMD_CHANGE_HEADPHOTOCS)
    int16_t portraitId;
    template <class V>
    void Fields(V& v) {
        v(portraitId);
    }
};

// Nickname (919).
struct CMD_MODIFY_NICKCS {
    PROTO_RECORD(CMD_MODIFY_NICKCS)
    Text<21> nick;
    template <class V>
    void Fields(V& v) {
        v(nick);
    }
};

struct CMD_MODIFY_NICKSC {
    PROTO_RECORD(CMD_MODIFY_NICKSC)
    Text<21> nick;
    template <class V>
    void Fields(V& v) {
        v(nick);
    }
};

// Own attributes to change (920).
struct CMD_MODIFY_SELFPROPCS {
    PROTO_RECORD(CMD_MODIFY_SELFPROPCS)
    List<PROPERTY, 10> props;
    template <class V>
    void Fields(V& v) {
        v(props);
    }
};

// Portrait upload (921).
struct CMD_UPLOAD_HEADPHOTOCS {
    PROTO_RECORD(CMD_UPLOAD_HEADPHOTOCS)
    Bytes<20480> picture;
    template <class V>
    void Fields(V& v) {
        v(picture);
    }
};

struct CMD_UPLOAD_HEADPHOTOSC {
    PROTO_RECORD(CMD_UPLOAD_HEADPHOTOSC)
    Text<256> text;
    template <class V>
    void Fields(V& v) {
        v(text);
    }
};

// Figures of the exit box (924).
struct CMD_NOTIFY_UPT_EXTAPP_TIPSSC {
    PROTO_RECORD(CMD_NOTIFY_UPT_EXTAPP_TIPSSC)
    uint8_t vipLevel;
    int32_t loginReward;
    int32_t loginTask;
    int32_t vipAddition;
    int32_t moneyTreeAddition;
    template <class V>
    void Fields(V& v) {
        v(vipLevel);
        v(loginReward);
        v(loginTask);
        v(vipAddition);
        v(moneyTreeAddition);
    }
};

using ViewClasses =
    ProtoCodec::ClassList<CMD_COMM_HYPER_MSGBOXSC, CMD_CLICK_HYPER_NOTICECS, CMD_CLICK_HYPER_NOTICESC,
                          CMD_CLT_FIN_WRAPCS, CMD_WARPCS, CMD_WARPSC, CMD_NTF_ENTERVIEWSC,
                          CMD_NTF_LEAVEVIEWSC, CMD_SCENE_HISTORY_CHATMSGSC, CMD_CHATCS, CMD_CHATSC,
                          CMD_CHANGE_HEADPHOTOCS, CMD_MODIFY_NICKCS, CMD_MODIFY_NICKSC, CMD_MODIFY_SELFPROPCS,
                          CMD_UPLOAD_HEADPHOTOCS, CMD_UPLOAD_HEADPHOTOSC, CMD_NOTIFY_UPT_EXTAPP_TIPSSC>;

}  // namespace CSProto
