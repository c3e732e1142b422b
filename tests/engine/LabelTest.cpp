// Label metrics: TTF and system fonts, char-map atlases and bitmap fonts; wrapping and alignment.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "engine/Label.h"

namespace eng::test {
namespace {

// Checks label metrics by arithmetic: a test builds a label through one of the create functions,
// then compares its size, lines or offsets with numbers worked out from the font size, the atlas
// cell or the .fnt advances. Setters are then called on that same label and the metrics read back,
// so a change of text, font or dimensions must show up without building a new label. Fonts and
// atlases that a test needs are written through the fixture first, because some cases depend on a
// file being absent.
class LabelTest : public GfxFixture {};

using Lines = std::vector<std::string>;

TEST_F(LabelTest, SystemFontMeasuresAsciiAtHalfAndOtherCharactersAtFullSize) {
    Label* l = Label::createWithSystemFont("ab\xE4\xB8\xAD", "Arial", 20);  // "ab" + one CJK character
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLabelType(), Label::Type::SYSTEM_FONT);
    EXPECT_EQ(l->getStringLength(), 3);
    EXPECT_EQ(l->getContentSize(), Size(40, 24));  // 10 + 10 + 20, line height 20 x 1.2
    EXPECT_FLOAT_EQ(l->getLineHeight(), 24);
    // The trailing line feed opens a third, empty line that still takes its height: 3 x 24 = 72.
    // The width is that of the widest line, one character of 10.
    l->setString("x\ny\n");
    EXPECT_EQ(l->getLines(), (Lines{"x", "y", ""}));
    EXPECT_EQ(l->getContentSize(), Size(10, 72));
    // An empty string has no lines at all, unlike the empty last line above, so the height falls
    // to 0 instead of one line height.
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    EXPECT_EQ(l->getStringNumLines(), 0);
    // The size is changed while the label is empty and must hold for the next text: 4 x 5 = 20
    // wide, 10 x 1.2 = 12 high.
    l->setFontSize(10);
    l->setString("abcd");
    EXPECT_EQ(l->getContentSize(), Size(20, 12));
}

// One wrapping example; the height is left at 0 when the label is made, so it follows from the
// number of lines.
struct WrapCase {
    const char* name;
    std::string text;
    float width;
    Lines lines;
};

// At size 20 an ASCII character takes 10 and a CJK one 20. "ab cd" is exactly 50 and stays whole,
// while "abcdefgh" has no space and is cut after 3 characters at width 30. A line takes at least
// one character even when the width is smaller than it, and the space at a break belongs to
// neither line.
TEST_F(LabelTest, FixedWidthBreaksAtSpacesElseAtCharacters) {
    const WrapCase cases[] = {
        {"words", "hello world foo", 60, {"hello", "world", "foo"}},
        {"two words fit", "ab cd ef", 50, {"ab cd", "ef"}},
        {"long word", "abcdefgh", 30, {"abc", "def", "gh"}},
        {"cjk",
         "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6",
         50,
         {"\xE4\xB8\xAD\xE6\x96\x87", "\xE5\xAD\x97\xE7\xAC\xA6"}},
        {"narrower than a glyph", "ab", 5, {"a", "b"}},
        {"exact fit", "abc", 30, {"abc"}},
        {"line feed and wrap", "abcd\nef", 20, {"ab", "cd", "ef"}},
        {"space at the break", "abc def", 30, {"abc", "def"}},
    };
    for (const WrapCase& c : cases) {
        Label* l = Label::createWithSystemFont(c.text, "Arial", 20, Size(c.width, 0));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getLines(), c.lines) << c.name;
        // The fixed width is reported even if the lines are shorter: "ab cd ef" at 50 gives 50 x
        // 48 for two lines.
        EXPECT_EQ(l->getContentSize(), Size(c.width, 24.f * c.lines.size())) << c.name;
    }
}

TEST_F(LabelTest, DimensionsFixTheContentSizeAndAlignmentPlacesLines) {
    Label* l = Label::createWithSystemFont("ab cdef", "Arial", 20, Size(50, 100), TextHAlignment::CENTER,
                                           TextVAlignment::CENTER);
    EXPECT_EQ(l->getContentSize(), Size(50, 100));
    EXPECT_EQ(l->getLines(), (Lines{"ab", "cdef"}));
    // "ab" is 20 wide, so centring leaves (50 - 20) / 2 = 15; "cdef" is 40 wide and gets (50 - 40)
    // / 2 = 5. Right alignment below gives the whole rest, 50 - 20 = 30.
    EXPECT_FLOAT_EQ(l->getLineOffsetX(0), 15);
    EXPECT_FLOAT_EQ(l->getLineOffsetX(1), 5);
    l->setHorizontalAlignment(TextHAlignment::RIGHT);
    EXPECT_FLOAT_EQ(l->getLineOffsetX(0), 30);
    EXPECT_EQ(l->getVerticalAlignment(), TextVAlignment::CENTER);
    // Zero dimensions lift the wrap: the seven characters go back on one line of 70 and the height
    // is again that of the text.
    l->setDimensions(0, 0);
    EXPECT_EQ(l->getLines(), (Lines{"ab cdef"}));
    EXPECT_EQ(l->getContentSize(), Size(70, 24));
    // An explicit line height replaces the 1.2 x font size that the label worked out itself.
    l->setLineHeight(30);
    EXPECT_EQ(l->getContentSize(), Size(70, 30));
}

TEST_F(LabelTest, ColourOutlineAndShadowAreRecordedWithoutChangingMetrics) {
    Label* l = Label::createWithSystemFont("abc", "Arial", 20);
    l->setTextColor(Color4B(255, 0, 0, 128));
    l->enableOutline(Color4B(0, 0, 0, 255), 2);
    l->enableShadow(Color4B(1, 2, 3, 4), Size(3, -3), 1);
    EXPECT_EQ(l->getTextColor(), Color4B(255, 0, 0, 128));
    EXPECT_TRUE(l->isOutlineEnabled());
    EXPECT_EQ(l->getOutlineSize(), 2);
    EXPECT_TRUE(l->isShadowEnabled());
    EXPECT_EQ(l->getShadowOffset(), Size(3, -3));
    EXPECT_EQ(l->getContentSize(), Size(30, 24));
    l->disableEffect();
    EXPECT_FALSE(l->isOutlineEnabled());
    EXPECT_FALSE(l->isShadowEnabled());
    // An outline of size 0 counts as no outline, even though it was asked for after the effects
    // were cleared.
    l->enableOutline(Color4B::WHITE, 0);
    EXPECT_FALSE(l->isOutlineEnabled());
}

TEST_F(LabelTest, TtfNeedsAnExistingFontFile) {
    EXPECT_EQ(Label::createWithTTF("x", "fonts/none.ttf", 20), nullptr);
    // The file has to exist but its contents do not matter to the metrics: the size is 15 + 30 =
    // 45 by 30 x 1.2 = 36, the same rule as for system fonts.
    writeFile("fonts/round.ttf", "not really a font");
    Label* l = Label::createWithTTF("x\xE4\xB8\xAD", "fonts/round.ttf", 30);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLabelType(), Label::Type::TTF);
    EXPECT_EQ(l->getFontName(), "fonts/round.ttf");
    EXPECT_EQ(l->getContentSize(), Size(45, 36));
}

TEST_F(LabelTest, CharMapCellsAreTheItemSize) {
    // Twelve cells of 14 x 20 in one row, starting at '0'. The colon comes right after '9' in
    // ASCII, so "12:3" is four cells, 4 x 14 = 56.
    writeFile("publish/number/number_vip.png", pngBytes(14 * 12, 20));
    Label* l = Label::createWithCharMap("publish/number/number_vip.png", 14, 20, '0');
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLabelType(), Label::Type::CHAR_MAP);
    ASSERT_NE(l->getTexture(), nullptr);
    EXPECT_EQ(l->getTexture()->getContentSize(), Size(168, 20));
    EXPECT_EQ(l->getStartChar(), '0');
    l->setString("12:3");
    EXPECT_EQ(l->getContentSize(), Size(56, 20));
    l->setString("1\n22");
    EXPECT_EQ(l->getContentSize(), Size(28, 40));
    l->setWidth(10);  // atlas labels do not wrap
    EXPECT_EQ(l->getLines(), (Lines{"1", "22"}));

    // A missing atlas still gives a label, without a texture; its metrics come from the item size
    // passed in, 3 x 17 = 51.
    Label* missing = Label::createWithCharMap("res/fonts/num05.png", 17, 20, '0');
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getTexture(), nullptr);
    missing->setString("250");
    EXPECT_EQ(missing->getContentSize(), Size(51, 20));
}

TEST_F(LabelTest, BitmapFontUsesAdvancesAndKerningFromTheFntFile) {
    // The lines end in CR LF, so the parser has to cope with both characters. Only the pair 65, 66
    // ("AB") is kerned; "BA" below keeps the full 12 + 10 = 22.
    writeFile("fonts/gold.fnt",
              "info face=\"gold\" size=32 bold=0\r\n"
              "common lineHeight=30 base=26 scaleW=256 scaleH=256 pages=1\r\n"
              "page id=0 file=\"gold.png\"\r\n"
              "chars count=3\r\n"
              "char id=65   x=0 y=0 width=9 height=20 xoffset=0 yoffset=4 xadvance=10 page=0\r\n"
              "char id=66   x=10 y=0 width=11 height=20 xoffset=0 yoffset=4 xadvance=12 page=0\r\n"
              "char id=32   x=30 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\r\n"
              "kernings count=1\r\n"
              "kerning first=65 second=66 amount=-2\r\n");
    Label* l = Label::createWithBMFont("fonts/gold.fnt", "AB");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isBMFontLoaded());
    EXPECT_EQ(l->getContentSize(), Size(20, 30));  // 10 + 12 - 2
    l->setString("BA");
    EXPECT_EQ(l->getContentSize(), Size(22, 30));
    // A character without an entry adds no advance, which leaves 10 + 10 = 20.
    l->setString("AzA");  // z is not in the font
    EXPECT_EQ(l->getContentSize(), Size(20, 30));
    // "AB AB" would be 20 + 5 + 20 = 45, over the limit of 25, so it breaks at the space into two
    // lines of 30.
    Label* wrapped = Label::createWithBMFont("fonts/gold.fnt", "AB AB", TextHAlignment::LEFT, 25);
    EXPECT_EQ(wrapped->getLines(), (Lines{"AB", "AB"}));
    EXPECT_EQ(wrapped->getContentSize(), Size(25, 60));
}

TEST_F(LabelTest, BitmapFontWithoutItsFileUsesFixedMetrics) {
    Label* l = Label::createWithBMFont("fonts/absent.fnt", "g123");
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->isBMFontLoaded());
    EXPECT_EQ(l->getContentSize(), Size(64, 32));
}

TEST_F(LabelTest, FontsCanBeSwitchedAfterCreation) {
    Label* l = Label::createWithSystemFont("ab", "Arial", 20);
    // A failed switch must leave the label as it was, still a system font.
    EXPECT_FALSE(l->setTTFFont("fonts/none.ttf", 30));
    EXPECT_EQ(l->getLabelType(), Label::Type::SYSTEM_FONT);
    writeFile("fonts/a.ttf", "font");
    EXPECT_TRUE(l->setTTFFont("fonts/a.ttf", 30));
    EXPECT_EQ(l->getLabelType(), Label::Type::TTF);
    EXPECT_EQ(l->getContentSize(), Size(30, 36));
    l->setSystemFontName("Helvetica");
    EXPECT_EQ(l->getLabelType(), Label::Type::SYSTEM_FONT);
    EXPECT_EQ(l->getFontName(), "Helvetica");
    // Only the font name was given, so the size of the TTF font before it carries over.
    EXPECT_FLOAT_EQ(l->getFontSize(), 30);
    writeFile("digits.png", pngBytes(100, 12));
    l->setCharMap("digits.png", 10, 12, '0');
    EXPECT_EQ(l->getLabelType(), Label::Type::CHAR_MAP);
    ASSERT_NE(l->getTexture(), nullptr);
    // The text is still "ab". Neither letter lies in the ten cells from '0', yet each takes a
    // cell's width: 2 x 10 = 20.
    EXPECT_EQ(l->getContentSize(), Size(20, 12));
    l->setBMFontFilePath("fonts/absent.fnt");
    EXPECT_EQ(l->getLabelType(), Label::Type::BMFONT);
    // Changing to a bitmap font must drop the atlas texture, even when the new font file is
    // absent; the size then falls back to 2 x 16 by 32.
    EXPECT_EQ(l->getTexture(), nullptr);
    EXPECT_EQ(l->getContentSize(), Size(32, 32));
}

TEST_F(LabelTest, BrokenUtf8CountsOneCharacterPerByte) {
    // E4 opens a three-byte sequence but just one more byte follows, so the sequence is cut off at
    // the end of the string.
    Label* l = Label::createWithSystemFont(std::string("a\xE4\xB8", 3), "Arial", 10);
    EXPECT_EQ(l->getStringLength(), 3);
    EXPECT_EQ(l->getContentSize(), Size(25, 12));  // 'a' 5, then two stray bytes of 10 each
}

}  // namespace
}  // namespace eng::test
