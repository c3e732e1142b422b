/*
 * Checks how quoted key and text lines turn into entries and how the shared text table is filled
 * from layered files. The parser cases hand strings straight to parseText; the table cases write
 * files through the CoreFixture helpers, reload the singleton and read it back with getText. The
 * table outlives a case, so files, pay type and language have to be set before the reload whose
 * result is checked.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/GameText.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class GameTextTest : public CoreFixture {
protected:
    GameText* table() { return GameText::getInstance(); }
    // The reset has to come first, since loading again keeps keys that are gone from the files, as
    // the update case below shows with kept.
    void reload() {
        table()->resetForTest();
        table()->loadCfg();
    }
};

// The key is the run of accepted characters ending at the comma: a-b yields b and .key yields key,
// while spaces stay in it. A # makes a comment in the first column but not after a space. The text
// runs from the quote right after the comma to the quote that ends the line, so inner quotes
// survive.
TEST(GameTextLines, LineFormatDecidesWhatIsAnEntry) {
    struct {
        const char* line;
        Entries expected;
    } cases[] = {
        {"key,\"text\"", {{"key", "text"}}},
        {"key,text", {}},
        {"key, \"text\"", {}},
        {"#key,\"text\"", {}},
        {" #key,\"text\"", {{"key", "text"}}},
        {" my key,\"t\"", {{" my key", "t"}}},
        {".key,\"t\"", {{"key", "t"}}},
        {"a-b,\"t\"", {{"b", "t"}}},
        {"k,\"a\",\"b\"", {{"k", "a\",\"b"}}},
        {"k,\"say \"hi\"\"", {{"k", "say \"hi\""}}},
        {"k,\"\"", {{"k", ""}}},
        {"k,\"open", {}},
        {"k,\"a\" ", {}},
        {",\"t\"", {}},
        {"k_1,\"line\\nbreak\"", {{"k_1", "line\nbreak"}}},
        {"k,\"back\\\\n\"", {{"k", "back\\\n"}}},
        {"k,\"欢迎来到[appname]！\"", {{"k", "欢迎来到Hall！"}}},
        {"k,\"[appname][appname]\"", {{"k", "HallHall"}}},
    };
    // Each line sits between two others, so that the trim of the whole text does not reach it.
    for (const auto& c : cases) {
        Entries got = GameText::parseText(std::string("first,\"1\"\n") + c.line + "\nlast,\"2\"", "Hall");
        ASSERT_GE(got.size(), 2u) << c.line;
        EXPECT_EQ(Entries(got.begin() + 1, got.end() - 1), c.expected) << c.line;
    }
}

TEST(GameTextLines, CrlfTextsReadLikeTheirLfTwins) {
    std::string lf = "# head\na,\"1\"\n\nb,\"2, two\"\nc,\"3\"\n";
    std::string crlf = "# head\r\na,\"1\"\r\n\r\nb,\"2, two\"\r\nc,\"3\"\r\n";
    EXPECT_EQ(GameText::parseText(lf, ""), GameText::parseText(crlf, ""));
    EXPECT_EQ(GameText::parseText(crlf, "").size(), 3u);
    // Only the whole text is trimmed: leading spaces of the first line go, those of later lines stay.
    EXPECT_EQ(GameText::parseText("  \n  a,\"1\"\n b,\"2\"  \n", ""), (Entries{{"a", "1"}, {" b", "2"}}));
}

TEST_F(GameTextTest, MissingKeysGiveAnEmptyTextNeverNull) {
    reload();
    ASSERT_NE(table()->getText("no_such_key"), nullptr);
    EXPECT_STREQ(table()->getText("no_such_key"), "");
    EXPECT_STREQ(table()->getText(nullptr), "");
}

TEST_F(GameTextTest, PayTypeAndEnglishFilesOverrideInOrder) {
    write("res/config/String_new.csv", "a,\"base\"\nb,\"base\"\nc,\"base\"\nd,\"base\"\na,\"base again\"\n");
    write("res/config/String_new7.csv", "b,\"pay7\"\nc,\"pay7\"\nd,\"pay7\"\n");
    write("res/config/String_new_en.csv", "c,\"en\"\nd,\"en\"\n");
    write("res/config/String_new_en7.csv", "d,\"en7\"\n");
    write("res/config/String_new3.csv", "a,\"pay3\"\n");
    setPayType(7);
    reload();
    // a is repeated inside one file and the later row wins; String_new3.csv is ignored because the
    // pay type is 7.
    EXPECT_STREQ(table()->getText("a"), "base again");
    EXPECT_STREQ(table()->getText("b"), "pay7");
    EXPECT_STREQ(table()->getText("c"), "pay7");
    EXPECT_STREQ(table()->getText("d"), "pay7");

    platform::JavaHost::getInstance().setLanguage("en");
    reload();
    // With English on, the order is base, pay type, English, English with pay type, and later
    // files overwrite: b stops at the second, c at the third, d at the fourth.
    EXPECT_STREQ(table()->getText("b"), "pay7");
    EXPECT_STREQ(table()->getText("c"), "en");
    EXPECT_STREQ(table()->getText("d"), "en7");
}

TEST_F(GameTextTest, AppNameComesFromTheDevice) {
    setDeviceText("getAppName", "欢乐大厅");
    write("res/config/String_new.csv", "hello,\"欢迎来到[appname]\"\n");
    reload();
    EXPECT_STREQ(table()->getText("hello"), "欢迎来到欢乐大厅");
}

TEST_F(GameTextTest, OnlyATextFileUpdateReloadsAndNothingIsForgotten) {
    write("res/config/String_new.csv", "kept,\"one\"\nchanged,\"old\"\n");
    reload();
    const char* before = table()->getText("changed");
    write("res/config/String_new.csv", "changed,\"new\"\nadded,\"yes\"\n");

    auto& events = eng::EventDispatcher::getInstance();
    // The second name lacks the config/ part, so it does not count as the text file.
    events.dispatchCustomEvent("update_file_succ",
                               std::vector<std::string>{"config/Config.csv", "String_new.csv"});
    EXPECT_STREQ(table()->getText("changed"), "old");
    events.dispatchCustomEvent("update_file_succ", std::vector<std::string>{});
    events.dispatchCustomEvent("update_file_succ", std::string("config/String_new.csv"));
    EXPECT_STREQ(table()->getText("changed"), "old");

    events.dispatchCustomEvent("update_file_succ", std::vector<std::string>{"config/String_new.csv"});
    EXPECT_STREQ(table()->getText("changed"), "new");
    EXPECT_STREQ(table()->getText("added"), "yes");
    // kept is absent from the new file, so the reload merges into the table instead of replacing
    // it.
    EXPECT_STREQ(table()->getText("kept"), "one");
    // A text handed out before the reload is still readable.
    EXPECT_STREQ(before, "old");
}

TEST_F(GameTextTest, ProjectTableDefinesTheUnitFormats) {
    // Uses the project's real resources; a missing key reads as an empty text, which is what the
    // loop rejects.
    eng::FileUtils::getInstance().setResourceRoot(HC_RES_DIR);
    reload();
    for (const char* key : {"unit_wan_format_lld", "unit_yi_format", "com_coin_int", "com_cion_int_wan",
                            "com_coin_float_wan", "com_coin_float_yi", "number_uint_w", "enter_gm_alert"})
        EXPECT_STRNE(table()->getText(key), "") << key;
}

}  // namespace
