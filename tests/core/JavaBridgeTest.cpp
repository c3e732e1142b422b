/*
 * Checks both directions of the bridge between native code and a simulated Java host. Calls
 * outward go through DeviceManager, the JNI helper functions and CPrjCommonJNIHelper, and the host
 * records them or answers with values set by the case. Calls inward go through callNative, which
 * needs the natives installed in SetUp, and come out as dispatcher events, stored values or
 * callbacks. Missing methods or classes must lead to empty or zero results, not to a failure.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/CPrjCommonJNIHelper.h"
#include "core/DeviceManager.h"
#include "core/JniHelper.h"
#include "core/JniNatives.h"
#include "core/Log.h"
#include "engine/Director.h"

namespace {

using platform::JavaHost;
using platform::JavaMap;

class JavaBridgeTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        jni::installJavaNatives();
        // Reset before and after a case, because exitApp leaves the shared Director in its ended
        // state.
        eng::Director::getInstance()->reset();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        CoreFixture::TearDown();
    }
    JavaHost& host() { return JavaHost::getInstance(); }
    DM::DeviceManager* dm() { return DM::DeviceManager::getInstance(); }
    std::vector<std::string> logTexts(const std::string& tag) {
        std::vector<std::string> out;
        for (const auto& l : host().logLines())
            if (l.tag == tag) out.push_back(l.text);
        return out;
    }
};

// The code is major * 10000 + minor * 100 + patch, so 1.2.3 gives 10203. An empty part counts as
// 0, which makes 1..3 into 10003. 214748.36.47 is exactly the largest 32-bit int; one more would
// overflow and gives 0 instead.
TEST(JavaBridgeVersion, VersionCodesNeedExactlyThreeNumbers) {
    struct {
        const char* version;
        int code;
    } cases[] = {
        {"1.2.3", 10203},
        {"1.2", 0},
        {"", 0},
        {"1.02.3", 10203},
        {"1.2.3.4", 0},
        {"10.0.1", 100001},
        {"1..3", 10003},
        {"a.b.c", 0},
        {"99999999.1.1", 0},
        {"214748.36.47", 2147483647},
        {"214748.36.48", 0},
        {"214747.99.99", 2147479999},
    };
    for (const auto& c : cases) EXPECT_EQ(DM::DeviceManager::versionCodeOf(c.version), c.code) << c.version;
}

TEST_F(JavaBridgeTest, DeviceFactsComeFromTheJavaSideAndMissingOnesAreLogged) {
    setDeviceText("getAppVersion", "2.1.0");
    EXPECT_EQ(dm()->getAppVersionCode(), 20100);
    EXPECT_EQ(dm()->getModelName(), dm()->getDeviceName());
    // From here the Java side is taken away step by step: first one method, then its class, then
    // the whole VM. The getters fall back to an empty text or 0 at each step, and the version code
    // is 0 because it is derived from the empty version.
    host().removeMethod(JavaHost::kDeviceManagerClass, "getAppVersion", "()Ljava/lang/String;");
    EXPECT_EQ(dm()->getAppVersion(), "");
    EXPECT_EQ(dm()->getAppVersionCode(), 0);
    EXPECT_EQ(logTexts(DM::DeviceManager::kLogTag).back(),
              "Failed to find static method id of getAppVersion");

    host().removeClass(JavaHost::kDeviceManagerClass);
    EXPECT_EQ(dm()->getPayType(), 0);
    EXPECT_EQ(logTexts(DM::DeviceManager::kLogTag).back(),
              "Failed to find class of com/Brenlow/lib/DeviceManager");
    host().setVmAvailable(false);
    EXPECT_EQ(dm()->getChannelId(), "");
    EXPECT_EQ(host().logLines().back().priority, 3);
}

TEST_F(JavaBridgeTest, OnlyWebAddressesAreOpened) {
    // Counts the openUrl calls that reached the host, so a refused address shows up as an
    // unchanged number.
    auto opened = [] {
        int n = 0;
        for (const auto& c : JavaHost::getInstance().calls()) n += c.method == "openUrl";
        return n;
    };
    auto* dm = DM::DeviceManager::getInstance();
    dm->openUrl("https://pay.example.com/order?id=1");
    dm->openUrl("HTTP://Example.com/");
    EXPECT_EQ(opened(), 2);
    for (const char* refused : {"file:///sdcard/a.html", "javascript:alert(1)", "intent://x", "", "http:/x"})
        dm->openUrl(refused);
    EXPECT_EQ(opened(), 2);
}

TEST_F(JavaBridgeTest, HelperWrappersSkipMissingMethodsSilently) {
    host().removeMethod(JavaHost::kJniHelperClass, "getXGToken", "()Ljava/lang/String;");
    // Cleared first, so that the check below sees just what this one call logs. Unlike the
    // DeviceManager getters, these wrappers report a missing method by an empty result alone.
    host().clearLog();
    EXPECT_EQ(getXGTokenJNI(), "");
    EXPECT_TRUE(host().logLines().empty());
    host().setResult(JavaHost::kJniHelperClass, "isChinaMobile", "()Z", true);
    EXPECT_TRUE(isChinaMobileJNI());
    // Copying to the pasteboard travels through the Java method named share, with the text as its
    // first argument.
    dm()->cpToPasteboard("copy me");
    auto shares = host().callsTo(JavaHost::kJniHelperClass, "share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(platform::javaString(shares[0].args[0]), "copy me");
    dm()->setScreenWake(true);
    dm()->setBrightness(40);
    ASSERT_EQ(host().callsTo(JavaHost::kDeviceManagerClass, "setBrightness").size(), 1u);
    EXPECT_EQ(platform::javaInt(host().callsTo(JavaHost::kDeviceManagerClass, "setBrightness")[0].args[0]),
              40);
}

TEST_F(JavaBridgeTest, EachJavaAnswerReachesOnlyItsOwnCallbackOnce) {
    std::vector<JavaMap> sent;
    host().setMethod(JavaHost::kPatchHelperClass, "checkPatch", CPrjCommonJNIHelper::kSignature,
                     [&](const platform::JavaArgs& args) {
                         sent.push_back(std::get<JavaMap>(args.at(0)));
                         return platform::JavaValue(std::string("started"));
                     });
    std::vector<std::string> heard;
    auto* helper = CPrjCommonJNIHelper::getInstance();
    auto callback = [&](const char* who) {
        return [&heard, who](const CPrjCommonJNIHelper::StringMap& m) { heard.push_back(who + m.at("r")); };
    };
    EXPECT_EQ(
        helper->invokeJavaFunction(JavaHost::kPatchHelperClass, "checkPatch", {{"v", "1"}}, callback("A")),
        "started");
    EXPECT_EQ(helper->invokeJavaFunction(JavaHost::kPatchHelperClass, "checkPatch", {}, callback("B")),
              "started");
    ASSERT_EQ(sent.size(), 2u);
    std::string first = sent[0].at("param_functionname");
    std::string second = sent[1].at("param_functionname");
    // The generated name is the method name, an underscore and a running number, and checkPatch_
    // is 11 characters long. The number keeps two open requests for the same method apart. Its
    // start depends on earlier calls to the singleton, so the case compares the difference.
    EXPECT_EQ(first.substr(0, 11), "checkPatch_");
    EXPECT_EQ(std::stoi(second.substr(11)), std::stoi(first.substr(11)) + 1);
    EXPECT_EQ(sent[0].at("v"), "1");

    // The second request is answered first, to show that the name decides and not the order. The
    // repeated answer finds no callback, because one is dropped after its first use.
    host().callNative(JavaHost::kJniHelperClass, "nativeOnInvokeCFunction",
                      {JavaMap{{"param_functionname", second}, {"r", "2"}}});
    host().callNative(JavaHost::kJniHelperClass, "nativeOnInvokeCFunction",
                      {JavaMap{{"param_functionname", second}, {"r", "again"}}});
    host().callNative(JavaHost::kJniHelperClass, "nativeOnInvokeCFunction",
                      {JavaMap{{"param_functionname", first}, {"r", "1"}}});
    EXPECT_EQ(heard, (std::vector<std::string>{"B2", "A1"}));

    // An answer nobody waits for, and an argument that is no Hashtable, reach nobody.
    host().callNative(JavaHost::kJniHelperClass, "nativeOnInvokeCFunction",
                      {JavaMap{{"param_functionname", "nobody_9"}}});
    jni::nativeOnInvokeCFunction(std::string("not a table"));
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(JavaBridgeTest, AMissingJavaMethodRegistersNoCallback) {
    bool called = false;
    EXPECT_EQ(CPrjCommonJNIHelper::getInstance()->invokeJavaFunction(JavaHost::kPatchHelperClass, "absent",
                                                                     {}, [&](const auto&) { called = true; }),
              "");
    EXPECT_FALSE(eng::EventDispatcher::getInstance().hasCustomEventListener("PrjCommonJNIHelper_absent_0"));
    bool registered = false;
    // A callback registered this way has a fixed name without a number, so Java can call it
    // without a request from the native side.
    CPrjCommonJNIHelper::getInstance()->registerCFunctionForJava("onShare",
                                                                 [&](const auto&) { registered = true; });
    jni::nativeOnInvokeCFunction(JavaMap{{"param_functionname", "onShare"}});
    EXPECT_TRUE(registered);
    EXPECT_FALSE(called);
}

// Remaining time follows from the pace so far: 25 of 100 in 10000 ms leaves 75 parts at 400 ms,
// which is 30 seconds. Fractions are cut off, so 1998 ms gives 1. Nothing done, no total, or more
// done than the total gives 0, and a result too large for an int stops at 2147483647.
TEST_F(JavaBridgeTest, DownloadProgressReportsSecondsLeft) {
    struct {
        int done, total;
        int64_t elapsed;
        int left;
    } cases[] = {
        {25, 100, 10000, 30},
        {0, 100, 10000, 0},
        {25, 0, 10000, 0},
        {100, 100, 5000, 0},
        {1, 3, 999, 1},
        {3, 1, 1000, 0},
        {1, 2000000000, INT64_MAX, 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(jni::secondsLeft(c.done, c.total, c.elapsed), c.left) << c.done;

    std::vector<int64_t> status;
    std::vector<int64_t> end;
    std::vector<std::string> sms;
    auto& events = eng::EventDispatcher::getInstance();
    auto a = events.addCustomEventListener(
        "updata_download_status", [&](eng::EventCustom& e) { status = *e.get<std::vector<int64_t>>(); });
    auto b = events.addCustomEventListener(
        "download_end", [&](eng::EventCustom& e) { end = *e.get<std::vector<int64_t>>(); });
    auto c = events.addCustomEventListener(
        "received_SMS", [&](eng::EventCustom& e) { sms = *e.get<std::vector<std::string>>(); });
    // Java passes the elapsed milliseconds as the third value, but listeners receive the seconds
    // left in its place, here 30.
    host().callNative(JavaHost::kJniHelperClass, "nativeUpdateDownloadStatus", {25, 100, int64_t{10000}});
    host().callNative(JavaHost::kJniHelperClass, "nativeDownloadEnd", {1});
    // The time arrives in milliseconds and is handed on as text in whole seconds: 1700000000123
    // becomes 1700000000.
    host().callNative(JavaHost::kJniHelperClass, "nativeOnReceivedSMS",
                      {std::string("验证码 1234"), std::string("10690"), int64_t{1700000000123}});
    EXPECT_EQ(status, (std::vector<int64_t>{25, 100, 30}));
    EXPECT_EQ(end, (std::vector<int64_t>{1}));
    EXPECT_EQ(sms, (std::vector<std::string>{"验证码 1234", "10690", "1700000000"}));
    // The listeners capture local variables by reference, so they must be gone from the shared
    // dispatcher before the case returns.
    for (auto id : {a, b, c}) events.removeEventListener(id);
}

TEST_F(JavaBridgeTest, KeyboardHeightIsAFractionOfTheDesignHeight) {
    int posted = 0;
    auto& events = eng::EventDispatcher::getInstance();
    auto id = events.addCustomEventListener("set_ime_height", [&](eng::EventCustom& e) {
        // The event carries no data; a listener has to fetch the height from DeviceManager.
        EXPECT_FALSE(e.hasData());
        ++posted;
    });
    dm()->setIMEHeight(0);
    host().callNative(jni::kActivityClass, "setIMEHeight", {0.0f});
    // 0.0005 of the design height 1136 is 0.568, which cuts down to 0 and is treated like no
    // keyboard: no event and nothing stored.
    jni::setIMEHeight(0.0005f);  // less than one design unit
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(eng::UserDefault::getInstance().hasKey("iIMEHeght"));

    host().callNative(jni::kActivityClass, "setIMEHeight", {0.5f});
    EXPECT_EQ(posted, 1);
    // Half of 1136. The height is also written to UserDefault, under a key whose spelling must
    // stay as it is for stored values to be found.
    EXPECT_EQ(dm()->getIMEHeight(), 568);
    EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey("iIMEHeght", 0), 568);
    events.removeEventListener(id);
}

TEST_F(JavaBridgeTest, BackKeyAndExitGoThroughTheirHooks) {
    // With no query set, the answer to Java is false.
    EXPECT_FALSE(platform::javaBool(host().callNative(jni::kRendererClass, "isDealBackDown")));
    jni::setDealBackDownQuery([] { return true; });
    EXPECT_TRUE(platform::javaBool(host().callNative(jni::kRendererClass, "isDealBackDown")));
    // The query is global state; left in place, it would answer true in later cases.
    jni::setDealBackDownQuery(nullptr);

    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    host().callNative(jni::kWpayClass, "exitApp");
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

}  // namespace

namespace {

TEST(JavaBridgeMaps, OnlyHashtablesBecomeStringMaps) {
    CPrjCommonJNIHelper::StringMap out{{"old", "x"}};
    EXPECT_FALSE(CPrjCommonJNIHelper::createCMapObject(platform::JavaValue(7), out));
    // A failed conversion leaves the output map as it was, while the successful one below replaces
    // its content, so old is gone.
    EXPECT_EQ(out.size(), 1u);
    platform::JavaValue table = CPrjCommonJNIHelper::createJavaMapObject({{"b", "2"}, {"a", "1"}});
    ASSERT_TRUE(CPrjCommonJNIHelper::createCMapObject(table, out));
    EXPECT_EQ(out, (CPrjCommonJNIHelper::StringMap{{"a", "1"}, {"b", "2"}}));
    // The pairs come out ordered by key, although b was given first.
    EXPECT_EQ(CPrjCommonJNIHelper::dumpMapInfo(out), "a=1;b=2;");
    EXPECT_EQ(CPrjCommonJNIHelper::dumpMapInfo({}), "");
}

}  // namespace
