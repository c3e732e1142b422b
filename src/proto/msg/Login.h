// CSProto login, session, role and system messages: login, ping, kick-off, role snapshot,
// attribute changes, error notices, moderator command, resource lists, test echo, phone binding and
// the round-index report.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// A refusal or error for the player (101).
struct CMD_ERRORSC {
    PROTO_RECORD(CMD_ERRORSC)
    uint8_t byte1;
    uint16_t code;
    Text<2048> message;
    template <class V>
    void Fields(V& v) {
        // The order of these calls is the wire order, and one list serves whatever visitor is
        // passed in. Swapping two calls changes the format, and a member without a call here is
        // not visited at all, so a new field needs both a declaration and a line in Fields.
        v(byte1);
        v(code);
        v(message);
    }
};

// Test echo (102), unused by the client.
struct CMD_TEST_ECHOCS {
    PROTO_RECORD(CMD_TEST_ECHOCS)
    Text<100> text;
    template <class V>
    void Fields(V& v) {
        v(text);
    }
};

// Text has the same 100-byte limit as the request, so the longest echo text fits in the answer.
struct CMD_TEST_ECHOSC {
    PROTO_RECORD(CMD_TEST_ECHOSC)
    Text<100> text;
    template <class V>
    void Fields(V& v) {
        v(text);
    }
};

// Checksum list of resources (103).
struct CMD_GET_BIN_MD5LISTCS {
    PROTO_RECORD(CMD_GET_BIN_MD5LISTCS)
    uint8_t kind;
    // One request names at most 30 resources: checking 70 takes at least three requests, for
    // example 30, 30 and 10.
    List<ResID, 30> paths;
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(paths);
    }
};

struct CMD_GET_BIN_MD5LISTSC {
    PROTO_RECORD(CMD_GET_BIN_MD5LISTSC)
    uint8_t kind;
    // Has the same limit as the request's paths, so a full request of 30 can be answered in one
    // message.
    List<MD5Code, 30> codes;
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(codes);
    }
};

// Resource request (104); the answer carries one piece of a resource.
struct CMD_REQUEST_RESCS {
    PROTO_RECORD(CMD_REQUEST_RESCS)
    uint8_t kind;
    List<ResID, 30> paths;
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(paths);
    }
};

struct CMD_REQUEST_RESSC {
    PROTO_RECORD(CMD_REQUEST_RESSC)
    uint8_t byte1;
    // Names the resource the piece belongs to; one request can list up to 30 paths, so the request
    // alone does not identify it.
    Text<128> path;
    uint8_t byte3;
    uint8_t byte4;
    // Holds at most 1000 bytes, so a resource of 2500 bytes needs at least three answers, for
    // example 1000, 1000 and 500.
    Bytes<1000> content;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(path);
        v(byte3);
        v(byte4);
        v(content);
    }
};

// Moderator command (105).
struct CMD_GMCS {
    PROTO_RECORD(CMD_GMCS)
    Text<256> command;
    Text<256> accessCode;
    template <class V>
    void Fields(V& v) {
        v(command);
        v(accessCode);
    }
};

struct CMD_GMSC {
    PROTO_RECORD(CMD_GMSC)
    Text<256> text;
    template <class V>
    void Fields(V& v) {
        v(text);
    }
};

// The command that failed (106).
struct CMD_NOTICE_CMDFAILSC {
    // Carries the command's number and nothing else, so two pending commands with the same number
    // cannot be told apart from this notice.
    PROTO_RECORD(CMD_NOTICE_CMDFAILSC)
    int32_t cmdId;
    template <class V>
    void Fields(V& v) {
        v(cmdId);
    }
};

// The player lacks coins (107).
struct CMD_GOLD_NOTENOUGH_ERRORSC {
    PROTO_RECORD(CMD_GOLD_NOTENOUGH_ERRORSC)
    Text<2048> message;
    uint8_t byte2;
    Text<32> text3;
    // 64 bits wide, so an amount above 2147483647 still fits.
    int64_t coinsNeeded;
    template <class V>
    void Fields(V& v) {
        v(message);
        v(byte2);
        v(text3);
        // Depends on the protocol version, unlike the three fields before it; code that shows the
        // amount must allow for its absence.
        v(coinsNeeded, Since{13});
    }
};

// Login request (200).
struct CMD_ALOGINCS {
    PROTO_RECORD(CMD_ALOGINCS)
    uint8_t byte1;
    uint8_t byte2;
    uint8_t byte3;
    uint8_t byte4;
    Text<136> deviceId;
    Text<21> deviceName;
    int32_t appVersion;
    Text<64> channel;
    uint8_t updateFlag;
    uint8_t carrier;
    int32_t payType;
    Text<128> pushToken;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(byte2);
        v(byte3);
        v(byte4);
        v(deviceId);
        v(deviceName);
        // From here on the fields depend on the protocol version, and their marks rise with the
        // order. At version 11 appVersion, channel, updateFlag and carrier take part, while
        // payType (12) and pushToken (25) do not. The fields left out thus form a tail, and the
        // earlier ones keep their places; a newer field belongs at the end.
        v(appVersion, Since{6});
        v(channel, Since{6});
        v(updateFlag, Since{10});
        v(carrier, Since{11});
        v(payType, Since{12});
        v(pushToken, Since{25});
    }
};

// Login result (200): 0 success, 1 or 2 package update, 3 and above an error.
struct CMD_ALOGINSC {
    PROTO_RECORD(CMD_ALOGINSC)
    uint8_t result;
    Text<2048> message;
    Text<1024> packageUrl;
    template <class V>
    void Fields(V& v) {
        v(result);
        v(message);
        // Must stay last: when the version leaves it out, result and message are still laid out
        // the same way.
        v(packageUrl, Since{10});
    }
};

// Keep-alive (202).
struct CMD_PINGCS {
    PROTO_RECORD(CMD_PINGCS)
    uint32_t stamp;
    uint32_t lastDelay;
    template <class V>
    void Fields(V& v) {
        v(stamp);
        v(lastDelay, Since{7});
    }
};

// Returns only a stamp, which is therefore the one value that can link an answer to its ping;
// lastDelay travels in the request alone.
struct CMD_PINGSC {
    PROTO_RECORD(CMD_PINGSC)
    uint32_t stamp;
    template <class V>
    void Fields(V& v) {
        v(stamp);
    }
};

// Kick-off (203).
struct CMD_KICKOFF_ACCOUNTSC {
    PROTO_RECORD(CMD_KICKOFF_ACCOUNTSC)
    uint8_t reason;
    template <class V>
    void Fields(V& v) {
        // Only a number travels, so any wording for the player has to come from the receiver.
        v(reason);
    }
};

// The role snapshot (300).
struct CMD_ROLE_MISCSC {
    PROTO_RECORD(CMD_ROLE_MISCSC)
    RoleMisc role;
    template <class V>
    void Fields(V& v) {
        // The whole layout comes from RoleMisc, so a change to that record's fields changes this
        // message without an edit here.
        v(role);
    }
};

// Changed attributes of an object (302).
struct CMD_ATT_CHANGESC {
    PROTO_RECORD(CMD_ATT_CHANGESC)
    uint32_t objId;
    uint8_t byte2;
    // Holds at most 255 entries; a larger set of changes has to be split over several messages.
    List<PROPERTY, 255> attributes;
    template <class V>
    void Fields(V& v) {
        v(objId);
        v(byte2);
        v(attributes);
    }
};

// Phone binding (1201 to 1205).
struct CMD_REQ_BIND_SMSCODECS {
    PROTO_RECORD(CMD_REQ_BIND_SMSCODECS)
    Text<21> phone;
    template <class V>
    void Fields(V& v) {
        v(phone);
    }
};

struct CMD_REQ_BIND_SMSCODESC {
    PROTO_RECORD(CMD_REQ_BIND_SMSCODESC)
    Text<21> phone;
    template <class V>
    void Fields(V& v) {
        v(phone);
    }
};

struct CMD_CONFIRM_BIND_SMSCODECS {
    PROTO_RECORD(CMD_CONFIRM_BIND_SMSCODECS)
    Text<21> phone;
    // As an integer the code keeps no leading zeros: 004217 typed by the player travels as 4217.
    int32_t code;
    template <class V>
    void Fields(V& v) {
        v(phone);
        v(code);
    }
};

struct CMD_CONFIRM_BIND_SMSCODESC {
    PROTO_RECORD(CMD_CONFIRM_BIND_SMSCODESC)
    Text<21> phone;
    int32_t code;
    uint8_t result;
    Text<21> otherName;
    uint8_t otherVip;
    int64_t otherId;
    int64_t otherCoins;
    template <class V>
    void Fields(V& v) {
        v(phone);
        v(code);
        v(result);
        // The four fields about the other account are visited without a condition on result, so
        // they are on the wire whatever its value. Making them conditional would change the format
        // for both sides.
        v(otherName);
        v(otherVip);
        v(otherId);
        v(otherCoins);
    }
};

struct CMD_DO_BIND_MOBILECS {
    PROTO_RECORD(CMD_DO_BIND_MOBILECS)
    Text<21> phone;
    int32_t code;
    template <class V>
    void Fields(V& v) {
        v(phone);
        v(code);
    }
};

// Holds no result field, so this message cannot itself say that a binding failed.
struct CMD_DO_BIND_MOBILESC {
    PROTO_RECORD(CMD_DO_BIND_MOBILESC)
    Text<21> phone;
    int32_t code;
    template <class V>
    void Fields(V& v) {
        v(phone);
        v(code);
    }
};

// Has the same fields as the binding request, so only the command number tells replacing an
// account from binding a phone.
struct CMD_DO_REPLACE_ACCOUNTCS {
    PROTO_RECORD(CMD_DO_REPLACE_ACCOUNTCS)
    Text<21> phone;
    int32_t code;
    template <class V>
    void Fields(V& v) {
        v(phone);
        v(code);
    }
};

struct CMD_DO_REPLACE_ACCOUNTSC {
    PROTO_RECORD(CMD_DO_REPLACE_ACCOUNTSC)
    Text<21> phone;
    int32_t code;
    template <class V>
    void Fields(V& v) {
        v(phone);
        v(code);
    }
};

// A betting room's round data disagree with the server's (1302).
struct CMD_NOTIFY_ROUNDINDEXERRCS {
    PROTO_RECORD(CMD_NOTIFY_ROUNDINDEXERRCS)
    int16_t room;
    int32_t roundIndex;
    uint8_t timeByte;
    uint8_t byte4;
    uint8_t byte5;
    int32_t value6;
    int32_t value7;
    template <class V>
    void Fields(V& v) {
        // The fields are visited one by one because the struct in memory is not the wire form: the
        // members add up to 17 bytes, but usual alignment pads after room and after byte5.
        v(room);
        v(roundIndex);
        v(timeByte);
        v(byte4);
        v(byte5);
        v(value6);
        v(value7);
    }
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
