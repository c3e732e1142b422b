// The tests' one wait for other threads: frames until a condition holds, woken by the render queue
// and by a source of news, bounded in real time.
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/Clock.h"
#include "engine/RenderQueue.h"
#include "support/EngineFixture.h"

namespace {

using eng::test::pumpUntil;

class PumpUntilTest : public eng::test::EngineFixture {};

TEST_F(PumpUntilTest, AConditionThatHoldsAlreadyStepsNoFrame) {
    const uint64_t before = director()->getTotalFrames();
    EXPECT_TRUE(pumpUntil([] { return true; }, 1000));
    EXPECT_EQ(director()->getTotalFrames(), before);
    EXPECT_EQ(eng::Clock::monotonic(), 0.0);
}

TEST_F(PumpUntilTest, AWorkersPostWakesThePumpAndRunsOnTheRenderThread) {
    bool ran = false;
    std::thread::id ranOn;
    std::thread worker([&] {
        eng::RenderQueue::getInstance().post([&] {
            ran = true;
            ranOn = std::this_thread::get_id();
        });
    });
    EXPECT_TRUE(pumpUntil([&] { return ran; }, 10000));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(eng::Clock::monotonic(), 0.0);  // frames of dt 0: the fake clock stood still
}

// The bound is real time: frames go on until it passed, each of dt.
TEST_F(PumpUntilTest, NothingComingEndsAtTheDeadline) {
    struct Row {
        std::string name;
        float dt;
    };
    for (const Row& row : {Row{"frames of dt 0", 0.f}, Row{"frames of 1/60 s", kFrameDt}}) {
        SCOPED_TRACE(row.name);
        const uint64_t before = director()->getTotalFrames();
        const double clockBefore = eng::Clock::monotonic();
        EXPECT_FALSE(pumpUntil([] { return false; }, 20, row.dt));
        const uint64_t frames = director()->getTotalFrames() - before;
        EXPECT_GT(frames, 0u);
        EXPECT_NEAR(eng::Clock::monotonic() - clockBefore, static_cast<double>(frames) * row.dt, 1e-3);
    }
}

TEST_F(PumpUntilTest, FramesOfDtMoveTheFakeClockUntilTheConditionHolds) {
    EXPECT_TRUE(pumpUntil([] { return eng::Clock::monotonic() >= 0.5; }, 10000, 0.1f));
    EXPECT_NEAR(eng::Clock::monotonic(), 0.5, 0.11);
}

// The news source is asked after each frame that left the condition false; its news steps the next
// frame at once.
TEST_F(PumpUntilTest, NewsIsAskedBetweenFrames) {
    int asked = 0;
    int frames = 0;
    eng::Scene* scene = runScene();
    scene->schedule([&](float) { ++frames; }, "count");
    EXPECT_TRUE(pumpUntil([&] { return asked == 3; }, 10000, 0.f,
                          [&](std::chrono::milliseconds) {
                              ++asked;
                              return 1;
                          }));
    EXPECT_EQ(frames, 4);  // one before the first question, one after each answer
}

// A source with nothing to wait on hands the wait to the render queue: a worker's post still wakes it.
TEST_F(PumpUntilTest, ASourceWithNothingToWaitOnLeavesTheWaitToTheRenderQueue) {
    std::atomic<int> asked{0};
    bool ran = false;
    std::thread worker;
    const bool held = pumpUntil(
        [&] { return ran; }, 10000, 0.f,
        [&](std::chrono::milliseconds) {
            if (++asked == 1)
                worker = std::thread([&] { eng::RenderQueue::getInstance().post([&] { ran = true; }); });
            return -1;
        });
    if (worker.joinable()) worker.join();
    EXPECT_TRUE(held);
    EXPECT_GE(asked.load(), 1);
}

}  // namespace
