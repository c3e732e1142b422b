// The reel strip on the fake clock: its cell layout, where it stops for a list of conditions, the
// minimum travel, one scroll report per passing cell, the spin's lap and the cell blinking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"
#include "ui/Reel.h"

namespace {

using RT = Reel::ReelType;
using Cond = Reel::ReelResult;

// Eight symbols: m = 8 real positions, 11 cells.
const std::vector<RT> kSymbols = {Reel::SEVEN_BLUE, Reel::SEVEN_RED, Reel::AGAIN,         Reel::BELL,
                                  Reel::LYCHEE,     Reel::MELON,     Reel::THREE_KINGDOM, Reel::BELL};

class ReelTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        eng::FileUtils::getInstance().resetForTest();
        eng::FileUtils::getInstance().setResourceRoot(std::string(HC_RES_DIR) + "/");
        scene_ = runScene();
        reel_ = Reel::create();
        ASSERT_NE(reel_, nullptr);
        scene_->addChild(reel_);
        reel_->setSequece(kSymbols);
        reel_->setOnScrollRellCallback([this](Reel*, int index, RT type, bool flag) {
            scrolled_.push_back(index);
            EXPECT_EQ(type, reel_->getSequence()[static_cast<size_t>(index)]);
            EXPECT_FALSE(flag);
        });
        reel_->setOnStopCallback([this](Reel*, const std::vector<RT>& shown) {
            ++stops_;
            shown_ = shown;
        });
    }
    void TearDown() override {
        eng::FileUtils::getInstance().resetForTest();
        EngineFixture::TearDown();
    }
    float h() const { return reel_->getCellHeight(); }
    float y() const { return reel_->getStrip()->getPositionY(); }
    bool moving() const { return reel_->getStrip()->getActionByTag(Reel::kSpinActionTag) != nullptr; }
    bool runToRest() {
        return stepUntil([this] { return !moving(); }, 600);
    }

    eng::Scene* scene_ = nullptr;
    Reel* reel_ = nullptr;
    std::vector<int> scrolled_;
    int stops_ = 0;
    std::vector<RT> shown_;
};

TEST_F(ReelTest, TheStripHoldsTheSymbolsAndTheFirstThreeAgainWithTheFirstAtTheBottom) {
    ASSERT_EQ(reel_->getSequence().size(), 11u);
    EXPECT_EQ(reel_->getSequence()[8], Reel::SEVEN_BLUE);
    EXPECT_EQ(reel_->getSequence()[10], Reel::AGAIN);
    ASSERT_GT(h(), 0.f);
    EXPECT_EQ(reel_->getContentSize().height, 3 * h());
    EXPECT_EQ(reel_->getStrip()->getContentSize().height, 11 * h());
    EXPECT_TRUE(reel_->isClippingEnabled());
    runFrames(1);
    for (int i = 0; i < 11; ++i) {
        eng::Node* cell = reel_->getCell(i);
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_FLOAT_EQ(cell->getPositionY(), i * h()) << i;
        ASSERT_NE(cell->getChildByTag(Reel::kNormalPictureTag), nullptr);
        EXPECT_FALSE(cell->getChildByTag(Reel::kDarkPictureTag)->isVisible());
    }
    // A new sequence replaces the strip.
    reel_->setSequece({Reel::BELL, Reel::MELON, Reel::AGAIN, Reel::LYCHEE});
    EXPECT_EQ(reel_->getStrip()->getChildrenCount(), 7u);
}

TEST_F(ReelTest, StopsOnTheFirstPositionPastTheMinimumTravelThatEveryConditionAllows) {
    struct Case {
        const char* name;
        std::vector<Cond> conditions;
        bool notify;
        int stopIndex;
        std::vector<int> scrolled;
    };
    const std::vector<Case> cases = {
        {"no condition, notify: five cells", {}, true, 5, {2, 3, 4, 5, 6}},
        {"no condition, silent: one cell", {}, false, 1, {2}},
        // A bell in the middle row: index p + 1 is a bell at p = 2 (and 6); from 5 on the first is 6.
        {"bell in the middle", {{Cond::IN_SET, {Reel::BELL}, 1}}, true, 6, {2, 3, 4, 5, 6, 7}},
        // A bell at the bottom but no bell at the top: p = 3 has a melon at p + 2, p = 7 has a red
        // seven (index 9), so the lap wraps at 8 and stops at 7.
        {"bell at the bottom, no melon on top",
         {{Cond::IN_SET, {Reel::BELL}, 0}, {Cond::NOT_IN_SET, {Reel::MELON}, 2}},
         true,
         7,
         {2, 3, 4, 5, 6, 7, 8}},
        // Travel 1 without notify; the first lychee at the bottom from position 1 on is 4.
        {"silent lychee at the bottom", {{Cond::IN_SET, {Reel::LYCHEE}, 0}}, false, 4, {2, 3, 4, 5}},
        // No position has a bell in every row: the minimum travel.
        {"unsatisfiable",
         {{Cond::IN_SET, {Reel::BELL}, 0}, {Cond::IN_SET, {Reel::BELL}, 1}},
         true,
         5,
         {2, 3, 4, 5, 6}},
        // A row outside the window is taken as the nearest row (here the bottom): p = 6.
        {"row below the bottom", {{Cond::IN_SET, {Reel::THREE_KINGDOM}, -3}}, true, 6, {2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        reel_->setSequece(kSymbols);
        scrolled_.clear();
        stops_ = 0;
        reel_->toStop(c.conditions, c.notify);
        EXPECT_TRUE(reel_->isStopped()) << c.name;
        EXPECT_EQ(reel_->getStopIndex(), c.stopIndex) << c.name;
        ASSERT_TRUE(runToRest()) << c.name;
        EXPECT_EQ(scrolled_, c.scrolled) << c.name;
        EXPECT_FLOAT_EQ(y(), -h() * c.stopIndex) << c.name;
        EXPECT_FALSE(reel_->isSpinning()) << c.name;
        const std::vector<RT> expected = {kSymbols[c.stopIndex], kSymbols[(c.stopIndex + 1) % 8],
                                          kSymbols[(c.stopIndex + 2) % 8]};
        EXPECT_EQ(reel_->getStopTypes(), expected) << c.name;
        EXPECT_EQ(stops_, c.notify ? 1 : 0) << c.name;
        if (c.notify) {
            EXPECT_EQ(shown_, expected) << c.name;
        }
    }
}

TEST_F(ReelTest, ALongStopWrapsAtTheEndOfTheLapAndSlowsDownStepByStep) {
    // Three kingdoms at the top row: p + 2 = 6, so p = 4; from 5 on the next is 4 of the next lap.
    std::vector<double> times;
    double now = 0;
    reel_->setOnScrollRellCallback([&](Reel*, int index, RT, bool) {
        scrolled_.push_back(index);
        times.push_back(now);
    });
    reel_->toStop({{Cond::IN_SET, {Reel::THREE_KINGDOM}, 2}}, true);
    EXPECT_EQ(reel_->getStopIndex(), 4);
    ASSERT_TRUE(stepUntil(
        [&] {
            now += kFrameDt;
            return !moving();
        },
        600));
    // Positions 1 to 8, the jump back to 0, then 1 to 4: twelve cells.
    EXPECT_EQ(scrolled_, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5}));
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(shown_, (std::vector<RT>{Reel::LYCHEE, Reel::MELON, Reel::THREE_KINGDOM}));
    // 12 steps of h points at 0.0006 s per point, each later one 0.00002 s per point slower.
    const double total = h() * (12 * 0.0006 + 0.00002 * 66);
    EXPECT_NEAR(times.back(), total, 2 * kFrameDt);
    EXPECT_GT(times[11] - times[10], times[1] - times[0] - kFrameDt);
}

TEST_F(ReelTest, AStopFromBetweenTwoCellsFirstReachesTheNextCellAndCountsIt) {
    reel_->getStrip()->setPositionY(-2.5f * h());
    reel_->toStop({}, false);
    // e = 2, travel 1: the half step to 3 is the whole travel.
    EXPECT_EQ(reel_->getStopIndex(), 3);
    ASSERT_TRUE(runToRest());
    EXPECT_EQ(scrolled_, std::vector<int>{4});
    EXPECT_FLOAT_EQ(y(), -3 * h());
}

TEST_F(ReelTest, SpinningFinishesTheCurrentLapThenRunsLapsForEver) {
    reel_->getStrip()->setPositionY(-5 * h());
    reel_->toReel();
    EXPECT_TRUE(reel_->isSpinning());
    EXPECT_FALSE(reel_->isStopped());
    EXPECT_TRUE(reel_->getStopTypes().empty());
    // One lap is 8 cells of h x 0.0006 s; run a little over two laps.
    runSeconds((3 + 16) * h() * 0.0006 + 0.05);
    std::vector<int> expected = {7, 8, 9};
    for (int lap = 0; lap < 2; ++lap)
        for (int i = 2; i <= 9; ++i) expected.push_back(i);
    ASSERT_GE(scrolled_.size(), expected.size());
    scrolled_.resize(expected.size());
    EXPECT_EQ(scrolled_, expected);
    EXPECT_TRUE(moving());
    // A stop then takes over from wherever the strip is.
    scrolled_.clear();
    reel_->toStop({}, true);
    ASSERT_TRUE(runToRest());
    EXPECT_EQ(scrolled_.size(), 5u);
    EXPECT_EQ(stops_, 1);
}

TEST_F(ReelTest, CellsBlinkForARoundCountOrForEverAndClearBackToNormal) {
    eng::Node* cell = reel_->getCell(4);
    auto dark = [&](eng::Node* c) { return c->getChildByTag(Reel::kDarkPictureTag)->isVisible(); };
    auto normal = [&](eng::Node* c) { return c->getChildByTag(Reel::kNormalPictureTag)->isVisible(); };
    reel_->showCellSplashAnim(4, 2);
    runSeconds(0.3);
    EXPECT_TRUE(dark(cell));
    EXPECT_FALSE(normal(cell));
    runSeconds(0.2);
    EXPECT_FALSE(dark(cell));
    runSeconds(0.5);
    EXPECT_FALSE(dark(cell));
    EXPECT_EQ(cell->getActionByTag(Reel::kSplashActionTag), nullptr);

    reel_->showCellSplashAnim(4, Reel::kSplashForever);
    runSeconds(0.3);
    EXPECT_TRUE(dark(cell));
    runSeconds(10);
    EXPECT_NE(cell->getActionByTag(Reel::kSplashActionTag), nullptr);
    reel_->clearAllSplashAnim();
    EXPECT_TRUE(normal(cell));
    EXPECT_FALSE(dark(cell));
    EXPECT_EQ(cell->getActionByTag(Reel::kSplashActionTag), nullptr);

    reel_->setCellsStatus(true);
    EXPECT_TRUE(dark(reel_->getCell(0)) && dark(reel_->getCell(10)));
    reel_->setCellsStatus(false);
    EXPECT_TRUE(normal(reel_->getCell(0)));
    // A cell the strip does not have is ignored.
    reel_->showCellSplashAnim(99, 3);
    reel_->clearCellSplashAnim(-1);
}

TEST_F(ReelTest, AnEmptyReelNeitherSpinsNorStopsNorReports) {
    reel_->setSequece({});
    reel_->toReel();
    reel_->toStop({{Cond::IN_SET, {Reel::BELL}, 0}}, true);
    runFrames(10);
    EXPECT_FALSE(reel_->isSpinning());
    EXPECT_TRUE(reel_->getStopTypes().empty());
    EXPECT_EQ(stops_, 0);
    EXPECT_TRUE(scrolled_.empty());
}

}  // namespace
