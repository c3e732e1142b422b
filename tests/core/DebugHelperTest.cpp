/*
 * Drives DebugHelper through real game_debug.ini files and checks its switches, path, word list
 * and address getters. The fixture points the Java host's getSDCardPath at a folder of its own,
 * the file is written there, and reloadForTest makes the shared DebugHelper instance read it. The
 * order matters: a file written after the reload is not what the getters are checked against.
 * Without HC_DEV_SWITCHES these cases are skipped, and a second fixture checks that the same file
 * has no effect.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/DebugHelper.h"

namespace {

class DebugHelperTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
#if !defined(HC_DEV_SWITCHES)
        // GTEST_SKIP returns from SetUp, so in such a build neither the path below nor the test
        // body is run.
        GTEST_SKIP() << "developer switches are off in this build";
#endif
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                    "()Ljava/lang/String;", dir_ + "sd");
    }
    DebugHelper* useFile(const std::string& ini) {
        // The "sd/" prefix has to match the storage path given to the Java host in SetUp, or the
        // reload would look elsewhere.
        write("sd/game_debug.ini", ini);
        DebugHelper::getInstance()->reloadForTest();
        return DebugHelper::getInstance();
    }
};

// Spaces around "=" defeat the match and so does upper case, yet a space after the value is
// accepted. A key placed before its section header does not count.
TEST_F(DebugHelperTest, SwitchesCompareExactly) {
    struct {
        const char* ini;
        bool debug;
    } cases[] = {
        {"[switch]\nisDebug=true\n", true},  {"[switch]\nisDebug = true\n", false},
        {"[switch]\nisDebug=TRUE\n", false}, {"[switch]\nisDebug=true \n", true},
        {"isDebug=true\n[switch]\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(useFile(c.ini)->isDebug(), c.debug) << c.ini;
}

TEST_F(DebugHelperTest, ResourceUpdatesRunUnlessTheFileOrMemorySaysOtherwise) {
    auto* dh = useFile("[switch]\nisUpdateRes=true\n");
    EXPECT_TRUE(dh->isUpdateRes());
    dh->disableUpdateRes();
    EXPECT_FALSE(dh->isUpdateRes());
    dh->enableUpdateRes();
    EXPECT_TRUE(dh->isUpdateRes());
    EXPECT_FALSE(useFile("[switch]\nisUpdateRes=false\n")->isUpdateRes());
    // An empty value leaves updates on; with no file at all, updates stay on while debug is off.
    EXPECT_TRUE(useFile("[switch]\nisUpdateRes=\n")->isUpdateRes());
    std::filesystem::remove(dir_ + "sd/game_debug.ini");
    dh->reloadForTest();
    EXPECT_TRUE(dh->isUpdateRes());
    EXPECT_FALSE(dh->isDebug());
}

TEST_F(DebugHelperTest, ModeratorModeNeedsTheFileAndTheMemorySwitch) {
    auto* dh = useFile("[switch]\nisGM=true\nisReturnMainSence=true\n");
    EXPECT_FALSE(dh->isGM());
    dh->enableGM();
    EXPECT_TRUE(dh->isGM());
    dh->disabelGM();
    EXPECT_FALSE(dh->isGM());
    EXPECT_TRUE(dh->isReturnMain());
    dh = useFile("[switch]\nisGM=false\n");
    // The memory switch alone is not enough when the file says false, just as the file alone was
    // not enough above.
    dh->enableGM();
    EXPECT_FALSE(dh->isGM());
}

TEST_F(DebugHelperTest, PathsWordsAndAddresses) {
    auto* dh = useFile(
        "[switch]\ndebugResourcePath=/dev_res/\n[chat_room]\nmsg_filter_keyword=a,b,,c\n"
        "[server_address]\ncnt=2\naddress0=http://10.0.0.1/dir\n");
    EXPECT_EQ(dh->getDebugResourcePath(), dir_ + "sd/dev_res/");
    EXPECT_EQ(dh->getChatMsgKeyword(), (std::vector<std::string>{"a", "b", "", "c"}));
    // An address is followed by a newline even when its entry is absent: cnt=2 with address0 alone
    // gives the address, its newline, and one more for address1.
    EXPECT_EQ(dh->getServerAddress(), "http://10.0.0.1/dir\n\n");

    // The count is capped before the loop's result grows: with no addresses present, the text is
    // one newline per counted entry, so its size equals the cap.
    dh = useFile("[server_address]\ncnt=2000000000\n");
    EXPECT_EQ(dh->getServerAddress().size(), static_cast<size_t>(DebugHelper::kMaxServerAddresses));
    dh = useFile("[switch]\n");
    EXPECT_EQ(dh->getDebugResourcePath(), "");
    // Empty text splits into one empty word, not into an empty list.
    EXPECT_EQ(dh->getChatMsgKeyword(), (std::vector<std::string>{""}));
    EXPECT_EQ(dh->getServerAddress(), "");
}

TEST_F(DebugHelperTest, WithoutExternalStorageThereIsNoSwitchesFile) {
    write("sd/game_debug.ini", "[switch]\nisDebug=true\n");
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", std::string());
    DebugHelper::getInstance()->reloadForTest();
    EXPECT_FALSE(DebugHelper::getInstance()->isDebug());
    // No path at all, rather than one at the file-system root.
    EXPECT_EQ(DebugHelper::switchesFilePath(""), "");
    EXPECT_EQ(DebugHelper::switchesFilePath("/sdcard"), "/sdcard/game_debug.ini");
}

#if !defined(HC_DEV_SWITCHES)
class ReleaseDebugHelperTest : public CoreFixture {};

TEST_F(ReleaseDebugHelperTest, AReleaseBuildIgnoresTheSwitchesFile) {
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", dir_ + "sd");
    // Both values are the opposite of the defaults, so either expectation would fail if the file
    // were read.
    write("sd/game_debug.ini", "[switch]\nisDebug=true\nisUpdateRes=false\n");
    DebugHelper::getInstance()->reloadForTest();
    EXPECT_FALSE(DebugHelper::getInstance()->isDebug());
    EXPECT_TRUE(DebugHelper::getInstance()->isUpdateRes());
}
#endif

}  // namespace
