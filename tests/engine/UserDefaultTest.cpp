// Stored user settings: kept across a restart, written atomically, and damaged files read as empty.
#include "engine/UserDefault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string>

#include "ServicesTestSupport.h"
#include "engine/FileUtils.h"

namespace {

using eng::FileUtils;
using eng::UserDefault;
using svc_test::TempDir;

// UserDefault and FileUtils are singletons, so each test points them at its own temporary folder.
// The folder is a member and is removed after TearDown has finished with it.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().resetForTest();
        // The root has to be set before the reload, or the store would read its values from
        // another place.
        FileUtils::getInstance().setWritableRoot(dir.path());
        ud().reload();
    }
    void TearDown() override {
        FileUtils::getInstance().resetForTest();
        ud().reload();  // forget this test's values
    }
    static UserDefault& ud() { return UserDefault::getInstance(); }
    std::string file() const { return dir / UserDefault::kFileName; }
    TempDir dir;
};

TEST_F(UserDefaultTest, MissingFileGivesEveryDefault) {
    // Makes sure the defaults below come from a file that is absent, not from one left behind.
    EXPECT_FALSE(svc_test::exists(file()));
    EXPECT_TRUE(ud().getBoolForKey("bBgMusic", true));
    EXPECT_EQ(ud().getIntegerForKey("iMusic", 50), 50);
    EXPECT_EQ(ud().getInt64ForKey("big", -2), -2);
    EXPECT_EQ(ud().getFloatForKey("f", 0.25f), 0.25f);
    EXPECT_EQ(ud().getDoubleForKey("d", 1.5), 1.5);
    EXPECT_EQ(ud().getStringForKey("s", "dflt"), "dflt");
    EXPECT_EQ(ud().getFilePath(), file());
}

TEST_F(UserDefaultTest, EveryTypeSurvivesARestart) {
    // Mixes characters that need escaping with a control byte, multi-byte UTF-8 and a NUL. The NUL
    // is appended as a char because building the string from a literal would stop at it and lose
    // the rest.
    const std::string awkward =
        std::string("quote\" back\\slash\nnew line \x01 \xE4\xB8\xAD nul:") + '\0' + "end";
    ud().setBoolForKey("bBgMusic", false);
    // The extreme values catch a parser that overflows while building the number or handles the
    // sign last.
    ud().setIntegerForKey("iMusic", INT_MIN);
    ud().setInt64ForKey("coins", std::numeric_limits<int64_t>::max());
    ud().setInt64ForKey("debt", std::numeric_limits<int64_t>::min());
    // 0.1 has no exact binary form, so the exact comparison after the reload shows that the stored
    // text keeps enough digits.
    ud().setFloatForKey("ratio", 0.1f);
    ud().setDoubleForKey("pi", 3.141592653589793);
    ud().setStringForKey("acct", awkward);
    ud().setStringForKey("key \"with\" quotes", "v");
    ud().setStringForKey("empty", "");
    ASSERT_TRUE(ud().flush());

    ud().reload();  // a new process reading the same file
    EXPECT_FALSE(ud().getBoolForKey("bBgMusic", true));
    EXPECT_EQ(ud().getIntegerForKey("iMusic", 50), INT_MIN);
    EXPECT_EQ(ud().getInt64ForKey("coins"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ud().getInt64ForKey("debt"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ud().getFloatForKey("ratio"), 0.1f);
    EXPECT_EQ(ud().getDoubleForKey("pi"), 3.141592653589793);
    EXPECT_EQ(ud().getStringForKey("acct"), awkward);
    EXPECT_EQ(ud().getStringForKey("key \"with\" quotes"), "v");
    EXPECT_TRUE(ud().hasKey("empty"));
    // A stored empty text is a value, so the default must not take its place.
    EXPECT_EQ(ud().getStringForKey("empty", "dflt"), "");
}

TEST_F(UserDefaultTest, ASetIsOnDiskWithoutAFlush) {
    ud().setIntegerForKey("iResVersion", 7);
    // Reloading discards what is in memory, so the 7 can only come from the file that the set
    // wrote.
    ud().reload();
    EXPECT_EQ(ud().getIntegerForKey("iResVersion"), 7);
}

TEST_F(UserDefaultTest, WriteReplacesTheFileByRenameAndLeavesNoTemporary) {
    ud().setStringForKey("a", "1");
    // The inode number identifies the file itself. Writing in place would keep it, while a rename
    // brings in another file that existed beside the old one.
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    ud().setStringForKey("a", "2");
    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file took the old name
    EXPECT_FALSE(svc_test::exists(file() + ".tmp"));
    // The folder must hold the settings file and nothing else, which also catches a temporary with
    // some other name.
    EXPECT_EQ(FileUtils::getInstance().listFiles(dir.path()), std::vector<std::string>{file()});
}

TEST_F(UserDefaultTest, TruncatedFileReadsAsEmptyAndIsRewrittenWhole) {
    ud().setStringForKey("first", "aaaaaaaaaa");
    ud().setStringForKey("second", "bbbbbbbbbb");
    std::string whole = svc_test::readFile(file());
    // The cuts run from an empty file to one that lacks just its last three bytes. Even then
    // nothing is salvaged from the part that is still intact: one damaged spot empties the whole
    // store.
    for (size_t cut : {size_t{0}, size_t{1}, whole.size() / 2, whole.size() - 3}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        svc_test::writeFile(file(), whole.substr(0, cut));
        ud().reload();
        EXPECT_EQ(ud().getStringForKey("first", "none"), "none");
        EXPECT_FALSE(ud().hasKey("second"));
    }
    // A set after damaged input must produce a complete file again, so the store recovers without
    // outside help.
    ud().setStringForKey("third", "c");
    ud().reload();
    EXPECT_EQ(ud().getStringForKey("third"), "c");
}

// The device can replace the file: one nested 300,000 levels (600 KB) reads as empty, and a later set
// rewrites it whole.
TEST_F(UserDefaultTest, AFileNestedPastTheBoundReadsAsEmpty) {
    svc_test::writeFile(file(),
                        R"({"a":"1","deep":)" + std::string(300000, '[') + std::string(300000, ']') + "}");
    ud().reload();
    // The value of a stands before the deep part and is well formed, yet it is given up with the
    // rest of the file.
    EXPECT_EQ(ud().getStringForKey("a", "dflt"), "dflt");
    ud().setStringForKey("b", "2");
    ud().reload();
    EXPECT_EQ(ud().getStringForKey("b"), "2");
}

TEST_F(UserDefaultTest, CorruptFileReadsAsEmpty) {
    // Some cases are valid JSON of the wrong shape, and one is a good object followed by extra
    // text, which is refused as a whole. The text starting with NUL needs its explicit length of
    // 4, or the string would be empty.
    const std::string cases[] = {
        "garbage",
        "[\"a\", \"b\"]",
        "\"just a string\"",
        "{\"a\": \"1\"} trailing",
        std::string("\x00\xff\xfe{", 4),
        "{\"a\": \"unterminated}",
        "{\"a\" \"1\"}",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        svc_test::writeFile(file(), text);
        ud().reload();
        EXPECT_EQ(ud().getStringForKey("a", "dflt"), "dflt");
    }
}

TEST_F(UserDefaultTest, ValueNotOfTheAskedTypeGivesTheDefault) {
    svc_test::writeFile(
        file(),
        R"({"n":"12abc","b":"yes","big":"99999999999","f":"1e999","ok":"42","obj":{"x":"1"},"num":5})");
    ud().reload();
    // Values are stored as text and must parse to the last character, so "12abc" is not read as
    // 12. The default -1 shows that neither 12 nor 0 was returned.
    EXPECT_EQ(ud().getIntegerForKey("n", -1), -1);
    EXPECT_TRUE(ud().getBoolForKey("b", true));
    EXPECT_EQ(ud().getIntegerForKey("big", -1), -1);  // beyond int
    // 99999999999 is above the int limit of 2147483647 but fits 64 bits, so the same text is valid
    // for one getter and not for the other.
    EXPECT_EQ(ud().getInt64ForKey("big", -1), 99999999999LL);
    // 1e999 overflows a float and gives the default, not infinity.
    EXPECT_EQ(ud().getFloatForKey("f", 2.0f), 2.0f);
    EXPECT_EQ(ud().getIntegerForKey("ok"), 42);
    EXPECT_FALSE(ud().hasKey("obj"));  // values that are not texts are skipped
    EXPECT_FALSE(ud().hasKey("num"));
}

TEST_F(UserDefaultTest, StaleTemporaryFromACrashIsIgnored) {
    ud().setIntegerForKey("iMusic", 30);
    // Imitates a crash in the middle of a write: the temporary is cut short while the real file is
    // whole. Loading ignores it, and the next set replaces it and renames it away.
    svc_test::writeFile(file() + ".tmp", "{\"iMusic\":\"9");
    ud().reload();
    EXPECT_EQ(ud().getIntegerForKey("iMusic"), 30);
    ud().setIntegerForKey("iMusic", 31);
    EXPECT_FALSE(svc_test::exists(file() + ".tmp"));
}

TEST_F(UserDefaultTest, DeletedKeyAndResetAreGoneAfterARestart) {
    ud().setIntegerForKey("a", 1);
    ud().setIntegerForKey("b", 2);
    ud().deleteValueForKey("a");
    // Without the reload the test would only show that the key left memory, not that it left the
    // file.
    ud().reload();
    EXPECT_FALSE(ud().hasKey("a"));
    EXPECT_EQ(ud().getIntegerForKey("b"), 2);
    ud().reset();
    // A reset removes the file itself instead of writing an empty one.
    EXPECT_FALSE(svc_test::exists(file()));
    EXPECT_FALSE(ud().hasKey("b"));
}

TEST_F(UserDefaultTest, StoreFollowsTheWritableRoot) {
    ud().setIntegerForKey("a", 1);
    TempDir other;
    FileUtils::getInstance().setWritableRoot(other.path() + "nested/root");  // not made yet
    // Changing the root is enough to switch stores; no reload is called. The value from the old
    // folder must not show through.
    EXPECT_FALSE(ud().hasKey("a"));
    // The first write creates the missing folders, both levels of them.
    ud().setIntegerForKey("a", 2);
    EXPECT_TRUE(svc_test::exists(other.path() + "nested/root/" + UserDefault::kFileName));
    FileUtils::getInstance().setWritableRoot(dir.path());
    // Reading 1 again shows that the 2 went to the other folder alone. The root is switched back
    // before other is destroyed and its folder removed.
    EXPECT_EQ(ud().getIntegerForKey("a"), 1);
}

}  // namespace
