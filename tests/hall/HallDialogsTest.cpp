// The points-exchange dialog's send button (both fields needed; the password goes as its uppercase
// MD5) and its answer, and the task dialog's page and reward requests with the state-2 rule.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"
#include "hall/RewardUI.h"
#include "hall/SXScoreUnion.h"
#include "support/LinkCapture.h"

namespace {

class PointsExchangeTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        top_ = eng::Node::create();
        top_->onEnter();
        director()->setNotificationNode(top_);
        scene_ = runScene();
        opener_ = eng::Layer::create();
        scene_->addChild(opener_, 100);
        dialog_ = SXScoreUnion::create("partner-7");
        ASSERT_NE(dialog_, nullptr);
        dialog_->setOpener(opener_);
        scene_->addChild(dialog_, 100);
    }
    eng::Node* top_ = nullptr;
    eng::Scene* scene_ = nullptr;
    eng::Node* opener_ = nullptr;
    SXScoreUnion* dialog_ = nullptr;
};

TEST_F(PointsExchangeTest, AnEmptyFieldShowsTheToastAndSendsNothing) {
    struct Case {
        const char* account;
        const char* password;
    };
    for (const Case& c : {Case{"", "secret"}, Case{"zhang", ""}, Case{"", ""}}) {
        ToastUI::resetForTest();
        ToastUI::getInstance();
        dialog_->getAccountField()->setString(c.account);
        dialog_->getPasswordField()->setString(c.password);
        dialog_->onSend();
        EXPECT_EQ(ToastUI::getInstance()->getShownText(), "fill in both fields");
        EXPECT_TRUE(sentPackets().empty());
    }
}

TEST_F(PointsExchangeTest, TheSendButtonSendsTheTextTheAccountAndTheUppercaseDigest) {
    dialog_->getAccountField()->setString("zhang");
    dialog_->getPasswordField()->setString("abc");
    dialog_->onSend();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1611);
    const auto& body = sent[0]->Body<CSProto::CMD_SHANXI_POINTS_EXCHANGECS>();
    EXPECT_EQ(std::string(body.dialogText.data), "partner-7");
    EXPECT_EQ(body.dialogText.len, 10);
    EXPECT_EQ(std::string(body.account.data), "zhang");
    EXPECT_EQ(body.passwordDigest.len, 33);
    EXPECT_EQ(std::string(body.passwordDigest.data), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "");
}

TEST_F(PointsExchangeTest, OnlyASuccessfulAnswerClosesTheDialogAndItsOpener) {
    CSProto::packs answer{};
    answer.cmd = 1611;
    answer.Body<CSProto::CMD_SHANXI_POINTS_EXCHANGESC>().result = 3;
    inject(answer);
    EXPECT_EQ(dialog_->getParent(), scene_);
    EXPECT_EQ(opener_->getParent(), scene_);
    answer.Body<CSProto::CMD_SHANXI_POINTS_EXCHANGESC>().result = 0;
    const size_t before = dispatcher()->getObserverCount();
    inject(answer);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(dispatcher()->getObserverCount(), before - 1);
}

class TaskDialogTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        scene_ = runScene();
        dialog_ = RewardUI::create();
        scene_->addChild(dialog_, 100);
    }
    static CSProto::packs page(std::initializer_list<std::pair<int16_t, uint8_t>> tasks,
                               uint8_t repeats = 0) {
        CSProto::packs p{};
        p.cmd = 500;
        auto& body = p.Body<CSProto::CMD_TASK_LISTSC>();
        for (auto [id, state] : tasks) {
            auto& t = body.tasks.items[body.tasks.count++];
            t.taskId = id;
            t.state = state;
            t.progress = 4;
            t.reward = 100 * id;
            t.repeats = repeats;
        }
        return p;
    }
    eng::Scene* scene_ = nullptr;
    RewardUI* dialog_ = nullptr;
};

TEST_F(TaskDialogTest, APageIsAskedForByItsNumber) {
    dialog_->requestPage(2);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 500);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_TASK_LISTCS>().page, 2);
}

TEST_F(TaskDialogTest, EveryPageThatComesInIsAppendedToTheList) {
    inject(page({{1, 1}, {2, 2}}));
    inject(page({{3, 3}}));
    ASSERT_EQ(dialog_->getTasks().size(), 3u);
    EXPECT_EQ(dialog_->getTasks()[2].taskId, 3);
}

TEST_F(TaskDialogTest, ARewardIsAskedForOnlyWhileTheTaskWaitsWithState2) {
    inject(page({{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_FALSE(dialog_->requestTaskAward(1));
    EXPECT_FALSE(dialog_->requestTaskAward(3));
    EXPECT_FALSE(dialog_->requestTaskAward(9));  // not listed
    EXPECT_TRUE(sentPackets().empty());
    EXPECT_TRUE(dialog_->requestTaskAward(2));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 501);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_GET_TASK_AWARDCS>().taskId, 2);
}

TEST_F(TaskDialogTest, APaidTaskIsCollectedOrStartsAgainWhenItRepeats) {
    std::vector<int> rewards;
    dialog_->setRewardCallback([&](int coins) { rewards.push_back(coins); });
    inject(page({{2, 2}}));
    inject(page({{5, 2}}, 1));
    CSProto::packs paid{};
    paid.cmd = 501;
    paid.Body<CSProto::CMD_GET_TASK_AWARDSC>().taskId = 2;
    inject(paid);
    paid.Body<CSProto::CMD_GET_TASK_AWARDSC>().taskId = 5;
    inject(paid);
    EXPECT_EQ(dialog_->findTask(2)->state, 3);
    EXPECT_EQ(dialog_->findTask(5)->state, 1);
    EXPECT_EQ(dialog_->findTask(5)->progress, 0);
    EXPECT_EQ(rewards, (std::vector<int>{200, 500}));
    // A collected task asks for nothing more.
    EXPECT_FALSE(dialog_->requestTaskAward(2));
}

}  // namespace
