// The hall's coin flights from the reward dialogs and the lucky draw's hold.
#include "LobbyFixture.h"
#include "engine/ui/Text.h"
#include "lobby/HallScene.h"
#include "ui/NodeHelper.h"
#include "ui/UIBase.h"

namespace {

class HallCoinTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        hall_ = HallScene::create();
        ASSERT_NE(hall_, nullptr);
        director()->runWithScene(hall_);
        runFrames(1, 0.f);
        ASSERT_NE(NodeHelper::GetChildByNameRecursion(hall_, "Image_coinfg"), nullptr);
    }
    // Sprites of a coin flight on the scene.
    size_t flying() const {
        size_t n = 0;
        for (eng::Node* child : hall_->getChildren())
            if (dynamic_cast<eng::Sprite*>(child) && child->getName().empty() &&
                child->getNumberOfRunningActions() > 0)
                ++n;
        return n;
    }
    std::string coinText() { return static_cast<eng::ui::Text*>(hall_->getNode(2))->getString(); }
    HallScene* hall_ = nullptr;
};

TEST_F(HallCoinTest, BarDialogsFlyCoinsOnlyWhileShownAndPopUpGiftsAlways) {
    auto* dialog = eng::ui::Widget::create();
    hall_->addChild(dialog);
    struct Case {
        int tag;
        bool visible;
        bool flies;
    } cases[] = {{HallScene::kCashCowHold, false, false},
                 {HallScene::kCashCowHold, true, true},
                 {HallScene::kOnlineGiftHold, false, true},
                 {HallScene::kConLoginHold, false, true}};
    for (const Case& c : cases) {
        runSeconds(2.0);
        ASSERT_EQ(flying(), 0u);
        dialog->setVisible(c.visible);
        hall_->onGainCoinStart(c.tag);
        hall_->onGainCoinEnd(c.tag, dialog, 10);
        EXPECT_EQ(flying() > 0, c.flies) << c.tag << " " << c.visible;
    }
}

TEST_F(HallCoinTest, TheRatingDialogClosesWithItsEffect) {
    auto* dialog = eng::createRef<UIBase>();
    hall_->addChild(dialog);
    dialog->open();
    runSeconds(1.0);
    ASSERT_TRUE(dialog->isVisible());
    hall_->onGainCoinStart(HallScene::kCommentHold);
    hall_->onGainCoinEnd(HallScene::kCommentHold, dialog, 5);
    runSeconds(2.0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kCommentHold));
}

TEST_F(HallCoinTest, ALostDrawFreesTheLabelAndAWonOneCountsUpAtOnce) {
    DataManager::getInstance()->setCoin(700);
    hall_->onGainCoinStart(HallScene::kLotteryHold);
    EXPECT_FALSE(hall_->needAutoUpdateCoin());
    hall_->onLotteryResult(false);
    EXPECT_TRUE(hall_->needAutoUpdateCoin());

    hall_->onGainCoinStart(HallScene::kLotteryHold);
    DataManager::getInstance()->setCoin(1200);
    hall_->onLotteryResult(true);
    runFrames(2);
    EXPECT_EQ(coinText(), "1200");
    EXPECT_TRUE(hall_->isCoinHeld(HallScene::kLotteryHold));
    DataManager::getInstance()->setCoin(1500);
    hall_->onLotteryEnd(nullptr);
    runSeconds(1.1);
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kLotteryHold));
    EXPECT_EQ(coinText(), "1500");
}

}  // namespace
