/*
 * Checks two process-wide singletons: the Java host, which answers static calls looked up by
 * class, method and signature, and the analytics sink, which lists the calls made to it. Answers
 * in the host come from its default device, from script text or from C++ handlers, and native
 * functions are registered and called the other way round. Both keep their state between tests, so
 * the fixture resets the host before and after each one, while the sink test has no fixture and
 * resets the sink itself.
 */
#include <gtest/gtest.h>

#include "platform/AnalyticsSink.h"
#include "platform/JavaHost.h"

namespace {

using platform::JavaCallStatus;
using platform::JavaHost;
using platform::JavaValue;

class JavaHostTest : public ::testing::Test {
protected:
    void SetUp() override { host().reset(); }
    void TearDown() override { host().reset(); }
    JavaHost& host() { return JavaHost::getInstance(); }
};

TEST_F(JavaHostTest, TheDefaultDeviceAnswersAndUnknownNamesAreReported) {
    JavaValue v;
    EXPECT_EQ(
        host().callStatic(JavaHost::kDeviceManagerClass, "getAppVersion", "()Ljava/lang/String;", {}, &v),
        JavaCallStatus::Ok);
    EXPECT_EQ(platform::javaString(v), "1.0.0");
    EXPECT_EQ(host().callStatic(JavaHost::kDeviceManagerClass, "getPayType", "()I", {}, &v),
              JavaCallStatus::Ok);
    EXPECT_EQ(platform::javaInt(v), 0);
    // The signature is part of the name.
    EXPECT_EQ(host().callStatic(JavaHost::kDeviceManagerClass, "getPayType", "()J", {}, &v),
              JavaCallStatus::NoMethod);
    EXPECT_EQ(host().callStatic("com/none/Nothing", "x", "()V", {}, &v), JavaCallStatus::NoClass);
    // v held the int 0 from getPayType, so a failed lookup has replaced it with the empty value
    // and no stale result stays behind.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(v));
    EXPECT_FALSE(host().hasClass(JavaHost::kPatchHelperClass));
    host().setVmAvailable(false);
    EXPECT_EQ(host().callStatic(JavaHost::kDeviceManagerClass, "getPayType", "()I", {}, &v),
              JavaCallStatus::NoVm);
    // Five calls were made, and the count matches the two that returned Ok.
    EXPECT_EQ(host().calls().size(), 2u);
}

TEST_F(JavaHostTest, ScriptsSetAndRemoveAnswersByReturnType) {
    // Each entry is class, method and signature, then the value after the equals sign. The text
    // value keeps its inner space, and "!missing" takes the method away.
    const char* script =
        "# the runner's device\n"
        "com/Brenlow/lib/DeviceManager getPayType ()I = 3\n"
        "com/Brenlow/lib/DeviceManager getAppName ()Ljava/lang/String; = 欢乐 大厅\n"
        "com/Brenlow/Velkora/JniHelper isChinaMobile ()Z = true\n"
        "com/Brenlow/Velkora/JniHelper getXGToken ()Ljava/lang/String; = !missing\n"
        "com/Brenlow/lib/DeviceManager getPayType ()I = three\n"
        "just words\n"
        "\n";
    EXPECT_EQ(host().applyScript(script), 2);
    JavaValue v;
    host().callStatic(JavaHost::kDeviceManagerClass, "getPayType", "()I", {}, &v);
    // The refused "three" line came later and left the earlier 3 in place.
    EXPECT_EQ(platform::javaInt(v), 3);
    host().callStatic(JavaHost::kDeviceManagerClass, "getAppName", "()Ljava/lang/String;", {}, &v);
    EXPECT_EQ(platform::javaString(v), "欢乐 大厅");
    host().callStatic(JavaHost::kJniHelperClass, "isChinaMobile", "()Z", {}, &v);
    EXPECT_TRUE(platform::javaBool(v));
    EXPECT_FALSE(host().hasStaticMethod(JavaHost::kJniHelperClass, "getXGToken", "()Ljava/lang/String;"));
}

TEST_F(JavaHostTest, HandlersSeeTheirArgumentsAndTheLogHelperWritesTheLog) {
    host().setMethod(
        "com/x/Echo", "echo", "(Ljava/lang/String;)Ljava/lang/String;",
        [](const platform::JavaArgs& a) { return JavaValue(platform::javaString(a.at(0)) + "!"); });
    JavaValue v;
    host().callStatic("com/x/Echo", "echo", "(Ljava/lang/String;)Ljava/lang/String;", {std::string("hi")},
                      &v);
    EXPECT_EQ(platform::javaString(v), "hi!");
    // The log call passes no result pointer. Its int becomes the line's priority and its string
    // the text, while the tag comes from the host.
    host().callStatic(JavaHost::kLogHelperClass, "LogC", "(ILjava/lang/String;)V", {4, std::string("boom")});
    ASSERT_EQ(host().logLines().size(), 1u);
    EXPECT_EQ(host().logLines()[0].tag, JavaHost::kLogTag);
    EXPECT_EQ(host().logLines()[0].priority, 4);
    EXPECT_EQ(host().logLines()[0].text, "boom");
    EXPECT_EQ(host().callsTo("com/x/Echo", "echo").size(), 1u);
}

TEST_F(JavaHostTest, NativesAreCalledByClassAndName) {
    int got = 0;
    // The handler holds a reference to the local got, so it must not be called after this test
    // body returns.
    host().registerNative("com/x/A", "nativeSet", [&](const platform::JavaArgs& a) {
        got = platform::javaInt(a.at(0));
        return JavaValue(true);
    });
    EXPECT_TRUE(platform::javaBool(host().callNative("com/x/A", "nativeSet", {5})));
    EXPECT_EQ(got, 5);
    // An unregistered native gives the empty value instead of failing, and the argument list may
    // be left out.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(host().callNative("com/x/A", "nativeOther")));
    EXPECT_FALSE(host().hasNative("com/x/B", "nativeSet"));
}

TEST(AnalyticsSinkTest, RecordsEveryCallInOrder) {
    auto& sink = platform::AnalyticsSink::getInstance();
    sink.reset();
    auto* account = sink.setAccount("acct");
    account->setLevel(3);
    sink.onChargeRequest("o1", "iap", 6, "CNY", 60000, "wx");
    sink.onChargeSuccess("o1");
    sink.onReward(100, "login");
    sink.onPurchase("box", 2, 1.5);
    sink.onEvent("GameStart", {{"a", "1"}});
    auto r = sink.records();
    // Two account calls and five sink calls make seven: setLevel on the account lands in the same
    // list as the sink's own calls.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].call, "setAccount");
    EXPECT_EQ(r[1].args, (std::vector<std::string>{"3"}));
    EXPECT_EQ(r[2].args, (std::vector<std::string>{"o1", "iap", "6", "CNY", "60000", "wx"}));
    // Arguments are stored as text without padding zeros, so 1.5 stays "1.5". Event parameters go
    // to the params map instead.
    EXPECT_EQ(r[5].args, (std::vector<std::string>{"box", "2", "1.5"}));
    EXPECT_EQ(r[6].params.at("a"), "1");
    auto* second = sink.setAccount("other");
    EXPECT_EQ(account->getId(), "acct");  // an earlier account stays readable
    EXPECT_EQ(sink.getAccount(), second);
    sink.reset();
    EXPECT_EQ(sink.getAccount(), nullptr);
}

}  // namespace
