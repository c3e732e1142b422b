// Check boxes, sliders, loading bars and progress timers: selection events, percent from touches,
// shown parts, and the progress actions driving bars and timers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/Actions.h"
#include "engine/ProgressTimer.h"
#include "engine/Touch.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"

namespace eng::test {
namespace {

using ui::CheckBox;
using ui::LoadingBar;
using ui::Slider;

class ControlsTest : public UiFixture {};

TEST_F(ControlsTest, ReleasingACheckBoxTogglesItAfterTheTouchCallbacks) {
    writeFile("box.png", pngBytes(40, 40));
    writeFile("cross.png", pngBytes(30, 30));
    CheckBox* box = CheckBox::create("box.png", "cross.png");
    ASSERT_NE(box, nullptr);
    box->setPosition(Vec2(100, 100));
    scene_->addChild(box);
    // The box takes its size from the 40x40 background, not from the 30x30 cross.
    EXPECT_EQ(box->getContentSize(), Size(40, 40));
    std::vector<std::string> log;
    record(box, log);
    box->addEventListener([&log](Ref* s, CheckBox::EventType t) {
        log.push_back(t == CheckBox::EventType::SELECTED ? "selected" : "unselected");
        // The state must already be flipped when the event fires, so a listener can read
        // isSelected() instead of tracking the event type.
        EXPECT_EQ(static_cast<CheckBox*>(s)->isSelected(), t == CheckBox::EventType::SELECTED);
    });
    TouchInjector::tap(Vec2(100, 100));
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->getRendererFrontCross()->isVisible());
    TouchInjector::tap(Vec2(100, 100));
    EXPECT_FALSE(box->isSelected());
    // A tap gives the touch callbacks first, then the click, and the selection event last, so a
    // click handler runs before the event listener hears of the change.
    EXPECT_EQ(log,
              (std::vector<std::string>{"B", "E", "click", "selected", "B", "E", "click", "unselected"}));
    log.clear();
    // Selecting from code changes the state silently: the log is still empty when it is checked
    // after the missed tap.
    box->setSelected(true);
    TouchInjector::tap(Vec2(300, 300));  // missed
    EXPECT_TRUE(log.empty());
    box->setEnabled(false);
    // This tap would hit the box, but a disabled box neither calls back nor toggles, so the
    // selection made above stays.
    TouchInjector::tap(Vec2(100, 100));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(box->isSelected());
}

TEST_F(ControlsTest, SliderPercentFollowsTheTouchAcrossTheBar) {
    writeFile("bar.png", pngBytes(200, 20));
    Slider* s = Slider::create("bar.png", "ball.png");
    ASSERT_NE(s, nullptr);
    // With a zero anchor the 200 wide bar covers x from 100 to 300, so a touch at x stands for (x
    // - 100) / 200 of it.
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(Vec2(100, 100));
    scene_->addChild(s);
    std::vector<std::string> log;
    s->addEventListener([&log](Ref* sender, Slider::EventType t) {
        // Indexed by the event's numeric value, so the order here must match the order of
        // Slider::EventType.
        static const char* names[] = {"changed", "down", "up", "cancel"};
        log.push_back(std::string(names[static_cast<int>(t)]) + ":" +
                      std::to_string(static_cast<Slider*>(sender)->getPercent()));
    });
    TouchInjector::began(0, Vec2(150, 110));
    // 251 is 151 into the bar, which is 75.5 percent; the percent is a whole number and the
    // fraction is dropped, giving 75.
    TouchInjector::moved(0, Vec2(251, 110));
    TouchInjector::moved(0, Vec2(500, 110));  // past the end
    TouchInjector::ended(0, Vec2(500, 110));
    // Pressing reports "down" and then "changed", both with the new percent, so the value is
    // updated before either event is sent. The lift adds just "up", with no further change.
    EXPECT_EQ(log,
              (std::vector<std::string>{"down:25", "changed:25", "changed:75", "changed:100", "up:100"}));
    // The ball position is measured inside the slider, so the far end is the bar's width, 200, and
    // not the scene's 300.
    EXPECT_EQ(s->getBallPositionX(), 200.f);
    s->setPercent(-5);
    EXPECT_EQ(s->getPercent(), 0);
    // The maximum replaces 100 as the upper bound for later calls, so 30 is cut to 10.
    s->setMaxPercent(10);
    s->setPercent(30);
    EXPECT_EQ(s->getPercent(), 10);
}

TEST_F(ControlsTest, LoadingBarShowsItsPercentFromEitherSide) {
    writeFile("bar.png", pngBytes(200, 20));
    LoadingBar* bar = LoadingBar::create("bar.png", 25.f);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    // 25 percent of the 200 wide bar is 50, measured from the left edge by default.
    EXPECT_EQ(bar->getShownRect(), Rect(0, 0, 50, 20));
    bar->setDirection(LoadingBar::Direction::RIGHT);
    // Filling from the right keeps the same width and moves the origin to 200 - 50 = 150. The
    // percent need not be set again after the direction changes.
    EXPECT_EQ(bar->getShownRect(), Rect(150, 0, 50, 20));
    bar->setPercent(140);
    EXPECT_EQ(bar->getPercent(), 100.f);
    bar->setPercent(-1);
    EXPECT_EQ(bar->getPercent(), 0.f);
}

TEST_F(ControlsTest, ProgressActionsDriveBarsAndTimers) {
    writeFile("bar.png", pngBytes(200, 20));
    LoadingBar* bar = LoadingBar::create("bar.png", 0.f);
    scene_->addChild(bar);
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("bar.png"));
    ASSERT_NE(timer, nullptr);
    scene_->addChild(timer);
    // The same family of actions drives two different types: ProgressTo starts from the bar's
    // present percent, 0, while ProgressFromTo brings its own starting value, 100.
    bar->runAction(ProgressTo::create(1.f, 50.f));
    timer->runAction(ProgressFromTo::create(1.f, 100.f, 0.f));
    // Slightly longer than the one second actions, so both have reached their end values despite
    // rounding in the frame times.
    runSeconds(1.1);
    EXPECT_FLOAT_EQ(bar->getPercent(), 50.f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0.f);
}

TEST_F(ControlsTest, BarTimerShowsTheSpanFromItsMidpointAlongItsRate) {
    writeFile("energy.png", pngBytes(20, 100));
    ProgressTimer* t = ProgressTimer::create(Sprite::create("energy.png"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(20, 100));
    t->setType(ProgressTimer::Type::BAR);
    t->setPercentage(40);
    // A rate of 1 shrinks that axis to the percentage and a rate of 0 leaves it full. The midpoint
    // then decides where the shown part sits: its origin is midpoint * (size - shown size). At 40
    // percent of the 20x100 picture, the midpoint (0, 1) with rate (0, 1) gives height 40 and y =
    // 1 * (100 - 40) = 60; the centre with rate (1, 1) gives 8x40 at (6, 30).
    struct Case {
        Vec2 midpoint, rate;
        Rect shown;
    };
    for (const Case& c : std::vector<Case>{
             {{0, 0}, {0, 1}, Rect(0, 0, 20, 40)},        // fills from the bottom up
             {{0, 1}, {0, 1}, Rect(0, 60, 20, 40)},       // from the top down
             {{1, 0}, {1, 0}, Rect(12, 0, 8, 100)},       // from the right
             {{0.5f, 0.5f}, {1, 1}, Rect(6, 30, 8, 40)},  // from the middle out
         }) {
        // The percentage stays at 40 throughout; the shown part has to follow from the midpoint
        // and rate alone.
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        Rect r = t->getBarRect();
        EXPECT_NEAR(r.origin.x, c.shown.origin.x, 1e-4);
        EXPECT_NEAR(r.origin.y, c.shown.origin.y, 1e-4);
        EXPECT_NEAR(r.size.width, c.shown.size.width, 1e-4);
        EXPECT_NEAR(r.size.height, c.shown.size.height, 1e-4);
    }
    t->setPercentage(150);
    EXPECT_EQ(t->getPercentage(), 100.f);
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

}  // namespace
}  // namespace eng::test
