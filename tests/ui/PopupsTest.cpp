// The loading lock's keys and time limits on the frame clock, the toast queue's duplicate and cap
// rules and its timing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "support/EngineFixture.h"
#include "ui/LoadingUI.h"
#include "ui/ToastUI.h"

namespace {

// Frame time of these tests: a whole number of milliseconds, so the count-down is exact.
constexpr float kDt = 0.25f;

// Fixture for both popups. Every test gets a fresh temporary resource tree and reset singletons,
// so a lock or toast left by one test cannot reach the next. Lock times are in milliseconds and
// the clock helpers take seconds, so 10000 matches runSeconds(10).
class PopupsTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/hc_popups_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = std::string(tmpl) + "/";
        std::filesystem::create_directories(dir_ + "res/config");
        std::filesystem::create_directories(dir_ + "w");
        auto& files = eng::FileUtils::getInstance();
        files.resetForTest();
        files.setResourceRoot(dir_ + "res/");
        files.setWritableRoot(dir_ + "w/");
        eng::UserDefault::getInstance().reset();
        // Needs the config directory and resource root from above, since it writes Config.csv
        // there and loads it again. Five is the cap unless a test sets its own.
        setMaxToasts("5");
        LoadingUI::resetForTest();
        ToastUI::resetForTest();
        top_ = eng::Node::create();
        // No running scene enters this node, so it is entered by hand before the director takes it
        // as the parent of the toasts.
        top_->onEnter();
        director()->setNotificationNode(top_);
    }
    // The popups go first, while the engine is still up. The config is reloaded only after the
    // file roots are reset and the directory is deleted, so this test's toast cap does not stay in
    // the GameConfig singleton.
    void TearDown() override {
        LoadingUI::resetForTest();
        ToastUI::resetForTest();
        DataManager::getInstance()->setAccUniqKey("");
        eng::UserDefault::getInstance().reset();
        eng::FileUtils::getInstance().resetForTest();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        GameConfig::getInstance()->reloadCfg();
        EngineFixture::TearDown();
    }
    void setMaxToasts(const std::string& value) {
        // The temporary stream closes at the end of this statement, so the row is on disk before
        // the reload reads it. The purge comes in between so that entries cached before the write
        // cannot answer the reload.
        std::ofstream(dir_ + "res/config/Config.csv", std::ios::binary) << "max_toast_num," << value << "\n";
        eng::FileUtils::getInstance().purgeCachedEntries();
        GameConfig::getInstance()->reloadCfg();
    }
    // Null when the scene has no child with the indicator's tag, which is how the tests see that
    // it is gone.
    static eng::Node* indicatorOn(eng::Scene* scene) { return scene->getChildByTag(LoadingUI::kTag); }
    static void toast(const char* text, int fontSize = 42, float x = 0) {
        ToastUI::getInstance()->addMsg(text, eng::Vec2(x, 0), fontSize, eng::Color3B::WHITE);
    }

    std::string dir_;
    eng::Node* top_ = nullptr;
};

TEST_F(PopupsTest, LockSitsOverTheRunningSceneWithItsTagZOrderAndText) {
    eng::Scene* scene = runScene();
    LoadingUI::GetInstance()->lock("sendDoBuyMessage", "please wait", 10000);
    eng::Node* indicator = indicatorOn(scene);
    ASSERT_NE(indicator, nullptr);
    // The node on the scene is the singleton itself, not a child or wrapper of it.
    EXPECT_EQ(indicator, LoadingUI::GetInstance());
    EXPECT_EQ(indicator->getLocalZOrder(), 110);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(LoadingUI::GetInstance()->getText(), "please wait");
}

TEST_F(PopupsTest, LockingAKeyAgainBeforeTimePassesAddsTheTimes) {
    eng::Scene* scene = runScene();
    LoadingUI::GetInstance()->lock("a", "", 10000);
    LoadingUI::GetInstance()->lock("a", "", 5000);
    // The second lock adds to what is left instead of replacing it: 10000 + 5000 = 15000 ms.
    EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("a"), 15000);
    // 59 frames of 250 ms use up 14750 ms and leave 250, so the lock has to hold here and end with
    // exactly one more frame.
    runSeconds(14.75, kDt);
    EXPECT_NE(indicatorOn(scene), nullptr);
    EXPECT_TRUE(LoadingUI::hasInstance());
    runSeconds(0.25, kDt);
    EXPECT_FALSE(LoadingUI::hasInstance());
    runFrames(2, kDt);  // the removal runs as an action
    EXPECT_EQ(indicatorOn(scene), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The singleton is given up inside unlock(), before a frame runs, but its node leaves the scene
// only in the following frames. Hence the two separate checks.
TEST_F(PopupsTest, UnlockingTheOnlyKeyRemovesTheIndicatorAtOnce) {
    eng::Scene* scene = runScene();
    LoadingUI::GetInstance()->lock("a", "", 10000);
    LoadingUI::GetInstance()->unlock("a");
    EXPECT_FALSE(LoadingUI::hasInstance());
    runFrames(2, kDt);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(PopupsTest, TwoKeysKeepTheIndicatorUntilTheLongerRunsOut) {
    eng::Scene* scene = runScene();
    LoadingUI::GetInstance()->lock("short", "", 10000);
    LoadingUI::GetInstance()->lock("long", "", 20000);
    // At 15 s the short key ran out 5 s ago and the long one has 5 s left.
    runSeconds(15, kDt);
    EXPECT_NE(indicatorOn(scene), nullptr);
    // Unlocking a key that has already run out must not close the indicator while another key
    // still holds it.
    LoadingUI::GetInstance()->unlock("short");
    EXPECT_TRUE(LoadingUI::hasInstance());
    runSeconds(5, kDt);
    EXPECT_FALSE(LoadingUI::hasInstance());
}

TEST_F(PopupsTest, EachFrameCountsDownItsTimeInWholeMilliseconds) {
    runScene();
    LoadingUI::GetInstance()->lock("a", "", 100);
    runFrames(6);  // 6 x 16 ms: 4 ms left
    ASSERT_TRUE(LoadingUI::hasInstance());
    EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("a"), 4);
    // Only 4 ms are left, less than one frame takes, so the lock ends here and does not wait for
    // an exact zero.
    runFrames(1);
    EXPECT_FALSE(LoadingUI::hasInstance());
}

// Neither zero nor a negative time may put a node on the scene, not even for the current frame.
TEST_F(PopupsTest, ALockWithoutTimeNeverShowsTheIndicator) {
    eng::Scene* scene = runScene();
    LoadingUI::GetInstance()->lock("zero", "", 0);
    LoadingUI::GetInstance()->lock("negative", "", -5);
    EXPECT_EQ(indicatorOn(scene), nullptr);
}

TEST_F(PopupsTest, UnlockingAKeyNeverLockedClosesAnIdleIndicator) {
    runScene();
    // GetInstance() supplies an indicator without keys. Unlocking an unknown key leaves it with
    // none, and that closes it just as unlocking the last real key does.
    LoadingUI::GetInstance()->unlock("never");
    EXPECT_FALSE(LoadingUI::hasInstance());
}

TEST_F(PopupsTest, LockingWhileTheOldIndicatorsRemovalIsPendingAddsAFreshOne) {
    eng::Scene* first = runScene();
    LoadingUI::GetInstance()->lock("a", "", 10000);
    LoadingUI::GetInstance()->unlock("a");  // the removal of the old one is still to run
    LoadingUI::GetInstance()->lock("b", "", 10000);
    // No frame has run since the unlock, so the old node may still be a child. The lookup by tag
    // has to find the new one all the same.
    eng::Node* fresh = indicatorOn(first);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh, LoadingUI::GetInstance());
    runFrames(2, kDt);
    EXPECT_EQ(indicatorOn(first), fresh);
    // The pending removal takes the old node only. A count of 2 would mean it stayed, and 0 that
    // the new one went with it.
    EXPECT_EQ(first->getChildrenCount(), 1u);
}

TEST_F(PopupsTest, EqualToastsQueuedBackToBackShowOnceButAnotherFontSizeShowsAgain) {
    toast("first");
    toast("second");
    toast("second");
    toast("second", 30);
    // "first" is on screen and no longer in the queue. The repeated "second" is dropped, which
    // leaves "second" at size 42 and "second" at size 30.
    ASSERT_EQ(ToastUI::getInstance()->getQueue().size(), 2u);
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "first");
    // A toast takes about three seconds. The extra quarter brings the next one safely onto the
    // screen before it is read.
    runSeconds(3.25, kDt);
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "second");
    runSeconds(3, kDt);
    EXPECT_EQ(ToastUI::getInstance()->getCurrentMsg().fontSize, 30);
}

// The cap counts waiting toasts, not the one on screen. With a cap of 3, "4" pushes out "1" and
// "5" pushes out "2", so 3, 4 and 5 remain in order.
TEST_F(PopupsTest, AFullQueueDropsItsOldestWaitingToasts) {
    setMaxToasts("3");
    toast("showing");
    for (const char* t : {"1", "2", "3", "4", "5"}) toast(t);
    std::vector<std::string> waiting;
    for (const auto& m : ToastUI::getInstance()->getQueue()) waiting.push_back(m.text);
    EXPECT_EQ(waiting, (std::vector<std::string>{"3", "4", "5"}));
}

TEST_F(PopupsTest, NoToastShowsWithACapOfZeroOrMinusOne) {
    for (const char* cap : {"0", "-1"}) {
        setMaxToasts(cap);
        toast(cap);
        EXPECT_EQ(ToastUI::getInstance()->getShownText(), "") << cap;
    }
}

// The queue is empty here, so the comparison is with the toast on screen, and it holds even while
// that one fades. Once faded, the shown text is cleared and the same words count as new.
TEST_F(PopupsTest, AToastEqualToTheOneFadingIsDroppedAndShownAgainOnceFaded) {
    toast("hello");
    runSeconds(2.5, kDt);  // fading out
    toast("hello");
    EXPECT_TRUE(ToastUI::getInstance()->getQueue().empty());
    runSeconds(1, kDt);
    EXPECT_EQ(ToastUI::getInstance()->getOpacity(), 0);
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "");
    toast("hello");
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "hello");
}

TEST_F(PopupsTest, ToastsLiveOnTheNotificationNodeAndTakeTheBackgroundTypeOfTheirQueueing) {
    ToastUI* layer = ToastUI::getInstance();
    EXPECT_EQ(layer->getParent(), top_);
    // The type is stored with each toast when it is queued. Setting it to 0 afterwards must not
    // change the toast already showing, and the second toast brings its own type when its turn
    // comes.
    layer->setImgType(1);
    toast("at the table");
    layer->setImgType(0);
    toast("back in the hall");
    EXPECT_EQ(layer->getCurrentMsg().bgType, 1);
    EXPECT_EQ(layer->getCurrentBackground(), ToastUI::kThreeCardsBackground);
    runSeconds(3.25, kDt);
    EXPECT_EQ(layer->getShownText(), "back in the hall");
    EXPECT_EQ(layer->getCurrentBackground(), ToastUI::kDefaultBackground);
}

}  // namespace
