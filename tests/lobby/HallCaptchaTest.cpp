// The hall's captcha pop-up: made only for state 0, once, and its close lets the queue move on.
#include "LobbyFixture.h"
#include "lobby/HallScene.h"
#include "lobby/VerifyCodeUI.h"

namespace {

// Runs a real hall scene against the hall's event queue: events are pushed by name, and the hall
// either opens a pop-up, which holds the queue, or finishes the event at once. The captcha state
// is shared through DataManager and has to be set before its event is pushed.
class HallCaptchaTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        roots_.write("res/publish/VerifyCodeUi.csb", bundled("publish/VerifyCodeUi.csb"));
        hall_ = HallScene::create();
        ASSERT_NE(hall_, nullptr);
        director()->runWithScene(hall_);
        runFrames(1, 0.f);
    }
    HallScene* hall_ = nullptr;
};

TEST_F(HallCaptchaTest, TheCaptchaOpensForStateZeroAndItsCloseLetsTheQueueMoveOn) {
    auto* queue = HallEventTriggerManager::getInstance();
    DataManager::getInstance()->setVerifyCodeState(2);
    queue->PushHallEvent("openVerifyCodeUI");
    EXPECT_EQ(hall_->getChildByName("VerifyCodeUI"), nullptr);
    queue->PushHallEvent("openAnnouncementUI");  // the first one finished at once
    EXPECT_EQ(hall_->getOpenedPopups().back(), "openAnnouncementUI");

    DataManager::getInstance()->setVerifyCodeState(0);
    queue->PushHallEvent("openVerifyCodeUI");
    auto* dialog = dynamic_cast<VerifyCodeUI*>(hall_->getChildByName("VerifyCodeUI"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 106);
    queue->PushHallEvent("openConLoginGiftUI");  // waits behind the captcha
    // The gift event is already pushed, yet the captcha is still the last pop-up opened, so the
    // queue is held.
    EXPECT_EQ(hall_->getOpenedPopups().back(), "openVerifyCodeUI");
    dialog->close();
    // The frames after close() give the dialog time to leave the scene and the queue time to start
    // the waiting event.
    runFrames(2, 0.f);
    EXPECT_EQ(hall_->getChildByName("VerifyCodeUI"), nullptr);
    EXPECT_EQ(hall_->getOpenedPopups().back(), "openConLoginGiftUI");
}

}  // namespace
