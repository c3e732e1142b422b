// The guess-pearl rollers on the fake clock: the picture of each prize, the slowing change interval,
// the stop one frame after 20 s, the end at 28 s without a flash, and the strip roller's stop on its
// item.
#include <gtest/gtest.h>

#include <algorithm>

#include "FishingFixture.h"
#include "engine/Audio.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "fishing/state/Pool.h"
#include "fishing/ui/GuessPearl.h"

namespace fishing::test {
namespace {

// Drives the two prize rollers frame by frame on a fake clock and looks at what they leave behind.
// A roller is created, added to the scene and started with a prize type, a value and a callback;
// from then on nothing but director steps moves it. The tests read its public state between steps,
// count callbacks, and treat a null parent as the sign that it has ended. They also follow the
// roller into the object pool and out again, so state left over from one run would show in the
// next.
class GuessPearlTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        scene = runScene();
    }
    // Counts the flash by its sound in the audio log instead of looking for a node, so a flash
    // that has already vanished still counts.
    int flashes() const {
        const auto log = eng::Audio::getInstance().log();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const eng::AudioLogEntry& e) {
            return e.path == "res/sound/p09.ogg";
        }));
    }
    eng::Scene* scene = nullptr;
};

TEST_F(GuessPearlTest, EachPrizeHasItsPictureAndOthersShowTheFirst) {
    struct Row {
        int type, value, digit;
    };
    // The last three rows have no picture of their own and fall back to 0, the digit that 3_1
    // really owns; a 0 alone therefore does not prove a known prize.
    const Row rows[] = {{3, 1, 0},  {3, 2, 1}, {3, 3, 2}, {3, 4, 3}, {3, 6, 4}, {3, 8, 5},
                        {3, 10, 6}, {4, 1, 7}, {5, 1, 8}, {3, 5, 0}, {2, 1, 0}, {-1, -1, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(AndroidGuessPearl::getNumber(row.type, row.value), row.digit)
            << row.type << "_" << row.value;
    }
}

TEST_F(GuessPearlTest, RollerSlowsStopsOnThePrizeAFrameAfterTwentySecondsAndFlashes) {
    AndroidGuessPearl* roller = AndroidGuessPearl::create();
    scene->addChild(roller);
    int done = 0;
    roller->onGenerate(3, 8, [&] { ++done; });
    runSeconds(10);
    EXPECT_FLOAT_EQ(roller->interval(), 0.5f);  // +0.001 a frame, capped

    // Step to just past 20 s: the prize shows on the next frame, with the flash.
    while (roller->elapsed() < AndroidGuessPearl::kStopTime) director()->step(kFrameDt);
    // The loop ends on the frame that carries elapsed() to kStopTime, yet the roller still turns:
    // the stop belongs to the frame after.
    EXPECT_FALSE(roller->isStopped());
    director()->step(kFrameDt);
    EXPECT_TRUE(roller->isStopped());
    // Prize 3_8 is digit 5 in the table of the first test.
    EXPECT_EQ(roller->shownDigit(), 5);
    EXPECT_EQ(flashes(), 1);
    EXPECT_EQ(done, 0);
    runSeconds(1.1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(roller->getParent(), nullptr);
    // The pool now holds the roller, which keeps the pointer usable after it has left the scene.
    EXPECT_EQ(Pool::getInstance()->count(AndroidGuessPearl::kPoolKey), 1u);
    // Ten more seconds after the end must not run the callback a second time.
    runSeconds(10);
    EXPECT_EQ(done, 1);

    // The next roller is the pooled one, shown again.
    AndroidGuessPearl* again = AndroidGuessPearl::create();
    EXPECT_EQ(again, roller);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(Pool::getInstance()->count(AndroidGuessPearl::kPoolKey), 0u);
}

TEST_F(GuessPearlTest, ConsecutiveRandomPicturesDiffer) {
    AndroidGuessPearl* roller = AndroidGuessPearl::create();
    // No picture is -1, so the first draw is free; after that every draw is compared with the one
    // before it.
    int last = -1;
    for (int i = 0; i < 500; ++i) {
        const int d = roller->getRandomNumer();
        ASSERT_NE(d, last);
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 8);
        last = d;
    }
}

TEST_F(GuessPearlTest, AFrameOverTwentyEightSecondsEndsTheRollerWithoutAFlash) {
    AndroidGuessPearl* roller = AndroidGuessPearl::create();
    scene->addChild(roller);
    int done = 0;
    roller->onGenerate(2, 1, [&] { ++done; });
    // One step of 29 s passes the 20 s stop and the 28 s end together. The end wins: the callback
    // runs within this step and no prize is flashed.
    director()->step(29.f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(flashes(), 0);
    EXPECT_EQ(roller->getParent(), nullptr);
    // Time and interval are back at their starting values, so a reused roller does not begin old
    // and slow.
    EXPECT_EQ(roller->elapsed(), 0.f);
    EXPECT_FLOAT_EQ(roller->interval(), AndroidGuessPearl::kFirstInterval);
}

TEST_F(GuessPearlTest, StripRollerBrakesOntoThePrizeItem) {
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(
        eng::SpriteFrame::create("res/loading.png", eng::Rect(0, 0, 588, 60)), "guesspearllist.png");
    struct Row {
        int type, value, item, stopItem;  // item 0 is met at the same picture nine items on
    };
    // The target is the middle of the item, negative because the strip slides left: item 7 gives
    // -(7 + 0.5) * 49 = -367.5. The 2_2 row has no picture, so its target is item 0 at -24.5, but
    // the strip comes to rest on item 9 at -465.5.
    for (const Row& row : {Row{3, 1, 9, 9}, Row{4, 1, 7, 7}, Row{3, 2, 1, 1}, Row{2, 2, 0, 9}}) {
        SCOPED_TRACE(row.item);
        GuessPearlBox* box = GuessPearlBox::create();
        scene->addChild(box);
        ASSERT_FLOAT_EQ(box->itemWidth(), 49.f);
        EXPECT_FLOAT_EQ(box->getTarget(row.type, row.value), -(row.item + 0.5f) * 49.f);
        int done = 0;
        box->onGenerate(row.type, row.value, [&] { ++done; });
        // The limit of 7200 frames makes a strip that never brakes fail here instead of hanging
        // the test.
        ASSERT_TRUE(stepUntil([&] { return !box->isRunning(); }, 60 * 120));
        // The resting place is cut to a whole number toward zero, so -367.5 becomes -367; the
        // exact comparison depends on that cast.
        EXPECT_EQ(box->strip()->getPositionX(),
                  static_cast<float>(static_cast<int>(-(row.stopItem + 0.5f) * 49.f)));
        runSeconds(1.1);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(box->getParent(), nullptr);
    }
}

}  // namespace
}  // namespace fishing::test
