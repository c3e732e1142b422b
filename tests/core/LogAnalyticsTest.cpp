#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/CPrjCommonJNIHelper.h"
#include "core/Log.h"
#include "core/TalkingDataHelper.h"

namespace {

using platform::AnalyticsSink;
using platform::JavaHost;

class LogTest : public CoreFixture {
protected:
    // The log switch is not part of the fixture object and would carry over into the next test, so
    // it is turned off before the base tears down.
    void TearDown() override {
        Log::setLogState(false);
        CoreFixture::TearDown();
    }
    // The host log can hold lines of other tags. Filtering keeps the order, so lines().back() is
    // the newest line written under kLogTag.
    std::vector<platform::PlatformLogLine> lines() {
        std::vector<platform::PlatformLogLine> out;
        for (const auto& l : JavaHost::getInstance().logLines())
            if (l.tag == JavaHost::kLogTag) out.push_back(l);
        return out;
    }
};

TEST_F(LogTest, DebugLinesPassOnlyWhileLoggingIsOn) {
    Log::setLogState(false);
    Log::log(Log::kDebug, "quiet %d", 1);
    EXPECT_TRUE(lines().empty());
    // An error passes while the switch is off. The 4 in the text is only the format argument; the
    // priority of 4 checked below belongs to the level.
    Log::log(Log::kError, "loud %d", 4);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].text, "loud 4");
    EXPECT_EQ(lines()[0].priority, 4);

    Log::setLogState(true);
    EXPECT_TRUE(Log::enableLog());
    // Switching on leaves an announcement of its own, so a count of lines taken across the switch
    // has to allow for one more.
    EXPECT_EQ(lines().back().text, "game log enable!");
    Log::log(Log::kDebug, "now %s", "heard");
    EXPECT_EQ(lines().back().text, "now heard");
}

TEST_F(LogTest, LongLinesAreCutTo255BytesOnACharacterBoundary) {
    Log::log(Log::kInfo, "%s", std::string(300, 'x').c_str());
    EXPECT_EQ(lines().back().text, std::string(255, 'x'));
    std::string chinese;
    for (int i = 0; i < 100; ++i) chinese += "中";
    Log::log(Log::kInfo, "%s", chinese.c_str());
    // Each of these characters takes three bytes in UTF-8, and 85 * 3 = 255 fills the limit
    // exactly.
    EXPECT_EQ(lines().back().text.size(), 255u);  // 85 whole characters
    Log::log(Log::kInfo, "a%s", chinese.c_str());
    // The leading "a" leaves 254 bytes. 84 characters take 252 of them and an 85th would be split,
    // so the line ends at 1 + 252 = 253.
    EXPECT_EQ(lines().back().text.size(), 253u);
}

TEST(LogMask, SecretValuesAreMaskedWhateverTheirForm) {
    // Names match by whole parts: user_sid is masked, while side and sight stay although they
    // begin with sid and sig. An unquoted value runs on over blanks, so "77 next" goes as a whole
    // but "77, next" stops at the comma. The 12:30 inside a token's value does not count as a new
    // key, trailing blanks survive, and an empty value gets no mask. A quote that is never closed
    // is masked to the end of the line.
    struct {
        const char* line;
        const char* masked;
    } cases[] = {
        {"auth_token=abc123;name=bob;", "auth_token=***;name=bob;"},
        {"{\"password\":\"hunter2\",\"user\":\"bob\"}", "{\"password\":\"***\",\"user\":\"bob\"}"},
        {"sessionId = 77 next", "sessionId = ***"},
        {"sessionId = 77, next", "sessionId = ***, next"},
        {"url?acc_uniq_key=k1&sign=s2&x=1", "url?acc_uniq_key=***&sign=***&x=1"},
        {"pwd_or_token: 'p w'", "pwd_or_token: '***'"},
        {"MsgKey=0x1234", "MsgKey=***"},
        {"user=bob count=3", "user=bob count=3"},
        {"time 12:30:00", "time 12:30:00"},
        {"token=", "token="},
        {"Token=\"unterminated", "Token=\"***"},
        {"gs_sig:abcd;signature=ef01;sight=x", "gs_sig:***;signature=***;sight=x"},
        {"sid=9f8e&user_sid=1&side=left&inside=y", "sid=***&user_sid=***&side=left&inside=y"},
        {"ticket: T-77 cardNo=6222 card_pwd=1", "ticket: *** cardNo=*** card_pwd=***"},
        // A value with spaces is masked whole, up to a separator, the next key or the line's end.
        {"password=my secret phrase;", "password=***;"},
        {"password=my secret phrase", "password=***"},
        {"login password=my secret phrase user=bob", "login password=*** user=bob"},
        {"token=abc at 12:30 now  ", "token=***  "},
        // An escaped quote does not end a quoted value.
        {R"({"token":"ab\"cd\\","user":"bob"})", R"({"token":"***","user":"bob"})"},
        {R"(sign='it\'s' next=1)", R"(sign='***' next=1)"},
        {R"(key="ends in \)", R"(key="***)"},
        // Names with an index or member in brackets.
        {"params[token]=abc&params[name]=bob", "params[token]=***&params[name]=bob"},
        {"form[user][password] = p w, ok", "form[user][password] = ***, ok"},
    };
    // The input line is printed on failure, since the loop gives no other hint of which case
    // broke.
    for (const auto& c : cases) EXPECT_EQ(Log::MaskSecrets(c.line), c.masked) << c.line;
}

// The forms that once leaked: blanks around the sign, the later items of an array, URL-encoded names
// and pairs, and the values of an authorization or a cookie header.
TEST(LogMask, BlanksArraysEncodedPairsAndHeadersAreMasked) {
    // Array items are masked one by one and quoted items keep their quotes, but a nested array or
    // object shrinks to a single mask: ["x", "y"] becomes one ***. In encoded text %3D or %3a acts
    // as the sign and %26 as the separator, so the pairs after a secret stay readable. A header
    // value is masked to the end of its line, past semicolons, which is why "a=1; b=2" goes whole
    // while the Host line stays.
    struct {
        const char* line;
        const char* masked;
    } cases[] = {
        {"password=\tsecret", "password=\t***"},
        {"password:\nsecret", "password:\n***"},
        {"password\t= secret", "password\t= ***"},
        {"token\t:\t\"abc\" next", "token\t:\t\"***\" next"},
        {"token=\r\n abc", "token=\r\n ***"},
        {"password=\nuser=bob", "password=\nuser=bob"},  // no value: the next pair is not taken for it
        {R"({"card":["4111111111111111","5500000000000004"],"user":"bob"})",
         R"({"card":["***","***"],"user":"bob"})"},
        {R"({"card": [ "4111", 5500, ["x", "y"], {"n":"z"} ], "u":1})",
         R"({"card": [ "***", ***, ***, *** ], "u":1})"},
        {R"(cards=["a,b", "c]"] rest)", R"(cards=["***", "***"] rest)"},
        {"card=[1, 2", "card=[***, ***"},
        {"params%5Btoken%5D=abc&params%5Bname%5D=bob", "params%5Btoken%5D=***&params%5Bname%5D=bob"},
        {"x%5Bsid%5D=1&side=2", "x%5Bsid%5D=***&side=2"},
        {"q=user%3Dbob%26password%3Dhunter2%26x%3D1", "q=user%3Dbob%26password%3D***%26x%3D1"},
        {"password%3ahunter2", "password%3a***"},
        {"sid%3Dabc%26side%3Dleft", "sid%3D***%26side%3Dleft"},
        {"Authorization: Bearer abc.def", "Authorization: ***"},
        {"authorization=Basic dXNlcjpwdw==", "authorization=***"},
        {"Cookie: a=1; b=2\r\nHost: x", "Cookie: ***\r\nHost: x"},
        {"Set-Cookie:\tsid=1; Path=/", "Set-Cookie:\t***"},
    };
    for (const auto& c : cases) EXPECT_EQ(Log::MaskSecrets(c.line), c.masked) << c.line;
}

TEST_F(LogTest, JavaCallLogLinesNeverCarryTheTokensTheyPass) {
    CPrjCommonJNIHelper::getInstance()->invokeJavaFunction(
        JavaHost::kJniHelperClass, "login", {{"auth_token", "s3cr3t"}, {"user", "bob"}}, nullptr);
    // An assertion, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back().text.find("s3cr3t"), std::string::npos);
    // Finding the harmless argument shows that this line does carry the call's arguments, so the
    // check above cannot pass merely because they were left out.
    EXPECT_NE(lines().back().text.find("user=bob;"), std::string::npos);
}

// TalkingDataHelper is one shared instance that sets its account once per run. It is reset on both
// sides of each test, or an account from an earlier test would keep login() from setting a new
// one.
class AnalyticsTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        td()->resetForTest();
        td()->setPlayerSource(nullptr);
    }
    void TearDown() override {
        td()->resetForTest();
        // A source may capture a test's local by reference, as the account test does with facts.
        // That local is gone by now, so the helper must not keep the source.
        td()->setPlayerSource(nullptr);
        CoreFixture::TearDown();
    }
    TalkingDataHelper* td() { return TalkingDataHelper::getInstance(); }
    AnalyticsSink& sink() { return AnalyticsSink::getInstance(); }
};

TEST_F(AnalyticsTest, CustomEventsCarryVersionChannelAndDeviceButKeepGivenValues) {
    setDeviceText("getAppVersion", "1.2.3");
    setDeviceText("getChannelId", "88");
    // The given channel_id "mine" wins over the device's "88". Version 1.2.3 is sent as 10203,
    // that is 1 * 10000 + 2 * 100 + 3. The whole map is compared below, so one extra parameter
    // would fail the test.
    td()->reportCustomEvent("OnAuthResult", {{"result", "0"}, {"channel_id", "mine"}});
    auto events = sink().recordsOf("onEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args[0], "OnAuthResult");
    EXPECT_EQ(events[0].params, (std::map<std::string, std::string>{{"result", "0"},
                                                                    {"channel_id", "mine"},
                                                                    {"game_version", "10203"},
                                                                    {"device_id", "hc-device-0001"}}));
    td()->onEventReceiveTaskGift(12);
    EXPECT_EQ(sink().recordsOf("onEvent").back().args[0], "任务奖励领取");
    EXPECT_EQ(sink().recordsOf("onEvent").back().params.at("task_id"), "12");
    td()->onUseCoin(500);
    EXPECT_EQ(sink().records().back().args, (std::vector<std::string>{"coin", "500"}));
}

TEST_F(AnalyticsTest, AccountIsSetOncePerRunAndUpdatesOnlyAfterLogin) {
    TalkingDataHelper::PlayerFacts facts{1, 123456789, "玩家", 3, 2};
    // Capturing by reference lets the later change of bornId show up in whatever the source
    // returns at the second login.
    td()->setPlayerSource([&] { return facts; });
    td()->setLv(9);
    td()->setName("early");
    // Before login there is no account to update, so the level and name set above are dropped and
    // not kept: the account starts with level 3 and the name from the source.
    EXPECT_TRUE(sink().records().empty());

    td()->login();
    ASSERT_NE(sink().getAccount(), nullptr);
    EXPECT_EQ(sink().getAccount()->getId(), "123456789");
    EXPECT_EQ(sink().getAccount()->getType(), 1);
    EXPECT_EQ(sink().getAccount()->getName(), "玩家");
    EXPECT_EQ(sink().getAccount()->getLevel(), 3);
    EXPECT_EQ(sink().getAccount()->getGender(), platform::AnalyticsAccount::kFemale);
    td()->setLv(9);
    EXPECT_EQ(sink().getAccount()->getLevel(), 9);

    facts.bornId = 42;
    // The second login finds the account already set. The new bornId of 42 is ignored, and the
    // sink still holds one setAccount record.
    td()->login();
    EXPECT_EQ(sink().recordsOf("setAccount").size(), 1u);
    EXPECT_EQ(sink().getAccount()->getId(), "123456789");
}

TEST_F(AnalyticsTest, WithoutABornIdAccountTheDeviceNamesTheAccount) {
    // The leading 0 marks facts without such an account, so the 77 is passed over for the device
    // id. The empty name and level 0 are not sent at all, and the 5 maps to an unknown gender,
    // where 2 gave female above.
    td()->setPlayerSource([] { return TalkingDataHelper::PlayerFacts{0, 77, "", 0, 5}; });
    td()->login();
    EXPECT_EQ(sink().getAccount()->getId(), "hc-device-0001");
    EXPECT_TRUE(sink().recordsOf("setAccountName").empty());
    EXPECT_TRUE(sink().recordsOf("setLevel").empty());
    EXPECT_EQ(sink().getAccount()->getGender(), platform::AnalyticsAccount::kUnknown);
}

}  // namespace
