// Rank, mail and referral messages: record sizes, byte layouts through the packet unions, the
// conditional tail of a ranking page, the version gate of a rank row and the list capacities.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using CSProto::ScopedProtoVersion;

// A ranking row as bytes, with its texts.
WireBuilder RankRow(std::string_view name, int16_t position, int64_t first, std::string_view portrait = "") {
    // Four texts with a two-byte length apiece, a 16-bit position, four 64-bit values, one byte
    // and a trailing 32-bit value come to 47 bytes before any characters, the size of an empty
    // OneRankData. Keep the calls in wire order, because tests compare these bytes with encoder
    // output. The player id is derived from the position, so row 1 reads back as player 1001.
    WireBuilder w;
    w.text("x")
        .text(name)
        .text("")
        .i16(position)
        .i64(first)
        .i64(2)
        .i64(1000 + position)
        .i8(0)
        .text(portrait)
        .i64(50);
    // This last field is the one protocol 22 leaves out. Rows built here suit the newer layout,
    // and a decode under 22 leaves these four bytes unread.
    w.i32(7);
    return w;
}

WireBuilder MyRank() {
    // Flag, position, two 64-bit values and a closing byte: 1 + 2 + 8 + 8 + 1 = 20 bytes.
    return WireBuilder().i8(1).i16(12).i64(300).i64(4).i8(0);
}

WireBuilder Paging(int16_t page, int16_t pages, int32_t total) {
    // Ten bytes. A 16-bit zero sits between the page and the page count, so the count starts at
    // offset 4 and not at 2.
    return WireBuilder().i16(page).i16(0).i16(pages).i32(total);
}

TEST(RankTest, RecordsHaveTheirFixedSizesPlusTheirTexts) {
    using namespace CSProto;
    // Zeroed records have empty texts, so the first size is the fixed fields plus two length bytes
    // per text. Assigning texts adds their characters and nothing more: 47 + 3 + 4 + 1 + 14 = 69,
    // which shows that no terminator or padding is written.
    auto rank = Zeroed<OneRankData>();
    EXPECT_EQ(Encode(*rank).size(), 47u);
    rank->text1.Assign("abc");
    rank->nickname.Assign("nick");
    rank->text3.Assign("z");
    rank->portraitUrl.Assign("http://p/1.jpg");
    EXPECT_EQ(Encode(*rank).size(), 47u + 3 + 4 + 1 + 14);

    EXPECT_EQ(Encode(*Zeroed<MyRankData>()).size(), 20u);

    // The 27 bytes are 4 + 8 + 2 before the name, 2 for the name length, 1 + 8 after it and 2 for
    // the portrait length.
    auto winner = Zeroed<TopWinnerInfo>();
    EXPECT_EQ(Encode(*winner).size(), 27u);
    winner->nickname.Assign("big");
    winner->portraitUrl.Assign("u");
    EXPECT_EQ(Encode(*winner).size(), 27u + 3 + 1);

    EXPECT_EQ(Encode(*Zeroed<OneNewMsgTag>()).size(), 9u);

    auto recomm = Zeroed<OneRecommData>();
    EXPECT_EQ(Encode(*recomm).size(), 17u);
    recomm->nickname.Assign("ab");
    recomm->portraitUrl.Assign("cde");
    EXPECT_EQ(Encode(*recomm).size(), 17u + 5);

    auto mail = Zeroed<MailBaseInfo>();
    EXPECT_EQ(Encode(*mail).size(), 18u);
    mail->sender.Assign("sys");
    mail->title.Assign("hi");
    mail->text.Assign("hello");
    // Raising count makes two zeroed slots live, and their kinds then decide how long they are.
    // The mail comes to 39 bytes. Since attachments have no fixed stride, the place of one can be
    // found only by walking those before it.
    mail->attachments.count = 2;
    mail->attachments[0].kind = 5;  // carries a PROPERTY: 1 + 9
    mail->attachments[1].kind = 1;  // kind byte alone
    EXPECT_EQ(Encode(*mail).size(), 18u + 3 + 2 + 5 + 10 + 1);
}

TEST(RankTest, EveryClassRoundTripsThroughItsUnion) {
    ExpectEveryClassRoundTrips(CSProto::RankClasses{});
}

TEST(RankTest, RankRowBeforeVersionTwentyThreeIsFourBytesShorter) {
    // The row has 49 bytes: the 47 fixed ones plus "x" and "n".
    const WireBytes row = RankRow("n", 1, 99);
    {
        // The lowered version holds inside this block, so Encode has to run here along with
        // Decode: 45 of the 49 bytes are read and the same 45 are written back. Once the block
        // ends the earlier version applies again, and the second decode relies on that to find 7
        // in value11.
        ScopedProtoVersion v(22);
        unsigned left = 0;
        auto r = Decode<CSProto::OneRankData>(row, &left);
        EXPECT_EQ(left, 4u);
        EXPECT_EQ(r->value11, 0);
        EXPECT_EQ(r->reward, 50);
        EXPECT_EQ(Encode(*r), WireBytes(row.begin(), row.end() - 4));
    }
    // Starting at 9 means the zero check below cannot pass unless the decode really stores the
    // leftover count.
    unsigned left = 9;
    auto r = Decode<CSProto::OneRankData>(row, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(r->value11, 7);
}

TEST(RankTest, RankingPageDecodesFromBytes) {
    const WireBytes body = WireBuilder()
                               .i8(3)
                               .i32(0xFFFFFFFF)
                               .i8(0)
                               .i8(0)
                               .raw(Paging(1, 4, 30))
                               .raw(MyRank())
                               .i16(2)
                               .raw(RankRow("first", 1, -5, "http://a"))
                               .raw(RankRow("second", 2, 8));
    unsigned left = 99;
    auto p = DecodePacket<CSProto::packs>(Packet(903, 3, body), &left);
    EXPECT_EQ(left, 0u);
    const auto& b = p->Body<CSProto::CMD_RANK_QUERYPAGESC>();
    EXPECT_EQ(b.listKind, 3);
    // This pattern must read back as a large unsigned number, while the -5 of the first row must
    // keep its sign. Together the checks pin down the signedness of both fields.
    EXPECT_EQ(b.subKind, 0xFFFFFFFFu);
    EXPECT_EQ(b.paging.page, 1);
    EXPECT_EQ(b.paging.pageCount, 4);
    EXPECT_EQ(b.paging.total, 30);
    EXPECT_EQ(b.ownPlace.ranked, 1);
    EXPECT_EQ(b.ownPlace.position, 12);
    EXPECT_EQ(b.ownPlace.firstValue, 300);
    ASSERT_EQ(b.rows.count, 2);
    EXPECT_EQ(b.rows[0].nickname.View(), "first");
    EXPECT_EQ(b.rows[0].firstValue, -5);
    EXPECT_EQ(b.rows[0].playerId, 1001);
    EXPECT_EQ(b.rows[0].portraitUrl.View(), "http://a");
    EXPECT_EQ(b.rows[1].position, 2);
    EXPECT_EQ(b.rows[1].reward, 50);
    // Writing the page out again must give the input bytes, which also covers fields without a
    // check of their own, such as text1 of the rows.
    EXPECT_EQ(Encode(b), body);
}

TEST(RankTest, RankingPageTailFollowsOnlyWhenHasExtraIsSet) {
    using CSProto::CMD_RANK_QUERYPAGESC;
    // The flag sits at offset 5, after the one-byte list kind and the four-byte sub kind. The
    // cases below patch that byte instead of rebuilding the page, so a field inserted before it
    // would move the index they use.
    const WireBuilder head = WireBuilder()
                                 .i8(1)
                                 .i32(2)
                                 .i8(0)
                                 .i8(0)
                                 .raw(Paging(1, 1, 1))
                                 .raw(MyRank())
                                 .i16(1)
                                 .raw(RankRow("a", 1, 1));
    // has extra 0: the body ends after the rows; what follows is left over.
    unsigned left = 0;
    WireBytes noExtra = head;
    // Three bytes are too few for a nine-byte tail. A decoder that read the tail without being
    // told to would fail here instead of reporting three left.
    noExtra.insert(noExtra.end(), {9, 9, 9});
    Decode<CMD_RANK_QUERYPAGESC>(noExtra, &left);
    EXPECT_EQ(left, 3u);

    // has extra 1 with no more bytes: too short.
    WireBytes extra = head;
    extra[5] = 1;
    EXPECT_EQ(DecodeFailure<CMD_RANK_QUERYPAGESC>(extra), DecodeShort("CMD_RANK_QUERYPAGESC"));

    // has extra 1 with its tail: two 32-bit values and a byte.
    const WireBytes tail = WireBuilder().i32(-1).i32(5).i8(6);
    extra.insert(extra.end(), tail.begin(), tail.end());
    auto r = Decode<CMD_RANK_QUERYPAGESC>(extra, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(r->value8, -1);
    EXPECT_EQ(r->value9, 5);
    EXPECT_EQ(r->byte10, 6);
    EXPECT_EQ(Encode(*r), extra);

    // Any non-zero value counts.
    extra[5] = 0x80;
    // As a signed byte 0x80 is negative, so a "greater than zero" check would drop the tail. The
    // sizes agree only if decoding and encoding both take the value as set.
    EXPECT_EQ(Encode(*Decode<CMD_RANK_QUERYPAGESC>(extra)).size(), extra.size());

    // Encoding writes the tail only for a non-zero flag, each field with its own room check.
    r->hasExtra = 0;
    // The decoded tail values are still in the record. Clearing the flag alone takes 4 + 4 + 1 = 9
    // bytes off the output.
    EXPECT_EQ(Encode(*r).size(), extra.size() - 9);
    auto bare = Zeroed<CMD_RANK_QUERYPAGESC>();
    bare->hasExtra = 1;
    // Without rows the page is 1 + 4 + 1 + 1 + 10 + 20 + 2 = 39 bytes, and the tail makes it 48.
    // With room for 47 both 32-bit values still fit and the closing byte does not.
    EXPECT_EQ(Encode(*bare, 48).size(), 48u);
    EXPECT_EQ(EncodeFailure(*bare, 47), EncodeShort("CMD_RANK_QUERYPAGESC"));
}

TEST(RankTest, UnrankedOwnPlaceStillCarriesPositionAndValues) {
    auto r = Zeroed<CSProto::MyRankData>();
    // A zero here does not shorten the record: it stays at 20 bytes, and a reader must take the
    // position and values off the wire either way. The position must also come back as 65535 and
    // not as -1.
    r->ranked = 0;
    r->position = 65535;
    r->firstValue = -1;
    r->secondValue = 2;
    const WireBytes w = Encode(*r);
    EXPECT_EQ(w, WireBuilder().i8(0).i16(0xFFFF).i64(-1).i64(2).i8(0).bytes());
    auto back = Decode<CSProto::MyRankData>(w);
    EXPECT_EQ(back->position, 65535u);
    EXPECT_EQ(back->firstValue, -1);
}

// Both functions decode when they are called, not when the table is built, so a mismatch is
// reported under the name of its case. The expected text names the class that owns the list, which
// need not be the class being decoded.
struct CapacityCase {
    const char* name;
    std::function<std::string()> atCapacity;    // failure text of decoding N elements
    std::function<std::string()> overCapacity;  // failure text of decoding N + 1 elements
    std::string overText;
};

template <class R>
std::function<std::string()> DecodeOf(std::function<WireBytes()> make) {
    // The maker is copied into the returned function, which can then outlive this call. Whatever
    // the maker captured by reference must still exist when it runs, so the table of cases has to
    // stay within the scope of the builders it uses.
    return [make] { return DecodeFailure<R>(make()); };
}

TEST(RankTest, ListsHoldTheirCapacityAndRejectOneMore) {
    using namespace CSProto;
    const WireBytes row = RankRow("r", 1, 1);
    const WireBytes tag = WireBuilder().i64(4).i8(2);
    const WireBytes recomm = WireBuilder().text("n").i64(5).text("").i32(10).i8(0);
    // Kind 5 calls for a type byte and a 64-bit amount, ten bytes in all. After kind 1 the same
    // nine bytes would be taken for further attachments.
    const WireBytes attach = WireBuilder().i8(5).i8(2).i64(100);
    // One argument gives both the announced count and the number of attachments written. An
    // oversized list thus carries its bytes in full, and its decode fails on the count and not for
    // want of input.
    const auto mail = [&](int attachments) {
        return WireBuilder()
            .i32(1)
            .i8(0)
            .i8(0)
            .text("s")
            .i32(0)
            .text("t")
            .text("x")
            .i16(attachments)
            .repeat(attach, attachments);
    };
    // The flag at offset 5 is zero, so the body ends with the rows. If it were set, nine more
    // bytes would be due and a full page of eight would fail as too short.
    const auto rank = [&](int n) {
        return WireBuilder()
            .i8(1)
            .i32(2)
            .i8(0)
            .i8(0)
            .raw(Paging(1, 1, 1))
            .raw(MyRank())
            .i16(n)
            .repeat(row, n)
            .bytes();
    };
    const auto tags = [&](int n) { return WireBuilder().i16(n).repeat(tag, n).bytes(); };
    const auto mails = [&](int n) {
        return WireBuilder().i8(0).raw(Paging(1, 1, 1)).i16(n).repeat(mail(0), n).bytes();
    };
    // The referrer id and the gift byte follow the rows, so even a full list must end at exactly
    // the right byte for the decode to succeed.
    const auto recomms = [&](int n) {
        return WireBuilder().raw(Paging(1, 1, 1)).i16(n).repeat(recomm, n).i64(0).i8(0).bytes();
    };
    const std::vector<CapacityCase> cases = {
        {"903 rows", DecodeOf<CMD_RANK_QUERYPAGESC>([&] { return rank(8); }),
         DecodeOf<CMD_RANK_QUERYPAGESC>([&] { return rank(9); }), LenInvalid("CMD_RANK_QUERYPAGESC")},
        {"912 tags", DecodeOf<CMD_NEWMSG_TAGSC>([&] { return tags(20); }),
         DecodeOf<CMD_NEWMSG_TAGSC>([&] { return tags(21); }), LenInvalid("CMD_NEWMSG_TAGSC")},
        {"1101 mails", DecodeOf<CMD_GET_MAILLISTSC>([&] { return mails(6); }),
         DecodeOf<CMD_GET_MAILLISTSC>([&] { return mails(7); }), LenInvalid("CMD_GET_MAILLISTSC")},
        {"926 referrals", DecodeOf<CMD_RECOMMEND_QUERYPAGESC>([&] { return recomms(8); }),
         DecodeOf<CMD_RECOMMEND_QUERYPAGESC>([&] { return recomms(9); }),
         LenInvalid("CMD_RECOMMEND_QUERYPAGESC")},
        {"mail attachments", DecodeOf<MailBaseInfo>([&] { return mail(5).bytes(); }),
         DecodeOf<MailBaseInfo>([&] { return mail(6).bytes(); }), LenInvalid("MailBaseInfo")},
        {"attachments inside a mail page", DecodeOf<CMD_GET_MAILLISTSC>([&] {
             // One mail is well within the page's limit of six, so the sixth attachment is what
             // gets refused. That happens inside MailBaseInfo, and its name must reach the caller
             // unchanged, not replaced by that of the page.
             return WireBuilder().i8(0).raw(Paging(1, 1, 1)).i16(1).raw(mail(5)).bytes();
         }),
         DecodeOf<CMD_GET_MAILLISTSC>(
             [&] { return WireBuilder().i8(0).raw(Paging(1, 1, 1)).i16(1).raw(mail(6)).bytes(); }),
         LenInvalid("MailBaseInfo")},
    };
    for (const auto& c : cases) {
        // DecodeFailure returns "no failure" when decoding succeeds, so both sides of the limit
        // are checked by comparing text.
        EXPECT_EQ(c.atCapacity(), "no failure") << c.name;
        EXPECT_EQ(c.overCapacity(), c.overText) << c.name;
    }
}

TEST(RankTest, ListCountsAboveCapacityAreRefusedOnEncoding) {
    auto tags = Zeroed<CSProto::CMD_NEWMSG_TAGSC>();
    // Twenty-one tags would need 2 + 21 * 9 = 191 bytes, far less than the 4096 on offer, so it is
    // the capacity of 20 that stops the encoder. It reports this as lack of room, whereas decoding
    // the same count reports an invalid length.
    tags->tags.count = 21;
    EXPECT_EQ(EncodeFailure(*tags, 4096), EncodeShort("CMD_NEWMSG_TAGSC"));
    auto mail = Zeroed<CSProto::MailBaseInfo>();
    mail->attachments.count = 6;
    EXPECT_EQ(EncodeFailure(*mail, 4096), EncodeShort("MailBaseInfo"));
}

TEST(RankTest, BadgeAnswerWithNoTagsDecodes) {
    unsigned left = 9;
    // The body is just the two-byte count. An empty list is a complete message and uses up both
    // bytes.
    auto p = DecodePacket<CSProto::packs>(Packet(912, 0, {0, 0}), &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(p->Body<CSProto::CMD_NEWMSG_TAGSC>().tags.count, 0);
}

TEST(RankTest, BadgeAnswerDecodesTagsFromBytes) {
    // The cast makes the pattern -2147483648 before it is widened to 64 bits. Without it the
    // unsigned value would widen to +2147483648 and the second tag id would not match.
    const WireBytes body = WireBuilder().i16(2).i64(1).i8(3).i64(static_cast<int32_t>(0x80000000u)).i8(12);
    auto r = Decode<CSProto::CMD_NEWMSG_TAGSC>(body);
    ASSERT_EQ(r->tags.count, 2);
    EXPECT_EQ(r->tags[0].tagId, 1);
    EXPECT_EQ(r->tags[0].count, 3);
    EXPECT_EQ(r->tags[1].tagId, -2147483648LL);
    EXPECT_EQ(r->tags[1].count, 12);
}

TEST(RankTest, MailWithoutAttachmentsIsFixedFieldsTextsAndZeroCount) {
    auto m = Zeroed<CSProto::MailBaseInfo>();
    // The id lies above the signed 32-bit range and must read back as 4294967294, not as -2.
    m->mailId = 0xFFFFFFFE;
    m->state = 1;
    m->sender.Assign("GM");
    m->sentAt = 1700000000;
    m->title.Assign("Title");
    // Markup is plain text to the codec: its 13 characters go out and come back unaltered.
    m->text.Assign("[c=ff0000]red");
    const WireBytes expected = WireBuilder()
                                   .i32(0xFFFFFFFE)
                                   .i8(0)
                                   .i8(1)
                                   .text("GM")
                                   .i32(1700000000)
                                   .text("Title")
                                   .text("[c=ff0000]red")
                                   .i16(0);
    EXPECT_EQ(Encode(*m), expected);
    auto back = Decode<CSProto::MailBaseInfo>(expected);
    EXPECT_EQ(back->mailId, 4294967294u);
    EXPECT_EQ(back->text.View(), "[c=ff0000]red");
    EXPECT_EQ(back->attachments.count, 0);
}

TEST(RankTest, MailAttachmentsCarryAnAmountOnlyForKindFive) {
    // The bare kind byte stands between two ten-byte attachments. If it were read with an amount
    // it would swallow nine bytes of its neighbour, so correct values in the third entry prove
    // that the decoder steps properly.
    const WireBytes body = WireBuilder()
                               .i8(0)
                               .raw(Paging(2, 3, 13))
                               .i16(1)
                               .i32(77)
                               .i8(0)
                               .i8(2)
                               .text("s")
                               .i32(1)
                               .text("t")
                               .text("")
                               .i16(3)
                               .i8(5)
                               .i8(2)
                               .i64(1000)  // coins
                               .i8(1)      // kind byte alone
                               .i8(5)
                               .i8(27)
                               .i64(3);
    unsigned left = 9;
    auto p = DecodePacket<CSProto::packs>(Packet(1101, 0, body), &left);
    EXPECT_EQ(left, 0u);
    const auto& b = p->Body<CSProto::CMD_GET_MAILLISTSC>();
    EXPECT_EQ(b.paging.page, 2);
    ASSERT_EQ(b.mails.count, 1);
    const auto& att = b.mails[0].attachments;
    ASSERT_EQ(att.count, 3);
    EXPECT_EQ(att[0].amount.type, 2);
    EXPECT_EQ(att[0].amount.value, 1000);
    EXPECT_EQ(att[1].kind, 1);
    // Nothing on the wire supplies this amount, so it must be zero and not a leftover of the 1000
    // before it.
    EXPECT_EQ(att[1].amount.value, 0);
    EXPECT_EQ(att[2].amount.type, 27);
    EXPECT_EQ(att[2].amount.value, 3);
}

TEST(RankTest, MailRequestsAndAnswersHaveTheirByteLayouts) {
    auto list = Zeroed<CSProto::CMD_GET_MAILLISTCS>();
    list->byte1 = 1;
    list->page = 2;
    // Wide fields go out high byte first, so page 2 is written as 0, 2.
    EXPECT_EQ(Encode(*list), (WireBytes{1, 0, 2}));

    auto attach = Zeroed<CSProto::CMD_GET_MAILATTACHCS>();
    attach->byte1 = 1;
    attach->byte2 = 1;
    attach->mailId = 0x01020304;
    EXPECT_EQ(Encode(*attach), (WireBytes{1, 1, 1, 2, 3, 4}));

    auto stat = Zeroed<CSProto::CMD_MAILSTAT_CHANGECS>();
    stat->byte1 = 1;
    stat->mailId = 9;
    stat->state = 1;
    // Here the id stands between the two single bytes, unlike in the attachment request, where
    // both come before it.
    EXPECT_EQ(Encode(*stat), (WireBytes{1, 0, 0, 0, 9, 1}));

    // The item count takes two bytes. Read as one, it would shift both the id and the state.
    auto taken = Decode<CSProto::CMD_GET_MAILATTACHSC>(WireBuilder().i8(0).i8(0).i16(2).i32(9).i8(7));
    EXPECT_EQ(taken->items, 2);
    EXPECT_EQ(taken->mailId, 9u);
    EXPECT_EQ(taken->state, 7);

    auto changed = Decode<CSProto::CMD_MAILSTAT_CHANGESC>(WireBuilder().i8(0).i32(9).i8(1));
    EXPECT_EQ(changed->mailId, 9u);
    EXPECT_EQ(changed->state, 1);
}

TEST(RankTest, RankingRequestGoesOutThroughThePacketUnion) {
    auto p = std::make_unique<CSProto::packc>();
    p->cmd = 903;
    p->seq = 2;
    auto& b = p->Body<CSProto::CMD_RANK_QUERYPAGECS>();
    b.listKind = 4;
    b.subKind = 0x80000001u;
    b.page = 3;
    std::vector<char> buf(64);
    // Encode takes the room of the buffer in len and leaves the number of bytes written there: 18,
    // ten of head and eight of body.
    unsigned len = static_cast<unsigned>(buf.size());
    p->Encode(buf.data(), len);
    // The first two bytes hold the length of the whole packet, themselves included: 0x12 = 18. The
    // id 0x0387 is 903. The closing zero is a body field this test does not set, so the result
    // also depends on the body starting out zeroed.
    EXPECT_EQ(WireBytes(buf.begin(), buf.begin() + len),
              (WireBytes{0x00, 0x12, 0x00, 0x22, 0x03, 0x87, 0, 0, 0, 2, 4, 0x80, 0, 0, 1, 0, 3, 0}));
}

TEST(RankTest, BigWinnerNoticeDecodesFromBytes) {
    // The notice itself owns the first six bytes, a 16-bit value and the round id, and the rest is
    // one TopWinnerInfo. A win of 5000000000 does not fit in 32 bits, so a narrower field would
    // show.
    const WireBytes body = WireBuilder()
                               .i16(3)
                               .i32(4242)
                               .i32(1)
                               .i64(2)
                               .i16(9)
                               .text("winner")
                               .i8(0)
                               .i64(5000000000LL)
                               .text("http://w/p.png");
    auto p = DecodePacket<CSProto::packs>(Packet(209, 0, body));
    const auto& b = p->Body<CSProto::CMD_NOTIFY_TOPWINNERSC>();
    EXPECT_EQ(b.roundId, 4242u);
    EXPECT_EQ(b.winner.vipLevel, 9);
    EXPECT_EQ(b.winner.nickname.View(), "winner");
    EXPECT_EQ(b.winner.coinsWon, 5000000000LL);
    EXPECT_EQ(b.winner.portraitUrl.View(), "http://w/p.png");
    // The missing byte belongs to the portrait text of the nested record, hence the error names
    // TopWinnerInfo and not the notice.
    EXPECT_EQ(DecodeFailure<CSProto::CMD_NOTIFY_TOPWINNERSC>(WireBytes(body.begin(), body.end() - 1)),
              DecodeShort("TopWinnerInfo"));
}

TEST(RankTest, ReferralPageDecodesFromBytes) {
    // The two closing fields follow rows of varying length, so they read correctly only if both
    // rows were consumed to the byte, including the two length bytes of the empty portrait.
    const WireBytes body = WireBuilder()
                               .raw(Paging(1, 2, 9))
                               .i16(2)
                               .text("amy")
                               .i64(10001)
                               .text("http://a")
                               .i32(0)
                               .i8(1)
                               .text("bob")
                               .i64(10002)
                               .text("")
                               .i32(200)
                               .i8(200)
                               .i64(777)
                               .i8(1);
    auto p = DecodePacket<CSProto::packs>(Packet(926, 0, body));
    const auto& b = p->Body<CSProto::CMD_RECOMMEND_QUERYPAGESC>();
    EXPECT_EQ(b.paging.total, 9);
    ASSERT_EQ(b.referrals.count, 2);
    EXPECT_EQ(b.referrals[0].nickname.View(), "amy");
    EXPECT_EQ(b.referrals[0].claimState, 1);
    EXPECT_EQ(b.referrals[1].playerId, 10002);
    EXPECT_EQ(b.referrals[1].coins, 200);
    // The byte must stay 200; read as signed it would be -56.
    EXPECT_EQ(b.referrals[1].claimState, 200);
    EXPECT_EQ(b.myReferrer, 777);
    EXPECT_EQ(b.referrerGiftTaken, 1);
}

TEST(RankTest, TextsHoldTheirCapacityAndRejectOneMore) {
    // Both names are sent with all their characters, so the longer one is refused for its
    // announced length of 22 and not for missing bytes.
    const std::string name21(21, 'n'), name22(22, 'n');
    const auto recomm = [](const std::string& name) {
        return WireBuilder().text(name).i64(5).text("").i32(10).i8(0).bytes();
    };
    auto r = Decode<CSProto::OneRecommData>(recomm(name21));
    EXPECT_EQ(r->nickname.View(), name21);
    EXPECT_EQ(DecodeFailure<CSProto::OneRecommData>(recomm(name22)), LenInvalid("OneRecommData"));

    const auto mail = [](const std::string& text) {
        return WireBuilder().i32(1).i8(0).i8(0).text("").i32(0).text("").text(text).i16(0).bytes();
    };
    EXPECT_EQ(DecodeFailure<CSProto::MailBaseInfo>(mail(std::string(1024, 'm'))), "no failure");
    EXPECT_EQ(DecodeFailure<CSProto::MailBaseInfo>(mail(std::string(1025, 'm'))), LenInvalid("MailBaseInfo"));
}

}  // namespace
