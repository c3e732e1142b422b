// The toast layer and the loading lock on the shipped layouts and pictures: the toast's text is
// rich text in its frame, the lock's caption and spinner, and a lock kept across a scene change.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Text.h"
#include "ui/RichText.h"

namespace {

// The tests drive the two shared overlays, the toast and the loading lock, through their
// singletons, with the real layouts and pictures in place. A message or key goes in, the fake
// clock is advanced, and the resulting nodes, sizes and remaining times are read back. The base
// fixture discards both singletons around each test, so nothing shown or locked carries over.
class ToastAndLockTest : public UiFixture {
protected:
    void SetUp() override {
        // The base set-up must come first, because it opens the temporary root into which the
        // resources are then copied.
        UiFixture::SetUp();
        installShippedResources();
    }
};

TEST_F(ToastAndLockTest, AToastIsMarkUpInAFrameAtLeastAsLargeAsItsPicture) {
    ToastUI* toast = ToastUI::getInstance();
    // The tag stands before the first character, so the white passed here is replaced at once and
    // the first element is red.
    toast->addMsg("[c=ff0000]红[em1]\n第二行", eng::Vec2(0, 40), 30, eng::Color3B::WHITE);
    RichTextUI* view = toast->getTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getLocalZOrder(), ToastUI::kTextZOrder);
    ASSERT_EQ(view->getElements().size(), 4u);  // text, emoji, new line, text
    EXPECT_EQ(view->getElements()[0]->getColor(), eng::Color3B(255, 0, 0));
    EXPECT_EQ(view->getElements()[1]->getType(), RichItem::kImage);
    EXPECT_FLOAT_EQ(view->getElements()[1]->getScaleX(), 0.6f);
    EXPECT_EQ(view->getLineHeights().size(), 2u);
    EXPECT_GE(toast->getContentSize().height, view->getContentSize().height + 40);
    const eng::Size win = director()->getWinSize();
    // The toast is centred across the window and starts 30 below its middle; the offset of 40 then
    // lifts it to 10 above.
    EXPECT_EQ(toast->getPosition(),
              eng::Vec2((win.width - toast->getContentSize().width) / 2, win.height / 2 - 30 + 40));
    EXPECT_EQ(toast->getOpacity(), 255);
    // The picture type is set before the message that is to use it.
    toast->setImgType(1);
    toast->addMsg("牌桌", eng::Vec2(0, 0), 30, eng::Color3B::WHITE);
    runSeconds(3.1);
    EXPECT_EQ(toast->getCurrentBackground(), ToastUI::kThreeCardsBackground);
    EXPECT_EQ(toast->getBackgroundSize(), eng::Size(80, 50));
    EXPECT_LE(toast->getTextView()->getContentSize().width, toast->getTextView()->getRealitySize().width);
}

TEST_F(ToastAndLockTest, TheLockShowsItsCaptionSpinsAndKeepsItsKeysAcrossASceneChange) {
    eng::Scene* first = runScene();
    LoadingUI* lock = LoadingUI::GetInstance();
    lock->lock("sendDoBuyMessage", "请稍候", 10000);
    auto* title = NodeHelper::find<eng::ui::Text>(lock, "Label_title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "请稍候");
    eng::Node* flag = NodeHelper::GetChildByNameRecursion(lock, "flag_icon");
    ASSERT_NE(flag, nullptr);
    runSeconds(0.25);
    EXPECT_NE(flag->getRotation(), 0.f);
    EXPECT_EQ(first->getChildByTag(LoadingUI::kTag), lock);

    director()->replaceScene(eng::Scene::create());
    // Twenty seconds is twice the lock's time, so it would have run out had the clock counted
    // while it was off the screen. About 9750 ms are left after the quarter second above.
    runSeconds(20);  // off the screen: the count-down stands still
    ASSERT_TRUE(LoadingUI::hasInstance());
    EXPECT_GT(LoadingUI::GetInstance()->getRemaining("sendDoBuyMessage"), 9000);
    // Locking a second key is what puts the lock on the new scene and lets the first key's time
    // run again.
    LoadingUI::GetInstance()->lock("other", "", 1000);
    eng::Scene* second = director()->getRunningScene();
    EXPECT_EQ(second->getChildByTag(LoadingUI::kTag), LoadingUI::GetInstance());
    // After 9.5 s the second key's 1000 ms are long over, but the first has about a quarter second
    // left; the next half second uses that up and the lock goes away.
    runSeconds(9.5, 0.25f);
    EXPECT_TRUE(LoadingUI::hasInstance());  // the first key still has time
    runSeconds(0.5, 0.25f);
    EXPECT_FALSE(LoadingUI::hasInstance());
}

TEST_F(ToastAndLockTest, AnAnchorBringsTheSpinnerLevelWithItsMiddleAndTheCaptionAlong) {
    eng::Scene* scene = runScene();
    eng::Node* anchor = eng::Node::create();
    anchor->setContentSize(eng::Size(100, 60));
    anchor->setPosition(eng::Vec2(50, 200));
    scene->addChild(anchor);
    LoadingUI* lock = LoadingUI::GetInstance();
    lock->lock("a", "", 10000);
    eng::Node* flag = NodeHelper::GetChildByNameRecursion(lock, "flag_icon");
    eng::Node* title = NodeHelper::GetChildByNameRecursion(lock, "Label_title");
    // The gap is taken before the anchored call moves the spinner, to show that the caption moves
    // by the same amount.
    const float gap = flag->getPositionY() - title->getPositionY();
    lock->lock("a", "", 10000, anchor);
    // The anchor's bottom is at 200 and it is 60 high, so its middle is at 230.
    EXPECT_FLOAT_EQ(flag->convertToWorldSpace(eng::Vec2(0, 0)).y, 230);
    EXPECT_FLOAT_EQ(flag->getPositionY() - title->getPositionY(), gap);
    // Locking a key again adds to its time: 10000 + 10000, with no frame run between the calls to
    // take anything off.
    EXPECT_EQ(lock->getRemaining("a"), 20000);
}

}  // namespace
