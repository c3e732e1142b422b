/*
 * Pins down the texts made from numbers and coin amounts, and how the helpers for formats,
 * splitting, UTF-8 and fixed buffers behave at their limits. Cases whose result contains a unit
 * word run on a fixture that writes a small text table and loads it into the game texts; the
 * others call the static helpers directly. Unit words come from that table as printf formats, so a
 * format is checked against its arguments before use and the plain digits are the way out. Many
 * cases are tables of input and expected text, with rows on both sides of each threshold.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "CoreFixture.h"
#include "core/StringHelper.h"

namespace {

// Unit words kept short and ASCII so the expected texts read plainly.
const char* kUnitTexts =
    "unit_wan_format_lld,\"%lldW\"\n"
    "unit_yi_format,\"%.1fY\"\n"
    "com_coin_int,\"%lld\"\n"
    "com_cion_int_wan,\"%lldW\"\n"
    "com_coin_float_wan,\"%.2fW\"\n"
    "com_coin_float_yi,\"%.1fY\"\n"
    "number_uint_w,\"W\"\n";

class StringHelperTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        useTexts(kUnitTexts);
    }
    // Also called in the middle of a case to swap the table. The reset comes before the load so
    // that no word of the previous table stays behind.
    void useTexts(const std::string& csv) {
        write("res/config/String_new.csv", csv);
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
    }
};

// The two flags allow the ten-thousand unit and the hundred-million unit; without its flag a unit
// is not used, however large the value.
struct NumberCase {
    long long value;
    bool wan;
    bool yi;
    const char* expected;
};

TEST_F(StringHelperTest, LltoaSwitchesUnitsAtTheirBoundaries) {
    // Ten-thousands start at 100000, not at 10000, and the rest is cut: 99999999 / 10000 gives
    // 9999. With only the smaller unit allowed, 100000000 becomes 10000W. Negative values stay
    // plain digits at any size.
    const NumberCase cases[] = {
        {9999, true, true, "9999"},
        {10000, true, true, "10000"},
        {99999, true, false, "99999"},
        {100000, true, false, "10W"},
        {99999999, true, true, "9999W"},
        {100000000, false, true, "1.0Y"},
        {100000000, true, false, "10000W"},
        {100000000, false, false, "100000000"},
        {-100000, true, true, "-100000"},
        {-100000000, true, true, "-100000000"},
        {0, true, true, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::Lltoa(c.value, c.wan, c.yi), c.expected) << c.value << " " << c.wan << c.yi;
    EXPECT_EQ(StringHelper::Itoa(150000, true, true), "15W");
}

struct CoinCase {
    long long value;
    const char* expected;
};

TEST_F(StringHelperTest, CoinConvertPicksTheFormByMagnitudeAndKeepsTheSign) {
    // Units start at 100000 and 1000000000 here, by magnitude, so negative amounts get them too.
    // 155000 / 10000 is 15.5 and takes the form with hundredths, while 100000 is a whole 10 and
    // takes the one without. 999999999 is cut to 99999W, not rounded up.
    const CoinCase cases[] = {
        {9999, "9999"},
        {10000, "10000"},
        {99999, "99999"},
        {100000, "10W"},
        {155000, "15.50W"},
        {-155000, "-15.50W"},
        {-100000, "-10W"},
        // 9999.9999 is 10000.0 in single precision: no hundredths, so the whole-number form.
        {99999999, "10000W"},
        {100000000, "10000W"},
        {999999999, "99999W"},
        {1000000000, "10.0Y"},
        {-1000000000, "-10.0Y"},
        {0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringHelper::CoinConvert(c.value), c.expected) << c.value;
    // The most negative amount has no positive twin; it must still take the hundred-million form.
    EXPECT_EQ(StringHelper::CoinConvert(LLONG_MIN).back(), 'Y');
}

TEST_F(StringHelperTest, CoinConvertBaseUsesLowerThresholdsAndDecimalsOnlyWhenAsked) {
    // Both units start at a tenth of the CoinConvert thresholds: 10000 and 100000000. 15500 is
    // 1.55, cut to 1 when no decimals are asked for. From 10000000 on the smaller unit is whole
    // even with decimals asked for, and the larger one keeps its decimal even without.
    struct {
        long long value;
        bool decimals;
        const char* expected;
    } cases[] = {
        {9999, true, "9999"},
        {10000, true, "1W"},
        {15500, false, "1W"},
        {15500, true, "1.55W"},
        {-15500, true, "-1.55W"},
        // 999.9999 keeps hundredths in single precision, and %.2f rounds it up.
        {9999999, true, "1000.00W"},
        {10000000, true, "1000W"},
        {99999999, true, "9999W"},
        {100000000, true, "1.0Y"},
        {-100000000, false, "-1.0Y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::CoinConvertBase(c.value, c.decimals), c.expected)
            << c.value << " " << c.decimals;
}

TEST_F(StringHelperTest, UnitFormatsThatDoNotTakeTheNumberShowThePlainNumber) {
    // One fault each: wrong size, wrong type, two conversions, %n, none, a star width, a numbered
    // argument and a lone percent sign. Handing such a format to printf would lose the number or
    // be undefined, so the digits are shown instead.
    const char* badFormats[] = {"%dW", "%sW", "%lld %lld", "%nW", "W", "%*lldW", "%1$lldW", "%"};
    for (const char* fmt : badFormats) {
        useTexts(std::string("unit_wan_format_lld,\"") + fmt + "\"\ncom_cion_int_wan,\"" + fmt + "\"\n");
        EXPECT_EQ(StringHelper::Lltoa(100000, true, false), "100000") << fmt;
        EXPECT_EQ(StringHelper::CoinConvert(100000), "100000") << fmt;
    }
    // A doubled percent sign takes no argument, so this format is accepted: 100000 / 10000 gives
    // 10 behind a literal sign.
    useTexts("unit_wan_format_lld,\"%%%lld\"\n");
    EXPECT_EQ(StringHelper::Lltoa(100000, true, false), "%10");
    // No table at all: every form falls back to the digits.
    useTexts("");
    EXPECT_EQ(StringHelper::CoinConvert(155000), "155000");
    EXPECT_EQ(StringHelper::Lltoa(100000000, false, true), "100000000");
}

TEST_F(StringHelperTest, UnitTextsAreCutToTheirBufferWithoutSplittingACharacter) {
    // 15 bytes at most: twelve digits and a three-byte unit word would need 15; thirteen need 16.
    useTexts("unit_wan_format_lld,\"%lld万\"\n");
    // The factor 10000 is divided out again, leaving twelve digits and then thirteen. In the
    // second text only two bytes are left for the three-byte character, so it is dropped whole
    // instead of leaving broken UTF-8.
    EXPECT_EQ(StringHelper::Lltoa(999999999999LL * 10000, true, false), "999999999999万");
    EXPECT_EQ(StringHelper::Lltoa(9999999999999LL * 10000, true, false), "9999999999999");
}

TEST(StringHelperFormat, FormatTakesOnlyTheConversionsTheCallerPasses) {
    // Conversions must match the arguments in number, order and size. %lf is the same as %f for
    // printf, but %Lf reads a long double; an argument the format never uses is refused as well,
    // and %% uses none.
    struct {
        const char* fmt;
        std::initializer_list<FormatArg> args;
        bool ok;
    } cases[] = {
        {"%lld", {FormatArg::Int64}, true},
        {"%-8lld|", {FormatArg::Int64}, true},
        {"%d", {FormatArg::Int64}, false},
        {"%.2f", {FormatArg::Double}, true},
        {"%lf", {FormatArg::Double}, true},
        {"%Lf", {FormatArg::Double}, false},
        {"%s and %d", {FormatArg::String, FormatArg::Int}, true},
        {"%d and %s", {FormatArg::String, FormatArg::Int}, false},
        {"100%%", {}, true},
        {"%d", {}, false},
        {"", {FormatArg::Int}, false},
        {"%n", {FormatArg::Int}, false},
        {"%*d", {FormatArg::Int}, false},
        {"%.*f", {FormatArg::Double}, false},
        {"%2$d", {FormatArg::Int}, false},
        {"ends with %", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(StringHelper::FormatTakes(c.fmt, c.args), c.ok) << c.fmt;
    // A null format is refused even when there is nothing to pass.
    EXPECT_FALSE(StringHelper::FormatTakes(nullptr, {}));
}

TEST(StringHelperFormat, FormatTakesAWidthOrPrecisionUpToSixtyFour) {
    // 64 is the last accepted value for width and precision alike. Leading zeros do not count, so
    // 064 passes and a zero-padded 65 fails, and the very long digit run must not wrap round to a
    // small number. Each conversion is checked, not just the first.
    struct {
        const char* fmt;
        std::initializer_list<FormatArg> args;
        bool ok;
    } cases[] = {
        {"%64lld", {FormatArg::Int64}, true},
        {"%65lld", {FormatArg::Int64}, false},
        {"%1000000lld", {FormatArg::Int64}, false},
        {"%-064lld", {FormatArg::Int64}, true},
        {"%0000000000065d", {FormatArg::Int}, false},
        {"%.64f", {FormatArg::Double}, true},
        {"%.65f", {FormatArg::Double}, false},
        {"%64.64f", {FormatArg::Double}, true},
        {"%3.1000000f", {FormatArg::Double}, false},
        {"%99999999999999999999999s", {FormatArg::String}, false},
        {"%s %80d", {FormatArg::String, FormatArg::Int}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(StringHelper::FormatTakes(c.fmt, c.args), c.ok) << c.fmt;
}

TEST(StringHelperFormat, ALongTextIsFormattedWholeAndTheSharedBufferGoesBackToItsSize) {
    EXPECT_EQ(StringHelper::formatBufferSize(), 1024u);
    const std::string wide = StringHelper::format("%200000d|", 7);
    // 200000 columns for the number and one for the bar.
    ASSERT_EQ(wide.size(), 200001u);
    EXPECT_EQ(wide.substr(wide.size() - 2), "7|");
    // The buffer had to grow for that text; it must shrink again, or one long text would hold the
    // memory for good.
    EXPECT_EQ(StringHelper::formatBufferSize(), 1024u);
    // 1023 characters and the terminator fill the 1024 bytes exactly; the added exclamation mark
    // below is the first length that no longer fits.
    const std::string exact(1023, 'x');
    EXPECT_EQ(StringHelper::format("%s", exact.c_str()), exact);
    EXPECT_EQ(StringHelper::format("%s!", exact.c_str()), exact + "!");
    EXPECT_EQ(StringHelper::formatBufferSize(), 1024u);
}

TEST(StringHelperFormat, BetTextsUseTheAtlasUnitSignsAndTruncate) {
    // The signs ':' and ';' stand for ten-thousands and hundred-millions. Decimals give way as the
    // whole part grows: 1.23, then 19.9, then 100. They are cut, so 999999999 gives 9.99 and never
    // 10.
    const CoinCase cases[] = {
        {99999, "99999"},      {100000, "10:"},         {99999999, "9999:"},     {100000000, "1.00;"},
        {150000000, "1.50;"},  {123456789, "1.23;"},    {999999999, "9.99;"},    {1000000000, "10.0;"},
        {1999999999, "19.9;"}, {9999999999LL, "99.9;"}, {10000000000LL, "100;"}, {-5, "-5"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringHelper::GetBetTextFormat(c.value), c.expected) << c.value;
}

TEST_F(StringHelperTest, BetTextsWithSeparatorsGroupDigitsAndAddTheUnit) {
    // 12345678 / 10000 is cut to 1234 and then grouped. The unit starts at 10000, one step earlier
    // than in the plain bet texts, and a negative amount is grouped but gets no unit.
    EXPECT_EQ(StringHelper::GetBetTextFormatAddPot(12345678, ",", 0), "1,234W");
    EXPECT_EQ(StringHelper::GetBetTextFormatAddPot(9999, ",", 0), "9,999");
    EXPECT_EQ(StringHelper::GetBetTextFormatAddPot(10000, ",", 0), "1W");
    EXPECT_EQ(StringHelper::GetBetTextFormatAddPot(999, ",", 0), "999");
    EXPECT_EQ(StringHelper::GetBetTextFormatAddPot(-123456, ",", 0), "-123,456");
    EXPECT_EQ(StringHelper::GetBetTextFormatAddPot(123456789012LL, ".", 0), "12.345.678W");
}

TEST(StringHelperFormat, FormatGrowsItsBufferForLongTexts) {
    std::string longText(5000, 'x');
    EXPECT_EQ(StringHelper::format("%s", longText.c_str()), longText);
    EXPECT_EQ(StringHelper::format("%d-%s", 7, "a"), "7-a");
}

TEST(StringHelperFormat, SmallNumberHelpers) {
    // 0.256 gives 25.6, and the fraction is cut, not rounded.
    EXPECT_EQ(StringHelper::Ftop(0.256f), "25%");
    // Single precision, as the percentage texts were always computed.
    EXPECT_EQ(StringHelper::Ftop(0.29f), "29%");
    EXPECT_EQ(StringHelper::Ftop(0.57f), "57%");
    EXPECT_EQ(StringHelper::Ftop(0.01f), "1%");
    EXPECT_EQ(StringHelper::Ftop(-0.019f), "-1%");
    // Too large for an int, so it stops at the largest one.
    EXPECT_EQ(StringHelper::Ftop(1e30f), "2147483647%");
    EXPECT_EQ(StringHelper::Ftoa(2.5f), "2.5");
    // Six significant digits, with an exponent once the number needs more.
    EXPECT_EQ(StringHelper::Ftoa(1234567.0f), "1.23457e+06");
    // The divisor is 10000, whatever the name suggests: 15000 gives 1.5.
    EXPECT_FLOAT_EQ(StringHelper::CountInThousands(15000), 1.5f);
}

TEST(StringHelperSplit, SplitKeepsEmptyPiecesAndDropsOneCarriageReturn) {
    using V = std::vector<std::string>;
    // A text with n separators gives n + 1 pieces, so a closing separator leaves an empty last
    // one, and an empty text gives one empty piece. A piece loses a single carriage return from
    // its end, so "b" with two of them keeps one. An empty separator splits nothing.
    struct {
        const char* text;
        const char* sep;
        V expected;
    } cases[] = {
        {"", ",", V{""}},
        {"a", ",", V{"a"}},
        {"a,b,", ",", V{"a", "b", ""}},
        {"a,,b", ",", V{"a", "", "b"}},
        {"a\r\nb\r\r\n", "\n", V{"a", "b\r", ""}},
        {"a--b--c", "--", V{"a", "b", "c"}},
        {"abc", "", V{"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(StringHelper::Split(c.text, c.sep), c.expected) << c.text;
    // Pieces that are no number, and empty ones, still take their place in the result as 0.
    EXPECT_EQ(StringHelper::SplitAtoi("1;x;-3;", ";"), (std::vector<int>{1, 0, -3, 0}));
    // Each number is narrowed to a char: 300 keeps its low byte, 44.
    EXPECT_EQ(StringHelper::SplitChar("65,300", ","), (std::vector<char>{'A', static_cast<char>(300)}));
}

TEST(StringHelperSplit, TrimReplaceAndGrouping) {
    std::string s = " \t a b \r\n";
    StringHelper::Trim(s);
    EXPECT_EQ(s, "a b");
    s = "   ";
    StringHelper::Trim(s);
    EXPECT_EQ(s, "");
    // Bytes above 127 are negative where char is signed and must not be taken for blanks, or UTF-8
    // text would lose its ends.
    s = "\xff x \xff";
    StringHelper::Trim(s);
    EXPECT_EQ(s, "\xff x \xff");

    // This form works inside the caller's buffer and returns a pointer into it, so it needs a
    // writable array and not a literal.
    char buf[16] = "  ab  ";
    EXPECT_STREQ(StringHelper::Trim(buf, std::strlen(buf)), "ab");
    char blank[4] = "   ";
    EXPECT_STREQ(StringHelper::Trim(blank, 3), "");

    s = "aXbX";
    // The new text contains the one searched for; the search has to go on behind what it inserted,
    // or it would never end.
    StringHelper::Replace(s, "X", "XX");
    EXPECT_EQ(s, "aXXbXX");
    s = "abc";
    // An empty search text would match everywhere, so the text is left alone.
    StringHelper::Replace(s, "", "z");
    EXPECT_EQ(s, "abc");

    // Groups are counted from the right, and a length that divides evenly, as with 123456, gets no
    // separator in front. A group size below 2 or an empty separator changes nothing.
    EXPECT_EQ(StringHelper::AddTextPerChars("1234567", ",", 3), "1,234,567");
    EXPECT_EQ(StringHelper::AddTextPerChars("123456", ",", 3), "123,456");
    EXPECT_EQ(StringHelper::AddTextPerChars("123", ",", 3), "123");
    EXPECT_EQ(StringHelper::AddTextPerChars("1234", ",", 1), "1234");
    EXPECT_EQ(StringHelper::AddTextPerChars("1234", ",", 0), "1234");
    EXPECT_EQ(StringHelper::AddTextPerChars("1234", "", 2), "1234");
}

TEST(StringHelperText, SmallPredicates) {
    EXPECT_FALSE(StringHelper::EndWith("a", "abc"));
    EXPECT_TRUE(StringHelper::EndWith("file.csb", ".csb"));
    EXPECT_TRUE(StringHelper::EndWith("x", ""));
    // An empty text passes, so a caller that needs a number has to check for emptiness itself.
    EXPECT_TRUE(StringHelper::AllisNum(""));
    EXPECT_TRUE(StringHelper::AllisNum("0123"));
    EXPECT_FALSE(StringHelper::AllisNum("12a"));
    // Only the last dot counts; the one in the folder name is ignored. The result keeps the dot.
    EXPECT_EQ(StringHelper::GetPathExtensionToUpper("publish/a.b/hall.csb"), ".CSB");
    EXPECT_EQ(StringHelper::GetPathExtensionToUpper("noext"), "");
    EXPECT_EQ(StringHelper::GetPathExtensionToUpper(nullptr), "");
    // The pattern may match anywhere in the text. A malformed pattern gives false instead of
    // throwing, and ^ also matches after a line break.
    EXPECT_TRUE(StringHelper::StringVerification("code 1234 ok", "[0-9]{4}"));
    EXPECT_FALSE(StringHelper::StringVerification("code", "[0-9]{4}"));
    EXPECT_FALSE(StringHelper::StringVerification("code", "(["));
    EXPECT_TRUE(StringHelper::StringVerification("ab\ncd", "^cd"));
}

TEST(StringHelperText, IsMatchingReadsNumberSets) {
    // Parts are separated by ';', ranges include both ends, and a leading '^' turns the whole
    // answer round. A missing number reads as 0: "-5" is 0 to 5, "1-" is 1 to 0 and holds nothing,
    // and the gap in "1;;7" matches 0. A lone "-" takes any value. "1-2-3" matches nothing, so
    // with '^' it matches.
    struct {
        int value;
        const char* pattern;
        bool expected;
    } cases[] = {
        {3, "3;5-8", true},  {4, "3;5-8", false}, {5, "3;5-8", true},     {8, "3;5-8", true},
        {9, "3;5-8", false}, {4, "^3;5-8", true}, {6, "^3;5-8", false},   {0, "-", true},
        {-7, "-", true},     {0, "^-", false},    {123, "^-", false},     {0, "", true},
        {1, "", false},      {0, "-5", true},     {5, "-5", true},        {6, "-5", false},
        {2, "1-2-3", false}, {2, "1-", false},    {0, "1-", false},       {2, "^1-2-3", true},
        {7, "1;;7", true},   {0, "1;;7", true},   {150, "100-200", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::IsMatching(c.value, c.pattern), c.expected) << c.value << " in " << c.pattern;
}

TEST(StringHelperText, BitsAndHexDumps) {
    // Bits are counted from 1 at the low end, so 64 is the sign bit; positions outside 1 to 64
    // give 0.
    EXPECT_EQ(StringHelper::getBinaryBit(0b100, 3), 1);
    EXPECT_EQ(StringHelper::getBinaryBit(0b100, 2), 0);
    EXPECT_EQ(StringHelper::getBinaryBit(-1, 0), 0);
    EXPECT_EQ(StringHelper::getBinaryBit(-1, 64), 1);
    EXPECT_EQ(StringHelper::getBinaryBit(-1, 65), 0);
    unsigned char bytes[17];
    // Byte 15 is 241, F1 in hex; byte 16 is 257 and wraps to 01.
    for (int i = 0; i < 17; ++i) bytes[i] = static_cast<unsigned char>(i * 16 + 1);
    std::string hex = StringHelper::Hexify(bytes, 17);
    // Three characters a byte: two digits and a blank, with a line break in place of the blank
    // after the sixteenth.
    EXPECT_EQ(hex.size(), 51u);
    EXPECT_EQ(hex.substr(0, 6), "01 11 ");
    EXPECT_EQ(hex.substr(45, 6), "F1\n01 ");
}

TEST(StringHelperText, Utf8WidthsNeverReadPastTheEnd) {
    // Counts display columns, not bytes: each Chinese character takes two columns for its three
    // bytes, so 2 + 4 gives 6. A character cut off at the end still counts two.
    EXPECT_EQ(StringHelper::GetUTF8StringSize("ab中文"), 6);
    EXPECT_EQ(StringHelper::GetUTF8StringSize(std::string("a\xe4", 2)), 3);
    EXPECT_EQ(StringHelper::GetUTF8StringSize(std::string("\xf0\x9f", 2)), 2);
    // Turns columns into a byte offset. Column 3 falls in the middle of the first Chinese
    // character, so the offset stays at 2 before it; column 4 takes it in and gives 5.
    EXPECT_EQ(StringHelper::GetUTF8StringIndex("ab中文", 3), 2);
    EXPECT_EQ(StringHelper::GetUTF8StringIndex("ab中文", 4), 5);
    EXPECT_EQ(StringHelper::GetUTF8StringIndex("ab", 10), 2);
    // Capital letters count wider than small ones: abcdef fits into 6 columns and ABCdef does not.
    EXPECT_EQ(StringHelper::DealUTF8StringWithMaxLen("ABCdef", 6), "ABC..");
    EXPECT_EQ(StringHelper::DealUTF8StringWithMaxLen("abcdef", 6), "abcdef");
    EXPECT_EQ(StringHelper::DealUTF8StringWithMaxLen("中文名字", 5), "中文..");
    EXPECT_EQ(StringHelper::DealUTF8StringWithMaxLen(std::string("a\xe4", 2), 3), std::string("a\xe4", 2));
}

TEST(StringHelperCopies, FixedFieldCopiesStayInsideTheirCapacity) {
    char field[6];
    // Filled with a visible letter so that bytes the copy leaves alone can be told from bytes it
    // clears.
    std::memset(field, 'z', sizeof field);
    StringHelper::StrCpy(field, "abcdefgh", 6);
    EXPECT_STREQ(field, "abcde");
    StringHelper::StrCpy(field, "ab", 6);
    // The rest of the field is zeroed, so nothing of the longer text before it remains.
    EXPECT_EQ(std::string(field, 6), std::string("ab\0\0\0\0", 6));

    unsigned char len8 = 99;
    // The length includes the terminator, so an empty text gives 1.
    EXPECT_EQ(StringHelper::CapStrCpy(field, len8, "", 6), 1);
    unsigned short len16 = 77;
    std::memset(field, 'z', sizeof field);
    // A null source or a capacity of 0 leaves the field and the old length of 77 as they were.
    EXPECT_EQ(StringHelper::CapLongStrCpy(field, len16, nullptr, 6), 77);
    EXPECT_EQ(StringHelper::CapLongStrCpy(field, len16, "abc", 0), 77);
    EXPECT_EQ(field[0], 'z');
    EXPECT_EQ(StringHelper::CapLongStrCpy(field, len16, "abcdefgh", 6), 6);
    EXPECT_STREQ(field, "abcde");

    char bin[4];
    unsigned short binLen = 0;
    // Binary data may hold zero bytes, so the copy goes by the given length: four of the five
    // bytes fit, and no terminator is added.
    StringHelper::BinaryCharArrayCpy(bin, 4, binLen, "\x01\x00\x02\x03\x04", 5);
    EXPECT_EQ(binLen, 4);
    EXPECT_EQ(std::string(bin, 4), std::string("\x01\x00\x02\x03", 4));
    // Unlike the text copies above, a null source sets the length to 0 here.
    StringHelper::BinaryCharArrayCpy(bin, 4, binLen, nullptr, 3);
    EXPECT_EQ(binLen, 0);
}

}  // namespace
