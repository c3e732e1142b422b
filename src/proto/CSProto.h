// The game protocol: the 10-byte packet head, the two packet unions (packc, what the client sends;
// packs, what the server sends) and the binding of command ids to body classes. This is the one header
// users include; it brings every record and command class with it.
#pragma once

#include "proto/Codec.h"
#include "proto/msg/Banker.h"
#include "proto/msg/BigWheel.h"
#include "proto/msg/BullFight.h"
#include "proto/msg/ChannelOrder.h"
#include "proto/msg/Gift.h"
#include "proto/msg/GoldMiner.h"
#include "proto/msg/Login.h"
#include "proto/msg/Pay.h"
#include "proto/msg/Rank.h"
#include "proto/msg/Records.h"
#include "proto/msg/ReelSlot.h"
#include "proto/msg/SlotRoundTask.h"
#include "proto/msg/ThreeCards.h"
#include "proto/msg/View.h"

// The one binding list per direction: (command id, body class). Encode, Decode and the layout
// registry all follow these lists; an id not listed has no body in that direction (head only).
#define CSPROTO_PACKC_BODIES(X)                   \
    X(102, CMD_TEST_ECHOCS)                       \
    X(103, CMD_GET_BIN_MD5LISTCS)                 \
    X(104, CMD_REQUEST_RESCS)                     \
    X(105, CMD_GMCS)                              \
    X(109, CMD_CLICK_HYPER_NOTICECS)              \
    X(111, CMD_CLT_FIN_WRAPCS)                    \
    X(200, CMD_ALOGINCS)                          \
    X(202, CMD_PINGCS)                            \
    X(204, CMD_WARPCS)                            \
    X(403, CMD_CAN_BEGIN_SLOTCS)                  \
    X(405, CMD_DO_SLOTROUND_ENDCS)                \
    X(500, CMD_TASK_LISTCS)                       \
    X(501, CMD_GET_TASK_AWARDCS)                  \
    X(600, CMD_LOTTERY_BET_ONCS)                  \
    X(605, CMD_SCENE_ONLINELIST_PAGECS)           \
    X(700, CMD_VELKORA_BET_ONCS)                  \
    X(800, CMD_SHARK_BET_ONCS)                    \
    X(811, CMD_SHARK_BANKER_SETPRIZECS)           \
    X(903, CMD_RANK_QUERYPAGECS)                  \
    X(904, CMD_CHATCS)                            \
    X(907, CMD_NOTIFY_CHARGE_SUCCCS)              \
    X(908, CMD_CHANGE_HEADPHOTOCS)                \
    X(912, CMD_NEWMSG_TAGCS)                      \
    X(913, CMD_GET_RANKAWARDCS)                   \
    X(919, CMD_MODIFY_NICKCS)                     \
    X(920, CMD_MODIFY_SELFPROPCS)                 \
    X(921, CMD_UPLOAD_HEADPHOTOCS)                \
    X(923, CMD_NOTIFY_BEGIN_CHARGECS)             \
    X(926, CMD_RECOMMEND_QUERYPAGECS)             \
    X(927, CMD_GET_ME_RECOMM_OTHER_GIFTCS)        \
    X(928, CMD_GET_OTHER_RECOMM_ME_GIFTCS)        \
    X(930, CMD_WRITE_APPSTORE_REPUTATIONCS)       \
    X(1000, CMD_CAR_BET_ONCS)                     \
    X(1011, CMD_CAR_BANKER_SETPRIZECS)            \
    X(1101, CMD_GET_MAILLISTCS)                   \
    X(1102, CMD_GET_MAILATTACHCS)                 \
    X(1103, CMD_MAILSTAT_CHANGECS)                \
    X(1201, CMD_REQ_BIND_SMSCODECS)               \
    X(1202, CMD_CONFIRM_BIND_SMSCODECS)           \
    X(1204, CMD_DO_BIND_MOBILECS)                 \
    X(1205, CMD_DO_REPLACE_ACCOUNTCS)             \
    X(1301, CMD_VIVO_GEN_ORDERCS)                 \
    X(1302, CMD_NOTIFY_ROUNDINDEXERRCS)           \
    X(1303, CMD_CHECK_MALLBUYCS)                  \
    X(1304, CMD_UNICOM_GEN_ORDERCS)               \
    X(1305, CMD_LENOVO_GEN_ORDERCS)               \
    X(1306, CMD_COMM_MALL_GEN_ORDERCS)            \
    X(1511, CMD_ZJH_DO_BETCS)                     \
    X(1514, CMD_ZJH_DO_COMPARECS)                 \
    X(1516, CMD_ZJH_DO_DOUBLECS)                  \
    X(1518, CMD_ZJH_DO_KICKPLAYERCS)              \
    X(1601, CMD_PAYCENTER_GEN_ORDERCS)            \
    X(1602, CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS)   \
    X(1604, CMD_PAYCENTER_PREPAID_CARD_DOPAYCS)   \
    X(1611, CMD_SHANXI_POINTS_EXCHANGECS)         \
    X(1703, CMD_BULL_BET_ONCS)                    \
    X(1801, CMD_APPSTORE_PAYRECEPIT_VERIFYCS)     \
    X(1903, CMD_GOLDMINER_ONEGRAB_RETCS)          \
    X(1912, CMD_CHINESEPHRASE_FINALCOMMITCS)      \
    X(1913, CMD_CHINESEPHRASE_PICNOTFOUNDCS)      \
    X(1920, CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS) \
    X(2001, CMD_LABA_PLAY_ONE_ROUNDCS)            \
    X(2101, CMD_ITEMSTORE_DOBUYCS)

// An id listed here and in the client list picks a different class in each direction: 102 is
// CMD_TEST_ECHOSC in packs and CMD_TEST_ECHOCS in packc. An id may also exist on one side only, as
// 404 does here and 405 does in packc. Row order has no effect on the wire; it only sets how deep
// a class sits in the nested body union. Adding or removing a row means changing the count
// asserted below.
#define CSPROTO_PACKS_BODIES(X)                   \
    X(101, CMD_ERRORSC)                           \
    X(102, CMD_TEST_ECHOSC)                       \
    X(103, CMD_GET_BIN_MD5LISTSC)                 \
    X(104, CMD_REQUEST_RESSC)                     \
    X(105, CMD_GMSC)                              \
    X(106, CMD_NOTICE_CMDFAILSC)                  \
    X(107, CMD_GOLD_NOTENOUGH_ERRORSC)            \
    X(108, CMD_COMM_HYPER_MSGBOXSC)               \
    X(109, CMD_CLICK_HYPER_NOTICESC)              \
    X(200, CMD_ALOGINSC)                          \
    X(202, CMD_PINGSC)                            \
    X(203, CMD_KICKOFF_ACCOUNTSC)                 \
    X(204, CMD_WARPSC)                            \
    X(205, CMD_NTF_ENTERVIEWSC)                   \
    X(206, CMD_NTF_LEAVEVIEWSC)                   \
    X(207, CMD_SCENE_HISTORY_CHATMSGSC)           \
    X(209, CMD_NOTIFY_TOPWINNERSC)                \
    X(300, CMD_ROLE_MISCSC)                       \
    X(302, CMD_ATT_CHANGESC)                      \
    X(403, CMD_CAN_BEGIN_SLOTSC)                  \
    X(404, CMD_DO_SLOTROUND_BEGINSC)              \
    X(407, CMD_NOTIFY_SLOTTABDATASC)              \
    X(500, CMD_TASK_LISTSC)                       \
    X(501, CMD_GET_TASK_AWARDSC)                  \
    X(600, CMD_LOTTERY_BET_ONSC)                  \
    X(601, CMD_LOTTERY_ENTERSC)                   \
    X(602, CMD_LOTTERY_REFRESHDATASC)             \
    X(603, CMD_LOTTERY_ROUND_ENDSC)               \
    X(604, CMD_LOTTERY_HERORANKSC)                \
    X(605, CMD_SCENE_ONLINELIST_PAGESC)           \
    X(606, CMD_LOTTERY_REFRESH_SELF_BETSC)        \
    X(607, CMD_LOTTERY_HISTORY_CHATMSGSC)         \
    X(700, CMD_VELKORA_BET_ONSC)                  \
    X(701, CMD_VELKORA_ENTERDATASC)               \
    X(702, CMD_VELKORA_REFRESHDATASC)             \
    X(703, CMD_VELKORA_ROUND_ENDSC)               \
    X(704, CMD_VELKORA_REFRESH_SELF_BETSC)        \
    X(706, CMD_VELKORA_SIGNUP_BANKERSC)           \
    X(707, CMD_VELKORA_QUIT_BANKERSC)             \
    X(708, CMD_VELKORA_UPDATE_BANKER_STATSC)      \
    X(709, CMD_VELKORA_CURBANKERLISTSC)           \
    X(710, CMD_VELKORA_UPDATE_CURBANKERSC)        \
    X(800, CMD_SHARK_BET_ONSC)                    \
    X(801, CMD_SHARK_ENTERDATASC)                 \
    X(802, CMD_SHARK_REFRESHDATASC)               \
    X(803, CMD_SHARK_ROUND_ENDSC)                 \
    X(804, CMD_SHARK_REFRESH_SELF_BETSC)          \
    X(806, CMD_SHARK_SIGNUP_BANKERSC)             \
    X(807, CMD_SHARK_QUIT_BANKERSC)               \
    X(808, CMD_SHARK_UPDATE_BANKER_STATSC)        \
    X(809, CMD_SHARK_CURBANKERLISTSC)             \
    X(810, CMD_SHARK_UPDATE_CURBANKERSC)          \
    X(811, CMD_SHARK_BANKER_SETPRIZESC)           \
    X(902, CMD_GET_ONLINETIME_GIFTSC)             \
    X(903, CMD_RANK_QUERYPAGESC)                  \
    X(904, CMD_CHATSC)                            \
    X(905, CMD_CONLOGIN_GIFTSC)                   \
    X(909, CMD_NOTIFY_THROWUP_GOLDSC)             \
    X(910, CMD_NOTIFY_CHARGESUCCSC)               \
    X(912, CMD_NEWMSG_TAGSC)                      \
    X(913, CMD_GET_RANKAWARDSC)                   \
    X(915, CMD_PRIZEDRAW_CURINFOSC)               \
    X(916, CMD_PLAY_PRIZEDRAWSC)                  \
    X(917, CMD_QUERY_MONEYTREESC)                 \
    X(918, CMD_GATHER_MONEYTREESC)                \
    X(919, CMD_MODIFY_NICKSC)                     \
    X(921, CMD_UPLOAD_HEADPHOTOSC)                \
    X(922, CMD_ADV_ALIPAY_GIFTPKGSC)              \
    X(924, CMD_NOTIFY_UPT_EXTAPP_TIPSSC)          \
    X(925, CMD_REFRESH_CUR_ONLINETIME_GIFTSC)     \
    X(926, CMD_RECOMMEND_QUERYPAGESC)             \
    X(927, CMD_GET_ME_RECOMM_OTHER_GIFTSC)        \
    X(928, CMD_GET_OTHER_RECOMM_ME_GIFTSC)        \
    X(929, CMD_APPSTORE_REPUTATION_STATESC)       \
    X(932, CMD_GET_APPSTORE_REPUTATION_GIFTSC)    \
    X(933, CMD_HIDDEN_CHARGE_PLATFORMSC)          \
    X(1000, CMD_CAR_BET_ONSC)                     \
    X(1001, CMD_CAR_ENTERDATASC)                  \
    X(1002, CMD_CAR_REFRESHDATASC)                \
    X(1003, CMD_CAR_ROUND_ENDSC)                  \
    X(1004, CMD_CAR_REFRESH_SELF_BETSC)           \
    X(1006, CMD_CAR_SIGNUP_BANKERSC)              \
    X(1007, CMD_CAR_QUIT_BANKERSC)                \
    X(1008, CMD_CAR_UPDATE_BANKER_STATSC)         \
    X(1009, CMD_CAR_CURBANKERLISTSC)              \
    X(1010, CMD_CAR_UPDATE_CURBANKERSC)           \
    X(1011, CMD_CAR_BANKER_SETPRIZESC)            \
    X(1012, CMD_CAR_BIGWINNERRANKSC)              \
    X(1101, CMD_GET_MAILLISTSC)                   \
    X(1102, CMD_GET_MAILATTACHSC)                 \
    X(1103, CMD_MAILSTAT_CHANGESC)                \
    X(1201, CMD_REQ_BIND_SMSCODESC)               \
    X(1202, CMD_CONFIRM_BIND_SMSCODESC)           \
    X(1204, CMD_DO_BIND_MOBILESC)                 \
    X(1205, CMD_DO_REPLACE_ACCOUNTSC)             \
    X(1301, CMD_VIVO_GEN_ORDERSC)                 \
    X(1303, CMD_CHECK_MALLBUYSC)                  \
    X(1304, CMD_UNICOM_GEN_ORDERSC)               \
    X(1305, CMD_LENOVO_GEN_ORDERSC)               \
    X(1306, CMD_COMM_MALL_GEN_ORDERSC)            \
    X(1500, CMD_ZJH_ENTERDATASC)                  \
    X(1501, CMD_ZJH_BEGIN_ONEGAMESC)              \
    X(1503, CMD_ZJH_UPT_PLAYER_DATASC)            \
    X(1504, CMD_ZJH_UPT_TABLE_DATASC)             \
    X(1505, CMD_ZJH_END_ONEGAMESC)                \
    X(1506, CMD_ZJH_PLAYER_ALLDATASC)             \
    X(1507, CMD_ZJH_PLAYER_FIRSTROUNDINFOSC)      \
    X(1511, CMD_ZJH_DO_BETSC)                     \
    X(1514, CMD_ZJH_DO_COMPARESC)                 \
    X(1517, CMD_ZJH_DO_VIEWCARDSC)                \
    X(1518, CMD_ZJH_DO_KICKPLAYERSC)              \
    X(1601, CMD_PAYCENTER_GEN_ORDERSC)            \
    X(1603, CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC)   \
    X(1604, CMD_PAYCENTER_PREPAID_CARD_DOPAYSC)   \
    X(1610, CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC)   \
    X(1611, CMD_SHANXI_POINTS_EXCHANGESC)         \
    X(1701, CMD_BULL_ENTERDATASC)                 \
    X(1702, CMD_BULL_ROUND_ENDSC)                 \
    X(1703, CMD_BULL_BET_ONSC)                    \
    X(1704, CMD_BULL_SIGNUP_BANKERSC)             \
    X(1705, CMD_BULL_QUIT_BANKERSC)               \
    X(1706, CMD_BULL_CURBANKERLISTSC)             \
    X(1708, CMD_BULL_REFRESHDATASC)               \
    X(1709, CMD_BULL_UPDATE_CURBANKERSC)          \
    X(1710, CMD_BULL_BIGWINNERRANKSC)             \
    X(1711, CMD_BULL_UPDATE_BANKER_STATSC)        \
    X(1712, CMD_BULL_ROUND_STARTSC)               \
    X(1713, CMD_BULL_REFRESH_SELF_BETSC)          \
    X(1801, CMD_APPSTORE_PAYRECEPIT_VERIFYSC)     \
    X(1901, CMD_GOLDMINER_ENTERDATASC)            \
    X(1902, CMD_GOLDMINER_GAME_AGAINSC)           \
    X(1903, CMD_GOLDMINER_ONEGRAB_RETSC)          \
    X(1910, CMD_CHINESEPHRASE_DO_GAMESC)          \
    X(1911, CMD_CHINESEPHRASE_REFRESHSC)          \
    X(1912, CMD_CHINESEPHRASE_FINALCOMMITSC)      \
    X(1920, CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC) \
    X(2000, CMD_LABA_ENTERDATASC)                 \
    X(2001, CMD_LABA_PLAY_ONE_ROUNDSC)            \
    X(2002, CMD_LABA_REFRESHDATASC)               \
    X(2003, CMD_LABA_PLAYER_AWARDINFOSC)          \
    X(2100, CMD_ITEMSTORE_GETSALEHISSC)           \
    X(2101, CMD_ITEMSTORE_DOBUYSC)                \
    X(2102, CMD_ITEMSTORE_QUERY_BUYLOGSC)         \
    X(2300, CMD_GET_BUYUHALL_VERSION_GIFTSC)

namespace CSProto {

// Leaves a comma after each class, so the expansion cannot close a template argument list by
// itself; ProtoCodec::NoBody follows it in both unions for that reason.
#define CSPROTO_BODY_TYPE(id, T) T,
// The trailing comma this leaves is legal in an array initializer, so the id arrays need no
// closing element.
#define CSPROTO_BODY_ID(id, T) id,
// Drops both arguments and adds one per row; after the leading 0 in the asserts, two rows would
// give 0 +1 +1 = 2.
#define CSPROTO_BODY_COUNT(id, T) +1

namespace detail {
// The ids as an array, since IdsUnique needs something it can index at compile time. Being inline,
// it is one object however many sources include this header.
inline constexpr int kPackcIds[] = {CSPROTO_PACKC_BODIES(CSPROTO_BODY_ID)};
inline constexpr int kPacksIds[] = {CSPROTO_PACKS_BODIES(CSPROTO_BODY_ID)};
}  // namespace detail
// A row lost or added by accident stops the build here. Replacing one row with another keeps the
// sum, so the count does not notice a wrong class or id.
static_assert(0 CSPROTO_PACKC_BODIES(CSPROTO_BODY_COUNT) == 63, "63 client-to-server command classes");
static_assert(0 CSPROTO_PACKS_BODIES(CSPROTO_BODY_COUNT) == 144, "144 server-to-client command classes");
// Compares each pair within one direction. The two lists are checked apart because sharing an id
// between directions is normal.
static_assert(ProtoCodec::IdsUnique(detail::kPackcIds), "a command id is bound twice in packc");
static_assert(ProtoCodec::IdsUnique(detail::kPacksIds), "a command id is bound twice in packs");

// Size of the packet head on the wire.
inline constexpr unsigned kHeadSize = 10;

// What the client sends: the head and one body, picked by the command id.
struct packc {
    // Goes into the failure text when the head does not fit, as in "CSProto:packc decode fail:
    // buffersize is too short". A failure inside a body carries the body's class name instead,
    // because each record runs its own encoder or decoder.
    static constexpr const char* ClassName() { return "packc"; }

    // Encode sends this value with the head, then overwrites the first two bytes of the buffer
    // with the computed total, and leaves the member itself unchanged. Decode stores what arrived
    // and bounds its reads by the caller's length argument, not by this field.
    uint16_t length;   // total length, head included; Encode writes the real one
    // Since gates look at the global _G_CSProto_PROTO_VER_, so changing this member does not
    // change which fields are coded.
    uint16_t version;  // kProtoVersion; carried, never compared
    // Set it before Encode, and keep it in step with the class used through Body. ClearBody and
    // Clear also go by it, so changing it while a body is filled leaves them zeroing the new id's
    // class rather than the old one's.
    uint16_t cmd;      // command id, picks the body
    // Starts at byte 6 on the wire but at offset 8 in memory, because of its alignment. The head
    // therefore has to be coded field by field, not copied as a block.
    uint32_t seq;      // sequence number, stamped by the sender
    // All bodies share this storage, which is as large as the biggest one, and nothing in it
    // records which class was written last; cmd alone says so.
    ProtoCodec::BodyUnion<CSPROTO_PACKC_BODIES(CSPROTO_BODY_TYPE) ProtoCodec::NoBody> body;

    packc() {
        // Zeroes the whole union, not just one body, so whichever class is used first starts with
        // zero counts, lengths and fields. Fields that a gate or condition skips in Decode then
        // read as zero.
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        SetDefault();
    }
    // Restores the one head field whose fresh value is not zero. cmd stays 0, an id neither list
    // binds, so a fresh packet is head only until cmd is set.
    void SetDefault() { version = kProtoVersion; }

    // The body as class T (one of this union's body classes).
    template <class T>
    T& Body() {
        // The class is resolved at compile time by walking the union, and cmd is neither read nor
        // set: Body<CMD_PINGCS>() belongs with cmd 202, and the caller has to set that. A class
        // outside the client list does not compile.
        return body.template Get<T>();
    }
    template <class T>
    const T& Body() const {
        return body.template Get<T>();
    }

    // The head fields in wire order.
    template <class V>
    void Head(V& v) {
        // The widths 2 + 2 + 2 + 4 must add up to kHeadSize, because the body is placed at that
        // fixed offset whatever this method consumed. length has to stay first, since Encode
        // patches the total in at offset 0.
        v(length);
        v(version);
        // Decode runs the whole head before it switches on cmd, so the body is picked by the id
        // just received.
        v(cmd);
        v(seq);
    }

    // On entry length is the room; on return, the bytes written (10 plus the body).
    void Encode(char* buffer, unsigned int& length) const;
    // On entry length is the bytes available; on return, the bytes left after the body.
    void Decode(const char* data, unsigned int& length);
    // Reads only the head; length returns the bytes left after it.
    void DecodeHead(const char* data, unsigned int& length);
    // See packs.
    void DecodeReusing(const char* data, unsigned int& length);
    // The body has to be cleared before the head: ClearBody switches on cmd, which would already
    // be 0 after the head is zeroed, and the body would keep its old bytes.
    void Clear();
    // Zeroes sizeof the class bound to cmd and leaves the rest of the union as it was. It does
    // nothing for an id without a body.
    void ClearBody();
};

// What the server sends: the head and one body, picked by the command id.
struct packs {
    static constexpr const char* ClassName() { return "packs"; }

    // The same four fields in the same order as packc, so the wire head looks alike both ways and
    // does not tell the direction; the receiver decides by choosing the union type.
    uint16_t length;
    uint16_t version;
    // With an id that has no body here, Encode writes the 10 head bytes only, and Decode reports
    // everything after the head as left over: 50 bytes available return 40.
    uint16_t cmd;
    uint32_t seq;
    ProtoCodec::BodyUnion<CSPROTO_PACKS_BODIES(CSPROTO_BODY_TYPE) ProtoCodec::NoBody> body;

    packs() {
        // Covers the largest server body, so constructing a packet costs a fill of the full union
        // each time; DecodeReusing avoids that for a packet that is kept.
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        SetDefault();
    }
    void SetDefault() { version = kProtoVersion; }

    template <class T>
    T& Body() {
        // References to different classes alias the same bytes, so writing through one changes
        // what another reads.
        return body.template Get<T>();
    }
    template <class T>
    const T& Body() const {
        return body.template Get<T>();
    }

    // The head fields in wire order.
    template <class V>
    void Head(V& v) {
        // One visitor method serves both directions, so it cannot be const; Encode casts the
        // constness away and its visitor only reads.
        v(length);
        v(version);
        v(cmd);
        v(seq);
    }

    // With room 100 and a body of 20 bytes, the body is offered 90, reports 20, and length returns
    // 30. The room must exceed the bytes actually written where texts are involved: a text of
    // capacity 32 holding 5 characters writes 7 bytes but needs 34 free. On a short buffer it
    // throws CSProto_Invalid, with length unchanged and the buffer possibly partly written.
    void Encode(char* buffer, unsigned int& length) const;
    // Fields skipped by a gate or condition are not touched and keep their earlier values, so a
    // packet that already held data should go through DecodeReusing. If it throws, length is
    // unchanged but the fields read so far have been overwritten.
    void Decode(const char* data, unsigned int& length);
    // Runs the same head path as Decode with a callback that never codes a body, so the union
    // stays untouched; 30 bytes available return 20. Fewer than 10 bytes throw.
    void DecodeHead(const char* data, unsigned int& length);
    // For a packet kept and decoded into again and again: afterwards it reads exactly as a fresh
    // packet decoded from the same bytes, but only the head and the body the command picks are
    // zeroed first (not the whole union).
    void DecodeReusing(const char* data, unsigned int& length);
    // Back to a fresh packet's state, zeroing the head and the current command's body only.
    void Clear();
    // DecodeReusing calls this between DecodeHead and the full Decode, when cmd already holds the
    // incoming id, so it zeroes the class about to be filled and not the one used before.
    void ClearBody();
};

// True when the id has a body class in that direction.
bool PackcHasBody(unsigned id);
// Built from the same list as the codec's switches, so the answer matches what Encode and Decode
// do. The id is compared at full width: 405 gives false here though PackcHasBody(405) is true, and
// 65638 is not taken for 102.
bool PacksHasBody(unsigned id);

}  // namespace CSProto
