// CSProto view, warp, chat, profile and notice messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_COMM_HYPER_MSGBOXSC {
    PROTO_RECORD(CMD_COMM_HYPER_MSGBOXSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CLICK_HYPER_NOTICECS {
    PROTO_RECORD(CMD_CLICK_HYPER_NOTICECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CLICK_HYPER_NOTICESC {
    PROTO_RECORD(CMD_CLICK_HYPER_NOTICESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CLT_FIN_WRAPCS {
    PROTO_RECORD(CMD_CLT_FIN_WRAPCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_WARPCS {
    PROTO_RECORD(CMD_WARPCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_WARPSC {
    PROTO_RECORD(CMD_WARPSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NTF_ENTERVIEWSC {
    PROTO_RECORD(CMD_NTF_ENTERVIEWSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NTF_LEAVEVIEWSC {
    PROTO_RECORD(CMD_NTF_LEAVEVIEWSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_SCENE_HISTORY_CHATMSGSC {
    PROTO_RECORD(CMD_SCENE_HISTORY_CHATMSGSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHATCS {
    PROTO_RECORD(CMD_CHATCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHATSC {
    PROTO_RECORD(CMD_CHATSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CHANGE_HEADPHOTOCS {
    PROTO_RECORD(CMD_CHANGE_HEADPHOTOCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_MODIFY_NICKCS {
    PROTO_RECORD(CMD_MODIFY_NICKCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_MODIFY_NICKSC {
    PROTO_RECORD(CMD_MODIFY_NICKSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_MODIFY_SELFPROPCS {
    PROTO_RECORD(CMD_MODIFY_SELFPROPCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_UPLOAD_HEADPHOTOCS {
    PROTO_RECORD(CMD_UPLOAD_HEADPHOTOCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_UPLOAD_HEADPHOTOSC {
    PROTO_RECORD(CMD_UPLOAD_HEADPHOTOSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NOTIFY_UPT_EXTAPP_TIPSSC {
    PROTO_RECORD(CMD_NOTIFY_UPT_EXTAPP_TIPSSC)
    template <class V>
    void Fields(V&) {}
};

using ViewClasses =
    ProtoCodec::ClassList<CMD_COMM_HYPER_MSGBOXSC, CMD_CLICK_HYPER_NOTICECS, CMD_CLICK_HYPER_NOTICESC,
                          CMD_CLT_FIN_WRAPCS, CMD_WARPCS, CMD_WARPSC, CMD_NTF_ENTERVIEWSC,
                          CMD_NTF_LEAVEVIEWSC, CMD_SCENE_HISTORY_CHATMSGSC, CMD_CHATCS, CMD_CHATSC,
                          CMD_CHANGE_HEADPHOTOCS, CMD_MODIFY_NICKCS, CMD_MODIFY_NICKSC, CMD_MODIFY_SELFPROPCS,
                          CMD_UPLOAD_HEADPHOTOCS, CMD_UPLOAD_HEADPHOTOSC, CMD_NOTIFY_UPT_EXTAPP_TIPSSC>;

}  // namespace CSProto
