// The hall's chat bar over the hall's own layout: line kinds routed to the ticker or held back, a
// row at a time, the pause while the bar's cursor shows, the "sending" marker ended by the own
// line's echo, and moderator commands taken without one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextField.h"
#include "lobby/HallChatBar.h"
#include "platform/JavaHost.h"
#include "support/LinkCapture.h"
#include "ui/EmojiUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

// Feeds chat records into a bar bound to the hall layout and watches where each line goes: onto
// the ticker, into the waiting lines, or into the delayed lines while held_ is true. Typing and
// sending use the real text field and button, so focus, cursor and ticker affect one another as
// they do in the hall. Time moves only through runSeconds, which makes the turn of a line and the
// timeout of the marker exact to test.
class HallChatBarTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        DataManager::getInstance()->resetForTest();
        DebugHelper::getInstance()->disabelGM();
        for (const char* file : {"publish/HallUi_1_new.csb", "publish/UI_new/404.png"}) copyBundled(file);
        scene_ = runScene();
        root_ = NodeHelper::CreateWidgetFromFile("publish/HallUi_1_new.csb");
        ASSERT_NE(root_, nullptr);
        scene_->addChild(root_);
        field_ = NodeHelper::find<eng::ui::TextField>(root_, "TextField");
        ASSERT_NE(field_, nullptr);
        // The bar gets a callback and not a value, so a test can flip held_ after init. The cursor
        // is looked up only afterwards because init is what puts it into the layout.
        bar_.init(scene_, root_, [this] { return held_; });
        cursor_ = NodeHelper::GetChildByNameRecursion(root_, "Layout_cursor");
        ASSERT_NE(cursor_, nullptr);  // the chat-bar binding's
    }
    void TearDown() override {
        director()->reset();
        DebugHelper::getInstance()->disabelGM();
        DataManager::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
    }
    // The record starts zeroed, so the fields a test does not name are 0. own marks the line as
    // the player's, which is how the bar knows an echo.
    void line(int kind, const char* text, bool own = false) {
        CSProto::CMD_CHATSC record{};
        record.channel = static_cast<uint8_t>(kind);
        record.name.Assign("Li");
        record.text.Assign(text);
        record.ownLine = own ? 1 : 0;
        bar_.onChat(record);
    }
    // Taking the focus comes first, as in real typing. It also shows the cursor and so pauses the
    // ticker.
    void type(const std::string& text) {
        field_->attachWithIME();
        field_->insertText(text);
    }
    void tapSend() {
        auto* send = NodeHelper::find<eng::ui::Widget>(root_, "Button_send");
        ASSERT_NE(send, nullptr);
        send->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
        send->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    }
    // A line counts as showing while its tagged action runs on the ticker; the ticker's visibility
    // is not asked.
    bool showing() { return bar_.getTicker()->getActionByTag(HallChatBar::kLineTag) != nullptr; }
    eng::Node* sending() { return NodeHelper::GetChildByNameRecursion(root_, "Panel_sending"); }

    eng::Scene* scene_ = nullptr;
    eng::ui::Widget* root_ = nullptr;
    eng::ui::TextField* field_ = nullptr;
    eng::Node* cursor_ = nullptr;
    HallChatBar bar_;
    bool held_ = false;
};

// The first line goes straight to the ticker and the other two wait. A turn ends within 3.2 s:
// after 3.2 s one line waits, after 6.4 s none waits but the third is showing, and after 9.6 s the
// ticker is idle.
TEST_F(HallChatBarTest, KindsGoToTheTickerOneLineAtATimeAndKindFourNever) {
    line(4, "never");
    EXPECT_FALSE(showing());
    EXPECT_TRUE(bar_.getWaitingLines().empty());
    line(1, "one");
    EXPECT_TRUE(showing());
    line(3, "two");
    line(6, "three");
    EXPECT_EQ(bar_.getWaitingLines().size(), 2u);
    runSeconds(3.2);
    EXPECT_EQ(bar_.getWaitingLines().size(), 1u);
    runSeconds(3.2);
    EXPECT_TRUE(bar_.getWaitingLines().empty());
    runSeconds(3.2);
    EXPECT_FALSE(showing());
}

// The hold touches only kind 5: "first" runs and "second" waits as usual. dealDelayMsg then
// appends the prize line behind "second", although it arrived earlier.
TEST_F(HallChatBarTest, LuckyDrawLinesWaitForTheEffectBehindTheOthers) {
    held_ = true;
    line(1, "first");
    line(5, "won a prize");
    line(3, "second");
    EXPECT_EQ(bar_.getDelayedLines().size(), 1u);
    ASSERT_EQ(bar_.getWaitingLines().size(), 1u);
    held_ = false;
    bar_.dealDelayMsg();
    ASSERT_EQ(bar_.getWaitingLines().size(), 2u);
    EXPECT_EQ(bar_.getWaitingLines().back().text, "won a prize");
    EXPECT_TRUE(bar_.getDelayedLines().empty());
}

TEST_F(HallChatBarTest, TheCursorPausesTheTickerAndTheWaitingLinesFollowWhenItHides) {
    line(1, "showing");
    ASSERT_TRUE(showing());
    field_->attachWithIME();
    EXPECT_TRUE(cursor_->isVisible());
    EXPECT_FALSE(showing());  // the running line is stopped and cleared
    EXPECT_FALSE(bar_.getTicker()->isVisible());
    line(1, "a");
    line(1, "b");
    // Longer than one turn, so a ticker still running would have taken a line. The two waiting are
    // "a" and "b" alone: the interrupted line is not queued again.
    runSeconds(4);
    EXPECT_FALSE(showing());
    EXPECT_EQ(bar_.getWaitingLines().size(), 2u);
    field_->detachWithIME();
    EXPECT_FALSE(cursor_->isVisible());
    EXPECT_TRUE(showing());
    // Hiding the cursor starts the next line at once, without waiting for a turn, so the count
    // falls from 2 to 1.
    EXPECT_EQ(bar_.getWaitingLines().size(), 1u);
    runSeconds(3.2);
    EXPECT_TRUE(bar_.getWaitingLines().empty());
}

TEST_F(HallChatBarTest, ASentLineShowsTheMarkerUntilItsEchoOrFiveSeconds) {
    type("hello");
    tapSend();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 904);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_CHATCS>().channel, 2);  // room chat
    // Only the first five characters are compared, so anything that follows the typed text does
    // not matter.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_CHATCS>().text.View().substr(0, 5), "hello");
    EXPECT_FALSE(cursor_->isVisible());  // the keyboard closed
    EXPECT_TRUE(sending()->isVisible());
    EXPECT_EQ(field_->getString(), "hello");  // kept until the server takes it
    line(2, "hello", true);
    EXPECT_FALSE(sending()->isVisible());
    EXPECT_EQ(field_->getString(), "");

    type("again");
    tapSend();
    // 4.9 s and then 5.1 s after sending lie on either side of the five-second limit.
    runSeconds(4.9);
    EXPECT_TRUE(sending()->isVisible());
    runSeconds(0.2);
    EXPECT_FALSE(sending()->isVisible());
    EXPECT_EQ(field_->getString(), "again");  // no echo: the line stays for another try
}

TEST_F(HallChatBarTest, AModeratorCommandIsTakenAtOnceWithoutTheMarker) {
    struct Case {
        bool moderator;
        int command;
    };
#if defined(HC_DEV_SWITCHES)
    // The order counts: the host must name the folder and the ini file must exist before the
    // reload, which reads the switch that lets enableGM take effect.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", dir_ + "sd");
    writeFile("sd/game_debug.ini", "[switch]\nisGM=true\n");
    DebugHelper::getInstance()->reloadForTest();
    const std::initializer_list<Case> cases{{true, 105}, {false, 904}};
#else
    const std::initializer_list<Case> cases{{false, 904}};  // moderator mode needs the developer switches
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moderator);
        if (c.moderator)
            DebugHelper::getInstance()->enableGM();
        else
            DebugHelper::getInstance()->disabelGM();
        const size_t before = sentPackets().size();
        // A line sent without an echo stays in the field, so it is emptied before the next case
        // types its own.
        field_->setString("");
        type("/gm addcoin 5");
        tapSend();
        auto sent = sentPackets();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back()->cmd, c.command);
        // For a moderator the command leaves as 105, the field is emptied and no marker shows. For
        // others the same text is ordinary chat, 904, with the marker on and the text kept.
        EXPECT_EQ(sending()->isVisible(), !c.moderator);
        EXPECT_EQ(field_->getString().empty(), c.moderator);
        // No echo comes in this test, so the marker is put away by hand and cannot be taken for
        // the next case's.
        sending()->setVisible(false);
    }
}

TEST_F(HallChatBarTest, TheEmojiPickerSitsInItsPanel) {
    ASSERT_NE(bar_.getEmojiPicker(), nullptr);
    EXPECT_EQ(bar_.getEmojiPicker()->getName(), "UI_emoji");
    EXPECT_EQ(bar_.getEmojiPicker()->getParent(), NodeHelper::GetChildByNameRecursion(root_, "Panel_emoji"));
}

TEST_F(HallChatBarTest, TheBarFollowsItsFunctionSwitch) {
    // kChatFeature is already a mask bit, not a tag, so it is passed without a shift. A set bit
    // hides the bar.
    DataManager::getInstance()->setFuncMask(HallChatBar::kChatFeature);
    bar_.onFunctionSwitches();
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(root_, "Panel_chat")->isVisible());
}

}  // namespace
