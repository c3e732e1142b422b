// The hall's chat bar: line kinds routed to the ticker or held back, a row at a time, the pause
// while typing, and the "sending" marker ended by the own line's echo.
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextField.h"
#include "lobby/HallChatBar.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

class HallChatBarTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        DataManager::getInstance()->resetForTest();
        scene_ = runScene();
        root_ = eng::ui::Layout::create();
        scene_->addChild(root_);
        auto* chat = eng::ui::Layout::create();
        chat->setName("Panel_chat");
        root_->addChild(chat);
        auto* record = eng::ui::Layout::create();
        record->setName("Panel_record");
        record->setContentSize(eng::Size(500, 40));
        chat->addChild(record);
        field_ = eng::ui::TextField::create();
        field_->setName("TextField");
        chat->addChild(field_);
        auto* sending = eng::ui::Widget::create();
        sending->setName("Panel_sending");
        chat->addChild(sending);
        bar_.init(scene_, root_, [this] { return held_; });
    }
    void TearDown() override {
        director()->reset();
        DataManager::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
    }
    void line(int kind, const char* text, bool own = false) {
        CSProto::CMD_CHATSC record{};
        record.channel = static_cast<uint8_t>(kind);
        record.name.Assign("Li");
        record.text.Assign(text);
        record.ownLine = own ? 1 : 0;
        bar_.onChat(record);
    }
    bool showing() { return bar_.getTicker()->getActionByTag(HallChatBar::kLineTag) != nullptr; }
    eng::Node* sending() { return NodeHelper::GetChildByNameRecursion(root_, "Panel_sending"); }

    eng::Scene* scene_ = nullptr;
    eng::ui::Layout* root_ = nullptr;
    eng::ui::TextField* field_ = nullptr;
    HallChatBar bar_;
    bool held_ = false;
};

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

TEST_F(HallChatBarTest, TypingPausesTheTickerAndTheLinesWait) {
    field_->attachWithIME();
    line(1, "a");
    line(1, "b");
    EXPECT_FALSE(showing());
    EXPECT_EQ(bar_.getWaitingLines().size(), 2u);
    field_->detachWithIME();
    EXPECT_TRUE(showing());
    EXPECT_EQ(bar_.getWaitingLines().size(), 1u);
}

TEST_F(HallChatBarTest, ASentLineShowsTheMarkerUntilItsEchoOrFiveSeconds) {
    field_->setString("hello");
    bar_.send();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 904);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_CHATCS>().channel, 2);  // room chat
    EXPECT_TRUE(sending()->isVisible());
    EXPECT_EQ(field_->getString(), "");
    line(2, "hello", true);
    EXPECT_FALSE(sending()->isVisible());

    field_->setString("again");
    bar_.send();
    runSeconds(4.9);
    EXPECT_TRUE(sending()->isVisible());
    runSeconds(0.2);
    EXPECT_FALSE(sending()->isVisible());
}

TEST_F(HallChatBarTest, TheBarFollowsItsFunctionSwitch) {
    DataManager::getInstance()->setFuncMask(HallChatBar::kChatFeature);
    bar_.onFunctionSwitches();
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(root_, "Panel_chat")->isVisible());
}

}  // namespace
