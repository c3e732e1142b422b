/*
 * Drives PluginLoader against a scripted plug-in host: which plug-ins a build enables, how their
 * classes and keys are found, and how pay and login answers get back to callers. A request goes
 * from the loader to a plug-in, and its answer returns through the render queue, through the
 * plug-in's own answer call or straight into onPayResult. The tests centre on the ten-second wait,
 * during which a second request is refused and after which an old answer must not reach a newer
 * caller. Time is a fake clock moved by hand, and queued answers arrive only when the queue is
 * drained. The last test covers the image picker's callback and event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/Log.h"
#include "core/PickImgManager.h"
#include "core/PluginLoader.h"
#include "engine/Clock.h"
#include "engine/RenderQueue.h"
#include "platform/PluginHost.h"

namespace {

using platform::PluginAnswer;
using platform::PluginHost;

// Loader, plug-in host, render queue and clock are all shared by the process, so set-up and
// tear-down both clear them. A callback or queued answer left over from one test would otherwise
// reach into a fixture that no longer exists.
class PluginLoaderTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // With the fake clock, the ten-second waits pass only through Clock::advance, so tests can
        // stand right at their edge without sleeping.
        eng::Clock::useFake(true);
        eng::Clock::setWallMillis(1700000000000LL);
        eng::RenderQueue::getInstance().resetForTest();
        PluginHost::getInstance().reset();
        // Rows may leave out fields at the end: vivo has no pay class, alipay no login class, and
        // "nothing" only a name. Of the full rows, ysdk is the only one with an auth channel.
        write("res/config/PluginConfig.csv",
              "# name,pay class,user class,auth channel\n"
              "alipay,IAPAlipay,\n"
              "wxpay,IAPWeixin,,\n"
              "ysdk,IAPYsdk,UserYsdk,12\n"
              "vivo,,UserVivo\n"
              "nothing\n");
        // ysdk is configured but not listed here, which gives the tests a plug-in that is known
        // yet not enabled.
        setDeviceText("getPluginsName", "alipay_wxpay_vivo");
        loader()->resetForTest();
    }
    void TearDown() override {
        loader()->resetForTest();
        PluginHost::getInstance().reset();
        eng::RenderQueue::getInstance().resetForTest();
        eng::Clock::useFake(false);
        CoreFixture::TearDown();
        // Runs after the base tear-down, so the shared loader no longer holds the table written
        // for this test.
        loader()->loadPluginConfig();
    }
    static PluginLoader* loader() { return PluginLoader::getInstance(); }
    static void drain() { eng::RenderQueue::getInstance().drain(); }
    // The callback writes "tag code message" into heard, so one comparison shows who was answered,
    // with what and in which order. It holds this, so it must not be called after the fixture is
    // gone.
    PluginLoader::ResultCallback recorder(const std::string& tag) {
        return [this, tag](int code, const std::string& message) {
            heard.push_back(tag + " " + std::to_string(code) + " " + message);
        };
    }
    std::vector<std::string> heard;
};

TEST_F(PluginLoaderTest, PluginsAreEnabledByTheJavaListsOrByPingpp) {
    setDeviceText("getUserPluginName", "ysdk");
    EXPECT_TRUE(loader()->IsPluginEnable("alipay"));
    EXPECT_TRUE(loader()->IsPluginEnable("ysdk"));
    // Names are compared whole; a mere beginning of "alipay" is not enough.
    EXPECT_FALSE(loader()->IsPluginEnable("ali"));
    EXPECT_FALSE(loader()->IsPluginEnable("qqpay"));
    setDeviceText("getPluginsName", "alipay_pingpp");
    // With pingpp in the list even a plug-in that appears nowhere is enabled. The changed text
    // takes effect at once, so the list is asked for again and not kept from the calls above.
    EXPECT_TRUE(loader()->IsPluginEnable("qqpay"));
}

TEST_F(PluginLoaderTest, AppConfigurationGivesIdsAndOptionalKeys) {
    // Entries end at a semicolon, the id follows the dash and an optional key follows the hash
    // sign. "bad" has no dash and "a-b-c" one too many, so neither is accepted.
    setDeviceText("getPluginAppCfg", "qq-123#abc;wx-456;bad;a-b-c");
    std::string id, key;
    EXPECT_TRUE(loader()->getPluginAppCfg("qq", id, key));
    EXPECT_EQ(id, "123");
    EXPECT_EQ(key, "abc");
    EXPECT_TRUE(loader()->getPluginAppCfg("wx", id, key));
    EXPECT_EQ(id, "456");
    // key still held "abc" from the call before. A missing key must clear it, or one plug-in would
    // be configured with another's.
    EXPECT_EQ(key, "");
    EXPECT_FALSE(loader()->getPluginAppCfg("a", id, key));
    EXPECT_EQ(loader()->getPluginAppId("bad"), "");
}

TEST_F(PluginLoaderTest, LoadingConfiguresTheSidesAndRemembersFailures) {
    setDeviceText("getPluginAppCfg", "alipay-2088#secret");
    // The plug-in takes its debug mode from the log switch, so the switch is set before loading.
    Log::setLogState(false);
    // The flag chooses the side: true loads the pay class, false the login class. The last
    // argument is handed on as plugin_params.
    platform::Plugin* pay = loader()->loadPlugin("alipay", true, "p=1");
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->getClassName(), "IAPAlipay");
    EXPECT_EQ(pay->getPayDeveloperInfo(),
              (platform::PluginInfo{
                  {"plugin_appid", "2088"}, {"plugin_appkey", "secret"}, {"plugin_params", "p=1"}}));
    EXPECT_FALSE(pay->getDebugMode());
    EXPECT_EQ(loader()->loadPlugin("alipay", false), nullptr);  // no login class
    EXPECT_EQ(loader()->loadPlugin("ysdk", true), nullptr);     // not enabled on this build
    EXPECT_EQ(loader()->loadPlugin("unknown", true), nullptr);
    // The application key never reaches the log.
    for (const auto& line : platform::JavaHost::getInstance().logLines())
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;

    // A failed load is tried again the next time.
    PluginHost::getInstance().removeClass("UserVivo");
    EXPECT_EQ(loader()->loadPlugin("vivo", false), nullptr);
    PluginHost::getInstance().defineClass("UserVivo", platform::PluginClass{false, true});
    platform::Plugin* vivo = loader()->loadPlugin("vivo", false);
    ASSERT_NE(vivo, nullptr);
    EXPECT_TRUE(vivo->canLogin());
    // Once a load has worked, the same object is returned, so listeners and settings on it stay
    // valid.
    EXPECT_EQ(loader()->loadPlugin("vivo", false), vivo);
}

TEST_F(PluginLoaderTest, APaymentWaitingUnderTenSecondsRefusesTheNextOneThenIsReplaced) {
    // none() keeps the plug-in silent, so the payment stays open until the test answers it.
    PluginHost::getInstance().setPayAnswer("IAPAlipay", PluginAnswer::none());
    platform::Plugin* pay = loader()->loadPlugin("alipay", true);
    ASSERT_NE(pay, nullptr);
    loader()->pluginPay(pay, {{"goods", "1"}}, recorder("first"));
    eng::Clock::advance(5);
    loader()->pluginPay(pay, {{"goods", "2"}}, recorder("second"));
    // A refusal is reported at once, without draining the queue. Its text says pluginLogin for
    // payments too, and the tests compare it literally.
    EXPECT_EQ(heard, (std::vector<std::string>{"second -101 pluginLogin : -101"}));
    eng::Clock::advance(4.9);
    loader()->pluginPay(pay, {{"goods", "2"}}, recorder("third"));
    // 9.9 seconds have passed since the first payment. The refused attempts do not restart the
    // wait, otherwise the fourth, 0.2 seconds later, would be refused as well.
    EXPECT_EQ(heard.back(), "third -101 pluginLogin : -101");
    eng::Clock::advance(0.2);  // ten whole seconds after the first
    loader()->pluginPay(pay, {{"goods", "3"}}, recorder("fourth"));
    // The fourth is accepted at 10.1 seconds. The first is replaced silently: its callback hears
    // neither a time-out nor an answer.
    EXPECT_EQ(heard.size(), 2u);
    // Only the first and the fourth got as far as the plug-in.
    EXPECT_EQ(PluginHost::getInstance().callsOf("pay").size(), 2u);

    // The first payment's late answer is not the answer of the fourth.
    ASSERT_TRUE(pay->answerPay(platform::kPaySuccess, "late"));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(loader()->isPayWaiting());
    ASSERT_TRUE(pay->answerPay(platform::kPayFail, "declined"));
    EXPECT_EQ(heard.back(), "fourth 1 declined");
    EXPECT_FALSE(loader()->isPayWaiting());
}

TEST_F(PluginLoaderTest, EachPayResultIsDeliveredOnce) {
    platform::Plugin* pay = loader()->loadPlugin("wxpay", true);
    loader()->pluginPay(pay, {{"goods", "1"}}, recorder("pay"));
    // The host's prepared answer is queued, so nothing is heard before the drain.
    drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"pay 0 ok"}));
    // The first answer used up the callback, so a repeat with the same product finds nobody to
    // call.
    loader()->onPayResult(0, "again", {{"goods", "1"}});
    EXPECT_EQ(heard.size(), 1u);
    // Right after an answer a new payment is accepted at once.
    loader()->pluginPay(pay, {{"goods", "1"}}, recorder("next"));
    drain();
    EXPECT_EQ(heard.back(), "next 0 ok");
}

TEST_F(PluginLoaderTest, PluginsThatCannotPayOrLogInAnswer102) {
    loader()->pluginPay(nullptr, {}, recorder("pay"));
    platform::Plugin* pay = loader()->loadPlugin("alipay", true);
    loader()->pluginLogin(pay, recorder("login"));
    loader()->pluginPay(pay, {}, nullptr);  // no callback: paid, nobody listens
    EXPECT_EQ(heard,
              (std::vector<std::string>{"pay -102 pluginLogin : -102", "login -102 pluginLogin : -102"}));
    // Without a callback the loader leaves no listener on the plug-in.
    EXPECT_EQ(pay->getPayResultListener(), nullptr);
}

TEST_F(PluginLoaderTest, ALoginWaitingRefusesTheNextUntilItAnswersOrTimesOut) {
    PluginHost::getInstance().setLoginAnswer("UserVivo", PluginAnswer::none());
    platform::Plugin* vivo = loader()->loadPlugin("vivo", false);
    ASSERT_NE(vivo, nullptr);
    loader()->pluginLogin(vivo, recorder("first"));
    loader()->pluginLogin(vivo, recorder("second"));
    // A login refused because another is waiting answers -1, where a payment answers -101.
    EXPECT_EQ(heard, (std::vector<std::string>{"second -1 pluginLogin : -1"}));
    ASSERT_TRUE(vivo->answerLogin(platform::kLoginSucceed, "in"));
    EXPECT_EQ(heard.back(), "first 0 in");

    // A login that never answers no longer blocks logging in after ten seconds.
    loader()->pluginLogin(vivo, recorder("third"));
    eng::Clock::advance(9);
    loader()->pluginLogin(vivo, recorder("fourth"));
    EXPECT_EQ(heard.back(), "fourth -1 pluginLogin : -1");
    // Exactly ten seconds already count as lapsed, so the fifth login is accepted while nine
    // seconds were still refused.
    eng::Clock::advance(1);
    PluginHost::getInstance().setLoginAnswer("UserVivo", PluginAnswer::failure(platform::kLoginFailed, "no"));
    loader()->pluginLogin(vivo, recorder("fifth"));
    drain();
    EXPECT_EQ(heard.back(), "fifth 1 no");
    EXPECT_FALSE(loader()->isLoginWaiting());
}

TEST_F(PluginLoaderTest, AnswersWithinTheWaitArriveWhateverTheirProductAndLateOnesAreDropped) {
    // Within the wait: an answer whose product map the plug-in filled out still reaches the payment.
    platform::Plugin* pay = loader()->loadPlugin("alipay", true);
    ASSERT_NE(pay, nullptr);
    PluginHost::getInstance().setPayAnswer("IAPAlipay", PluginAnswer::none());
    loader()->pluginPay(pay, {{"goods", "1"}}, recorder("pay"));
    eng::Clock::advance(3);
    // This answer carries no request id. It is accepted because it still contains what was sent,
    // goods 1; the added order entry does no harm.
    loader()->onPayResult(platform::kPaySuccess, "paid", {{"goods", "1"}, {"order", "A17"}});
    EXPECT_EQ(heard, (std::vector<std::string>{"pay 0 paid"}));

    // After the wait: a payment's late answer is dropped and reaches no later payment.
    heard.clear();
    loader()->pluginPay(pay, {{"goods", "2"}}, recorder("slow pay"));
    eng::Clock::advance(10);
    loader()->onPayResult(platform::kPaySuccess, "late", {{"goods", "2"}});
    EXPECT_TRUE(heard.empty());
    // The late answer is dropped, yet the wait is over too, so the next payment is not held up.
    EXPECT_FALSE(loader()->isPayWaiting());
    loader()->pluginPay(pay, {{"goods", "3"}}, recorder("next pay"));
    // Goods 2 does not match the waiting payment for goods 3, so the answer is dropped and the
    // wait goes on for the right one.
    loader()->onPayResult(platform::kPaySuccess, "late again", {{"goods", "2"}});
    EXPECT_TRUE(heard.empty());
    loader()->onPayResult(platform::kPayFail, "declined", {{"goods", "3"}});
    EXPECT_EQ(heard, (std::vector<std::string>{"next pay 1 declined"}));

    // A login's late answer after its time-out is dropped; the next login hears only its own.
    heard.clear();
    PluginHost::getInstance().setLoginAnswer("UserVivo", PluginAnswer::none());
    platform::Plugin* vivo = loader()->loadPlugin("vivo", false);
    ASSERT_NE(vivo, nullptr);
    loader()->pluginLogin(vivo, recorder("login"));
    eng::Clock::advance(10);
    // The plug-in did have an open login to answer, hence true, but the loader no longer passes
    // the answer on.
    ASSERT_TRUE(vivo->answerLogin(platform::kLoginSucceed, "late"));
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(loader()->isLoginWaiting());
    loader()->pluginLogin(vivo, recorder("next login"));
    ASSERT_TRUE(vivo->answerLogin(platform::kLoginFailed, "no"));
    EXPECT_EQ(heard, (std::vector<std::string>{"next login 1 no"}));
}

// Each payment request has an identity its answer is matched by: a late answer of a lapsed payment
// never reaches the next one, even when the plug-in added to its product map.
TEST_F(PluginLoaderTest, ALateAnswerWithAnAddedEntryDoesNotReachTheNextPayment) {
    platform::Plugin* pay = loader()->loadPlugin("alipay", true);
    ASSERT_NE(pay, nullptr);
    PluginHost::getInstance().setPayAnswer("IAPAlipay", PluginAnswer::none());
    loader()->pluginPay(pay, {{"goods", "2"}}, recorder("first"));
    const auto sent = PluginHost::getInstance().callsOf("pay");
    ASSERT_EQ(sent.size(), 1u);
    // The test sent only goods; the loader added this entry to the map the plug-in received. at()
    // throws if it is missing.
    const std::string firstId = sent[0].info.at(PluginLoader::kRequestIdKey);
    eng::Clock::advance(10);  // the first payment's wait lapses
    loader()->pluginPay(pay, {{"goods", "3"}}, recorder("second"));
    // Late, with an entry the plug-in added: without and with the identity it was sent with.
    loader()->onPayResult(platform::kPaySuccess, "late", {{"goods", "2"}, {"order", "A17"}});
    loader()->onPayResult(platform::kPaySuccess, "late",
                          {{"goods", "2"}, {"order", "A17"}, {PluginLoader::kRequestIdKey, firstId}});
    // Neither form gets through: without an id, goods 2 differs from the waiting goods 3, and with
    // one, it is the id of the lapsed request.
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(loader()->isPayWaiting());
    // Through the plug-in itself: the first payment's answer, then the second's.
    ASSERT_TRUE(pay->answerPay(platform::kPaySuccess, "late"));
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(pay->answerPay(platform::kPayFail, "declined"));
    EXPECT_EQ(heard, (std::vector<std::string>{"second 1 declined"}));
}

TEST_F(PluginLoaderTest, AuthChannelOfTheLoginPlugin) {
    // No login plug-in is named yet, which gives 0. The same 0 stands for a row without a channel,
    // like vivo, and for a name without a row, like newone.
    EXPECT_EQ(loader()->getExternalAccoutLoginAuthChannel(), 0);
    setDeviceText("getUserPluginName", "ysdk");
    EXPECT_EQ(loader()->getExternalAccoutLoginAuthChannel(), 12);
    setDeviceText("getUserPluginName", "vivo");
    EXPECT_EQ(loader()->getExternalAccoutLoginAuthChannel(), 0);
    setDeviceText("getUserPluginName", "newone");
    EXPECT_EQ(loader()->getExternalAccoutLoginAuthChannel(), 0);
}

TEST_F(PluginLoaderTest, UpdateOfTheConfigurationReloadsTheClassesButKeepsLoadedPlugins) {
    platform::Plugin* pay = loader()->loadPlugin("alipay", true);
    write("res/config/PluginConfig.csv", "alipay,IAPPingpp,\n");
    // The purge comes before the event, so that the reload it sets off does not work from entries
    // cached for the old file.
    eng::FileUtils::getInstance().purgeCachedEntries();
    eng::EventDispatcher::getInstance().dispatchCustomEvent(
        "update_file_succ", std::vector<std::string>{"config/PluginConfig.csv"});
    // The loaded object keeps its old class; the new one, IAPPingpp, takes effect only after
    // removeAllPlugins below.
    EXPECT_EQ(loader()->loadPlugin("alipay", true), pay);
    // The reload replaces the table and does not merge into it: wxpay is still enabled, but its
    // row is gone.
    EXPECT_EQ(loader()->loadPlugin("wxpay", true), nullptr);
    loader()->removeAllPlugins();
    EXPECT_EQ(PluginHost::getInstance().loadedCount(), 0u);
    EXPECT_EQ(loader()->loadPlugin("alipay", true)->getClassName(), "IAPPingpp");
}

TEST_F(PluginLoaderTest, PickEndCallsBackAndPostsThePortraitEventEvenWithoutCallback) {
    // Registers the native method that callNative reaches further down.
    PickImgManager::installNative();
    int posted = 0;
    auto id = eng::EventDispatcher::getInstance().addCustomEventListener(
        "updata_my_portait", [&](eng::EventCustom&) { ++posted; });
    auto* picker = PickImgManager::getInstance();
    picker->setCallback(nullptr);
    picker->pick("/tmp/p.jpg");
    EXPECT_EQ(
        platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass, "pickImage").size(),
        1u);
    picker->onPickEnd(false);
    // The event is posted even though the pick failed and no callback was set.
    EXPECT_EQ(posted, 1);
    std::vector<std::string> results;
    picker->setCallback(
        [&](bool ok, const std::string& path) { results.push_back((ok ? "ok " : "no ") + path); });
    platform::JavaHost::getInstance().callNative(PickImgManager::kActivityClass, "nativePickImageEnd", {-1});
    platform::JavaHost::getInstance().callNative(PickImgManager::kActivityClass, "nativePickImageEnd", {0});
    // -1 arrives as success and 0 as failure. The path is the one given to pick, and a failed pick
    // reports it too.
    EXPECT_EQ(results, (std::vector<std::string>{"ok /tmp/p.jpg", "no /tmp/p.jpg"}));
    EXPECT_EQ(posted, 3);
    // The callback and the listener refer to locals of this test, while the picker and the
    // dispatcher live on, so both are removed here. The checks above are EXPECTs, so a failing one
    // does not skip this clean-up.
    picker->setCallback(nullptr);
    eng::EventDispatcher::getInstance().removeEventListener(id);
}

}  // namespace
