// Every request sender: the command id and the exact body bytes deciphered from what the link was
// handed, sequence numbers, the size limit, the name-list split, the moderator rule of chat lines,
// the portrait checks and a tag cleared while the link is down.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/Clock.h"
#include "platform/JavaHost.h"
#include "proto/MsgTestSupport.h"
#include "support/LinkCapture.h"

namespace {

using msgtest::WireBuilder;
using msgtest::WireBytes;

// A text as the senders fill it: its bytes, a terminating zero, the zero counted in the length.
WireBuilder& ztext(WireBuilder& w, const std::string& s) {
    // The zero is added as a counted character, since appending "" would add nothing: "room"
    // becomes five bytes with length 5. The builder is returned so that calls can nest, and the
    // inner call writes first.
    return w.text(s + std::string(1, '\0'));
}
WireBytes ztextOnly(const std::string& s) {
    WireBuilder w;
    return ztext(w, s).bytes();
}

// The body is kept as raw bytes, not decoded fields, so that a comparison covers the order, the
// width and the byte order of every field.
struct Sent {
    uint16_t cmd = 0;
    uint32_t seq = 0;
    WireBytes body;
};

class SendersTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        // The base comes first: the folder, writeFile and the captured link used below are set up
        // there.
        LinkCaptureFixture::SetUp();
        // Toasts are how the portrait sender reports a refused file, so they are kept in order for
        // the test to compare.
        SM::LinkUi::get().showToast = [this](const std::string& text) { toasts_.push_back(text); };
        // These are the texts the portrait test expects in its toasts. The file has to exist
        // before the table is reset and loaded.
        writeFile(
            "res/config/String_new.csv",
            "msg_pool_overflow,\"too many\"\nportait_file_notfound,\"no file\"\nportait_file_null,\"empty\"\n"
            "portait_file_morethan_max,\"too big\"\n");
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        // The faked Java call names the folder in which the debug settings are looked for. Both
        // this answer and the file below must be in place before the reload reads them.
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                    "()Ljava/lang/String;", dir_ + "sd");
        writeFile("sd/game_debug.ini", "[switch]\nisGM=true\n");
        DebugHelper::getInstance()->reloadForTest();
    }
    void TearDown() override {
        // With the Java answer gone, the reload no longer finds this test's settings. Moderator
        // mode is then switched off explicitly, because the helper is shared and would carry it
        // into the next test.
        platform::JavaHost::getInstance().reset();
        DebugHelper::getInstance()->reloadForTest();
        DebugHelper::getInstance()->disabelGM();
        LinkCaptureFixture::TearDown();
    }

    // The game packets sent since the last call, deciphered, as head fields and raw body bytes.
    std::vector<Sent> sent() {
        // A sender only queues its packet; one frame moves it to the pipe. The step of 0 leaves
        // the fake clocks where they are.
        runFrames(1, 0.f);
        std::vector<Sent> out;
        const std::string stream = pipe_->sent;
        // Cleared after the copy, so the next call returns new packets only.
        pipe_->sent.clear();
        size_t at = 0;
        while (at + 6 <= stream.size()) {
            size_t len = (static_cast<uint8_t>(stream[at]) << 8) | static_cast<uint8_t>(stream[at + 1]);
            // A length below 6 ends the loop. Without this check a length of 0 would leave the
            // position unchanged and the loop would never finish.
            if (len < 6 || at + len > stream.size()) break;
            KConnectProto::packc gateway;
            unsigned int left = static_cast<unsigned int>(len);
            gateway.Decode(stream.data() + at, left);
            // The position moves by the length in the frame itself, since Decode may change left.
            at += len;
            // Other gateway frames, such as the authentication, carry no game packet and are
            // passed over.
            if (gateway.cmd != KConnectProto::WX_CMD_PROC) continue;
            const auto& proc = gateway.Body<KConnectProto::WX_CMD_PROCCS>();
            EXPECT_EQ(proc.flags, 1);
            std::vector<char> plain = TC_Tea::decrypt(key().data(), proc.payload.data, proc.payload.len);
            // Too short to hold a head, so it is skipped before the head bytes are read. The
            // caller notices it as a missing packet.
            if (plain.size() < CSProto::kHeadSize) continue;
            // char may be signed: without the cast a byte of 0xC8 would read as -56 instead of
            // 200.
            auto byte = [&](size_t i) { return static_cast<uint8_t>(plain[i]); };
            Sent s;
            // The head's length counts the head as well, so a packet without a body says 10.
            EXPECT_EQ((byte(0) << 8) | byte(1), static_cast<int>(plain.size()));
            EXPECT_EQ((byte(2) << 8) | byte(3), 34);
            s.cmd = static_cast<uint16_t>((byte(4) << 8) | byte(5));
            // The top byte is widened to unsigned first, because shifting an int by 24 could run
            // into its sign bit.
            s.seq = (static_cast<uint32_t>(byte(6)) << 24) | (byte(7) << 16) | (byte(8) << 8) | byte(9);
            s.body.assign(plain.begin() + CSProto::kHeadSize, plain.end());
            out.push_back(std::move(s));
        }
        return out;
    }

    std::vector<std::string> toasts_;
};

// One call with the packet it must produce. The name only labels a failure, as the lambdas have
// none.
struct Row {
    const char* name;
    std::function<void()> send;
    uint16_t cmd;
    WireBytes body;
};

// The bet list that the betting games share: an optional two-byte count, then nine bytes for each
// pair, one for the id and eight for the amount. Two pairs with their count take 20 bytes.
WireBytes bets(std::initializer_list<std::pair<int, long long>> pairs, bool countFirst) {
    WireBuilder w;
    if (countFirst) w.u16(pairs.size());
    for (auto [id, amount] : pairs) w.u8(id).i64(amount);
    return w;
}

TEST_F(SendersTest, EverySenderPutsItsCommandAndExactBodyOnTheLink) {
    // The second id does not fit in one byte, and the rows expect its low byte: 0x106 goes out as
    // 6. The second amount needs more than 32 bits and must arrive whole. Both arrays are static
    // so that lambdas without captures can use them.
    static const int ids[] = {5, 0x106};
    static const long long amounts[] = {100, 2000000000000LL};
    // Bodies with texts get a named builder because ztext takes a reference it can change, which a
    // temporary in the table could not give it.
    WireBuilder warp;
    warp.i16(1101).i16(2);
    ztext(warp, "room");
    WireBuilder gm;
    ztext(ztext(gm, "add coin"), "1234567");
    // The wire order is not the argument order: SendChatMsg(1, 2, "hello") writes the 2, then the
    // text, and the 1 last.
    WireBuilder chat;
    chat.u8(2);
    ztext(chat, "hello");
    chat.u8(1);
    // The u16 is the number of names, 2 here, and each name follows with its own length and zero.
    WireBuilder md5list;
    md5list.u8(1).u16(2);
    ztext(ztext(md5list, "a.png"), "b/c.csv");
    WireBuilder nick;
    ztext(nick, "新名字");
    // Three rows share this body and differ in their command alone. The call takes the number 4321
    // first, but the wire has the text first.
    WireBuilder phone;
    ztext(phone, "13800138000").i32(4321);
    WireBuilder iap;
    ztext(iap, "order").i32(3);
    ztext(iap, "pi");
    ztext(iap, "receipt").u16(0);
    WireBuilder sx;
    ztext(ztext(ztext(sx, "text"), "acct"), "DIGEST");
    WireBuilder store;
    store.i32(7).i32(2);
    ztext(store, "qq:1");
    // A negative number and a text beyond ASCII: the one character is three UTF-8 bytes, so its
    // length with the zero is 4.
    WireBuilder picMissing;
    picMissing.i32(-5);
    ztext(picMissing, "字");
    // 32 characters and the zero, so the length in front is 33.
    WireBuilder commit;
    ztext(commit, "0123456789abcdef0123456789abcdef");
    // Only the 42 comes from the call; the other fields are the same for every order.
    WireBuilder iapOrder;
    iapOrder.i32(156).u16(0).i32(42).u16(0).u16(0);
    // The u16 of 1 and the zero byte are what ztext writes for an empty text. The order request
    // above has a bare length of 0 instead, so the two forms must not be swapped.
    WireBuilder succ;
    succ.i32(0).u16(1).u8(0).i32(42);
    ztext(ztext(succ, "outer"), "inner");

    // Arguments of one call mostly differ, so that swapped fields show. SendMailStateChanc(1, 555,
    // 2) writes 1, 555, 2, while SendGetMailRewardMsg(1, 555, 2) writes 1, 2, 555. Values such as
    // 4000000000 and 1LL << 40 would be damaged by a field that is signed or too narrow.
    const std::vector<Row> rows = {
        {"SendWarpMsg", [] { MsgHelper::SendWarpMsg(1101, 2, "room"); }, 204, warp},
        {"SendWarpFinMsg", [] { MsgHelper::SendWarpFinMsg(1); }, 111, WireBuilder().i16(1)},
        {"SendGetFileMd5listMsg",
         [] {
             MsgHelper::SendGetFileMd5listMsg({"a.png", "b/c.csv"});
         },
         103, md5list},
        {"SendGetMd5listBinMsg", [] { MsgHelper::SendGetMd5listBinMsg(); }, 104, WireBuilder().u8(3).u16(0)},
        {"SendGmMsg", [] { MsgHelper::SendGmMsg("add coin", "1234567"); }, 105, gm},
        {"SendGetRankRewardMsg", [] { MsgHelper::SendGetRankRewardMsg(2, 70000); }, 913,
         WireBuilder().u8(2).u32(70000)},
        {"SendModifyGenderMsg", [] { MsgHelper::SendModifyGenderMsg(2); }, 920,
         WireBuilder().u16(1).u8(3).i64(2)},
        {"SendSlotEndMsg", [] { MsgHelper::SendSlotEndMsg(1); }, 405, WireBuilder().u8(1)},
        {"SendRankQueryPageMsg", [] { MsgHelper::SendRankQueryPageMsg(1, 9, 3, 4); }, 903,
         WireBuilder().u8(1).u32(9).i16(3).u8(4)},
        {"SendTaskQueryPageMsg", [] { MsgHelper::SendTaskQueryPageMsg(2); }, 500, WireBuilder().i16(2)},
        {"SendGetTaskAwardMsg", [] { MsgHelper::SendGetTaskAwardMsg(17); }, 501, WireBuilder().i16(17)},
        {"SendSwitchPortait", [] { MsgHelper::SendSwitchPortait(6); }, 908, WireBuilder().i16(6)},
        {"SendChare_succ", [] { MsgHelper::SendChare_succ(0, 42, "outer", "inner"); }, 1602, succ},
        {"SendChatMsg", [] { MsgHelper::SendChatMsg(1, 2, "hello"); }, 904, chat},
        {"SendBetOnLottery", [] { MsgHelper::SendBetOnLottery(ids, amounts, 2, 3, 77); }, 600,
         WireBuilder().u8(3).raw(bets({{5, 100}, {6, 2000000000000LL}}, true)).u32(77)},
        {"SendGetOnlinelistLottery", [] { MsgHelper::SendGetOnlinelistLottery(9, 2); }, 605,
         WireBuilder().i32(9).i16(2)},
        {"SendBetOnVelkor", [] { MsgHelper::SendBetOnVelkor(ids, amounts, 2, 1, 78); }, 700,
         WireBuilder().u8(1).raw(bets({{5, 100}, {6, 2000000000000LL}}, true)).u32(78)},
        {"SendBetOnShark", [] { MsgHelper::SendBetOnShark(ids, amounts, 1, 2, 79); }, 800,
         WireBuilder().u8(2).raw(bets({{5, 100}}, true)).u32(79)},
        {"SendBetOnCar", [] { MsgHelper::SendBetOnCar(ids, amounts, 2, 0, 80); }, 1000,
         WireBuilder().u8(0).raw(bets({{5, 100}, {6, 2000000000000LL}}, true)).u32(80)},
        {"SendBetOnBull", [] { MsgHelper::SendBetOnBull(ids, amounts, 2, 1, 81); }, 1703,
         WireBuilder().raw(bets({{5, 100}, {6, 2000000000000LL}}, true)).u8(1).u32(81)},
        {"SendSetPrizeShark", [] { MsgHelper::SendSetPrizeShark(1); }, 811, WireBuilder().u8(1)},
        {"SendSetPrizeCar", [] { MsgHelper::SendSetPrizeCar(0); }, 1011, WireBuilder().u8(0)},
        {"SendClearNewMsgTag", [] { MsgHelper::SendClearNewMsgTag(1LL << 40); }, 912,
         WireBuilder().i64(1LL << 40)},
        {"ModifyNickname", [] { MsgHelper::ModifyNickname("新名字"); }, 919, nick},
        {"SendGetCommendMsg", [] { MsgHelper::SendGetCommendMsg(88001); }, 927, WireBuilder().i64(88001)},
        {"SendGetCommendOtherMsg", [] { MsgHelper::SendGetCommendOtherMsg(88002); }, 928,
         WireBuilder().i64(88002)},
        {"SendGetCommendListMsg", [] { MsgHelper::SendGetCommendListMsg(4); }, 926, WireBuilder().i16(4)},
        {"SendGetMailListMsg", [] { MsgHelper::SendGetMailListMsg(3, 1); }, 1101, WireBuilder().u8(1).i16(3)},
        {"SendMailStateChanc", [] { MsgHelper::SendMailStateChanc(1, 555, 2); }, 1103,
         WireBuilder().u8(1).u32(555).u8(2)},
        {"SendGetMailRewardMsg", [] { MsgHelper::SendGetMailRewardMsg(1, 555, 2); }, 1102,
         WireBuilder().u8(1).u8(2).u32(555)},
        {"SendPhoneVerify", [] { MsgHelper::SendPhoneVerify(4321, "13800138000"); }, 1202, phone},
        {"SendRequestVerify", [] { MsgHelper::SendRequestVerify("13800138000"); }, 1201,
         ztextOnly("13800138000")},
        {"SendDoBind", [] { MsgHelper::SendDoBind(4321, "13800138000"); }, 1204, phone},
        {"SendRePlaceAccount", [] { MsgHelper::SendRePlaceAccount(4321, "13800138000"); }, 1205, phone},
        {"SendGetIAPOrder", [] { MsgHelper::SendGetIAPOrder(42); }, 1601, iapOrder},
        {"SendVerifyIAPOrder", [] { MsgHelper::SendVerifyIAPOrder(3, "order", "pi", "receipt"); }, 1801, iap},
        {"SendZjhCall", [] { MsgHelper::SendZjhCall(); }, 1511, WireBuilder().u8(0).i32(0).i64(0)},
        {"SendZjhRaise", [] { MsgHelper::SendZjhRaise(5000000000LL); }, 1511,
         WireBuilder().u8(1).i32(0).i64(5000000000LL)},
        {"SendZjhCompare", [] { MsgHelper::SendZjhCompare(4000000000u); }, 1514,
         WireBuilder().u32(4000000000u)},
        {"SendZjhKickOff", [] { MsgHelper::SendZjhKickOff(88003, 1); }, 1518, WireBuilder().i64(88003).u8(1)},
        {"SendSXUnion", [] { MsgHelper::SendSXUnion("text", "acct", "DIGEST"); }, 1611, sx},
        {"SendGMGrab", [] { MsgHelper::SendGMGrab(12); }, 1903, WireBuilder().u32(12)},
        {"SendHasComment", [] { MsgHelper::SendHasComment(1); }, 930, WireBuilder().u8(1)},
        {"SendVerifyCodeCommit", [] { MsgHelper::SendVerifyCodeCommit("0123456789abcdef0123456789abcdef"); },
         1912, commit},
        {"SendVerifyCodePicNotFound", [] { MsgHelper::SendVerifyCodePicNotFound(-5, "字"); }, 1913,
         picMissing},
        {"SendLabaPlayOneRound", [] { MsgHelper::SendLabaPlayOneRound(1, 9, 500); }, 2001,
         WireBuilder().u8(1).u8(9).i32(500)},
        {"SendItemStoreDoBuy", [] { MsgHelper::SendItemStoreDoBuy(7, 2, "qq:1"); }, 2101, store},
    };
    // Read before the first send, this is the number the next packet will carry.
    uint32_t seq = MsgHelper::getSequence();
    for (const Row& r : rows) {
        r.send();
        auto out = sent();
        // ASSERT, because out[0] is read next. It also shows that a call makes exactly one packet.
        ASSERT_EQ(out.size(), 1u) << r.name;
        EXPECT_EQ(out[0].cmd, r.cmd) << r.name;
        // The expected number goes up by one per row, so a sender that skipped or reused a number
        // would fail here or in the next row.
        EXPECT_EQ(out[0].seq, seq++) << r.name;
        EXPECT_EQ(out[0].body, r.body) << r.name;
    }
}

TEST_F(SendersTest, BareHeadSendersSendTheCommandAlone) {
    // These senders take no arguments, so plain function pointers are enough and the command
    // serves as the label.
    const std::vector<std::pair<void (*)(), uint16_t>> rows = {
        {&MsgHelper::SendQuickStartMsg, 208},
        {&MsgHelper::SendSlotBeginMsg, 404},
        {&MsgHelper::SendAddSlotMoneyMsg, 406},
        {&MsgHelper::SendEnterLottery, 601},
        {&MsgHelper::SendHeartVelkor, 705},
        {&MsgHelper::SendSignupBankerVelkor, 706},
        {&MsgHelper::SendQuitBankerVelkor, 707},
        {&MsgHelper::SendHeartShark, 805},
        {&MsgHelper::SendSignupBankerShark, 806},
        {&MsgHelper::SendQuitBankerShark, 807},
        {&MsgHelper::SendGetOnlineGiftMsg, 902},
        {&MsgHelper::SendSkipNewerGuide, 906},
        {&MsgHelper::SendNotifyRechargeTimer, 911},
        {&MsgHelper::SendQueryLotteryInfo, 915},
        {&MsgHelper::SendLotteryStart, 916},
        {&MsgHelper::SendQueryCashCowInfo, 917},
        {&MsgHelper::SendGainCashCow, 918},
        {&MsgHelper::SendGetCommentReward, 932},
        {&MsgHelper::SendHeartCar, 1005},
        {&MsgHelper::SendSignupBankerCar, 1006},
        {&MsgHelper::SendQuitBankerCar, 1007},
        {&MsgHelper::SendUnBind, 1203},
        {&MsgHelper::SendZjhChangeRoom, 1502},
        {&MsgHelper::SendZjhReady, 1510},
        {&MsgHelper::SendZjhDisCard, 1513},
        {&MsgHelper::SendZjhViewCard, 1517},
        {&MsgHelper::SendGetConLoginAwardMsg, 1610},
        {&MsgHelper::SendBFSignupBanker, 1704},
        {&MsgHelper::SendBFQiutBanker, 1705},
        {&MsgHelper::SendBFHeart, 1707},
        {&MsgHelper::SendGMAgin, 1902},
        {&MsgHelper::SendChangeVerifyCode, 1911},
        {&MsgHelper::SendItemStoreSaleHistory, 2100},
        {&MsgHelper::SendItemStoreBuyLog, 2102},
        {&MsgHelper::SendBuyuMoreGameClickEvent, 2301},
    };
    for (const auto& [send, cmd] : rows) {
        send();
        auto out = sent();
        ASSERT_EQ(out.size(), 1u) << cmd;
        EXPECT_EQ(out[0].cmd, cmd);
        // An empty body means that the deciphered packet was its ten head bytes and nothing more.
        EXPECT_TRUE(out[0].body.empty()) << cmd;
    }
}

TEST_F(SendersTest, ResourceNamesGoInPacketsOfThirty) {
    std::vector<std::string> names;
    // One name more than a packet takes, so the split must give 30 and 1.
    for (int i = 0; i < 31; ++i) names.push_back("f" + std::to_string(i));
    MsgHelper::SendGetFileBinlistMsg(names);
    auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    // The count stands behind the first body byte, high byte first.
    auto countOf = [](const Sent& s) { return (s.body[1] << 8) | s.body[2]; };
    EXPECT_EQ(out[0].body[0], 1);
    EXPECT_EQ(countOf(out[0]), 30);
    EXPECT_EQ(countOf(out[1]), 1);
    // An empty list makes no packet at all, not one with a count of 0.
    MsgHelper::SendGetFileBinlistMsg({});
    EXPECT_TRUE(sent().empty());
}

// The mark may stand inside a line: "hi /gm add 100" becomes the command "add 100" and the words
// before it are dropped. With nothing after the mark, or with more letters joined to it as in
// "/gmx y", the line stays ordinary chat.
TEST_F(SendersTest, AModeratorLineIsACommandOnlyWhileModeratorModeIsOn) {
    struct Case {
        std::string line;
        bool gm;
        uint16_t cmd;
    } cases[] = {
        {"hi /gm add 100", false, 904},
        {"hi /gm add 100", true, 105},
        {"/gm", true, 904},
        {"/gm ", true, 904},
        {"/gmx y", true, 904},
        {"plain", true, 904},
    };
    for (const Case& c : cases) {
        // The mode is set for each case in both directions, because it stays as the last case left
        // it.
        if (c.gm)
            DebugHelper::getInstance()->enableGM();
        else
            DebugHelper::getInstance()->disabelGM();
#if !defined(HC_DEV_SWITCHES)
        // Without the switches only the first case is left to run, as all the others need the mode
        // on.
        if (c.gm) continue;  // moderator mode needs the developer switches
#endif
        MsgHelper::SendRoomChatMsg(c.line);
        auto out = sent();
        ASSERT_EQ(out.size(), 1u) << c.line;
        EXPECT_EQ(out[0].cmd, c.cmd) << c.line;
        if (out[0].cmd == 105) {
            WireBuilder w;
            // The command is followed by the access code, which is asked from MsgHelper so that
            // the test does not repeat its value.
            ztext(ztext(w, "add 100"), MsgHelper::getGmAccessCode());
            EXPECT_EQ(out[0].body, w.bytes());
        }
    }
}

TEST_F(SendersTest, PortraitUploadsTakeFilesUpToTheirLimitAndToastTheRest) {
    const uint32_t before = MsgHelper::getSequence();
    // Exactly at the limit, which is still accepted; the file below is one byte longer and is
    // refused.
    writeFile("w/pic.jpg", std::string(20480, 'p'));
    MsgHelper::SendUploadPortaitMsg(dir_ + "w/pic.jpg");
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cmd, 921);
    // The picture has a two-byte length in front and, unlike the texts, no zero at the end.
    EXPECT_EQ(out[0].body.size(), 2u + 20480u);
    EXPECT_EQ(out[0].seq, before);
    writeFile("w/big.jpg", std::string(20481, 'p'));
    MsgHelper::SendUploadPortaitMsg(dir_ + "w/big.jpg");
    writeFile("w/empty.jpg", "");
    MsgHelper::SendUploadPortaitMsg(dir_ + "w/empty.jpg");
    MsgHelper::SendUploadPortaitMsg(dir_ + "w/none.jpg");
    EXPECT_TRUE(sent().empty());
    // One toast per refused file, in the order of the calls: too long, empty, missing.
    EXPECT_EQ(toasts_, (std::vector<std::string>{"too big", "empty", "no file"}));
    EXPECT_EQ(MsgHelper::getSequence(), before + 1);  // refused before a packet was made
}

TEST_F(SendersTest, APacketThatDoesNotEncodeIsDroppedAndUsesUpItsNumber) {
    // SendGetFileMd5listMsg does not split its list as SendGetFileBinlistMsg does, so 31 names
    // reach the encoder and fail there.
    std::vector<std::string> names(31, "n");
    const uint32_t before = MsgHelper::getSequence();
    MsgHelper::SendGetFileMd5listMsg(names);  // above the list's 30
    MsgHelper::SendWarpFinMsg(1);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cmd, 111);
    // The dropped packet had already taken the number in before, so the server sees a gap of one
    // in front of this packet.
    EXPECT_EQ(out[0].seq, before + 1);
}

TEST_F(SendersTest, ATagIsNotClearedWhileTheLinkIsDown) {
    dispatcher()->closeConnect();
    MsgHelper::SendClearNewMsgTag(5);
    // Frames are stepped so that a packet left in a queue, or a link brought up again by the
    // sender, would have the chance to show.
    runFrames(2, 0.f);
    EXPECT_FALSE(dispatcher()->getConnector().hasLink());
    EXPECT_TRUE(pipe_->sent.empty());
}

TEST_F(SendersTest, ARoundIndexReportIsSentOncePerInterval) {
    // The fake wall clock stands still during the first two calls, so the second falls within the
    // interval and is dropped.
    eng::Clock::setWallMillis(1700000000000LL);
    MsgHelper::SendRoundIdErrMsg(1, 2, 3, 4, 5, 6, 7);
    MsgHelper::SendRoundIdErrMsg(1, 2, 3, 4, 5, 6, 7);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body, WireBytes(WireBuilder().i16(1).i32(2).u8(3).u8(4).u8(5).i32(6).i32(7)));
    // Ten seconds later the same report goes out again. The test shows that the interval has
    // passed by then, not how long it is.
    eng::Clock::setWallMillis(1700000010000LL);
    MsgHelper::SendRoundIdErrMsg(1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(SendersTest, CardTextsAreMaskedWithTheOrderIdAndNeverSentWithoutOne) {
    MsgHelper::SendIap19PayRequest(2, "1234", "ab", 42, "pi", "K");
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    // The order id "K" is stored with its zero, so bytes alternate between 'K' and 0.
    WireBuilder w;
    w.u8(2).i32(0);
    // The terminating zero is masked too. Of the five bytes of "1234", those at 0, 2 and 4 are
    // combined with 'K' and those at 1 and 3 with 0, which leaves them unchanged; the last byte
    // becomes 'K' itself.
    w.text(std::string{'1' ^ 'K', '2', '3' ^ 'K', '4', '\0' ^ 'K'});
    // The mask begins again with each text. Carried on from the five bytes before, it would start
    // here with 0 and not with 'K'.
    w.text(std::string{'a' ^ 'K', 'b', '\0' ^ 'K'});
    // The order id travels unmasked in the same packet, so the receiver can undo the mask.
    ztext(w, "K").i32(42);
    ztext(w, "pi");
    EXPECT_EQ(out[0].body, w.bytes());
    // With an empty order id there is nothing to mask with, so the request is not sent at all.
    MsgHelper::SendIap19PayRequest(2, "1234", "ab", 42, "pi", "");
    EXPECT_TRUE(sent().empty());
}

TEST_F(SendersTest, TheLoginRequestTakesItsFieldsFromTheirSources) {
    // The inputs of the login are globals and a hall service, so they are set before the call that
    // reads them.
    IsBuyuVersion = true;
    ServiceRegistry::get().hall.isChinaUnicom = [] { return true; };
    MsgHelper::s_needUpdateGame = 0;
    MsgHelper::SendLoginMsg();
    auto out = sent();
    // Put back before the first ASSERT, which could leave the test early and pass the changed
    // values on to later tests.
    IsBuyuVersion = false;
    ServiceRegistry::get().hall = {};
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cmd, 200);
    CSProto::packc decoded;
    // sent() cuts the head off, so one is built again for the typed decoder. The sequence number
    // stays zero, as it is not checked here.
    std::vector<char> plain(CSProto::kHeadSize, 0);
    plain[1] = static_cast<char>(CSProto::kHeadSize + out[0].body.size());
    // The length takes both bytes, as head and body together may exceed 255: 300 would be stored
    // as 01 2C.
    plain[0] = static_cast<char>((CSProto::kHeadSize + out[0].body.size()) >> 8);
    plain[3] = 34;
    plain[4] = 0;
    plain[5] = static_cast<char>(200);
    plain.insert(plain.end(), out[0].body.begin(), out[0].body.end());
    unsigned int n = static_cast<unsigned int>(plain.size());
    decoded.Decode(plain.data(), n);
    const auto& login = decoded.Body<CSProto::CMD_ALOGINCS>();
    EXPECT_EQ(login.byte1, 1);
    EXPECT_EQ(login.updateFlag, 0);
    EXPECT_EQ(login.carrier, 2);
    EXPECT_EQ(login.payType, 5001);
    // Only the first two bytes are compared, so what follows them in the token is left open.
    EXPECT_EQ(std::string(login.pushToken.data, 2), "pc");
}

}  // namespace

namespace {

// The key is filled by going round the id: "abc" fits five times and its first letter makes the
// sixteenth byte. A longer id is cut after 16. An empty one has nothing to repeat, so every byte
// is the filler.
TEST(MessageKeyTest, TheSessionIdIsRepeatedToSixteenBytesOrTheFillerTakesItsPlace) {
    struct Row {
        std::string id, key;
    } rows[] = {
        {"a", std::string(16, 'a')},
        {"abc", "abcabcabcabcabca"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"0123456789abcdefXYZ", "0123456789abcdef"},
        {std::string("ab\0", 3), std::string("ab\0ab\0ab\0ab\0ab\0a", 16)},  // by its length
        {"", std::string(16, MsgHelper::getSessionKeyFiller())},
    };
    for (const Row& r : rows) {
        MsgHelper::BuildMessageEncryptKey(r.id);
        // The count of 16 is required because a key may hold zeros, as the "ab\0" row does, and a
        // plain C string would stop at the first.
        EXPECT_EQ(std::string(MsgHelper::messageEncryptKey, 16), r.key) << r.id;
    }
    // The key is static and this test has no fixture to clear it, so it is reset here for the
    // tests that follow.
    MsgHelper::resetForTest();
}

}  // namespace
