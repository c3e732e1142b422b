// The points-exchange form (both fields needed, the password as its uppercase MD5 and shown as dots,
// the keyboard followed) and its answer, and the task list's pages, claims (state 2 only) and paid tasks.
#include <gtest/gtest.h>

#include "core/DeviceManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "hall/RewardUI.h"
#include "hall/SXScoreUnion.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

// Puts the form inside a plain UIBase that is open in the scene, because a successful answer has
// to close that parent as well as remove the form. The two pointers are plain: once added, opener_
// belongs to the scene and dialog_ to opener_.
class PointsExchangeTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        eng::FileUtils::getInstance().addSearchPath(HC_RES_DIR "/", false);
        top_ = eng::Node::create();
        top_->onEnter();
        director()->setNotificationNode(top_);
        scene_ = runScene();
        opener_ = eng::createRef<UIBase>();
        opener_->setSwitchAnimType(UIBase::kNone);
        scene_->addChild(opener_, 100);
        opener_->open();
        dialog_ = SXScoreUnion::create("partner-7");
        // A fatal failure here ends SetUp, and gtest then skips the test body, so the tests can
        // use dialog_ without a null check.
        ASSERT_NE(dialog_, nullptr);
        opener_->addChild(dialog_, 100);
        dialog_->open();
        runFrames(2);
    }
    void TearDown() override {
        director()->setNotificationNode(nullptr);
        LinkCaptureFixture::TearDown();
    }
    eng::Node* top_ = nullptr;
    eng::Scene* scene_ = nullptr;
    UIBase* opener_ = nullptr;
    SXScoreUnion* dialog_ = nullptr;
};

// Covers each way a field can be missing: no account, no password, neither. The real confirm
// button is clicked, so its wiring is checked along with the rule.
TEST_F(PointsExchangeTest, AnEmptyFieldShowsTheToastAndSendsNothing) {
    struct Case {
        const char* account;
        const char* password;
    };
    for (const Case& c : {Case{"", "secret"}, Case{"zhang", ""}, Case{"", ""}}) {
        // The toast is made anew in each pass. Otherwise the text left by the pass before would
        // satisfy the check even if this click showed nothing.
        ToastUI::resetForTest();
        ToastUI::getInstance();
        dialog_->getNameField()->setString(c.account);
        dialog_->getPasswordField()->setString(c.password);
        ASSERT_TRUE(eng::ui::simulateClick(
            NodeHelper::find<eng::ui::Widget>(dialog_->getRootWidget(), "Button_confirm")));
        EXPECT_EQ(ToastUI::getInstance()->getShownText(), "fill in both fields");
        EXPECT_TRUE(sentPackets().empty());
    }
}

TEST_F(PointsExchangeTest, TheConfirmButtonSendsTheIdTheAccountAndTheUppercaseDigest) {
    dialog_->getNameField()->setString("zhang");
    dialog_->getPasswordField()->setString("abc");
    dialog_->onConfirm();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1611);
    const auto& body = sent[0]->Body<CSProto::CMD_SHANXI_POINTS_EXCHANGECS>();
    EXPECT_EQ(std::string(body.dialogText.data), "partner-7");
    // Lengths count the terminating zero: "partner-7" has 9 characters and gives 10, and the 32
    // hex digits of the digest give 33.
    EXPECT_EQ(body.dialogText.len, 10);
    EXPECT_EQ(std::string(body.account.data), "zhang");
    EXPECT_EQ(body.passwordDigest.len, 33);
    EXPECT_EQ(std::string(body.passwordDigest.data), "90DAD17FCFF9DC007EECF3757E79146E");
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "");
}

TEST_F(PointsExchangeTest, TypedPasswordsShowAsDotsAndTheFormFollowsTheKeyboard) {
    eng::ui::TextField* password = dialog_->getPasswordField();
    dialog_->setPosition(eng::Vec2(320, 480));
    const float fieldY = password->convertToWorldSpace(eng::Vec2(0, 0)).y;
    // The keyboard height is worked back from the wanted move. The form rises by height + 8 -
    // fieldY, which is fieldY + 100 - 8 + 8 - fieldY = 100, so it goes from 480 to 580 and the
    // field ends 8 units above the keyboard.
    DM::DeviceManager::getInstance()->setIMEHeight(static_cast<int>(fieldY + 100 - 8));
    ASSERT_TRUE(password->attachWithIME());
    password->insertText("abc");
    runSeconds(0.2);
    EXPECT_FLOAT_EQ(dialog_->getPositionY(), 580);
    auto* shown =
        dynamic_cast<RichTextUI*>(NodeHelper::GetChildByNameRecursion(dialog_->getRootWidget(), "cellPwd"));
    ASSERT_NE(shown, nullptr);
    // Joins the text items of the rich text that stands in for the field. The typed letters must
    // not appear in it, while the three UTF-8 bytes looked for below are one dot.
    std::string visible;
    for (RichItem* item : shown->getElements())
        if (auto* text = dynamic_cast<RichItemText*>(item)) visible += text->getText();
    EXPECT_EQ(visible.find("abc"), std::string::npos);
    EXPECT_NE(visible.find("\xE2\x97\x8F"), std::string::npos);
    password->detachWithIME();
    runSeconds(0.2);
    EXPECT_FLOAT_EQ(dialog_->getPositionY(), 480);
    // DeviceManager is a singleton and keeps its value after the test, so the height goes back to
    // 0 for the tests that follow.
    DM::DeviceManager::getInstance()->setIMEHeight(0);
}

// The same packet is sent twice with a different result: 3 leaves the form where it is, 0 takes it
// away and hides the parent. No confirm comes first, so the form takes an answer it has not asked
// for.
TEST_F(PointsExchangeTest, OnlyASuccessfulAnswerRemovesTheFormAndClosesItsDialog) {
    CSProto::packs answer{};
    answer.cmd = 1611;
    answer.Body<CSProto::CMD_SHANXI_POINTS_EXCHANGESC>().result = 3;
    inject(answer);
    EXPECT_EQ(dialog_->getParent(), opener_);
    answer.Body<CSProto::CMD_SHANXI_POINTS_EXCHANGESC>().result = 0;
    inject(answer);
    runFrames(2);
    EXPECT_EQ(opener_->getChildByName("SXScoreUnion"), nullptr);
    EXPECT_FALSE(opener_->isVisible());
}

// Opens RewardUI without its animation and with one title format, so a task titled "t1" is shown
// as "task t1". Opening already sends a page request, which a test must read or drain before it
// counts its own packets.
class TaskDialogTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        eng::FileUtils::getInstance().addSearchPath(HC_RES_DIR "/", false);
        writeTexts("rewardui_title,\"task %s\"\n");
        scene_ = runScene();
        dialog_ = RewardUI::create();
        ASSERT_NE(dialog_, nullptr);
        dialog_->setSwitchAnimType(UIBase::kNone);
        scene_->addChild(dialog_, 100);
        dialog_->open();
        runFrames(2);
    }
    // Builds one page of the task list from (id, state) pairs. Progress is fixed at 4 of 10 and
    // the reward is 100 times the id, so task 5 pays 500. The repeats flag goes to each task of
    // the page.
    static CSProto::packs page(std::initializer_list<std::pair<int16_t, uint8_t>> tasks, uint8_t repeats = 0,
                               int16_t number = 1, int16_t pages = 1) {
        CSProto::packs p{};
        p.cmd = 500;
        auto& body = p.Body<CSProto::CMD_TASK_LISTSC>();
        body.paging.page = number;
        body.paging.pageCount = pages;
        for (auto [id, state] : tasks) {
            auto& t = body.tasks.items[body.tasks.count++];
            t.taskId = id;
            t.state = state;
            t.progress = 4;
            t.needed = 10;
            t.reward = 100 * id;
            t.repeats = repeats;
            t.title.Assign("t" + std::to_string(id));
        }
        return p;
    }
    static bool claim(eng::Node* cell) {
        return eng::ui::simulateClick(NodeHelper::find<eng::ui::Widget>(cell, "Button_reward"));
    }
    eng::Scene* scene_ = nullptr;
    RewardUI* dialog_ = nullptr;
};

// Page 1 brings six tasks and announces three pages. Three scrolls then ask for page 2, page 3 and
// nothing, and each answer adds one task, which makes 6 + 1 + 1 = 8 items.
TEST_F(TaskDialogTest, OpeningAsksForPage1AndScrollingForTheNextUpToThePageCount) {
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 500);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_TASK_LISTCS>().page, 1);
    inject(page({{1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 1}, {6, 1}}, 0, 1, 3));
    std::vector<int> asked;
    for (int i = 0; i < 3; ++i) {
        // Going to the top first makes the jump to the bottom a real scroll, also when the list
        // already stood at its end.
        dialog_->getList()->jumpToTop();
        dialog_->getList()->jumpToBottom();
        for (auto& p : sentPackets()) {
            asked.push_back(p->Body<CSProto::CMD_TASK_LISTCS>().page);
            inject(page({{int16_t(10 + i), 1}}, 0, p->Body<CSProto::CMD_TASK_LISTCS>().page, 3));
        }
    }
    EXPECT_EQ(asked, (std::vector<int>{2, 3}));
    EXPECT_EQ(dialog_->getList()->getItems().size(), 8u);
    eng::Node* cell = dialog_->findCell(1);
    ASSERT_NE(cell, nullptr);
    auto* title = NodeHelper::find<eng::ui::Text>(cell, "Label_title");
    EXPECT_EQ(title->getString(), "task t1");
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(cell, "Label_pb")->getString(), "4/10");
}

TEST_F(TaskDialogTest, ARewardIsAskedForOnlyWhileTheTaskWaitsWithState2) {
    sentPackets();
    inject(page({{1, 1}, {2, 2}, {3, 3}}));
    int starts = 0;
    dialog_->setOnStartGetRewardCallback([&] { ++starts; });
    for (int id : {1, 3}) {
        // Its button is hidden; pressed anyway, it sends nothing.
        eng::Node* button = NodeHelper::GetChildByNameRecursion(dialog_->findCell(id), "Button_reward");
        EXPECT_FALSE(button->isVisible());
        // simulateClick would refuse a hidden button, so the touch's end is run on the widget
        // directly. What stops the request is then the task's state, not the button's visibility.
        dynamic_cast<eng::ui::Widget*>(button)->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    }
    EXPECT_TRUE(sentPackets().empty());
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(claim(dialog_->findCell(2)));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 501);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_GET_TASK_AWARDCS>().taskId, 2);
    EXPECT_EQ(starts, 1);
}

TEST_F(TaskDialogTest, APaidTaskIsCollectedOrStartsAgainWhenItRepeatsAndItsRewardFlies) {
    std::vector<std::pair<eng::Node*, long long>> rewards;
    dialog_->setOnRewardCallback(
        [&](eng::Node* from, long long coins) { rewards.emplace_back(from, coins); });
    inject(page({{2, 2}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}}, 0, 1, 2));
    // Page 2 has to be asked for by scrolling before it is injected, since an answer without a
    // request would not be taken.
    dialog_->getList()->jumpToTop();
    dialog_->getList()->jumpToBottom();  // page 2
    inject(page({{5, 2}}, 1, 2, 2));
    // Claimed (their buttons pressed wherever the list is scrolled).
    for (int id : {2, 5}) {
        auto* button = NodeHelper::find<eng::ui::Widget>(dialog_->findCell(id), "Button_reward");
        ASSERT_NE(button, nullptr) << id;
        button->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    }
    // Task 2 does not repeat and becomes collected. Task 5 came with repeats 1 and goes back to
    // working with its progress at 0. Task 9 has no cell, so three answers give two rewards.
    CSProto::packs paid{};
    paid.cmd = 501;
    for (int16_t id : {2, 5, 9}) {  // 9: no such cell, nor a claim of it
        paid.Body<CSProto::CMD_GET_TASK_AWARDSC>().taskId = id;
        inject(paid);
    }
    EXPECT_EQ(RewardUI::recordOf(dialog_->findCell(2))->state, RewardUI::kStateCollected);
    EXPECT_EQ(RewardUI::recordOf(dialog_->findCell(5))->state, RewardUI::kStateWorking);
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(dialog_->findCell(5), "Label_pb")->getString(), "0/10");
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0].first, dialog_->findCell(2));
    EXPECT_EQ(rewards[0].second, 200);
    EXPECT_EQ(rewards[1].second, 500);
    // Hidden: answers are dropped.
    dialog_->UIBase::setVisible(false);
    inject(page({{7, 2}}));
    EXPECT_EQ(dialog_->findCell(7), nullptr);
}

// With a goal of 0 or less there is nothing to divide by: progress above 0 counts as full,
// anything else as empty. With a real goal the share is not capped, so 20 of 10 gives 200.
TEST_F(TaskDialogTest, AGoalOfZeroShowsAnEmptyOrFullBar) {
    struct Case {
        int progress, goal;
        float percent;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{3, 0, 100}, Case{-1, -5, 0}, Case{5, 10, 50}, Case{20, 10, 200}})
        EXPECT_FLOAT_EQ(RewardUI::barPercent(c.progress, c.goal), c.percent) << c.progress << "/" << c.goal;
}

}  // namespace
