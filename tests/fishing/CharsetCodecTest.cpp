// The character-set codecs: decoding and encoding cases of each set, with the resynchronisation
// rules for broken input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fishing/state/CharsetCodec.h"
#include "fishing/state/Common.h"
#include "support/EngineFixture.h"

namespace {

// Copies the units up to the terminating zero, which is left out. A null result also gives an
// empty list, so a test that has to tell null from an empty string must look at the pointer
// itself.
std::vector<unsigned> units(const std::unique_ptr<unsigned short[]>& p) {
    std::vector<unsigned> out;
    if (!p) return out;
    for (int i = 0; p[i]; ++i) out.push_back(p[i]);
    return out;
}

// A null result becomes a visible marker instead of an empty string, so a codec that returns
// nothing fails the comparison with a readable message.
std::string bytes(const std::unique_ptr<char[]>& p) {
    return p ? std::string(p.get()) : std::string("<null>");
}

// The input is built from a character literal, so it would end at a zero byte. The expected units
// leave out the terminator, as units() does.
struct DecodeCase {
    const char* name;
    const char* codec;
    std::string input;
    std::vector<unsigned> expected;
};

TEST(CharsetCodecTest, DecodesEachSetWithItsResynchronisationRules) {
    // Some literals are split because a \x escape takes every hex digit that follows: "\xE3b"
    // would be one escape, not a byte and a letter. The sets differ in where they resume after a
    // broken code. GBK swallows the bad trail, so C4 20 42 gives FFFD and 'B'; GB2312 reads the
    // trail again, so C4 41 gives FFFD and 'A'; GB18030 drops only the lead of 81 30 41 and gives
    // FFFD, '0', 'A'.
    const DecodeCase cases[] = {
        {"gbk two characters", "GBK", "\xC4\xE3\xBA\xC3", {0x4F60, 0x597D}},
        {"gbk ascii kept",
         "GBK",
         "a\xC4\xE3"
         "b",
         {'a', 0x4F60, 'b'}},
        {"gbk lone lead byte at the end dropped", "GBK", "A\xC4", {'A'}},
        {"gbk bad trail consumed",
         "GBK",
         "\xC4\x20"
         "B",
         {0xFFFD, 'B'}},
        {"gbk 0x80 alone",
         "GBK",
         "\x80"
         "C",
         {0xFFFD, 'C'}},
        {"gbk user-defined area to private use", "GBK", "\xAA\xA1", {0xE000}},
        {"gb18030 four-byte code", "GB18030", "\x81\x30\x81\x30", {0x0080}},
        {"gb18030 supplementary pair", "GB18030", "\x90\x30\x81\x30", {0xD800, 0xDC00}},
        {"gb18030 two-byte code", "GB18030", "\xC4\xE3", {0x4F60}},
        {"gb2312 as euc-cn", "GB2312", "\xC4\xE3\xBA\xC3", {0x4F60, 0x597D}},
        {"gb18030 lone lead byte at the end marked", "GB18030", "A\xC4", {'A', 0xFFFD}},
        {"gb18030 broken four-byte code restarts after the lead",
         "GB18030",
         "\x81\x30"
         "A",
         {0xFFFD, '0', 'A'}},
        {"gb2312 lone lead byte at the end dropped", "GB2312", "A\xC4", {'A'}},
        {"gb2312 bad trail restarts after the lead",
         "GB2312",
         "\xC4"
         "A",
         {0xFFFD, 'A'}},
        {"gb2312 byte outside its lead range", "GB2312", "\x81\xA1\xA1", {0xFFFD, 0x3000}},
        {"utf-8 byte-order mark skipped",
         "UTF-8",
         "\xEF\xBB\xBF"
         "A",
         {'A'}},
        {"utf-8 three bytes", "UTF-8", "\xE4\xBD\xA0", {0x4F60}},
        {"utf-8 four bytes to a pair", "UTF-8", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"utf-8 overlong",
         "UTF-8",
         "\xC0\xAF"
         "x",
         {0xFFFD, 'x'}},
        {"utf-8 broken sequence restarts after the lead",
         "UTF-8",
         "\xE4"
         "A",
         {0xFFFD, 'A'}},
        {"utf-8 cut off by the end", "UTF-8", "A\xE4\xBD", {'A', 0xFFFD, 0xFFFD}},
        {"utf-8 surrogate code point", "UTF-8", "\xED\xA0\x80", {0xFFFD}},
        {"utf-8 noncharacter", "UTF-8", "\xEF\xB7\x90", {0xFFFD}},
        {"utf-8 stray continuation",
         "UTF-8",
         "\x80"
         "z",
         {0xFFFD, 'z'}},
    };
    for (const DecodeCase& c : cases) {
        auto codec = CCharsetCodec::codecForName(c.codec);
        ASSERT_NE(codec, nullptr) << c.name;
        // The decoder is given the byte count, so a sequence cut off by the end is judged by the
        // length passed in.
        EXPECT_EQ(units(codec->convertToUnicode(c.input.data(), static_cast<int>(c.input.size()))),
                  c.expected)
            << c.name;
    }
}

struct EncodeCase {
    const char* name;
    const char* codec;
    std::vector<unsigned short> input;
    std::string expected;
};

// A unit without a code in the target set becomes a single '?' and encoding goes on after it: 'a',
// D800, 'b' gives "a?b". Surrogates count only as a pair, so D83D DE00 becomes one four-byte UTF-8
// code while a lone half is marked.
TEST(CharsetCodecTest, EncodesEachSetAndMarksWhatHasNoCode) {
    const EncodeCase cases[] = {
        {"utf-8 two characters", "UTF-8", {0x4F60, 0x597D}, "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"utf-8 pair to four bytes", "UTF-8", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"utf-8 unpaired surrogate", "UTF-8", {'a', 0xD800, 'b'}, "a?b"},
        {"utf-8 noncharacter", "UTF-8", {0xFFFE}, "?"},
        {"gbk two characters", "GBK", {0x4F60, 0x597D}, "\xC4\xE3\xBA\xC3"},
        {"gbk private use back to the user area", "GBK", {0xE000}, "\xAA\xA1"},
        {"gbk no two-byte code", "GBK", {0x0080}, "?"},
        {"gb2312 outside its area", "GB2312", {0x4E02}, "?"},
        {"gb2312 inside its area", "GB2312", {0x4F60}, "\xC4\xE3"},
        {"gb18030 four-byte code", "GB18030", {0x0080}, "\x81\x30\x81\x30"},
        {"gb18030 unpaired surrogate", "GB18030", {0xDC00}, "?"},
    };
    for (const EncodeCase& c : cases) {
        auto codec = CCharsetCodec::codecForName(c.codec);
        ASSERT_NE(codec, nullptr) << c.name;
        // The encoder takes no length and stops at a zero unit, so the terminator is appended to a
        // copy; the case itself is const.
        std::vector<unsigned short> in = c.input;
        in.push_back(0);
        EXPECT_EQ(bytes(codec->convertFromUnicode(in.data())), c.expected) << c.name;
    }
}

TEST(CharsetCodecTest, NamesAreExactAndEmptyInputsFollowEachSet) {
    // The lookup is case-sensitive: "GBK" finds a codec and "gbk" does not. An unknown name, a
    // null name and a type number outside the enumeration all give null.
    EXPECT_EQ(CCharsetCodec::codecForName("gbk"), nullptr);
    EXPECT_EQ(CCharsetCodec::codecForName(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_NE(CCharsetCodec::codecForName(CCharsetCodec::kGb18030), nullptr);
    EXPECT_EQ(CCharsetCodec::codecForName(static_cast<CCharsetCodec::_codecType>(9)), nullptr);
    auto utf8 = CCharsetCodec::codecForName("UTF-8");
    // Empty input differs by set: UTF-8 returns null, while GB2312 returns a buffer holding just
    // the terminator. Callers have to handle both.
    EXPECT_EQ(utf8->convertToUnicode(""), nullptr);
    EXPECT_EQ(utf8->convertToUnicode(static_cast<const char*>(nullptr)), nullptr);
    auto gb2312 = CCharsetCodec::codecForName("GB2312");
    ASSERT_NE(gb2312->convertToUnicode(""), nullptr);
    EXPECT_EQ(gb2312->convertToUnicode("")[0], 0);
    EXPECT_EQ(CCharsetCodec::caculateLength(nullptr), 0);
    const char* reason = nullptr;
    // The returned value is the byte at which the faulty sequence begins, not the one that breaks
    // it: E4 asks for continuation bytes, 'A' is none, and E4 comes back. A continuation byte
    // where a character should begin, such as 90, is reported with the reason "start".
    EXPECT_EQ(CCharsetCodec::CheckUtfChar("ok\xE4"
                                          "A",
                                          &reason),
              0xE4);
    EXPECT_STREQ(reason, "continuation");
    EXPECT_EQ(CCharsetCodec::CheckUtfChar("\x90", &reason), 0x90);
    EXPECT_STREQ(reason, "start");
    // Filled with ones so that the zero expected in the first byte can only come from the call,
    // which clears it even when the character has no GBK code.
    unsigned char out[2] = {1, 1};
    EXPECT_EQ(qt_UnicodeToGbk(0x10FFFF, out), 0);
    EXPECT_EQ(out[0], 0);
}

class Gbk2Utf8Test : public eng::test::EngineFixture {};

TEST_F(Gbk2Utf8Test, ChainsTheTwoCodecsAndLosesALoneLeadByte) {
    EXPECT_EQ(COMMON::gbk2Utf8("\xC4\xE3\xBA\xC3"), "\xE4\xBD\xA0\xE5\xA5\xBD");
    // The first pair, C4 E3, becomes 4F60 and then E4 BD A0; the lone BA at the end is dropped by
    // the GBK decoder, so no replacement mark reaches the UTF-8 text.
    EXPECT_EQ(COMMON::gbk2Utf8("\xC4\xE3\xBA"), "\xE4\xBD\xA0");
    EXPECT_EQ(COMMON::gbk2Utf8(""), "");
    EXPECT_EQ(COMMON::utf2Gbk("\xE4\xBD\xA0"), "\xC4\xE3");
}

}  // namespace
