// The mark-up decoder's elements (emoji with and without their picture, colours handed back to
// the caller, url pairs and other pairs, line feeds, per-character runs) and the rich-text view's
// layout: line breaking by width, a label exactly as wide as the view, the line limit, a glyph
// wider than the view, and a link tapped on screen.
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "engine/Touch.h"
#include "engine/ui/Layout.h"
#include "ui/RichText.h"

namespace {

// The tests turn marked-up strings into a view's element list, then into laid-out lines, and check
// each stage apart. The decode helpers build a detached view and stop at its elements, so a test
// that looks at lines or measured size calls formatText first. Tests of taps instead build the
// view through quickCreateText inside a running scene, run a frame, inject a touch and count the
// openUrl calls the fake Java host recorded. The picture helpers write into the temporary resource
// root, so which emoji exist is decided by each test.
class RichTextTest : public UiFixture {
protected:
    // The colour goes both ways: it is the starting colour of the text and afterwards holds the
    // last one a tag set. The view is 200 wide, which the wrapping tests count on, and element
    // tags start at 1.
    RichTextUI* decode(const std::string& text, eng::Color3B& color, bool perCharacter = false,
                       int fontSize = 20) {
        RichTextUI* view = RichTextUI::create();
        view->setContentSize(eng::Size(200, 400));
        int tag = 1;
        NodeHelper::getInstance()->DecodeRichText(view, text.c_str(), color, fontSize, tag, perCharacter,
                                                  1.f);
        return view;
    }
    // For tests that ignore the colour handed back, which ends in a local that is dropped.
    RichTextUI* decode(const std::string& text) {
        eng::Color3B color = eng::Color3B::WHITE;
        return decode(text, color);
    }
    static std::string kinds(RichTextUI* view) {
        std::string out;
        // The element type is used as an index into the literal, so the letters must stay in the
        // order of the type values: text, new line, image, custom. A new type needs a letter here,
        // or the index runs past them.
        for (RichItem* e : view->getElements()) out += "TNIC"[e->getType()];
        return out;
    }
    static const std::string& textOf(RichTextUI* view, size_t i) {
        // The cast is unchecked, so element i must be a text; callers compare kinds() beforehand.
        return static_cast<RichItemText*>(view->getElements()[i])->getText();
    }
    void smileys(int count) {
        // Numbers run from 0 to count - 1, so smileys(4) provides smiley_3.png and smileys(3) does
        // not.
        for (int i = 0; i < count; ++i) installPicture("publish/smiley/smiley_" + std::to_string(i) + ".png");
    }
    void installPicture(const std::string& path) {
        // The length is passed explicitly because the literal contains zero bytes; built from the
        // pointer alone, the string would end at the first of them.
        static const std::string kPng =
            std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x24\0\0\0\x24\x08\x06\0\0\0", 29);
        write("res/" + path, kPng);
    }
};

TEST_F(RichTextTest, AnEmojiWithoutItsPictureShowsItsDigits) {
    smileys(4);
    RichTextUI* with = decode("a[em3]b");
    EXPECT_EQ(kinds(with), "TIT");
    EXPECT_EQ(static_cast<RichItemImage*>(with->getElements()[1])->getFile(), "publish/smiley/smiley_3.png");
    // Closing and reopening the root drops the four pictures, so the second half starts without
    // smiley_3.png and the same mark-up has to fall back to the text "3".
    roots_.close();
    ASSERT_TRUE(roots_.open("hc_ui"));
    smileys(3);
    RichTextUI* without = decode("a[em3]b");
    EXPECT_EQ(kinds(without), "TTT");
    EXPECT_EQ(textOf(without, 1), "3");
    EXPECT_EQ(kinds(decode("[em99999999999]")), "T");  // too many digits to name a picture
}

TEST_F(RichTextTest, ColourTagsChangeTheRestOfTheTextAndAreHandedBack) {
    eng::Color3B color(1, 2, 3);
    // The "a" comes before any tag and so keeps the caller's colour (1, 2, 3).
    RichTextUI* view = decode("a[c=ff0000]b[c=00ff00]c", color);
    ASSERT_EQ(kinds(view), "TTT");
    EXPECT_EQ(view->getElements()[0]->getColor(), eng::Color3B(1, 2, 3));
    EXPECT_EQ(view->getElements()[1]->getColor(), eng::Color3B(255, 0, 0));
    EXPECT_EQ(view->getElements()[2]->getColor(), eng::Color3B(0, 255, 0));
    EXPECT_EQ(color, eng::Color3B(0, 255, 0));
    // Nine digits leave 23456789 in 32 bits, and the colour is the low three bytes: 45, 67, 89.
    // The earlier [c=0] has no lasting effect, since the last tag decides what is handed back.
    decode("[c=0]x[c=123456789]y", color);  // digits beyond the eighth shift out
    EXPECT_EQ(color, eng::Color3B(0x45, 0x67, 0x89));
}

TEST_F(RichTextTest, UrlPairsBecomeLinksOtherPairsHideTheirContentAndSpacesAreLiteral) {
    RichTextUI* link = decode("看[url]http://a.example/x[/url]吧");
    ASSERT_EQ(kinds(link), "TCT");
    auto* label = dynamic_cast<LinkLable*>(static_cast<RichItemCustom*>(link->getElements()[1])->getNode());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "http://a.example/x");
    EXPECT_TRUE(label->isClickable());
    EXPECT_EQ(label->getLinkLineThickness(), 2);
    EXPECT_EQ(kinds(decode("x[b]hidden[/b]y")), "TT");
    // The space inside the brackets' content stops the pair from being recognised, so the tags
    // themselves stay visible in a single text element.
    RichTextUI* spaced = decode("[url]a b[/url]");
    ASSERT_EQ(kinds(spaced), "T");
    EXPECT_EQ(textOf(spaced, 0), "[url]a b[/url]");
    EXPECT_EQ(kinds(decode("[url]a[/b]")), "T");                    // names differ: no pair
    EXPECT_EQ(kinds(decode("[url]http://x")), "T");                 // unclosed
    EXPECT_EQ(kinds(decode("[b][url]http://x[/url][/b]")), "TCT");  // nested: the inner pair renders
}

TEST_F(RichTextTest, LineFeedsBecomeNewLineElements) {
    EXPECT_EQ(kinds(decode("two\nwords")), "TNT");
    EXPECT_EQ(kinds(decode("\nfirst")), "NT");
    // Two feeds in a row give two elements rather than being merged, which is what keeps an empty
    // line in the layout.
    EXPECT_EQ(kinds(decode("a\n\nb")), "TNNT");
}

TEST_F(RichTextTest, PerCharacterRunsGiveOneElementPerCharacterWithConsecutiveTags) {
    eng::Color3B color = eng::Color3B::WHITE;
    RichTextUI* view = decode("你好吗", color, true);
    ASSERT_EQ(kinds(view), "TTT");
    // The tags follow on from the 1 that decode starts with, giving 1, 2, 3. The characters take
    // several bytes each in UTF-8, so a split by bytes would give more than three elements.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->getElements()[static_cast<size_t>(i)]->getTag(), 1 + i);
    EXPECT_EQ(textOf(view, 1), "好");
}

TEST_F(RichTextTest, LongRunsWrapAtTheViewsWidthAndAnExactFitIsNotSplit) {
    // ASCII advances half the font size: 20 points at size 40, so ten characters fill 200 points.
    eng::Color3B color = eng::Color3B::WHITE;
    RichTextUI* exact = decode("abcdefghij", color, false, 40);
    exact->formatText();
    EXPECT_EQ(exact->getLines().size(), 1u);
    EXPECT_FLOAT_EQ(exact->getRealitySize().width, 200);
    // Twenty-five letters at ten a line break into 10, 10 and 5, so the last line holds "uvwxy".
    RichTextUI* longer = decode("abcdefghijklmnopqrstuvwxy", color, false, 40);
    longer->formatText();
    ASSERT_EQ(longer->getLines().size(), 3u);
    EXPECT_EQ(static_cast<LinkLable*>(longer->getLines()[0][0])->getString(), "abcdefghij");
    EXPECT_EQ(static_cast<LinkLable*>(longer->getLines()[2][0])->getString(), "uvwxy");
    RichTextUI* huge = decode("大大", color, false, 300);  // each glyph wider than the view
    // A glyph that can't fit even on an empty line still has to be placed, one per line, or the
    // layout would never get past it.
    huge->formatText();
    EXPECT_EQ(huge->getLines().size(), 2u);
}

TEST_F(RichTextTest, ThePerWordModeWrapsLikeTheDefaultWithFewerLabelsOnceWidthsAreKnown) {
    // The cache is shared by all views, so it is emptied to keep widths measured by earlier tests
    // from deciding how lines are split here.
    RichTextUI::clearWidthCache();
    for (bool perWord : {false, true, true}) {
        eng::Color3B color = eng::Color3B::WHITE;
        RichTextUI* view = decode("abcdefghijklmnopqrstuvwxy", color, false, 40);
        view->setPerWord(perWord);
        view->formatText();
        ASSERT_EQ(view->getLines().size(), 3u) << perWord;
        std::string first;
        // Before widths are known a line may consist of several labels, so their strings are
        // joined and the line is compared as a whole.
        for (eng::Node* n : view->getLines()[0]) first += static_cast<LinkLable*>(n)->getString();
        EXPECT_EQ(first, "abcdefghij") << perWord;
    }
    // Once every character's width is cached, each line is one label.
    eng::Color3B color = eng::Color3B::WHITE;
    // This relies on the loop above having laid out the same letters at the same size; run alone,
    // the single-label check would not be certain to hold.
    RichTextUI* view = decode("abcdefghijklmnopqrstuvwxy", color, false, 40);
    view->setPerWord(true);
    view->formatText();
    EXPECT_EQ(view->getLines()[0].size(), 1u);
}

// At size 20 the address's 26 characters are about 260 wide, while the panel shows only the first
// 50. The tap at x = 120 therefore hits the label but not the panel, and the tap at x = 20 hits
// both.
TEST_F(RichTextTest, ALinkOutsideAClippingPanelAboveItIsNotTapped) {
    eng::Scene* scene = runScene();
    auto* panel = eng::ui::Layout::create();
    panel->setContentSize(eng::Size(50, 50));
    panel->setClippingEnabled(true);
    scene->addChild(panel);
    int tag = 0;
    RichTextUI* view = NodeHelper::getInstance()->quickCreateText(
        panel, eng::Vec2(0, 0), "[url]http://a.example/long/path[/url]", eng::Color3B::WHITE, 20, tag, 400);
    view->setPosition(eng::Vec2(0, 0));
    runFrames(1);
    // Earlier calls are dropped so that the counts below come from the two taps alone.
    platform::JavaHost::getInstance().clearCalls();
    eng::TouchInjector::tap(eng::Vec2(120, 10));  // on the label, beyond the panel's edge
    EXPECT_TRUE(
        platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass, "openUrl").empty());
    eng::TouchInjector::tap(eng::Vec2(20, 10));
    EXPECT_EQ(
        platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass, "openUrl").size(), 1u);
}

TEST_F(RichTextTest, TheViewKeepsItsNewestLinesUpToTheLimit) {
    RichTextUI* view = RichTextUI::create();
    view->setContentSize(eng::Size(300, 300));
    for (int i = 0; i < 250; ++i) {
        view->insertElement(
            RichItemText::create(0, eng::Color3B::WHITE, 255, ("line " + std::to_string(i)).c_str(), "", 20));
        view->insertNewLine();
    }
    view->removeLastElement();
    view->formatText();
    ASSERT_EQ(view->getLines().size(), 200u);
    EXPECT_EQ(static_cast<LinkLable*>(view->getLines()[0][0])->getString(), "line 50");
    EXPECT_EQ(static_cast<LinkLable*>(view->getLines()[199][0])->getString(), "line 249");
    EXPECT_EQ(view->getElements().size(), 499u);  // the elements stay
    // A line of size 20 is 24 high with a gap of 2, so 200 lines need 5200, far more than the
    // view's own 300.
    EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, 200 * (24 + 2));
}

TEST_F(RichTextTest, FitHeightGivesTheViewItsTextsHeightAndShownTagsFilterElements) {
    int tag = 0;
    eng::Node* parent = eng::Node::create();
    parent->setContentSize(eng::Size(400, 50));
    // The final 0 asks for no width of its own, so the view takes its parent's 400. Its height
    // comes from two lines of 26, making 52, even though the parent is only 50 high.
    RichTextUI* view = NodeHelper::getInstance()->quickCreateText(parent, eng::Vec2(0, 0), "one\ntwo",
                                                                  eng::Color3B::WHITE, 20, tag, 0);
    EXPECT_EQ(view->getParent(), parent);
    EXPECT_EQ(view->getContentSize(), eng::Size(400, 2 * (24 + 2)));
    // The tag counter is handed back as the next free number, after 0, 1 and 2 were given out.
    EXPECT_EQ(tag, 3);
    view->showItemByTag(2);  // text 0 "one", new line 1, text 2 "two"
    // The filter shows in the lines only after a new layout; with just "two" left, one line
    // remains.
    view->formatText();
    EXPECT_EQ(view->getLines().size(), 1u);
}

TEST_F(RichTextTest, ATappedLinkOpensOnlyWebAddresses) {
    eng::Scene* scene = runScene();
    for (const char* address : {"http://a.example/x", "ftp://a.example/x"}) {
        int tag = 0;
        RichTextUI* view = NodeHelper::getInstance()->quickCreateText(
            scene, eng::Vec2(0, 0), std::string("[url]") + address + "[/url]", eng::Color3B::WHITE, 20, tag,
            300);
        view->setPosition(eng::Vec2(100, 100));
        runFrames(1);
        platform::JavaHost::getInstance().clearCalls();
        // The tap lands 5 right of and 10 above the view's corner, inside the link's label.
        eng::TouchInjector::tap(eng::Vec2(105, 110));
        const auto calls =
            platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass, "openUrl");
        EXPECT_EQ(calls.size(), std::string(address).compare(0, 4, "http") == 0 ? 1u : 0u) << address;
        // Both views sit at the same place, so the web link has to go before the ftp link is
        // tapped, or it could receive that tap.
        view->removeFromParent();
    }
}

}  // namespace
