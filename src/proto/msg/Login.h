// CSProto login, session, role and system messages.
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

struct CMD_ERRORSC {
    PROTO_RECORD(CMD_ERRORSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_TEST_ECHOCS {
    PROTO_RECORD(CMD_TEST_ECHOCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_TEST_ECHOSC {
    PROTO_RECORD(CMD_TEST_ECHOSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_BIN_MD5LISTCS {
    PROTO_RECORD(CMD_GET_BIN_MD5LISTCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GET_BIN_MD5LISTSC {
    PROTO_RECORD(CMD_GET_BIN_MD5LISTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_REQUEST_RESCS {
    PROTO_RECORD(CMD_REQUEST_RESCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_REQUEST_RESSC {
    PROTO_RECORD(CMD_REQUEST_RESSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GMCS {
    PROTO_RECORD(CMD_GMCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GMSC {
    PROTO_RECORD(CMD_GMSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NOTICE_CMDFAILSC {
    PROTO_RECORD(CMD_NOTICE_CMDFAILSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_GOLD_NOTENOUGH_ERRORSC {
    PROTO_RECORD(CMD_GOLD_NOTENOUGH_ERRORSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ALOGINCS {
    PROTO_RECORD(CMD_ALOGINCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ALOGINSC {
    PROTO_RECORD(CMD_ALOGINSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PINGCS {
    PROTO_RECORD(CMD_PINGCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_PINGSC {
    PROTO_RECORD(CMD_PINGSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_KICKOFF_ACCOUNTSC {
    PROTO_RECORD(CMD_KICKOFF_ACCOUNTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ROLE_MISCSC {
    PROTO_RECORD(CMD_ROLE_MISCSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_ATT_CHANGESC {
    PROTO_RECORD(CMD_ATT_CHANGESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_REQ_BIND_SMSCODECS {
    PROTO_RECORD(CMD_REQ_BIND_SMSCODECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_REQ_BIND_SMSCODESC {
    PROTO_RECORD(CMD_REQ_BIND_SMSCODESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CONFIRM_BIND_SMSCODECS {
    PROTO_RECORD(CMD_CONFIRM_BIND_SMSCODECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_CONFIRM_BIND_SMSCODESC {
    PROTO_RECORD(CMD_CONFIRM_BIND_SMSCODESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_DO_BIND_MOBILECS {
    PROTO_RECORD(CMD_DO_BIND_MOBILECS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_DO_BIND_MOBILESC {
    PROTO_RECORD(CMD_DO_BIND_MOBILESC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_DO_REPLACE_ACCOUNTCS {
    PROTO_RECORD(CMD_DO_REPLACE_ACCOUNTCS)
    template <class V>
    void Fields(V&) {}
};

struct CMD_DO_REPLACE_ACCOUNTSC {
    PROTO_RECORD(CMD_DO_REPLACE_ACCOUNTSC)
    template <class V>
    void Fields(V&) {}
};

struct CMD_NOTIFY_ROUNDINDEXERRCS {
    PROTO_RECORD(CMD_NOTIFY_ROUNDINDEXERRCS)
    template <class V>
    void Fields(V&) {}
};

using LoginClasses =
    ProtoCodec::ClassList<CMD_ERRORSC, CMD_TEST_ECHOCS, CMD_TEST_ECHOSC, CMD_GET_BIN_MD5LISTCS,
                          CMD_GET_BIN_MD5LISTSC, CMD_REQUEST_RESCS, CMD_REQUEST_RESSC, CMD_GMCS, CMD_GMSC,
                          CMD_NOTICE_CMDFAILSC, CMD_GOLD_NOTENOUGH_ERRORSC, CMD_ALOGINCS, CMD_ALOGINSC,
                          CMD_PINGCS, CMD_PINGSC, CMD_KICKOFF_ACCOUNTSC, CMD_ROLE_MISCSC, CMD_ATT_CHANGESC,
                          CMD_REQ_BIND_SMSCODECS, CMD_REQ_BIND_SMSCODESC, CMD_CONFIRM_BIND_SMSCODECS,
                          CMD_CONFIRM_BIND_SMSCODESC, CMD_DO_BIND_MOBILECS, CMD_DO_BIND_MOBILESC,
                          CMD_DO_REPLACE_ACCOUNTCS, CMD_DO_REPLACE_ACCOUNTSC, CMD_NOTIFY_ROUNDINDEXERRCS>;

}  // namespace CSProto
