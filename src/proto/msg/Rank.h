// CSProto rank, mail and referral messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_NOTIFY_TOPWINNERSC {
    PROTO_RECORD(CMD_NOTIFY_TOPWINNERSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_RANK_QUERYPAGECS {
    PROTO_RECORD(CMD_RANK_QUERYPAGECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_RANK_QUERYPAGESC {
    PROTO_RECORD(CMD_RANK_QUERYPAGESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NEWMSG_TAGCS {
    PROTO_RECORD(CMD_NEWMSG_TAGCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NEWMSG_TAGSC {
    PROTO_RECORD(CMD_NEWMSG_TAGSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_RANKAWARDCS {
    PROTO_RECORD(CMD_GET_RANKAWARDCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_RANKAWARDSC {
    PROTO_RECORD(CMD_GET_RANKAWARDSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_RECOMMEND_QUERYPAGECS {
    PROTO_RECORD(CMD_RECOMMEND_QUERYPAGECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_RECOMMEND_QUERYPAGESC {
    PROTO_RECORD(CMD_RECOMMEND_QUERYPAGESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_ME_RECOMM_OTHER_GIFTCS {
    PROTO_RECORD(CMD_GET_ME_RECOMM_OTHER_GIFTCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_ME_RECOMM_OTHER_GIFTSC {
    PROTO_RECORD(CMD_GET_ME_RECOMM_OTHER_GIFTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_OTHER_RECOMM_ME_GIFTCS {
    PROTO_RECORD(CMD_GET_OTHER_RECOMM_ME_GIFTCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_OTHER_RECOMM_ME_GIFTSC {
    PROTO_RECORD(CMD_GET_OTHER_RECOMM_ME_GIFTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_MAILLISTCS {
    PROTO_RECORD(CMD_GET_MAILLISTCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_MAILLISTSC {
    PROTO_RECORD(CMD_GET_MAILLISTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_MAILATTACHCS {
    PROTO_RECORD(CMD_GET_MAILATTACHCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_MAILATTACHSC {
    PROTO_RECORD(CMD_GET_MAILATTACHSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_MAILSTAT_CHANGECS {
    PROTO_RECORD(CMD_MAILSTAT_CHANGECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_MAILSTAT_CHANGESC {
    PROTO_RECORD(CMD_MAILSTAT_CHANGESC)
    template <class V>
    void Fields(V&) {}
};

using RankClasses = ProtoCodec::ClassList<
    CMD_NOTIFY_TOPWINNERSC, CMD_RANK_QUERYPAGECS, CMD_RANK_QUERYPAGESC, CMD_NEWMSG_TAGCS, CMD_NEWMSG_TAGSC,
    CMD_GET_RANKAWARDCS, CMD_GET_RANKAWARDSC, CMD_RECOMMEND_QUERYPAGECS, CMD_RECOMMEND_QUERYPAGESC,
    CMD_GET_ME_RECOMM_OTHER_GIFTCS, CMD_GET_ME_RECOMM_OTHER_GIFTSC, CMD_GET_OTHER_RECOMM_ME_GIFTCS,
    CMD_GET_OTHER_RECOMM_ME_GIFTSC, CMD_GET_MAILLISTCS, CMD_GET_MAILLISTSC, CMD_GET_MAILATTACHCS,
    CMD_GET_MAILATTACHSC, CMD_MAILSTAT_CHANGECS, CMD_MAILSTAT_CHANGESC>;

}  // namespace CSProto
