// The hall's pop-ups of its queue: the login-streak gift (only while today's gift is not dealt
// with, at z-order 102 with the coin callbacks), the limited sale and the announcement, each letting
// the queue move on when it closes, the prize panel on entering, and the gift marked dealt with
// when the hall is left.
#include "LobbyFixture.h"
#include "core/ProcessSettings.h"
#include "lobby/HallScene.h"
#include "lobby/RecordingHallDialog.h"
#include "ui/NodeHelper.h"

namespace {

// Pushes pop-up names into the shared hall queue and checks which dialog the running hall opens,
// at which z-order and in what order. The dialogs write their names to a static record, which is
// emptied before and after each case so that none sees another's openings. A pop-up that is open
// holds back the next one until it closes.
class HallPopupsTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        RecordingHallDialog::openings().clear();
        hall_ = HallScene::create();
        ASSERT_NE(hall_, nullptr);
        director()->runWithScene(hall_);
        runFrames(1, 0.f);
    }
    void TearDown() override {
        RecordingHallDialog::openings().clear();
        LobbyFixture::TearDown();
    }
    HallScene* hall_ = nullptr;
};

TEST_F(HallPopupsTest, TheStreakGiftPopsUpOnlyWhileNotDealtWithAndHoldsTheQueueUntilClosed) {
    auto* queue = HallEventTriggerManager::getInstance();
    DataManager* player = DataManager::getInstance();
    // True means today's gift is dealt with, so the event opens nothing. It must not block the
    // queue either, or the second push below could not open the gift.
    player->setAwardConLoginGift(true);
    queue->PushHallEvent("openConLoginGiftUI");
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(hall_, "Panel_conloginRoot"), nullptr);

    player->setAwardConLoginGift(false);
    queue->PushHallEvent("openConLoginGiftUI");
    // Looked up with no frame in between: with the queue free, the push opens the dialog at once.
    auto* gift = dynamic_cast<RecordingHallDialog*>(hall_->getChildByName("Panel_conloginRoot"));
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getLocalZOrder(), 102);
    EXPECT_EQ(gift->getSwitchAnimType(), UIBase::kNone);
    EXPECT_TRUE(gift->isVisible());
    // Both callbacks have to be there: one starts the hold on the coin label, the other ends it.
    EXPECT_TRUE(gift->getCoinCallbacks().start && gift->getCoinCallbacks().end);
    queue->PushHallEvent("openLimitedSaleUI");  // waits behind the gift
    EXPECT_EQ(hall_->getChildByName("Panel_lSUI"), nullptr);
    gift->close();
    // The queue moves on in the frames after the close, so the sale is looked for only then.
    runFrames(2, 0.f);
    auto* sale = dynamic_cast<RecordingHallDialog*>(hall_->getChildByName("Panel_lSUI"));
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->getLocalZOrder(), 100);
    EXPECT_EQ(RecordingHallDialog::openings(),
              (std::vector<std::string>{"Panel_conloginRoot", "Panel_lSUI"}));
}

TEST_F(HallPopupsTest, TheAnnouncementOpensAtItsZOrderAndClearsItsFlag) {
    auto* queue = HallEventTriggerManager::getInstance();
    DataManager* player = DataManager::getInstance();
    player->setNeedShowNotice(true);
    queue->PushHallEvent("openAnnouncementUI");
    eng::Node* notice = hall_->getChildByName("NoticeUi");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getLocalZOrder(), 105);
    // Opening the announcement uses the flag up, so it is not due a second time.
    EXPECT_FALSE(player->getNeedShowNotice());
    EXPECT_EQ(RecordingHallDialog::openings(), (std::vector<std::string>{"NoticeUi"}));
}

TEST_F(HallPopupsTest, LeavingTheHallMarksTheGiftDealtWithAndEnteringOpensThePrizePanel) {
    DataManager* player = DataManager::getInstance();
    player->setAwardConLoginGift(false);
    // A pushed scene covers the hall without destroying it. hall_ stays valid, and popScene()
    // below enters the same hall again.
    director()->pushScene(eng::Scene::create());
    runFrames(1, 0.f);
    EXPECT_TRUE(player->isAwardConLoginGift());
    const int build = BuildGameUiType, current = CurrentGameUiType;
    // These globals and the permission are set before popScene(), because the prize panel is
    // opened as the hall is entered.
    BuildGameUiType = 5;
    CurrentGameUiType = 0;
    player->setHallPrizePanelAllowed(true);
    director()->popScene();
    runFrames(1, 0.f);
    eng::Node* prize = hall_->getChildByName("HallPrizePanel");
    ASSERT_NE(prize, nullptr);
    EXPECT_EQ(prize->getLocalZOrder(), 106);
    EXPECT_TRUE(prize->isVisible());
    BuildGameUiType = build;
    CurrentGameUiType = current;
}

}  // namespace
