// The number and fade actions on the fake clock: counts and their unit display, the shortened
// bitmap-font numbers, rolling down, fading a whole tree and moving a loading bar.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "ui/CustomActions.h"

namespace {

// Labels and bars are put on a running scene, given an action and moved on by fixed frame lengths,
// so the value at a chosen moment can be worked out exactly. Formatting is tested without a scene
// by calling the text functions directly. The unit texts are set before each test because
// shortened numbers are written with them.
class NumberActionsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        texts("number_uint_w,\"万\"\nnumber_uint_y,\"亿\"\n");
        scene_ = runScene();
    }
    eng::Scene* scene_ = nullptr;
};

TEST_F(NumberActionsTest, ACountReachesHalfWayInHalfTheTime) {
    auto* label = eng::ui::Text::create("1000", "", 20);
    scene_->addChild(label);
    label->runAction(ScrollNumberTo::create(2, 3000));
    // Half of two seconds covers half of the 2000 to go: 1000 + 1000 = 2000. The next run passes
    // the end by a quarter second and must stop at 3000.
    runSeconds(1, 0.25f);
    EXPECT_EQ(label->getString(), "2000");
    runSeconds(1.25, 0.25f);
    EXPECT_EQ(label->getString(), "3000");
}

TEST_F(NumberActionsTest, TheUnitShowsOnlyAboveItsDivisorAndBadFormatsShowThePlainNumber) {
    ScrollNumberTo* count = ScrollNumberTo::create(1, 0, "%lld");
    count->setUnit(10000, "%.4f万");
    // A value equal to the divisor stays plain; 10001 / 10000 gives 1.0001.
    EXPECT_EQ(count->textFor(10000), "10000");
    EXPECT_EQ(count->textFor(10001), "1.0001万");
    // A format that does not take one number is not used, and the plain number is shown.
    ScrollNumberTo* bad = ScrollNumberTo::create(1, 0, "%s%s");
    EXPECT_EQ(bad->textFor(42), "42");
    EXPECT_EQ(ScrollNumberTo::create(1, 0, "金币%lld")->textFor(-5), "金币-5");
}

TEST_F(NumberActionsTest, BitmapNumbersAreShortenedByCuttingDigits) {
    struct Case {
        long long value;
        int maxDigits;
        const char* text;
    };
    // The point and the unit use up places too: 1234567 is 123.4567 ten thousands, and six places
    // leave 123.4, cut and not rounded to 123.5. For 12345678 and six, no decimal fits and the
    // point goes as well.
    for (const Case& c :
         {Case{123456789, 6, "1.234亿"}, Case{1234567, 6, "123.4万"}, Case{123456, 6, "123456"},
          Case{12345678, 7, "1234.5万"}, Case{12345678, 6, "1234万"}, Case{99, 0, "99"}}) {
        EXPECT_EQ(NumberChangeAction::shortened(c.value, c.maxDigits), c.text) << c.value;
    }
}

TEST_F(NumberActionsTest, ARollStartsFromTheLabelsUnitsAndCountingDownJumpsUnlessAllowed) {
    auto* label = eng::ui::TextBMFont::create("1.5万", "");
    scene_->addChild(label);
    // The label's 1.5 with its unit is read as 15000, so halfway to 25000 is 20000, followed by
    // the suffix.
    label->runAction(NumberChangeAction::create(1, 25000, "!", 0, false));
    runSeconds(0.5, 0.25f);
    EXPECT_EQ(label->getString(), "20000!");
    auto* down = eng::ui::TextBMFont::create("500", "");
    scene_->addChild(down);
    down->runAction(NumberChangeAction::create(4, 100, "", 0, false));
    runFrames(1, 0.25f);
    EXPECT_EQ(down->getString(), "100");
    auto* rolling = eng::ui::TextBMFont::create("500", "");
    scene_->addChild(rolling);
    // With the last argument true the number may roll down: after two of four seconds, 500 - 200 =
    // 300.
    NumberChangeAction* roll = NumberChangeAction::create(4, 100, "", 0, true);
    rolling->runAction(roll);
    runSeconds(2, 0.25f);
    EXPECT_EQ(rolling->getString(), "300");
    // Ending early does not leave the number midway: the next frame shows the target and the
    // action is finished.
    roll->endAction();
    runFrames(1, 0.25f);
    EXPECT_EQ(rolling->getString(), "100");
    EXPECT_EQ(rolling->getNumberOfRunningActions(), 0u);
}

TEST_F(NumberActionsTest, AFadeTakesTheWholeTreeDownTogetherAndItsReverseBringsItBack) {
    auto* panel = eng::Node::create();
    auto* label = eng::ui::Text::create("x", "", 20);
    auto* deep = eng::Node::create();
    panel->addChild(label);
    label->addChild(deep);
    scene_->addChild(panel);
    panel->setOpacity(200);
    // Kept in a RefPtr because reverse() is called after the fade has run out and the node has let
    // it go.
    eng::RefPtr<FadeAllChildrenOut> fade(FadeAllChildrenOut::create(0.5f));
    panel->runAction(fade.get());
    runSeconds(0.25, 0.125f);
    EXPECT_EQ(panel->getOpacity(), 100);
    // The grandchild was never given an opacity, yet it follows the panel's: half of 200.
    EXPECT_EQ(deep->getOpacity(), 100);
    runSeconds(0.5, 0.125f);
    EXPECT_EQ(label->getOpacity(), 0);
    panel->runAction(fade->reverse());
    runSeconds(0.75, 0.125f);
    EXPECT_EQ(deep->getOpacity(), 200);  // back to where the fade-out began
}

TEST_F(NumberActionsTest, ALoadingBarMovesFromItsPercentToTheTarget) {
    auto* bar = eng::ui::LoadingBar::create();
    bar->setPercent(20);
    scene_->addChild(bar);
    bar->runAction(LoadingTo::create(1.f, 60));
    // Half the time covers half the distance: 20 + (60 - 20) / 2 = 40.
    runSeconds(0.5, 0.25f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40);
}

}  // namespace
