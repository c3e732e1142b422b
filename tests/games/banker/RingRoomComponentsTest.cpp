// The pieces the shark and car rooms add to the ring rooms' components: the stop search and the
// stop delays of each ring, the uniform pick among candidates at the top of the random range, the
// banker's prize weights, the short rows of a plain unit table, the pool figures and the record
// strip of recent results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Layout.h"
#include "games/banker/BetTables.h"
#include "games/banker/LightRing.h"
#include "games/banker/LightRunner.h"
#include "games/banker/PoolFigures.h"
#include "games/banker/RecordStrip.h"
#include "support/EngineFixture.h"
#include "ui/NodeHelper.h"

namespace {

using banker::LightRing;
using banker::LightStopTiming;
using banker::RingSettings;

// A ring of n items whose codes are 0, except the given positions, which carry code 7.
LightRing ringWith(RingSettings settings, int n, std::vector<int> sevens, int light) {
    std::vector<int> codes(static_cast<size_t>(n), 0);
    for (int p : sevens) codes[static_cast<size_t>(p)] = 7;
    LightRing ring(settings);
    ring.setCodes(codes);
    ring.setPosition(light);
    return ring;
}

void expectDelays(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "step " << i;
}

TEST(SharkRingTest, TheLightRunsALapOnItsOwnItemALapMoreWhenCloseAndTheDistanceOtherwise) {
    // The light stands at 20 of 28 and moves towards lower positions; e is the distance to the item.
    struct Case {
        int e;
        int steps;
    } cases[] = {{0, 28}, {1, 29}, {5, 33}, {6, 6}, {13, 13}, {27, 27}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e);
        const int item = (20 - c.e + 28) % 28;
        LightRing ring = ringWith(RingSettings::shark(), 28, {item}, 20);
        std::vector<int> candidates = ring.candidates(7, -1, {});
        ASSERT_EQ(candidates, std::vector<int>{item});
        EXPECT_EQ(ring.stopDistance(LightRing::pickUniform(candidates, 12345), -1, true), c.steps);
    }
}

TEST(SharkRingTest, CandidatesStartSixAheadSkipStoppedItemsAndThePickIsUniformUpToTheLastOne) {
    LightRing ring = ringWith(RingSettings::shark(), 28, {19, 14, 3}, 20);
    // From six ahead (14) on: 14, 3, then 19 (one behind the light, reached last).
    EXPECT_EQ(ring.candidates(7, -1, {}), (std::vector<int>{14, 3, 19}));
    EXPECT_EQ(ring.candidates(7, -1, {3}), (std::vector<int>{14, 19}));
    const std::vector<int> c{14, 3, 19};
    EXPECT_EQ(LightRing::pickUniform(c, 0), 14);
    EXPECT_EQ(LightRing::pickUniform(c, 0x2aaaaaab), 3);  // just over a third
    EXPECT_EQ(LightRing::pickUniform(c, 0x55555556), 19);
    // r = 2^31 - 1 rounds up to exactly 1 in single precision: the last candidate, not one past it.
    EXPECT_EQ(LightRing::pickUniform(c, 0x7fffffffu), 19);
    EXPECT_EQ(LightRing::pickUniform({}, 5), -1);
    // No candidate: the light stays where it is.
    EXPECT_EQ(ring.stopDistance(-1, -1, true), 0);
}

TEST(CarRingTest, TheFirstBadgeFromFiveAheadWithTheLastThreeDelaysSlowingToTheCap) {
    // The only item of the badge is 7 below the light: 7 steps.
    LightRing ring = ringWith(RingSettings::car(), 24, {3}, 10);
    const int stop = ring.findTarget(7, -1, {});
    ASSERT_EQ(stop, 3);
    const int steps = ring.stopDistance(stop, -1, true);
    EXPECT_EQ(steps, 7);
    expectDelays(banker::stopDelays(LightStopTiming::car(), steps, 0.03f),
                 {0.03f, 0.03f, 0.03f, 0.03f, 0.24f, 0.45f, 0.65f});
    // An item one to four below is passed over for one five or more below.
    LightRing two = ringWith(RingSettings::car(), 24, {8, 2}, 10);
    EXPECT_EQ(two.findTarget(7, -1, {}), 2);
    EXPECT_EQ(two.stopDistance(2, -1, true), 8);
    // Alone, it is reached in its few steps (no lap is added), and the light's own item takes a lap.
    LightRing alone = ringWith(RingSettings::car(), 24, {8}, 10);
    EXPECT_EQ(alone.stopDistance(alone.findTarget(7, -1, {}), -1, true), 2);
    LightRing own = ringWith(RingSettings::car(), 24, {10}, 10);
    EXPECT_EQ(own.stopDistance(own.findTarget(7, -1, {}), -1, true), 24);
}

TEST(RingTimingTest, EachRoomSlowsItsOwnWay) {
    // The shark keeps the run's interval and slows over its last five steps.
    expectDelays(banker::stopDelays(LightStopTiming::shark(), 8, 0.03f),
                 {0.03f, 0.03f, 0.03f, 0.03f, 0.18f, 0.33f, 0.45f, 0.45f});
    // The fruit machine is unchanged: +0.18 up to 0.35 over its last four.
    expectDelays(banker::stopDelays(LightStopTiming::fruit(), 6, 0.03f),
                 {0.03f, 0.03f, 0.03f, 0.21f, 0.35f, 0.35f});
    // Short stops start slowing at once.
    expectDelays(banker::stopDelays(LightStopTiming::car(), 2, 0.03f), {0.03f, 0.24f});
    EXPECT_TRUE(banker::stopDelays(LightStopTiming::car(), 0, 0.03f).empty());
}

TEST(BonusWeightsTest, RunningSumsPickTheAreaAndAnEmptyOrZeroTablePicksSixty) {
    banker::BonusWeights w;
    w.load("# area,weight\n51,1\n52,3\n\n53,0\n54,4\n");
    EXPECT_EQ(w.total(), 8);
    EXPECT_EQ(w.pick(0), 51);            // x = 0
    EXPECT_EQ(w.pick(0x10000000u), 52);  // x = 1
    EXPECT_EQ(w.pick(0x40000000u), 54);  // x = 4: 53 weighs nothing
    EXPECT_EQ(w.pick(0x7fffffffu), 60);  // x rounds up to the total: no sum exceeds it
    banker::BonusWeights zero;
    zero.load("51,0\n52,0\n");
    EXPECT_EQ(zero.pick(0), 60);
    EXPECT_EQ(zero.pick(0x7fffffffu), 60);
    banker::BonusWeights empty;
    EXPECT_EQ(empty.pick(99), 60);
    // A repeated area takes its later weight while the total counts both rows.
    banker::BonusWeights repeated;
    repeated.load("51,5\n51,1\n52,2\n");
    EXPECT_EQ(repeated.weights().at(51), 1);
    EXPECT_EQ(repeated.total(), 8);
}

TEST(PlainUnitTableTest, RowsShortOfThreeFieldsAreSkipped) {
    banker::BetUnitTable units;
    units.loadPlain("1,1000,1000000\n2,5000\n3\n4,100000,-1\n");
    ASSERT_EQ(units.units().size(), 2u);
    EXPECT_EQ(units.units()[0].id, 1);
    EXPECT_EQ(units.units()[1].id, 4);
    EXPECT_EQ(units.pickForCoins(2000000), 4);
}

TEST(PoolFiguresTest, TenThousandsCappedRateAndHoursMinutes) {
    using banker::PoolFigures;
    EXPECT_EQ(PoolFigures::poolText(123456789, 9999999), "12345");
    EXPECT_EQ(PoolFigures::poolText(123456789, 5000), "5000");
    EXPECT_EQ(PoolFigures::poolText(99999990000LL, 9999999), "9999999");
    EXPECT_EQ(PoolFigures::poolText(9999, 9999999), "0");
    EXPECT_EQ(PoolFigures::rateText(150), "1.50%");
    EXPECT_EQ(PoolFigures::rateText(0), "0.00%");
    EXPECT_EQ(PoolFigures::hoursMinutes(3725), (std::pair<unsigned, unsigned>{1, 2}));
    EXPECT_EQ(PoolFigures::hoursMinutes(59), (std::pair<unsigned, unsigned>{0, 0}));
    EXPECT_EQ(PoolFigures::hoursMinutes(4294967295u), (std::pair<unsigned, unsigned>{1193046, 28}));
    EXPECT_EQ(PoolFigures::hoursMinutesText("%d:%d", 3725), "1:2");
    // A format that does not take two ints is not used.
    EXPECT_EQ(PoolFigures::hoursMinutesText("%s", 3725), "1:02");
}

class RecordStripTest : public eng::test::EngineFixture {
protected:
    // A strip of `cells` cells 50 wide, with templates for codes 51 to 53.
    eng::ui::Layout* makeStrip(int cells) {
        auto* strip = eng::ui::Layout::create();
        strip->setName("Panel_bonusrecord");
        auto* bg = eng::ui::Layout::create();
        bg->setName("Panel_gridsbg");
        for (int i = 0; i < cells; ++i) {
            auto* cell = eng::ui::Layout::create();
            cell->setTag(i);
            cell->setContentSize(eng::Size(40, 40));
            cell->setPosition(eng::Vec2(50.f * i, 0));
            bg->addChild(cell);
        }
        auto* grids = eng::ui::Layout::create();
        grids->setName("Panel_grids");
        auto* defs = eng::ui::Layout::create();
        defs->setName("Panel_recorddef");
        for (int code : {51, 52, 53}) {
            auto* t = eng::ui::Layout::create();
            t->setTag(code);
            t->setContentSize(eng::Size(30, 30));
            defs->addChild(t);
        }
        auto* mark = eng::ui::Layout::create();
        mark->setName("Image_new");
        mark->setVisible(false);
        for (eng::Node* n : std::initializer_list<eng::Node*>{bg, grids, defs, mark}) strip->addChild(n);
        return strip;
    }
};

TEST_F(RecordStripTest, AShortRecordLeavesCellsEmptyAndANewResultPushesTheLastOneOut) {
    eng::Scene* host = runScene();
    auto* strip = makeStrip(3);
    host->addChild(strip);
    banker::RecordStrip record;
    record.bind(strip, host);
    const unsigned char two[] = {52, 51};
    record.setRecord(two, 2);
    record.fill();
    EXPECT_EQ(record.icons(), 2);
    EXPECT_EQ(record.iconCode(0), 52);
    EXPECT_EQ(record.iconCode(1), 51);
    EXPECT_EQ(record.iconCode(2), -1);
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(strip, "Image_new")->isVisible());
    // Filling again changes nothing while icons are shown.
    const unsigned char other[] = {53, 53, 53};
    record.setRecord(other, 3);
    record.fill();
    EXPECT_EQ(record.iconCode(0), 52);

    // Two new results fill the strip, a third pushes the oldest out.
    for (int code : {53, 51, 52}) {
        record.push(eng::Vec2(300, 300), 1.f, code);
        runFrames(60);
    }
    EXPECT_EQ(record.icons(), 3);
    EXPECT_EQ(record.iconCode(0), 52);
    EXPECT_EQ(record.iconCode(1), 51);
    EXPECT_EQ(record.iconCode(2), 53);
    // An unknown code still moves the others on, without an icon of its own.
    record.push(eng::Vec2(300, 300), 1.f, 99);
    runFrames(60);
    EXPECT_EQ(record.iconCode(0), -1);
    EXPECT_EQ(record.iconCode(1), 52);
    EXPECT_EQ(record.iconCode(2), 51);
}

TEST_F(RecordStripTest, AnEmptyRecordFillsNothingAndHidesTheMark) {
    eng::Scene* host = runScene();
    auto* strip = makeStrip(8);
    host->addChild(strip);
    banker::RecordStrip record;
    record.bind(strip, host);
    record.fill();
    EXPECT_EQ(record.icons(), 0);
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(strip, "Image_new")->isVisible());
}

}  // namespace
