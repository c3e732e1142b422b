// The hall's coin flights from the reward dialogs and the lucky draw's hold.
#include <limits>

#include "LobbyFixture.h"
#include "engine/ui/Text.h"
#include "lobby/HallScene.h"
#include "lobby/RecordingHallDialog.h"
#include "ui/NodeHelper.h"
#include "ui/UIBase.h"

namespace {

// Drives the hall's coin holds: a start call holds the coin label for one source, and the end call
// plays the effect and frees that source's hold once it is over. The label follows the player's
// coins by itself only while nothing holds it. Tests call the hall directly with a hold number or
// go through the callbacks the hall gave to a dialog. Both work on the same set of holds, so
// timings are traced from each start.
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
        // Counts only direct children that are unnamed sprites with an action running, so named or
        // resting pictures of the scene are left out.
        size_t n = 0;
        for (eng::Node* child : hall_->getChildren())
            if (dynamic_cast<eng::Sprite*>(child) && child->getName().empty() &&
                child->getNumberOfRunningActions() > 0)
                ++n;
        return n;
    }
    // A bar button's dialog, opened by a tap (a recording dialog keeping the callbacks the hall gave it).
    RecordingHallDialog* openFromBar(const char* button, const char* panel) {
        // The result is null if the button is absent or if the panel's dialog is not a recording
        // one. Callers check it before they use the callbacks.
        auto* widget = NodeHelper::find<eng::ui::Widget>(hall_->getRootWidget(), button);
        if (!widget) return nullptr;
        widget->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
        widget->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
        runFrames(1);
        return dynamic_cast<RecordingHallDialog*>(hall_->getSubUi().findDialog(panel));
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
        // Lets the flight of the case before end, so that sprites seen after the calls belong to
        // this case.
        runSeconds(2.0);
        ASSERT_EQ(flying(), 0u);
        dialog->setVisible(c.visible);
        hall_->onGainCoinStart(c.tag);
        // With the dialog hidden the cash cow's coins do not fly, while the online and streak
        // gifts fly from a hidden dialog just the same.
        hall_->onGainCoinEnd(c.tag, dialog, 10);
        EXPECT_EQ(flying() > 0, c.flies) << c.tag << " " << c.visible;
    }
}

TEST_F(HallCoinTest, TheRatingDialogClosesWithItsEffect) {
    auto* dialog = eng::createRef<UIBase>();
    hall_->addChild(dialog);
    dialog->open();
    runSeconds(1.0);
    // The dialog must be seen open first, or its being hidden at the end would say nothing about
    // the effect closing it.
    ASSERT_TRUE(dialog->isVisible());
    hall_->onGainCoinStart(HallScene::kCommentHold);
    hall_->onGainCoinEnd(HallScene::kCommentHold, dialog, 5);
    runSeconds(2.0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kCommentHold));
}

// A lost draw ends the hold within the result call. A won one shows the new total of 1200 within
// two frames but keeps the hold, and only lotteryEnd starts the effect that frees it. The coins
// set to 1500 meanwhile appear once the hold is gone.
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

// Counted from the tasks' start: the tree starts at 5.0 s and is freed by 6.1 s, the tasks' hold
// is still there at 9.8 s and is gone at 10.1 s. Each hold has its own clock, so ending one
// neither frees nor extends the other.
TEST_F(HallCoinTest, TheDialogsCallbacksHoldTheLabelUntilTheirEffectEndsOrTenSecondsPass) {
    DataManager::getInstance()->setCoin(500);
    RecordingHallDialog* tree = openFromBar("Button_moneymaker", "Panel_cashcow");
    RecordingHallDialog* tasks = openFromBar("Button_reward", "Panel_reward");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tasks, nullptr);
    const GainCoinCallbacks treeCalls = tree->getCoinCallbacks();
    const GainCoinCallbacks taskCalls = tasks->getCoinCallbacks();
    ASSERT_TRUE(treeCalls.start && treeCalls.end && taskCalls.start && taskCalls.end);

    taskCalls.start();  // a request that never ends
    runSeconds(5.0);
    treeCalls.start();
    EXPECT_TRUE(hall_->isCoinHeld(HallScene::kRewardHold));
    EXPECT_TRUE(hall_->isCoinHeld(HallScene::kCashCowHold));
    DataManager::getInstance()->setCoin(900);
    treeCalls.end(tree, 400);
    runSeconds(1.1);
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kCashCowHold));
    EXPECT_EQ(coinText(), "900");
    EXPECT_FALSE(hall_->needAutoUpdateCoin());  // the tasks' hold runs on
    runSeconds(3.7);
    EXPECT_TRUE(hall_->isCoinHeld(HallScene::kRewardHold));
    runSeconds(0.3);  // ten seconds after its start
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kRewardHold));
    EXPECT_TRUE(hall_->needAutoUpdateCoin());
}

TEST_F(HallCoinTest, EachPayingDialogGetsItsOwnHoldAndTheOthersNone) {
    struct Case {
        const char* button;
        const char* panel;
        int hold;  // -1: no coin callbacks
    } cases[] = {{"Button_rank", "Panel_rank", HallScene::kRankHold},
                 {"Button_recommend", "Panel_recommend", HallScene::kRecommendHold},
                 {"Button_comment", "Panel_comment", HallScene::kCommentHold},
                 {"Button_mail", "Panel_mail", -1},
                 {"Button_activity", "Panel_activity", -1}};
    // Set before the first tap, because the rank dialog is created when its button is tapped.
    ServiceRegistry::get().hall.createRankUI = []() -> eng::Node* {
        return RecordingHallDialog::create("rank");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        RecordingHallDialog* dialog = openFromBar(c.button, c.panel);
        ASSERT_NE(dialog, nullptr);
        const GainCoinCallbacks calls = dialog->getCoinCallbacks();
        EXPECT_EQ(static_cast<bool>(calls.start), c.hold >= 0);
        // A dialog that pays nothing has empty callbacks, and calling an empty std::function would
        // throw.
        if (!calls.start) continue;
        calls.start();
        EXPECT_TRUE(hall_->isCoinHeld(c.hold));
        calls.end(dialog, 1);
        runSeconds(1.1);
        EXPECT_FALSE(hall_->isCoinHeld(c.hold));
    }
    // The lucky draw: its start, a lost draw frees the label.
    RecordingHallDialog* draw = openFromBar("Button_sweepstakes", "Panel_lottery");
    ASSERT_NE(draw, nullptr);
    const GainCoinCallbacks calls = draw->getCoinCallbacks();
    ASSERT_TRUE(calls.start && calls.lotteryResult && calls.lotteryEnd);
    calls.start();
    EXPECT_TRUE(hall_->isCoinHeld(HallScene::kLotteryHold));
    calls.lotteryResult(false);
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kLotteryHold));
    // The online gift: its dialog made on the first opening, with the gift's hold.
    hall_->getOnlineGift().openDialog();
    auto* gift =
        dynamic_cast<RecordingHallDialog*>(NodeHelper::GetChildByNameRecursion(hall_, "Panel_online_gift"));
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(gift->getCoinCallbacks().start);
    gift->getCoinCallbacks().start();
    EXPECT_TRUE(hall_->isCoinHeld(HallScene::kOnlineGiftHold));
}

// 500 plus the largest long long does not fit in 64 bits, and a wrapped sum would show as a minus
// sign. The label is read at 0.5 s and 1.01 s, while the count is shown, and at 1.11 s, when it is
// back at the real 500.
TEST_F(HallCoinTest, AFullSixtyFourBitGainCountsUpToTheTopWithoutWrapping) {
    DataManager::getInstance()->setCoin(500);
    auto* dialog = eng::ui::Widget::create();
    hall_->addChild(dialog);
    hall_->onGainCoinStart(HallScene::kCashCowHold);
    hall_->onGainCoinEnd(HallScene::kCashCowHold, dialog, std::numeric_limits<long long>::max());
    for (double step : {0.5, 0.51}) {
        runSeconds(step);  // half way, then at the count's end
        EXPECT_EQ(coinText().find('-'), std::string::npos) << coinText();
        EXPECT_NE(coinText(), "500");
    }
    runSeconds(0.1);
    EXPECT_EQ(coinText(), "500");  // the effect over: the player's coins
}

TEST_F(HallCoinTest, ThePrizePanelHoldsNoFlagAndLeavesTheStreakGiftsHoldAlone) {
    const GainCoinCallbacks streak = hall_->coinCallbacksFor("Panel_conloginRoot");
    const GainCoinCallbacks prize = hall_->coinCallbacksFor("HallPrizePanel");
    ASSERT_TRUE(streak.start && prize.start && prize.end);
    prize.start();
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kConLoginHold));
    EXPECT_TRUE(hall_->needAutoUpdateCoin());
    // The streak gift's claim without an answer: its own 10 s fallback frees the label, whatever the
    // prize panel does meanwhile.
    streak.start();
    runSeconds(2);
    prize.start();
    // The prize panel passes no dialog here, so its end callback has to accept null.
    prize.end(nullptr, 10);
    runSeconds(1.1);
    EXPECT_TRUE(hall_->isCoinHeld(HallScene::kConLoginHold));
    runSeconds(7.0);
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kConLoginHold));
}

}  // namespace
