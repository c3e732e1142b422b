/*
 * Checks the lookup of values by section and key in INI text, the same lookup through files, and
 * the expansion of sections that include others. The data cases run on one shared text full of
 * edge cases; the file cases go through CoreFixture's write helper. A failed lookup ends in the
 * caller's fallback.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/IniReader.h"

namespace {

// The text has a key before the first section, a repeated key, a repeated section, a CR LF ending
// and a last line without a newline.
const char* kIni =
    "top=never\n"
    "[switch]\n"
    "; isDebug=commented\n"
    "  isDebug=true  \r\n"
    "spaced = 1\n"
    "isDebug=second\n"
    "quoted=\"q\"\n"
    "inline=1 ; not a comment\n"
    "empty=\n"
    "num=12ab\n"
    "marker=xxxxxx\n"
    "[ other ]\n"
    "k=other\n"
    "[switch]\n"
    "late=1\n"
    "[tail]\n"
    "k=tail";

// The first match wins: the second isDebug is ignored, and so is late, which stands under the
// second [switch]. Blanks around a line are trimmed, but those before = belong to the key, so
// spaced is not found. Section names keep their inner spaces.
TEST(IniReaderData, ValuesFollowSectionsCommentsAndExactKeys) {
    struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"switch", "isDebug", "true"},     {"switch", "spaced", "fallback"},
        {"switch", "quoted", "\"q\""},     {"switch", "inline", "1 ; not a comment"},
        {"switch", "empty", ""},           {"switch", "late", "fallback"},
        {"switch", "top", "fallback"},     {" other ", "k", "other"},
        {"other", "k", "fallback"},        {"tail", "k", "tail"},
        {"Switch", "isDebug", "fallback"}, {"switch", "isDebu", "fallback"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniReader::getStringValueByData(c.section, c.key, kIni, "fallback"), c.expected)
            << c.section << "/" << c.key;
    EXPECT_EQ(IniReader::getStringValueByData("switch", "isDebug", nullptr, "fb"), "fb");
    EXPECT_EQ(IniReader::getStringValueByData("switch", "nothing", kIni, nullptr), "");
}

TEST(IniReaderData, IntValuesReadLeadingDigitsAndTheMarkerCountsAsMissing) {
    EXPECT_EQ(IniReader::getIntValueByData("switch", "num", kIni, 7), 12);
    // An empty value is still a value and reads as 0; the fallback 7 is for keys that are missing.
    EXPECT_EQ(IniReader::getIntValueByData("switch", "empty", kIni, 7), 0);
    EXPECT_EQ(IniReader::getIntValueByData("switch", "missing", kIni, 7), 7);
    EXPECT_EQ(IniReader::getIntValueByData("switch", "marker", kIni, 7), 7);
}

class IniReaderFileTest : public CoreFixture {};

TEST_F(IniReaderFileTest, FilesAreReadThroughTheLookupAndEmptyArgumentsGiveTheFallback) {
    write("res/config/a.ini", "\n\n  [s]\nk=5\n\n");
    EXPECT_EQ(IniReader::getStringValue("s", "k", "config/a.ini", "fb"), "5");
    EXPECT_EQ(IniReader::getIntValue("s", "k", "config/a.ini", 1), 5);
    EXPECT_EQ(IniReader::getIntValue("s", "k", "config/missing.ini", 1), 1);
    EXPECT_EQ(IniReader::getStringValue("", "k", "config/a.ini", "fb"), "fb");
    EXPECT_EQ(IniReader::getStringValue("s", "", "config/a.ini", "fb"), "fb");
    EXPECT_EQ(IniReader::getStringValue("s", "k", "", "fb"), "fb");
    EXPECT_EQ(IniReader::getStringValue(nullptr, "k", "config/a.ini", "fb"), "fb");
    write("res/config/empty.ini", "");
    EXPECT_EQ(IniReader::getStringValue("s", "k", "config/empty.ini", "fb"), "fb");
}

// The order is depth first and names a section once: in the fourth case c comes in through b, so
// func2 adds nothing, and the missing func1 is skipped. A negative count includes nothing, and a
// huge count must still finish.
TEST(IniReaderIncludes, IncludedSectionsFollowDepthFirstAndCirclesEnd) {
    using V = std::vector<std::string>;
    struct {
        const char* text;
        V expected;
    } cases[] = {
        {"[a]\nfuncCount=2\nfunc0=b\nfunc1=c\n[b]\nfuncCount=1\nfunc0=d\n[c]\n[d]\n", V{"a", "b", "d", "c"}},
        {"[a]\nfuncCount=1\nfunc0=b\n[b]\nfuncCount=1\nfunc0=a\n", V{"a", "b"}},
        {"[a]\nfuncCount=1\nfunc0=a\n", V{"a"}},
        {"[a]\nfuncCount=3\nfunc0=b\nfunc2=c\n[b]\nfuncCount=1\nfunc0=c\n", V{"a", "b", "c"}},
        {"[a]\nfuncCount=2000000000\nfunc0=b\n", V{"a", "b"}},
        {"[a]\nfuncCount=-4\nfunc0=b\n", V{"a"}},
        {"", V{"a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniReader::expandSectionIncludes(c.text, "a"), c.expected) << c.text;
}

TEST(IniReaderIncludes, ALongIncludeChainIsFollowedToItsEnd) {
    std::string text;
    const int n = 300;
    for (int i = 0; i < n; ++i)
        text += "[s" + std::to_string(i) + "]\nfuncCount=1\nfunc0=s" + std::to_string(i + 1) + "\n";
    auto order = IniReader::expandSectionIncludes(text, "s0");
    // The last of the 300 sections includes s300, which has no section of its own but is still
    // listed, hence 301 names.
    ASSERT_EQ(order.size(), static_cast<size_t>(n + 1));
    EXPECT_EQ(order.back(), "s" + std::to_string(n));
}

}  // namespace
