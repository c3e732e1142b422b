// CSProto rank, mail and referral messages: ranking pages and the player's own place, the big-winner
// notice of the betting rooms, the new-message badges, the mailbox with attachments and referrals.
// OneRankData is also the row of the betting games' big-winner and hero lists.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// ---- records -----------------------------------------------------------------------------------

// One row of a ranking list (also of the betting games' big-winner and hero lists).
struct OneRankData {
    PROTO_RECORD(OneRankData)
    Text<136> text1;
    Text<21> nickname;
    Text<21> text3;
    int16_t position;  // from 1
    int64_t firstValue;
    int64_t secondValue;
    int64_t playerId;
    uint8_t byte8;
    Text<256> portraitUrl;
    int64_t reward;
    int32_t value11;
    template <class V>
    void Fields(V& v) {
        v(text1);
        v(nickname);
        v(text3);
        v(position);
        v(firstValue);
        v(secondValue);
        v(playerId);
        v(byte8);
        v(portraitUrl);
        v(reward);
        v(value11, Since{23});
    }
};

// The player's own place in a ranking list.
struct MyRankData {
    PROTO_RECORD(MyRankData)
    uint8_t ranked;  // 0: no place in the list
    uint16_t position;
    int64_t firstValue;
    int64_t secondValue;
    uint8_t byte5;
    template <class V>
    void Fields(V& v) {
        v(ranked);
        v(position);
        v(firstValue);
        v(secondValue);
        v(byte5);
    }
};

// The biggest winner of a round of a betting room.
struct TopWinnerInfo {
    PROTO_RECORD(TopWinnerInfo)
    int32_t value1;
    int64_t value2;
    int16_t vipLevel;
    Text<21> nickname;
    uint8_t byte5;
    int64_t coinsWon;
    Text<256> portraitUrl;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(value2);
        v(vipLevel);
        v(nickname);
        v(byte5);
        v(coinsWon);
        v(portraitUrl);
    }
};

// One badge count: the feature's tag id (one bit per hall feature) and its new items.
struct OneNewMsgTag {
    PROTO_RECORD(OneNewMsgTag)
    int64_t tagId;
    uint8_t count;
    template <class V>
    void Fields(V& v) {
        v(tagId);
        v(count);
    }
};

// One mail. State bits: 1 read, 2 and 4 concern the attachment.
struct MailBaseInfo {
    PROTO_RECORD(MailBaseInfo)
    uint32_t mailId;
    uint8_t byte2;
    uint8_t state;
    Text<21> sender;
    uint32_t sentAt;  // seconds since 1970-01-01 UTC
    Text<64> title;
    Text<1024> text;
    List<PackObj, 5> attachments;
    template <class V>
    void Fields(V& v) {
        v(mailId);
        v(byte2);
        v(state);
        v(sender);
        v(sentAt);
        v(title);
        v(text);
        v(attachments);
    }
};

// One player invited by the current player.
struct OneRecommData {
    PROTO_RECORD(OneRecommData)
    Text<21> nickname;
    int64_t playerId;
    Text<256> portraitUrl;
    int32_t coins;
    uint8_t claimState;  // 1: taken; 0 and 2..127: claimable; 128..255: neither
    template <class V>
    void Fields(V& v) {
        v(nickname);
        v(playerId);
        v(portraitUrl);
        v(coins);
        v(claimState);
    }
};

// ---- ranks -------------------------------------------------------------------------------------

// 903: asks for one page of a ranking list.
struct CMD_RANK_QUERYPAGECS {
    PROTO_RECORD(CMD_RANK_QUERYPAGECS)
    uint8_t listKind;
    uint32_t subKind;
    int16_t page;  // from 1
    uint8_t byte4;
    template <class V>
    void Fields(V& v) {
        v(listKind);
        v(subKind);
        v(page);
        v(byte4);
    }
};

// 903: one page of a ranking list; the last three fields follow only when hasExtra is not 0.
struct CMD_RANK_QUERYPAGESC {
    PROTO_RECORD(CMD_RANK_QUERYPAGESC)
    uint8_t listKind;
    uint32_t subKind;
    uint8_t hasExtra;
    uint8_t byte4;
    PageBreakPara paging;
    MyRankData ownPlace;
    List<OneRankData, 8> rows;
    int32_t value8;
    int32_t value9;
    uint8_t byte10;
    template <class V>
    void Fields(V& v) {
        v(listKind);
        v(subKind);
        v(hasExtra);
        v(byte4);
        v(paging);
        v(ownPlace);
        v(rows);
        v(value8, IfNe(hasExtra, 0));
        v(value9, IfNe(hasExtra, 0));
        v(byte10, IfNe(hasExtra, 0));
    }
};

// 913: claims a rank reward.
struct CMD_GET_RANKAWARDCS {
    PROTO_RECORD(CMD_GET_RANKAWARDCS)
    uint8_t kind;
    uint32_t value;
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(value);
    }
};

// 913: the rank reward; the client does not use it.
struct CMD_GET_RANKAWARDSC {
    PROTO_RECORD(CMD_GET_RANKAWARDSC)
    uint8_t kind;
    uint32_t value;
    int64_t amount;
    template <class V>
    void Fields(V& v) {
        v(kind);
        v(value);
        v(amount);
    }
};

// 209: the biggest winner of a betting room's round.
struct CMD_NOTIFY_TOPWINNERSC {
    PROTO_RECORD(CMD_NOTIFY_TOPWINNERSC)
    int16_t mapId;
    uint32_t roundId;  // the round the notice belongs to
    TopWinnerInfo winner;
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(roundId);
        v(winner);
    }
};

// ---- badges ------------------------------------------------------------------------------------

// 912: clears one badge.
struct CMD_NEWMSG_TAGCS {
    PROTO_RECORD(CMD_NEWMSG_TAGCS)
    int64_t tagId;
    template <class V>
    void Fields(V& v) {
        v(tagId);
    }
};

// 912: the full set of badge counts.
struct CMD_NEWMSG_TAGSC {
    PROTO_RECORD(CMD_NEWMSG_TAGSC)
    List<OneNewMsgTag, 20> tags;
    template <class V>
    void Fields(V& v) {
        v(tags);
    }
};

// ---- mail --------------------------------------------------------------------------------------

// 1101: asks for one page of mail.
struct CMD_GET_MAILLISTCS {
    PROTO_RECORD(CMD_GET_MAILLISTCS)
    uint8_t byte1;
    int16_t page;  // from 1
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(page);
    }
};

// 1101: one page of mail.
struct CMD_GET_MAILLISTSC {
    PROTO_RECORD(CMD_GET_MAILLISTSC)
    uint8_t result;
    PageBreakPara paging;
    List<MailBaseInfo, 6> mails;
    template <class V>
    void Fields(V& v) {
        v(result);
        v(paging);
        v(mails);
    }
};

// 1102: takes a mail's attachment.
struct CMD_GET_MAILATTACHCS {
    PROTO_RECORD(CMD_GET_MAILATTACHCS)
    uint8_t byte1;
    uint8_t byte2;
    uint32_t mailId;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(byte2);
        v(mailId);
    }
};

// 1102: the attachment handed over (items not 0) and the mail's new state bits.
struct CMD_GET_MAILATTACHSC {
    PROTO_RECORD(CMD_GET_MAILATTACHSC)
    uint8_t byte1;
    uint8_t byte2;
    uint16_t items;
    uint32_t mailId;
    uint8_t state;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(byte2);
        v(items);
        v(mailId);
        v(state);
    }
};

// 1103: changes a mail's state (marks it read).
struct CMD_MAILSTAT_CHANGECS {
    PROTO_RECORD(CMD_MAILSTAT_CHANGECS)
    uint8_t byte1;
    uint32_t mailId;
    uint8_t state;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(mailId);
        v(state);
    }
};

// 1103: a mail's new state bits.
struct CMD_MAILSTAT_CHANGESC {
    PROTO_RECORD(CMD_MAILSTAT_CHANGESC)
    uint8_t byte1;
    uint32_t mailId;
    uint8_t state;
    template <class V>
    void Fields(V& v) {
        v(byte1);
        v(mailId);
        v(state);
    }
};

// ---- referrals ---------------------------------------------------------------------------------

// 926: asks for one page of the players the current player invited.
struct CMD_RECOMMEND_QUERYPAGECS {
    PROTO_RECORD(CMD_RECOMMEND_QUERYPAGECS)
    int16_t page;  // from 1
    template <class V>
    void Fields(V& v) {
        v(page);
    }
};

// 926: one page of referrals, the player's own referrer and whether its gift was taken.
struct CMD_RECOMMEND_QUERYPAGESC {
    PROTO_RECORD(CMD_RECOMMEND_QUERYPAGESC)
    PageBreakPara paging;
    List<OneRecommData, 8> referrals;
    int64_t myReferrer;         // 0: none entered
    uint8_t referrerGiftTaken;  // 1: taken
    template <class V>
    void Fields(V& v) {
        v(paging);
        v(referrals);
        v(myReferrer);
        v(referrerGiftTaken);
    }
};

// 927: claims the gift for one invited player.
struct CMD_GET_ME_RECOMM_OTHER_GIFTCS {
    PROTO_RECORD(CMD_GET_ME_RECOMM_OTHER_GIFTCS)
    int64_t playerId;
    template <class V>
    void Fields(V& v) {
        v(playerId);
    }
};

// 927: the coins of that gift.
struct CMD_GET_ME_RECOMM_OTHER_GIFTSC {
    PROTO_RECORD(CMD_GET_ME_RECOMM_OTHER_GIFTSC)
    int32_t coinsGained;
    template <class V>
    void Fields(V& v) {
        v(coinsGained);
    }
};

// 928: names the player who invited the current player.
struct CMD_GET_OTHER_RECOMM_ME_GIFTCS {
    PROTO_RECORD(CMD_GET_OTHER_RECOMM_ME_GIFTCS)
    int64_t referrerId;
    template <class V>
    void Fields(V& v) {
        v(referrerId);
    }
};

// 928: not 0 when the referrer was accepted.
struct CMD_GET_OTHER_RECOMM_ME_GIFTSC {
    PROTO_RECORD(CMD_GET_OTHER_RECOMM_ME_GIFTSC)
    int32_t result;
    template <class V>
    void Fields(V& v) {
        v(result);
    }
};

using RankClasses = ProtoCodec::ClassList<
    OneRankData, MyRankData, TopWinnerInfo, OneNewMsgTag, MailBaseInfo, OneRecommData, CMD_RANK_QUERYPAGECS,
    CMD_RANK_QUERYPAGESC, CMD_GET_RANKAWARDCS, CMD_GET_RANKAWARDSC, CMD_NOTIFY_TOPWINNERSC, CMD_NEWMSG_TAGCS,
    CMD_NEWMSG_TAGSC, CMD_GET_MAILLISTCS, CMD_GET_MAILLISTSC, CMD_GET_MAILATTACHCS, CMD_GET_MAILATTACHSC,
    CMD_MAILSTAT_CHANGECS, CMD_MAILSTAT_CHANGESC, CMD_RECOMMEND_QUERYPAGECS, CMD_RECOMMEND_QUERYPAGESC,
    CMD_GET_ME_RECOMM_OTHER_GIFTCS, CMD_GET_ME_RECOMM_OTHER_GIFTSC, CMD_GET_OTHER_RECOMM_ME_GIFTCS,
    CMD_GET_OTHER_RECOMM_ME_GIFTSC>;

}  // namespace CSProto
