// The player state: the attribute table, masks and tag bits, the messages it follows, the session
// key hand-over and the picture announcements of the next frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/HallEventTriggerManager.h"
#include "core/JniNatives.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/TalkingDataHelper.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "platform/AnalyticsSink.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"

namespace {

// Feeds the DataManager singleton hand-built messages and attribute lists and reads the outcome
// back through its getters. A game message takes one path: game() makes the packet, the test fills
// its body, and deliver() passes it to onMessage under a WX_CMD_PROC gateway packet, so no link
// has to run. The link service is replaced by two recorders, one for observer registrations and
// one for the keys handed on. Player, settings, services and the two UI type globals outlive a
// test, so SetUp and TearDown put them back; tests that depend on the time set the clock
// themselves.
class DataManagerTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(roots_.open("hc_player_"));
        eng::UserDefault::getInstance().reset();
        // Clearing first leaves the two recorders below as the only services set here. A test that
        // needs another one, such as the picture download, installs it itself.
        ServiceRegistry::get().clear();
        // A link that only records what the player state registers and hands over.
        ServiceRegistry::get().link.addObserver = [this](void*, int gw, int game, LinkServices::Handler) {
            registered_.emplace_back(gw, game);
        };
        ServiceRegistry::get().link.buildMessageEncryptKey = [this](std::string_view id) {
            keys_.emplace_back(id);
        };
        // An empty settings file, so that no value written by an earlier test, such as a notice
        // time, is still in force.
        writeConfig("");
        dm()->resetForTest();
        // Drops anything recorded during the reset, so the list holds only what the test itself
        // causes.
        registered_.clear();
        HallEventTriggerManager::getInstance()->resetForTest();
    }
    void TearDown() override {
        // The recorders capture this fixture, so they have to go before it is destroyed.
        ServiceRegistry::get().clear();
        dm()->resetForTest();
        // Besides direct assignments in a test, setFuncMask can change CurrentGameUiType, so both
        // globals return to 5 for the next test.
        BuildGameUiType = CurrentGameUiType = 5;
        roots_.close();
        // Comes after the folder is closed: reloading earlier would read the test's own Config.csv
        // again and leave its values in the singleton.
        GameConfig::getInstance()->reloadCfg();
        EngineFixture::TearDown();
    }

    static DataManager* dm() { return DataManager::getInstance(); }

    void writeConfig(const std::string& csv) {
        roots_.write("res/config/Config.csv", csv);
        GameConfig::getInstance()->reloadCfg();
    }

    // The packet is value-initialised, so fields and list counts a test does not fill are zero.
    // Body<T>() gives a reference into the packet, which lets a test change one field and deliver
    // the same packet again.
    static CSProto::packs game(uint16_t cmd) {
        CSProto::packs p{};
        p.cmd = cmd;
        return p;
    }
    static void deliver(const CSProto::packs& p) {
        KConnectProto::packs g{};
        g.cmd = KConnectProto::WX_CMD_PROC;
        dm()->onMessage(g, p);
    }

    eng::test::TempRoots roots_;
    std::vector<std::pair<int, int>> registered_;
    std::vector<std::string> keys_;
};

TEST_F(DataManagerTest, RegistersItsObserversWithTheLinkInTheirOrder) {
    dm()->attachToLink();
    // Pairs of gateway command and game command. Comparing whole vectors fixes the order as well
    // as the content, so an added, dropped or swapped observer fails here.
    const std::vector<std::pair<int, int>> expected = {
        {96, 915},  {96, 924}, {96, 300}, {96, 902}, {96, 925}, {96, 302}, {96, 905}, {96, 110},
        {96, 1910}, {22, -1},  {96, 200}, {96, 901}, {96, 912}, {96, 919}, {96, 933}};
    EXPECT_EQ(registered_, expected);
}

TEST_F(DataManagerTest, TheAttributeTableSetsEachFieldByItsRule) {
    // Type 15 is counted from the current time, so the clock is pinned: 1700000000000 ms is the
    // 1700000000 s held in now.
    eng::Clock::setWallMillis(1700000000000LL);
    const int now = 1700000000;
    // Several types do more than copy the value. Type 4 fills two fields: 500 goes to both, while
    // -3 stays -3 as diamonds but reads 0 as masonry. Type 10 is true for 1 and false for 2,
    // whereas type 23 takes 7 as true. Type 15 keeps 0 as 0 but turns 3600 into 1700003600, with
    // 3600 seconds left. Type 30 is inverted: 0 allows the prize panel and 1 forbids it.
    struct Row {
        int type;
        long long value;
        // A function rather than a value, so the getter runs after its row has been applied. Each
        // result, flags included, is widened to long long for one common comparison.
        std::function<long long()> read;
        long long expected;
    } rows[] = {
        {1, 12, [] { return dm()->getLv(); }, 12},
        {2, 10000000000LL, [] { return dm()->getCoin(); }, 10000000000LL},
        {3, 2, [] { return dm()->getGender(); }, 2},
        {4, 500, [] { return dm()->getDiamond(); }, 500},
        {4, 500, [] { return dm()->getMasonry(); }, 500},
        {4, -3, [] { return dm()->getDiamond(); }, -3},
        {4, -3, [] { return dm()->getMasonry(); }, 0},
        {5, 77, [] { return dm()->getCurExp(); }, 77},
        {6, 4, [] { return dm()->getPortraitId(); }, 4},
        {7, 9, [] { return dm()->getVipLv(); }, 9},
        {8, 31, [] { return dm()->getSlotLGold(); }, 31},
        {9, 1000, [] { return dm()->getMaxExp(); }, 1000},
        {10, 1, [] { return dm()->isFinishGuide(); }, 1},
        {10, 2, [] { return dm()->isFinishGuide(); }, 0},
        {11, 55, [] { return dm()->getCurVipExp(); }, 55},
        {12, 99, [] { return dm()->getMaxVipExp(); }, 99},
        {13, 123, [] { return dm()->getLastChargetTime(); }, 123},
        {14, 456, [] { return dm()->getChargeBeginTime(); }, 456},
        {15, 0, [] { return dm()->getChargeEndTime(); }, 0},
        {15, 3600, [] { return dm()->getChargeEndTime(); }, now + 3600},
        {15, 3600, [] { return dm()->getChargeLeftTime(); }, 3600},
        {16, 0x30, [] { return dm()->getFuncMask(); }, 0x30},
        {17, 88001234567LL, [] { return dm()->getBornId(); }, 88001234567LL},
        {18, 3, [] { return dm()->getBankerCount(); }, 3},
        {19, 4, [] { return dm()->getBankruptcyCount(); }, 4},
        {20, 5, [] { return dm()->getGotBarCount(); }, 5},
        {21, 6, [] { return dm()->getGot7Count(); }, 6},
        {22, 7, [] { return dm()->getTodayExchargeNum(); }, 7},
        {23, 7, [] { return dm()->getIsOwnLimitedSale(); }, 1},
        {23, 0, [] { return dm()->getIsOwnLimitedSale(); }, 0},
        {24, 8, [] { return dm()->getLastPayType(); }, 8},
        {25, 1, [] { return dm()->getRatingState(); }, 1},
        {27, 9000000000LL, [] { return dm()->getGoldLeaf(); }, 9000000000LL},
        {29, 1, [] { return dm()->getAnalyticsAccountKind(); }, 1},
        {30, 0, [] { return dm()->getHallPrizePanelAllowed(); }, 1},
        {30, 1, [] { return dm()->getHallPrizePanelAllowed(); }, 0},
        // Values go into 32-bit fields by their low 32 bits.
        {1, 0x100000005LL, [] { return dm()->getLv(); }, 5},
    };
    // The rows work on one player with no reset in between, so a type listed twice also shows that
    // a later update replaces the earlier value.
    for (const auto& r : rows) {
        CSProto::PROPERTY p{static_cast<uint8_t>(r.type), r.value};
        dm()->updateAtt(&p, 1);
        EXPECT_EQ(r.read(), r.expected) << "type " << r.type << " value " << r.value;
    }
}

TEST_F(DataManagerTest, UnknownAndUnappliedTypesChangeNothing) {
    CSProto::PROPERTY list[] = {{2, 100}, {26, 5}, {28, 6}, {99, 7}, {2, 200}};
    dm()->updateAtt(list, 5);
    EXPECT_EQ(dm()->getCoin(), 100);  // the first entry of a type wins
    // This list has no entry of type 2, and the coins must stay at 100: a missing attribute is not
    // the same as one sent with the value 0.
    CSProto::PROPERTY none[] = {{26, 5}, {200, 1}};
    dm()->updateAtt(none, 2);
    EXPECT_EQ(dm()->getCoin(), 100);
    EXPECT_EQ(dm()->getLv(), 0);
    // The portrait id is 1 after a reset, not 0 like the level, so 1 is the untouched value here.
    EXPECT_EQ(dm()->getPortraitId(), 1);
    // Starts as true so that the lookup has to clear it. The returned 0 alone could also be a real
    // attribute value; the flag tells the two apart.
    bool found = true;
    EXPECT_EQ(ProtoHelper::GetPropValue(list, 5, 77, found), 0);
    EXPECT_FALSE(found);
}

TEST_F(DataManagerTest, AnAttributeChangeForAnotherObjectIsIgnored) {
    dm()->setObjId(7);
    auto p = game(302);
    // A reference into p: setting objId to 7 further down alters the packet itself, so the second
    // delivery differs from the first in the addressee alone.
    auto& change = p.Body<CSProto::CMD_ATT_CHANGESC>();
    change.objId = 8;
    change.attributes.count = 1;
    change.attributes.items[0] = {2, 999};
    deliver(p);
    EXPECT_EQ(dm()->getCoin(), 0);
    change.objId = 7;
    deliver(p);
    EXPECT_EQ(dm()->getCoin(), 999);
}

TEST_F(DataManagerTest, BuildTypeFiveFollowsBit37OfTheFunctionMask) {
    // The mask moves the current type only while the build type is 5: bit 37 set gives 0, bit 37
    // clear gives 5 again. Bit 36 is tried alone to show that a neighbouring bit does not count.
    // With build type 2 the same bit 37 changes nothing.
    BuildGameUiType = CurrentGameUiType = 5;
    dm()->setFuncMask(1LL << 37);
    EXPECT_EQ(CurrentGameUiType, 0);
    dm()->setFuncMask(1LL << 36);
    EXPECT_EQ(CurrentGameUiType, 5);
    BuildGameUiType = CurrentGameUiType = 2;
    dm()->setFuncMask(1LL << 37);
    EXPECT_EQ(CurrentGameUiType, 2);
}

TEST_F(DataManagerTest, HallFunctionControlSetsItsTagBits) {
    // The value is a list split at colons. A part starting with "<" names a bit by its decimal
    // number, and a plain part is a hexadecimal mask; all parts are combined with OR. So "10:<0"
    // is 0x10 | 1 = 0x11. A plain mask is sign-extended from 32 bits, which is why "80000000" also
    // fills the upper half.
    struct Row {
        std::string value;
        long long mask;
    } rows[] = {
        {"<3:<40:ff", (1LL << 3) | (1LL << 40) | 0xFF},
        {"80000000", static_cast<long long>(0xFFFFFFFF80000000ULL)},
        {"<63", static_cast<long long>(1ULL << 63)},
        {"<64:<100:<", 0},  // no bit for 64 or more, nor for a missing number
        {"", 0},
        {"10:<0", 0x11},
    };
    // Each call replaces the hall mask instead of adding to it: the fourth row reads 0 although
    // the row before it had set bit 63.
    for (const auto& r : rows) {
        dm()->updateGameFunctionCtrlConfig("hall", r.value);
        EXPECT_EQ(dm()->getHallFuncMask(), r.mask) << r.value;
    }
    // disableFuncMask consults two masks. Bit 5 is set only in the hall's and bit 9 only in the
    // player's, and either is enough; bit 6 is in neither.
    dm()->updateGameFunctionCtrlConfig("hall", "<5");
    dm()->setFuncMask(1LL << 9);
    EXPECT_TRUE(dm()->disableFuncMask(1LL << 5));
    EXPECT_TRUE(dm()->disableFuncMask(1LL << 9));
    EXPECT_FALSE(dm()->disableFuncMask(1LL << 6));
    dm()->updateGameFunctionCtrlConfig("other", "<6");  // ignored
    EXPECT_FALSE(dm()->disableFuncMask(1LL << 6));
}

TEST_F(DataManagerTest, NewMessageTagsAreClearedAndKeptByTheTagMessage) {
    dm()->setNewMsgTag(1, 3);
    dm()->setNewMsgTag(2, 4);
    auto p = game(912);
    deliver(p);  // no entries: every known tag 0, ids kept
    EXPECT_EQ(dm()->getNewMsgTag(1), 0);
    EXPECT_EQ(dm()->getNewMsgTag(2), 0);
    // The ids need 64 bits: cut to 32, the id 1 << 40 would become 0. The packet is the one
    // delivered above, now with two entries.
    auto& tags = p.Body<CSProto::CMD_NEWMSG_TAGSC>();
    tags.tags.count = 2;
    tags.tags.items[0] = {2, 7};
    tags.tags.items[1] = {1LL << 40, 9};
    deliver(p);
    EXPECT_EQ(dm()->getNewMsgTag(2), 7);
    EXPECT_EQ(dm()->getNewMsgTag(1LL << 40), 9);
    EXPECT_EQ(dm()->getNewMsgTag(555), 0);  // never set
}

TEST_F(DataManagerTest, RoleInfoFillsIdentityGiftsAndKey) {
    eng::Clock::setWallMillis(1700000000000LL);
    // Must be set before the role message arrives, because the picture's file name is built from
    // this key while the message is handled.
    dm()->setAccUniqKey("acct");
    int downloads = 0;
    std::string fileName;
    // Takes the place of the real download and never calls the completion callback, so only the
    // request is checked: how many, which address and which file name.
    ServiceRegistry::get().pictures.download = [&](const std::string& url, const std::string& name,
                                                   std::function<void()>) {
        ++downloads;
        fileName = name;
        EXPECT_EQ(url, "http://127.0.0.1/p.jpg");
    };
    auto p = game(300);
    auto& role = p.Body<CSProto::CMD_ROLE_MISCSC>().role;
    // Larger than 2147483647, the highest signed 32-bit value, so the check below compares the id
    // as uint32_t.
    role.objId = 4000000000u;
    role.base.name.Assign("玩家");
    role.base.portraitUrl.Assign("http://127.0.0.1/p.jpg");
    role.base.attributes.count = 2;
    role.base.attributes.items[0] = {2, 10000000};
    role.base.attributes.items[1] = {7, 3};
    role.onlineGift = {1, 60, 500, 150};
    role.bullOnlineGift = {1, 30, 200, 110};
    role.key.Assign("fish-key");
    deliver(p);
    EXPECT_EQ(static_cast<uint32_t>(dm()->getObjId()), 4000000000u);
    EXPECT_EQ(dm()->getName(), "玩家");
    EXPECT_EQ(dm()->getCoin(), 10000000);
    EXPECT_EQ(dm()->getVipLv(), 3);
    EXPECT_TRUE(dm()->getNextOnlineGift());
    // The message gives a delay of 60 seconds, and the player state keeps the moment it ends,
    // 1700000060. The other gift's time below is not converted, so the two getters cannot be used
    // alike.
    EXPECT_EQ(dm()->getOnlineGiftTime(), 1700000000 + 60);
    EXPECT_EQ(dm()->getOnlineGiftCoin(), 500);
    EXPECT_EQ(dm()->getNNOnlineGiftTime(), 30);  // kept as received
    EXPECT_EQ(dm()->getNNOnlineGiftRatio(), 110);
    EXPECT_EQ(dm()->getAuthkey(), "fish-key");
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(fileName, "acct_portait_11.jpg");
    EXPECT_EQ(getAccountKey("iLastMapID"), "acct_iLastMapID");
}

TEST_F(DataManagerTest, TheAuthenticationAnswerStoresTheSessionAndHandsTheKeyOn) {
    dm()->setAuthAccount("guest-1");
    KConnectProto::packs g{};
    g.cmd = KConnectProto::WX_CMD_NEW_UNIAUTH;
    auto& answer = g.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
    answer.result = 0;
    answer.sessionId.Assign("abc");
    // The answer belongs to the gateway level, so it goes to onMessage directly, with an empty
    // game packet beside it.
    dm()->onMessage(g, CSProto::packs{});
    EXPECT_EQ(dm()->getAccount(), "guest-1");
    EXPECT_EQ(dm()->getSessionId(), "abc");
    // The packet still carries "abc", so the result code decides and not the text. A refusal also
    // hands on an empty key, which is why two keys are recorded.
    answer.result = 3;  // refused: no session id
    dm()->onMessage(g, CSProto::packs{});
    EXPECT_EQ(dm()->getSessionId(), "");
    EXPECT_EQ(keys_, (std::vector<std::string>{"abc", ""}));
}

TEST_F(DataManagerTest, PhoneNumberFallsBackToAnElevenCharacterAccount) {
    // The fallback goes by length: this account has 11 characters and is taken as the number,
    // while the 10 characters of the next one give 0. A number that is passed in wins over the
    // account. Eleven digits exceed 32 bits, hence the LL constants.
    dm()->setAuthAccount("13800138000");
    dm()->setPhoneNumber("");
    EXPECT_EQ(dm()->getPhoneNumber(), 13800138000LL);
    dm()->setAuthAccount("1380013800");
    dm()->setPhoneNumber("");
    EXPECT_EQ(dm()->getPhoneNumber(), 0);
    dm()->setPhoneNumber("13912345678");
    EXPECT_EQ(dm()->getPhoneNumber(), 13912345678LL);
}

TEST_F(DataManagerTest, TheAnnouncementNeedsBothTimesAroundNow) {
    eng::Clock::setWallMillis(1767225600000LL);  // 2026-01-01 00:00:00 UTC
    // Only the end time is set, so the answer is no even though that time matches the current
    // second.
    writeConfig("notice_show_end_time,2026-01-01 00:00:00\n");
    dm()->setNeedShowNotice();
    EXPECT_FALSE(dm()->getNeedShowNotice());
    // Start and end both equal the current time, so both limits are inclusive. The settings are
    // evaluated by setNeedShowNotice, which therefore follows each change of them.
    writeConfig("notice_show_start_time,2026-01-01 00:00:00\nnotice_show_end_time,2026-01-01 00:00:00\n");
    dm()->setNeedShowNotice();
    EXPECT_TRUE(dm()->getNeedShowNotice());
    // The start lies one second after the current time, which is enough to hold the notice back.
    writeConfig("notice_show_start_time,2026-01-01 00:00:01\nnotice_show_end_time,2026-02-01 00:00:00\n");
    dm()->setNeedShowNotice();
    EXPECT_FALSE(dm()->getNeedShowNotice());
}

TEST_F(DataManagerTest, LoginDaysAreStoredPerAccount) {
    eng::Clock::setWallMillis(1700000000000LL);
    dm()->setAccUniqKey("u9");
    auto p = game(905);
    auto& gift = p.Body<CSProto::CMD_CONLOGIN_GIFTSC>();
    gift.conLoginDays = 4;
    gift.giftAvailable = 0;
    deliver(p);
    EXPECT_EQ(dm()->getConLoginDays(), 4);
    // No gift due: dealt with.
    EXPECT_TRUE(dm()->isAwardConLoginGift());
    // The default of -1 would show that the key is missing. The prefix is the account key set
    // above, and the date stored below is the wall clock in seconds.
    EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey("u9_iConLoginDays", -1), 4);
    EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey("u9_iLastLoginDate", -1), 1700000000);
    // Message 901 takes the dealt-with mark back. The gift message that follows has a gift
    // available, so it must not set the mark again.
    deliver(game(901));
    EXPECT_FALSE(dm()->isAwardConLoginGift());
    gift.giftAvailable = 1;
    deliver(p);
    EXPECT_FALSE(dm()->isAwardConLoginGift());
}

TEST_F(DataManagerTest, PrizeDrawInfoKeepsItsHistoryNewestFirst) {
    auto p = game(915);
    auto& info = p.Body<CSProto::CMD_PRIZEDRAW_CURINFOSC>();
    info.costPerDraw = 100;
    info.drawsLeft = 2;
    info.totalDraws = 9;
    info.drawHistory.count = 2;
    info.drawHistory.items[0] = {2, 500};
    info.drawHistory.items[1] = {4, 3};
    deliver(p);
    EXPECT_EQ(dm()->getCostEveryLottery(), 100);
    EXPECT_EQ(dm()->getTotalDrawTimes(), 9);
    ASSERT_EQ(dm()->getAstDrawHis().size(), 2u);
    // Adding at the head does not trim the list, so the caller pairs it with removing the end to
    // keep its length. Here {2, 500}, {4, 3} becomes {2, 1}, {2, 500}.
    dm()->setAstDrawHisAtHead({2, 1});
    dm()->removeAstDrawHisEnd();
    ASSERT_EQ(dm()->getAstDrawHis().size(), 2u);
    EXPECT_EQ(dm()->getAstDrawHis()[0].value, 1);
    EXPECT_EQ(dm()->getAstDrawHis()[1].value, 500);
}

TEST_F(DataManagerTest, ExternalAccountInfoDecodesTheNamedEntry) {
    // Entries are split at semicolons, each a name, a colon and a Base64 value. "bad" has no colon
    // and gives the same empty text as an unknown name, while an empty name returns the whole raw
    // text.
    dm()->setExternalAccountInfo("openid:b3BlbjE=;token:dG9rZW4=;bad");
    EXPECT_EQ(dm()->getExternalAccountInfo("token"), "token");
    EXPECT_EQ(dm()->getExternalAccountInfo("openid"), "open1");
    EXPECT_EQ(dm()->getExternalAccountInfo("bad"), "");
    EXPECT_EQ(dm()->getExternalAccountInfo("none"), "");
    EXPECT_EQ(dm()->getExternalAccountInfo(""), "openid:b3BlbjE=;token:dG9rZW4=;bad");
}

TEST_F(DataManagerTest, TwoPicturesQueuedInOneFrameAreAnnouncedInTheNextFrameInOrder) {
    std::vector<std::string> seen;
    // Only its address matters: it identifies the observer, so one call at the end can remove both
    // registrations.
    int token = 0;
    for (const char* name : {"a.png", "b.png"}) {
        eng::NotificationCenter::getInstance().addObserver(&token, name, [&seen, name](const auto& dict) {
            seen.push_back(std::string("note:") + name + ":" + dict.at("kNotifyName"));
        });
        eng::EventDispatcher::getInstance().addCustomEventListener(
            name, [&seen, name](eng::EventCustom&) { seen.push_back(std::string("event:") + name); });
    }
    dm()->addDowloadImgName("a.png");
    dm()->addDowloadImgName("b.png");
    // Queuing alone must not announce anything: the listeners run in the next frame and not inside
    // addDowloadImgName.
    EXPECT_TRUE(seen.empty());
    runFrames(1);
    // Each picture is finished before the next begins, and for each the notification comes before
    // the custom event.
    EXPECT_EQ(seen, (std::vector<std::string>{"note:a.png:a.png", "event:a.png", "note:b.png:b.png",
                                              "event:b.png"}));
    // A further frame must add nothing, which shows that announced names leave the queue.
    runFrames(1);
    EXPECT_EQ(seen.size(), 4u);
    // The observers hold a reference to the local list seen, so they are removed before it goes
    // out of scope.
    eng::NotificationCenter::getInstance().removeAllObservers(&token);
}

}  // namespace

namespace {

TEST_F(DataManagerTest, TheCaptchaAndTheExitBoxRewardsAndTheNicknameFollowTheirMessages) {
    // Empties the record, so the newest event found below comes from the captcha message of this
    // test.
    platform::AnalyticsSink::getInstance().reset();
    auto captcha = game(1910);
    auto& body = captcha.Body<CSProto::CMD_CHINESEPHRASE_DO_GAMESC>();
    body.state = 2;
    body.captcha.award = 500;
    body.captcha.targets.count = 1;
    body.captcha.targets.items[0].word.Assign("字");
    deliver(captcha);
    EXPECT_EQ(dm()->getVerifyCodeState(), 2);
    EXPECT_EQ(dm()->getVerifyCodeGameData().award, 500);
    EXPECT_EQ(dm()->getVerifyCodeGameData().targets.items[0].word.View(), "字");
    auto events = platform::AnalyticsSink::getInstance().recordsOf("onEvent");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().args.at(0), "SetVerifyCodeState");
    EXPECT_EQ(events.back().params.at("code"), "2");

    auto tips = game(924);
    auto& t = tips.Body<CSProto::CMD_NOTIFY_UPT_EXTAPP_TIPSSC>();
    // The values go in by field order: the VIP level is first and the money tree bonus last, the
    // two that are checked.
    t = {5, 1000, 2000, 300, 40};
    deliver(tips);
    EXPECT_EQ(dm()->getTLReward().vipLevel, 5);
    EXPECT_EQ(dm()->getTLReward().moneyTreeBonus, 40);

    auto nick = game(919);
    // The two characters take 6 bytes in UTF-8, and the explicit length of 7 adds the closing
    // zero. Without a length the string would end before that zero and the case would not be
    // tested.
    nick.Body<CSProto::CMD_MODIFY_NICKSC>().nick.Assign(std::string("新名\0", 7));
    deliver(nick);
    EXPECT_EQ(dm()->getName(), "新名");  // the counted zero is not part of the name
}

TEST_F(DataManagerTest, HiddenChargePlatformsSwitchTheirPayPluginsOff) {
    // The plug-in loader is a singleton the fixture does not reset. Clearing it first makes the
    // count of 2 this message's own, and clearing it afterwards keeps the switched-off plug-ins
    // away from other tests.
    PluginLoader::getInstance()->resetForTest();
    auto hidden = game(933);
    auto& body = hidden.Body<CSProto::CMD_HIDDEN_CHARGE_PLATFORMSC>();
    body.platforms.count = 2;
    body.platforms.items[0] = 900001;
    body.platforms.items[1] = 900002;
    deliver(hidden);
    // Platforms the goods table does not know name no plug-in: an empty name each, nothing crashes.
    EXPECT_EQ(PluginLoader::getInstance()->getGlobalDisablePayList().size(), 2u);
    PluginLoader::getInstance()->resetForTest();
}

TEST_F(DataManagerTest, TheCoreHooksAskThePlayerState) {
    // Both values are tried, so the hook has to follow the player state and cannot pass with a
    // fixed answer.
    dm()->setNeedDealBackDown(true);
    EXPECT_TRUE(jni::isDealBackDown());
    dm()->setNeedDealBackDown(false);
    EXPECT_FALSE(jni::isDealBackDown());
    TalkingDataHelper::getInstance()->resetForTest();
    // Type 17 is the born id and type 29 the account kind. Both must be in place before login(),
    // which reports the born id as the account text.
    CSProto::PROPERTY list[] = {{17, 880001}, {29, 1}};
    dm()->updateAtt(list, 2);
    TalkingDataHelper::getInstance()->login();
    auto accounts = platform::AnalyticsSink::getInstance().recordsOf("setAccount");
    ASSERT_FALSE(accounts.empty());
    EXPECT_EQ(accounts.back().args.at(0), "880001");
    TalkingDataHelper::getInstance()->resetForTest();
}

TEST_F(DataManagerTest, WaitingForThePaymentStopsTheRunningScenesTaggedAction) {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    // The frame lets the director make the scene the running one, which is where setWaitPaySucEnd
    // looks for the action.
    runFrames(1);
    // Ten seconds cannot run out here, as no frame follows, so a missing action at the end means
    // it was stopped. The tag is what it is found by.
    eng::Action* wait = eng::DelayTime::create(10.f);
    wait->setTag(DataManager::kWaitPayActionTag);
    scene->runAction(wait);
    dm()->setWaitPaySucEnd(true);
    EXPECT_TRUE(dm()->getWaitPaySuccEnd());
    EXPECT_EQ(scene->getActionByTag(DataManager::kWaitPayActionTag), nullptr);
}

}  // namespace
