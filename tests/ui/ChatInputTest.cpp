// The cursor text input and the chat input bar on the fake clock: the maximum length, the mirror and
// the cursor over multi-byte text and emoji tags (in and out as one unit), the bar sliding with the
// keyboard height the Java side reports (0, a new height, one above the screen, a mover that would
// go below its home), the emoji picker opening in place of the keyboard, sending and clearing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/DeviceManager.h"
#include "core/GameText.h"
#include "core/JniNatives.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/IMEDispatcher.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"
#include "ui/CursorInputTextUI.h"
#include "ui/EmojiUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

// Runs the input widgets against the project's own resources. The device manager, the input
// dispatcher, the touch injector, the user defaults and the texts are singletons that outlive a
// test, so state left in them would reach the next one; a new test that changes another singleton
// has to reset it here too.
class InputFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The literal coordinates in these tests, and the 1136 that turns a keyboard height into a
        // fraction, rely on this resolution.
        director()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::EXACT_FIT);
        ASSERT_TRUE(roots_.openOver("hc_chatinput_", std::string(HC_RES_DIR) + "/"));
        eng::UserDefault::getInstance().reset();
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        DM::DeviceManager::getInstance()->setIMEHeight(0);
        eng::IMEDispatcher::getInstance()->reset();
        eng::TouchInjector::reset();
        scene_ = runScene();
    }
    void TearDown() override {
        // The shared state is put back before the temporary folder goes, and the engine fixture is
        // taken down last.
        eng::IMEDispatcher::getInstance()->reset();
        DM::DeviceManager::getInstance()->setIMEHeight(0);
        eng::TouchInjector::reset();
        eng::UserDefault::getInstance().reset();
        roots_.close();
        EngineFixture::TearDown();
    }
    static void type(const std::string& text) { eng::IMEDispatcher::getInstance()->dispatchInsertText(text); }
    static void backspace() { eng::IMEDispatcher::getInstance()->dispatchDeleteBackward(); }
    // Lists the kinds of the view's elements in order, so that a test can check how a text was
    // split without looking at the items themselves.
    static std::vector<int> kinds(RichTextUI* view) {
        std::vector<int> out;
        for (RichItem* item : view->getElements()) out.push_back(item->getType());
        return out;
    }
    // The injector takes world coordinates. The middle is worked out at the moment of the call, so
    // a node that has slid is hit where it is now.
    static eng::Vec2 centreOf(eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }

    eng::test::TempRoots roots_;
    eng::Scene* scene_ = nullptr;
};

// ---- Cursor text input ----------------------------------------------------------------------------

class CursorInputTest : public InputFixture {
protected:
    // The scene takes the input as a child, and the returned pointer is only for looking at it
    // during the test.
    CursorInputTextUI* own(int maxLength) {
        CursorInputTextUI* input = CursorInputTextUI::create(eng::Size(300, 40), eng::Size(2, 30),
                                                             "type here", 20, eng::InputMode::ANY, maxLength);
        EXPECT_NE(input, nullptr);
        scene_->addChild(input);
        return input;
    }
    static float cursorX(CursorInputTextUI* input) { return input->getCursor()->getPositionX(); }
};

// With a limit of 5, "abc" and "de" fill the field exactly, and the sixth character has to leave
// the text, the mirror and the cursor as they were.
TEST_F(CursorInputTest, TypingUpToTheMaximumLengthIsAcceptedAndOneMoreIsRefusedWithTheMirrorUnchanged) {
    CursorInputTextUI* input = own(5);
    eng::ui::TextField* field = input->getTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(input->getChildByTag(CursorInputTextUI::kFieldTag), field);
    EXPECT_EQ(input->getChildByTag(CursorInputTextUI::kMirrorTag), input->getHideRichText());
    EXPECT_FALSE(input->getCursor()->isVisible());
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(input->getCursor()->isVisible());
    type("abc");
    type("de");
    EXPECT_EQ(input->getString(), "abcde");
    // Keeps the item pointers, not their texts: the comparison after the refused letter asks for
    // the very same items, so a mirror rebuilt with equal content is not what it expects.
    const std::vector<RichItem*> before = input->getHideRichText()->getElements();
    const float x = cursorX(input);
    // The cursor has no measure of its own to check against: it stands at the width of the
    // mirror's laid-out text.
    EXPECT_FLOAT_EQ(x, input->getHideRichText()->getRealitySize().width);
    EXPECT_GT(x, 0.f);
    type("f");
    EXPECT_EQ(field->getString(), "abcde");
    EXPECT_EQ(input->getHideRichText()->getElements(), before);
    EXPECT_FLOAT_EQ(cursorX(input), x);
    field->detachWithIME();
    EXPECT_FALSE(input->getCursor()->isVisible());
}

TEST_F(CursorInputTest, TheCursorFollowsMultiByteTextAndAnEmojiTagGoesInAndOutAsOnePicture) {
    CursorInputTextUI* input = own(10);
    eng::ui::TextField* field = input->getTextField();
    field->attachWithIME();
    type("你好");
    // The place after two characters is the yardstick for the steps below: further right with a
    // picture, back here without it, and half of it with one character left.
    const float two = cursorX(input);
    EXPECT_GT(two, 0.f);
    type("[em3]");
    // The limit counts characters, not bytes. Two Chinese characters and the five of the tag make
    // 7 of 10, whereas in UTF-8 bytes they would be 6 + 5 = 11 and the tag would not fit.
    EXPECT_EQ(field->getString(), "你好[em3]");
    std::vector<int> k = kinds(input->getHideRichText());
    ASSERT_FALSE(k.empty());
    EXPECT_EQ(k.back(), RichItem::kImage);
    EXPECT_FLOAT_EQ(input->getHideRichText()->getElements().back()->getScaleX(),
                    CursorInputTextUI::kEmojiScale);
    EXPECT_GT(cursorX(input), two);
    // The tag goes as one character; then one Chinese character.
    backspace();
    EXPECT_EQ(field->getString(), "你好");
    EXPECT_FLOAT_EQ(cursorX(input), two);
    backspace();
    EXPECT_EQ(field->getString(), "你");
    // Both characters are taken to be equally wide; the half point of tolerance leaves room for
    // rounding in the text's measured width.
    EXPECT_NEAR(cursorX(input), two / 2, 0.5f);
    // 1 + 5 + 5 > 10: a second tag does not fit after the first, and is left out whole.
    type("[em1][em2]");
    EXPECT_EQ(field->getString(), "你[em1]");
}

// The input is still attached when the text is cleared, so the cursor has to be hidden by
// clearText itself and not by a detach.
TEST_F(CursorInputTest, ClearTextLeavesAnEmptyFieldAndMirrorAndAHiddenCursorAtTheStart) {
    CursorInputTextUI* input = own(0);
    input->getTextField()->attachWithIME();
    type("hello[em2]");
    input->clearText();
    EXPECT_EQ(input->getTextField()->getString(), "");
    EXPECT_EQ(input->getString(), "");
    EXPECT_TRUE(input->getHideRichText()->getElements().empty());
    EXPECT_FALSE(input->getCursor()->isVisible());
    EXPECT_FLOAT_EQ(cursorX(input), 0.f);
}

// This form of create takes over an existing field. The font size 0 and the limit 3 passed to it
// differ from the field's own 26 and 8 on purpose, so the checks show which side wins.
TEST_F(CursorInputTest, AWrappedFieldLendsItsSizeFontAndLimitAndLosesItsPlaceholderOnRelease) {
    auto* panel = eng::ui::Layout::create();
    scene_->addChild(panel);
    auto* field = eng::ui::TextField::create("old hint", "", 26);
    field->ignoreContentAdaptWithSize(false);
    field->setContentSize(eng::Size(200, 50));
    field->setMaxLengthEnabled(true);
    field->setMaxLength(8);
    field->setTouchEnabled(true);
    field->setAnchorPoint(eng::Vec2(0, 0));
    panel->addChild(field);
    CursorInputTextUI* input = CursorInputTextUI::create(field, "", 0, eng::InputMode::ANY, 3);
    scene_->addChild(input);
    // The field moves from the panel to the input, so code that later looks for it below its old
    // parent will not find it.
    EXPECT_EQ(field->getParent(), input);
    EXPECT_EQ(input->getMaxLength(), 8);
    EXPECT_EQ(input->getFontSize(), 26);
    EXPECT_EQ(input->getInputSize(), eng::Size(200, 50));
    // The cursor is as high as the wrapped field, 50, and not a size passed by the caller as in
    // the other form of create.
    EXPECT_EQ(input->getCursor()->getContentSize().height, 50.f);
    eng::TouchInjector::tap(centreOf(field));
    EXPECT_TRUE(field->getAttachWithIME());
    EXPECT_EQ(field->getPlaceHolder(), "");
    // Nine digits against the field's limit of 8: the text is cut to what fits. A tag that does
    // not fit is treated differently and left out whole.
    type("123456789");
    EXPECT_EQ(field->getString(), "12345678");
}

// ---- Chat input bar -------------------------------------------------------------------------------

class ChatBarTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        bar_ = eng::ui::Layout::create();
        bar_->setContentSize(eng::Size(640, 80));
        bar_->setPosition(eng::Vec2(0, 0));
        scene_->addChild(bar_, 10);
        list_ = eng::ui::Layout::create();
        list_->setContentSize(eng::Size(640, 300));
        list_->setPosition(eng::Vec2(0, 80));
        scene_->addChild(list_);
        view_ = eng::ui::ScrollView::create();
        view_->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
        view_->setContentSize(eng::Size(400, 40));
        view_->setPosition(eng::Vec2(20, 20));
        bar_->addChild(view_);
        field_ = eng::ui::TextField::create("", "", 20);
        field_->setAnchorPoint(eng::Vec2(0, 0));
        field_->setTouchEnabled(true);
        view_->addChild(field_);
        send_ = eng::ui::Button::create();
        send_->ignoreContentAdaptWithSize(false);
        send_->setContentSize(eng::Size(80, 40));
        send_->setPosition(eng::Vec2(540, 40));
        send_->setTouchEnabled(true);
        bar_->addChild(send_);
        emoji_ = eng::ui::Button::create();
        emoji_->ignoreContentAdaptWithSize(false);
        emoji_->setContentSize(eng::Size(60, 40));
        emoji_->setPosition(eng::Vec2(460, 40));
        emoji_->setTouchEnabled(true);
        bar_->addChild(emoji_);
        catcher_ = eng::ui::Layout::create();
        catcher_->setContentSize(eng::Size(640, 1136));
        scene_->addChild(catcher_, 5);
        panel_ = eng::ui::Layout::create();
        panel_->setContentSize(eng::Size(640, 1136));
        scene_->addChild(panel_, 20);
        areaA_ = eng::ui::Layout::create();
        areaB_ = eng::ui::Layout::create();
        areaB_->setContentSize(eng::Size(640, 100));
        panel_->addChild(areaA_);
        panel_->addChild(areaB_);
        picker_ = EmojiUI::createNormal(field_);
        scene_->addChild(picker_);
        // The first list names the movers, which slide together. The functions clear_ and
        // closeEmoji_ go in empty and are filled by the binding, while the lambdas only record
        // what the bar reports, for the tests to check.
        NodeHelper::BindingChatWidgets(
            {bar_, list_}, view_, catcher_, field_, send_, emoji_, panel_, picker_, areaA_, areaB_,
            [this] { sent_.push_back(field_->getString()); }, clear_, closeEmoji_, [this] { ++tapped_; },
            [this](bool back) { moved_.push_back(back); }, eng::Color3B(255, 255, 0));
        // The binding does not hand back the display and the cursor it adds, so they are looked up
        // among the view's children, the display by its type and the cursor by its name.
        display_ = nullptr;
        for (eng::Node* child : view_->getChildren())
            if (auto* rich = dynamic_cast<RichTextUI*>(child)) display_ = rich;
        cursor_ = view_->getChildByName("Layout_cursor");
    }
    // World height of the node's lower edge. A slide moves the parents, so the field's own
    // position would not show it.
    static float worldY(eng::Node* node) { return node->convertToWorldSpace(eng::Vec2(0, 0)).y; }
    // The Java side reports the keyboard as a fraction of the screen's height.
    static void reportKeyboard(int height) {
        // The extra half keeps the height whole on its way through a float fraction: 500 goes out
        // as 500.5 / 1136 and has to count as 500, since the bar is expected at 508. A bare 500
        // could come back as slightly less and lose a point when cut to an integer.
        jni::setIMEHeight((static_cast<float>(height) + 0.5f) / 1136.f);
    }

    eng::ui::Layout* bar_ = nullptr;
    eng::ui::Layout* list_ = nullptr;
    eng::ui::ScrollView* view_ = nullptr;
    eng::ui::TextField* field_ = nullptr;
    eng::ui::Button* send_ = nullptr;
    eng::ui::Button* emoji_ = nullptr;
    eng::ui::Layout* catcher_ = nullptr;
    eng::ui::Layout* panel_ = nullptr;
    // The two areas close the picker when touched: areaA_ covers the gap between the picker's top
    // and the input, if there is one, and areaB_ the part above the input.
    eng::ui::Layout* areaA_ = nullptr;
    eng::ui::Layout* areaB_ = nullptr;
    // Starts as a child of the scene and is moved into panel_ when the emoji button opens it.
    EmojiUI* picker_ = nullptr;
    RichTextUI* display_ = nullptr;
    eng::Node* cursor_ = nullptr;
    std::function<void()> clear_;
    std::function<void(bool)> closeEmoji_;
    std::vector<std::string> sent_;
    // One entry for each report of a slide: false when the bar leaves its home, true when it goes
    // back.
    std::vector<bool> moved_;
    int tapped_ = 0;
};

TEST_F(ChatBarTest, BindingHidesTheFieldsOwnTextLimitsItToThirtyAndAddsDisplayAndCursor) {
    ASSERT_NE(display_, nullptr);
    ASSERT_NE(cursor_, nullptr);
    EXPECT_FALSE(cursor_->isVisible());
    // The display draws the text, tags as pictures included, so the field's own renderer must stay
    // hidden or the text would show twice.
    EXPECT_FALSE(field_->getVirtualRenderer()->isVisible());
    EXPECT_TRUE(field_->isMaxLengthEnabled());
    EXPECT_EQ(field_->getMaxLength(), 30);
    EXPECT_FALSE(catcher_->isVisible());
    EXPECT_FALSE(panel_->isVisible());
    EXPECT_TRUE(clear_ && closeEmoji_);
    // A tap on the input line opens the keyboard and tells the caller.
    eng::TouchInjector::tap(eng::Vec2(220, 40));
    // The tapped point is the middle of the input line: the view spans 20 to 420 across and 20 to
    // 60 up.
    EXPECT_TRUE(field_->getAttachWithIME());
    EXPECT_EQ(tapped_, 1);
    EXPECT_TRUE(cursor_->isVisible());
}

TEST_F(ChatBarTest, TheBarWaitsForAKeyboardHeightThenSlidesWithEachReportAndBack) {
    field_->attachWithIME();
    EXPECT_TRUE(cursor_->isVisible());
    EXPECT_TRUE(catcher_->isVisible());
    runSeconds(1);
    // No height reported yet: nothing moves.
    EXPECT_FLOAT_EQ(bar_->getPositionY(), 0.f);
    reportKeyboard(500);
    runSeconds(1);
    // The input rests 8 above the keyboard, 500 + 8. It started at 20, so the walk is 488 long,
    // which takes the list from 80 to 568.
    EXPECT_FLOAT_EQ(worldY(field_), 508.f);
    // Every mover moved by the same distance.
    EXPECT_FLOAT_EQ(list_->getPositionY(), 80.f + 508.f - 20.f);
    reportKeyboard(300);
    runSeconds(1);
    // The target comes from the new height alone and is not added to the last slide, so a lower
    // keyboard brings the bar down from 508 to 308.
    EXPECT_FLOAT_EQ(worldY(field_), 308.f);
    // A height above the screen keeps the input on it.
    reportKeyboard(5000);
    runSeconds(2);
    // The input is 40 high, so at 1088 its upper edge is at 1128, again 8 short of the screen's
    // top.
    EXPECT_FLOAT_EQ(worldY(field_), 1136.f - 40.f - 8.f);
    // A touch on the catcher closes the keyboard; the bar goes home and stops listening.
    eng::TouchInjector::tap(eng::Vec2(300, 600));
    EXPECT_FALSE(field_->getAttachWithIME());
    EXPECT_FALSE(cursor_->isVisible());
    EXPECT_FALSE(catcher_->isVisible());
    runSeconds(2);
    EXPECT_FLOAT_EQ(bar_->getPositionY(), 0.f);
    EXPECT_FLOAT_EQ(list_->getPositionY(), 80.f);
    reportKeyboard(400);
    runSeconds(1);
    EXPECT_FLOAT_EQ(bar_->getPositionY(), 0.f);
    EXPECT_FALSE(moved_.empty());
    // The last report is the way home, hence true.
    EXPECT_TRUE(moved_.back());
}

TEST_F(ChatBarTest, AMoverWhoseTargetLiesBelowItsHomeStaysAndSoDoTheLaterOnes) {
    // The bar sits high on the screen: a low keyboard would pull it down.
    bar_->setPosition(eng::Vec2(0, 700));
    // Bound again after the move so that 700 counts as the bar's home; the binding made in SetUp
    // saw it at 0.
    NodeHelper::BindingChatWidgets(
        {bar_, list_}, view_, catcher_, field_, send_, emoji_, panel_, picker_, areaA_, areaB_, nullptr,
        clear_, closeEmoji_, nullptr, [this](bool back) { moved_.push_back(back); }, eng::Color3B::WHITE);
    // With the height known before the keyboard opens, the slide is tried at once. The input
    // stands at 720 and its target is 308, a walk of -412 that would put the bar at 288, far below
    // 700.
    DM::DeviceManager::getInstance()->setIMEHeight(300);
    field_->attachWithIME();
    // Opening the keyboard reports false once; the refused walk reports nothing more.
    EXPECT_EQ(moved_, std::vector<bool>{false});
    runSeconds(1);
    EXPECT_FLOAT_EQ(bar_->getPositionY(), 700.f);
    // The list comes after the bar among the movers, and the walk ends at the first one refused,
    // so the order of that list matters.
    EXPECT_FLOAT_EQ(list_->getPositionY(), 80.f);
}

TEST_F(ChatBarTest, EmojiGoInAndOutOfTheFieldAndTheDisplayAsOneUnit) {
    field_->attachWithIME();
    type("hi");
    // The picker writes the same text tag that a player could type, so the field holds plain text
    // and only the display turns it into a picture.
    EmojiUI::typeInto(field_, 3);
    EXPECT_EQ(field_->getString(), "hi[em3]");
    std::vector<int> k = kinds(display_);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[1], RichItem::kImage);
    EXPECT_FLOAT_EQ(display_->getElements()[1]->getScaleX(), 0.5f);
    const float withEmoji = cursor_->getPositionX();
    // The delete key of the picker goes the same way as an emoji, with a reserved tag number, and
    // takes all five characters of "[em3]" at once.
    EmojiUI::typeInto(field_, EmojiUI::kDeleteTag);
    EXPECT_EQ(field_->getString(), "hi");
    EXPECT_EQ(kinds(display_), std::vector<int>{RichItem::kText});
    EXPECT_LT(cursor_->getPositionX(), withEmoji);
    EXPECT_FLOAT_EQ(cursor_->getPositionX(), display_->getRealitySize().width);
    // A tag without a picture shows its number and still goes out whole.
    EmojiUI::typeInto(field_, 99);
    EXPECT_EQ(field_->getString(), "hi[em99]");
    // The number is an item of its own and is not joined to "hi", so there are two text items.
    EXPECT_EQ(kinds(display_), (std::vector<int>{RichItem::kText, RichItem::kText}));
    EXPECT_FLOAT_EQ(cursor_->getPositionX(), display_->getRealitySize().width);
    backspace();
    EXPECT_EQ(field_->getString(), "hi");
    // Leading line feeds are dropped; a line feed ends the input.
    type("\n");
    EXPECT_EQ(field_->getString(), "hi");
}

TEST_F(ChatBarTest, ALongTextScrollsSoThatItsEndAndTheCursorStayVisible) {
    field_->attachWithIME();
    // These 25 characters stay below the limit of 30 but are wider than the 400 of the view.
    type("一二三四五六七八九十一二三四五六七八九十一二三四五");
    const float w = display_->getRealitySize().width;
    // The checks below mean something only when the text overflows, so the test stops here if it
    // does not.
    ASSERT_GT(w, 400.f);
    EXPECT_EQ(view_->getInnerContainerSize(), eng::Size(w, 40));
    // The container is pushed left by the overflow. A text 500 wide would give -100, and the
    // cursor at 500 would then stand at 400, the view's right edge.
    EXPECT_FLOAT_EQ(view_->getInnerContainerPosition().x, 400.f - w);
    EXPECT_FLOAT_EQ(cursor_->getPositionX(), w);
    EXPECT_EQ(field_->getContentSize(), eng::Size(w, 40));
}

TEST_F(ChatBarTest, SendWorksOnlyWithTextAndClearingEmptiesFieldAndDisplay) {
    // Nothing has been typed yet, so the tap must not reach the callback.
    eng::TouchInjector::tap(centreOf(send_));
    EXPECT_TRUE(sent_.empty());
    field_->attachWithIME();
    type("hello");
    eng::TouchInjector::tap(centreOf(send_));
    // The callback reads the field itself, so the text has to be still there when it runs.
    // Emptying it is then the caller's part, by way of clear_.
    EXPECT_EQ(sent_, std::vector<std::string>{"hello"});
    clear_();
    EXPECT_EQ(field_->getString(), "");
    EXPECT_TRUE(display_->getElements().empty());
    EXPECT_FLOAT_EQ(cursor_->getPositionX(), 0.f);
    eng::TouchInjector::tap(centreOf(send_));
    // Still one entry: after clearing, the button refuses again just as it did at the start.
    EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(ChatBarTest, TheEmojiButtonOpensThePickerInPlaceOfTheKeyboardAndClosesItAgain) {
    field_->attachWithIME();
    eng::TouchInjector::tap(centreOf(emoji_));
    EXPECT_FALSE(field_->getAttachWithIME());
    // The dimmed button is the sign that the picker is open; it turns bright again on each way of
    // closing it.
    EXPECT_FALSE(emoji_->isBright());
    EXPECT_TRUE(panel_->isVisible());
    // The keyboard is gone, but the picker types into the same field, so the cursor has to stay.
    EXPECT_TRUE(cursor_->isVisible());
    EXPECT_EQ(tapped_, 1);
    EXPECT_EQ(picker_->getParent(), panel_);
    EXPECT_FLOAT_EQ(worldY(picker_), 0.f);
    runSeconds(1);
    // No keyboard height: the picker is 400 high and the input sits 8 above it.
    EXPECT_FLOAT_EQ(worldY(field_), 408.f);
    // The input started below the picker's top: only the area above it closes the picker.
    EXPECT_FALSE(areaA_->isVisible());
    // The slid input covers 408 to 448, and the area begins right at its upper edge.
    EXPECT_FLOAT_EQ(areaB_->getPositionY(), 400.f + 40.f + 8.f);
    eng::TouchInjector::tap(centreOf(emoji_));
    EXPECT_TRUE(emoji_->isBright());
    EXPECT_FALSE(panel_->isVisible());
    runSeconds(1);
    EXPECT_FLOAT_EQ(bar_->getPositionY(), 0.f);

    // Opened again to try the second way out, a touch above the input. The slide is given time to
    // end first, as the first round did.
    eng::TouchInjector::tap(centreOf(emoji_));
    EXPECT_FALSE(emoji_->isBright());
    runSeconds(1);
    eng::TouchInjector::tap(centreOf(areaB_));
    EXPECT_TRUE(emoji_->isBright());
    EXPECT_FALSE(panel_->isVisible());
    // Opening the keyboard closes the picker without a second slide back.
    eng::TouchInjector::tap(centreOf(emoji_));
    closeEmoji_(false);
    EXPECT_TRUE(emoji_->isBright());
    EXPECT_FALSE(cursor_->isVisible());
}

TEST_F(ChatBarTest, WithTheInputAboveThePickerTheGapBetweenThemClosesItToo) {
    // A bar at home high on the screen, over a 400-point picker.
    bar_->setPosition(eng::Vec2(0, 700));
    // Only the bar is a mover here, and the send, tap and slide callbacks are all null, so opening
    // and closing the picker has to work without them.
    NodeHelper::BindingChatWidgets({bar_}, view_, catcher_, field_, send_, emoji_, panel_, picker_, areaA_,
                                   areaB_, nullptr, clear_, closeEmoji_, nullptr, nullptr,
                                   eng::Color3B::WHITE);
    eng::TouchInjector::tap(centreOf(emoji_));
    // B = 720 - 8 lies above the picker's top T = 400.
    EXPECT_TRUE(areaA_->isVisible());
    EXPECT_EQ(areaA_->getPosition(), eng::Vec2(0, 400));
    // The gap reaches from 400 to 712, hence 312 high.
    EXPECT_EQ(areaA_->getContentSize(), eng::Size(640, 312));
    // The input stays at 720 to 760 this time, so the upper area starts at 768, 8 above it.
    EXPECT_FLOAT_EQ(areaB_->getPositionY(), 712.f + 40.f + 16.f);
    runSeconds(1);
    // Sliding to 408 would take the bar below its home: it stays.
    EXPECT_FLOAT_EQ(bar_->getPositionY(), 700.f);
    // A height of 550 lies inside the gap, between 400 and 712, and well below the upper area.
    eng::TouchInjector::tap(eng::Vec2(300, 550));
    EXPECT_TRUE(emoji_->isBright());
    EXPECT_FALSE(panel_->isVisible());
}

// ---- Input box and field cursor --------------------------------------------------------------------

TEST_F(CursorInputTest, AnInputBoxSlidesItsPanelAboveTheKeyboardAndMovesItsCursorAfterEachChange) {
    auto* mover = eng::ui::Layout::create();
    mover->setContentSize(eng::Size(640, 200));
    scene_->addChild(mover);
    auto* box = eng::ui::Layout::create();
    box->setContentSize(eng::Size(400, 60));
    box->setPosition(eng::Vec2(100, 50));
    mover->addChild(box);
    auto* container = eng::ui::Layout::create();
    // The box is searched by these names: the container and the editor inside it must carry them
    // to be found.
    container->setName("container");
    container->setContentSize(eng::Size(400, 60));
    box->addChild(container);
    auto* stale = eng::Node::create();
    stale->setName("cellName");
    container->addChild(stale);
    auto* editor = eng::ui::TextField::create("hint", "", 20);
    editor->setName("editor");
    editor->setAnchorPoint(eng::Vec2(0, 0));
    editor->setTouchEnabled(true);
    // Text and the "cellName" node stand for leftovers of an earlier use, which the call has to
    // clear away before the box is used again.
    editor->setString("left over");
    container->addChild(editor);

    eng::ui::TextField* found = NodeHelper::createInputEdit(
        box, mover, eng::Color3B::BLACK, eng::Color3B::RED, eng::Color3B::GRAY, eng::InputMode::NUMERIC);
    ASSERT_EQ(found, editor);
    EXPECT_EQ(container->getChildByName("cellName"), nullptr);
    EXPECT_EQ(editor->getString(), "");
    EXPECT_EQ(editor->getInputMode(), eng::InputMode::NUMERIC);
    EXPECT_TRUE(editor->isTouchAreaEnabled());
    // The touch area is as large as the box, so an empty editor can still be hit anywhere in it.
    EXPECT_EQ(editor->getTouchSize(), eng::Size(400, 60));
    eng::Node* cursor = editor->getChildByName("cursorName");
    ASSERT_NE(cursor, nullptr);
    runFrames(1);
    DM::DeviceManager::getInstance()->setIMEHeight(400);
    editor->attachWithIME();
    EXPECT_TRUE(cursor->isVisible());
    runSeconds(1);
    // The editor starts at the box's 50, so the panel moves up by 358 to bring it to 400 + 8.
    EXPECT_FLOAT_EQ(editor->convertToWorldSpace(eng::Vec2(0, 0)).y, 408.f);
    type("12");
    // The cursor is read one frame after the typing, and it stands 2 to the right of the text.
    runFrames(1);
    EXPECT_FLOAT_EQ(cursor->getPositionX(), editor->getVirtualRendererSize().width + 2);
    editor->detachWithIME();
    EXPECT_FALSE(cursor->isVisible());
    runSeconds(1);
    EXPECT_FLOAT_EQ(mover->getPositionY(), 0.f);
}

TEST_F(CursorInputTest, AFieldCursorFollowsTheTextAndATapOnTheParentOpensTheKeyboard) {
    auto* parent = eng::ui::Layout::create();
    parent->setContentSize(eng::Size(300, 50));
    parent->setPosition(eng::Vec2(100, 500));
    scene_->addChild(parent);
    auto* field = eng::ui::TextField::create("", "", 20);
    field->setAnchorPoint(eng::Vec2(0, 0));
    parent->addChild(field);
    eng::Node* cursor = NodeHelper::addCursorText(field, false);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getName(), "cursor");
    EXPECT_FALSE(cursor->isVisible());
    // The point lies inside the parent, which spans 100 to 400 across and 500 to 550 up, but far
    // from the start of the empty field, so it is the parent that has to take the tap.
    eng::TouchInjector::tap(eng::Vec2(350, 520));
    EXPECT_TRUE(field->getAttachWithIME());
    EXPECT_TRUE(cursor->isVisible());
    type("abc");
    // Unlike the input box, this cursor is expected in place without a frame in between, and
    // without the gap of 2.
    EXPECT_FLOAT_EQ(cursor->getPositionX(), field->getVirtualRendererSize().width);
    EXPECT_GT(cursor->getPositionX(), 0.f);
    backspace();
    backspace();
    backspace();
    // Three letters, three deletions: an empty text puts the cursor back at 0.
    EXPECT_FLOAT_EQ(cursor->getPositionX(), 0.f);
}

}  // namespace
