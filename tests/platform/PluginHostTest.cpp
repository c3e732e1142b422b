/*
 * Checks that plugins load by class name, follow scripted outcomes and report pay and login
 * answers to their listeners. A request leaves its answer on the render queue, and the listener
 * hears it once drain() runs, so the tests set listeners, make requests, drain and then read what
 * was heard. The plugin host and the queue are singletons, so the fixture resets both around each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RenderQueue.h"
#include "platform/PluginHost.h"

namespace {

using platform::Plugin;
using platform::PluginAnswer;
using platform::PluginHost;
using platform::PluginInfo;

// Writes both kinds of answer into one list, so the order between a payment and a login can be
// checked too.
struct Recorder : platform::PayResultListener, platform::UserActionListener {
    std::vector<std::string> heard;
    void onPayResult(int code, const std::string& message, const PluginInfo& product) override {
        // A product without an id ends the entry with an empty field, since at() would throw on
        // the missing key.
        heard.push_back("pay " + std::to_string(code) + " " + message + " " +
                        (product.count("id") ? product.at("id") : ""));
    }
    void onActionResult(Plugin*, int code, const std::string& message) override {
        heard.push_back("login " + std::to_string(code) + " " + message);
    }
};

class PluginHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::RenderQueue::getInstance().resetForTest();
        PluginHost::getInstance().reset();
    }
    void TearDown() override {
        // A test's Recorder is already destroyed here, so queued answers must be discarded and not
        // drained.
        PluginHost::getInstance().reset();
        eng::RenderQueue::getInstance().resetForTest();
    }
    PluginHost& host() { return PluginHost::getInstance(); }
};

TEST_F(PluginHostTest, LoadsKnownClassesOnceAndRefusesUnknownOrUnloadable) {
    Plugin* a = host().loadPlugin("IAPAlipay");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(host().loadPlugin("IAPAlipay"), a);
    EXPECT_TRUE(a->canPay());
    EXPECT_FALSE(a->canLogin());
    EXPECT_EQ(host().loadPlugin("NoSuchPlugin"), nullptr);
    // Zero refused lines means the entry itself is valid, so the null below comes from its "none".
    EXPECT_EQ(host().applyScript("IAPBroken none\n"), 0);
    EXPECT_EQ(host().loadPlugin("IAPBroken"), nullptr);
    // Four load calls leave three records, one per distinct name: the repeat is not recorded, but
    // the failed loads are.
    EXPECT_EQ(host().callsOf("load").size(), 3u);
}

TEST_F(PluginHostTest, AnswersArriveOnTheNextFrameToTheListenerSetThen) {
    Recorder r;
    Plugin* p = host().loadPlugin("UserYsdk");
    ASSERT_NE(p, nullptr);
    p->setPayResultListener(&r);
    p->setActionListener(&r);
    p->payForProduct({{"id", "7"}});
    p->login();
    EXPECT_TRUE(r.heard.empty());
    eng::RenderQueue::getInstance().drain();
    EXPECT_EQ(r.heard, (std::vector<std::string>{"pay 0 ok 7", "login 0 ok"}));
    EXPECT_TRUE(p->isLogined());
}

TEST_F(PluginHostTest, ScriptedFailureAndSilenceThenALateAnswer) {
    // An entry names the plugin, its abilities joined by a plus, then an outcome for each request.
    // The 1 is the refused "bad line here".
    ASSERT_EQ(host().applyScript("# pay refused, login never answers\nUserX pay+login pay=fail login=none\n"
                                 "UserY login login=42\nbad line here\n"),
              1);
    Recorder r;
    Plugin* p = host().loadPlugin("UserX");
    p->setPayResultListener(&r);
    p->setActionListener(&r);
    p->payForProduct({{"id", "1"}});
    p->login();
    eng::RenderQueue::getInstance().drain();
    EXPECT_EQ(r.heard, (std::vector<std::string>{"pay 1 fail 1"}));
    EXPECT_EQ(p->pendingLogins(), 1u);
    // The unanswered login stays pending until this call uses it up. The listener hears it at
    // once, without a drain, and a second answer finds nothing pending.
    EXPECT_TRUE(p->answerLogin(0, "late"));
    EXPECT_FALSE(p->answerLogin(0, "again"));
    EXPECT_EQ(r.heard.back(), "login 0 late");

    Plugin* y = host().loadPlugin("UserY");
    y->setActionListener(&r);
    y->login();
    eng::RenderQueue::getInstance().drain();
    // A numeric outcome is passed on as the code, and any result other than 0 seen here leaves the
    // plugin logged out.
    EXPECT_EQ(r.heard.back(), "login 42 code 42");
    EXPECT_FALSE(y->isLogined());
}

TEST_F(PluginHostTest, AQueuedAnswerForAnUnloadedPluginIsDropped) {
    Recorder r;
    Plugin* p = host().loadPlugin("IAPWeixin");
    p->setPayResultListener(&r);
    p->payForProduct({{"id", "2"}});
    host().unloadPlugin("IAPWeixin");
    // Reloading under the same name with the same listener shows that the queued answer belongs to
    // the unloaded plugin, not to its name.
    Plugin* again = host().loadPlugin("IAPWeixin");
    again->setPayResultListener(&r);
    eng::RenderQueue::getInstance().drain();
    EXPECT_TRUE(r.heard.empty());
}

TEST_F(PluginHostTest, RecordsDeveloperInfoAndDebugMode) {
    Plugin* p = host().loadPlugin("IAPAlipay");
    p->setDebugMode(true);
    p->configPayDeveloperInfo({{"plugin_appid", "1"}});
    auto infos = host().callsOf("payInfo");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].info.at("plugin_appid"), "1");
    EXPECT_TRUE(p->getDebugMode());
}

}  // namespace
