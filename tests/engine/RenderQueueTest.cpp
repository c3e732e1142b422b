// The hand-over to the render thread: order, waiting workers, and several workers at once.
#include "engine/RenderQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using eng::RenderQueue;

class RenderQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderQueue::getInstance().resetForTest();
        RenderQueue::getInstance().drain();  // this thread is the render thread
    }
    void TearDown() override { RenderQueue::getInstance().resetForTest(); }

    // Drains until done() holds, waiting for the workers' posts between drains (a worker posts after
    // it changed what done() looks at); false after 10 s of real time.
    template <class Pred>
    bool drainUntil(Pred done) {
        auto& q = RenderQueue::getInstance();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            q.drain();
            if (done()) return true;
            const auto now = std::chrono::steady_clock::now();
            if (now >= end) return false;
            q.waitForPending(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
        }
    }
};

TEST_F(RenderQueueTest, PostedFunctionsRunAtTheNextDrainInPostingOrder) {
    std::vector<int> ran;
    auto& q = RenderQueue::getInstance();
    q.post([&] { ran.push_back(1); });
    q.post([&] {
        ran.push_back(2);
        q.post([&] { ran.push_back(4); });  // posted while draining: next drain
    });
    q.post([&] { ran.push_back(3); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(q.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(q.drain(), 0u);
}

TEST_F(RenderQueueTest, WorkerStaysBlockedUntilDrainRunsItsFunction) {
    auto& q = RenderQueue::getInstance();
    std::atomic<bool> queued{false}, returned{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        queued = true;
        q.runAndWait([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
        q.post([] {});  // the sign for drainUntil
    });
    EXPECT_TRUE(q.waitForPending(std::chrono::seconds(10)));
    // However long the worker waits, it cannot return before the render thread drains: the sleep
    // is the time it is given to return wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(queued);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(drainUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(RenderQueueTest, SeveralWorkersLoseNothing) {
    auto& q = RenderQueue::getInstance();
    constexpr int kWorkers = 8, kEach = 50;
    int waitedRuns = 0, postedRuns = 0;  // only the render thread touches these
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                q.post([&] { ++postedRuns; });
                q.runAndWait([&] { ++waitedRuns; });
            }
            ++finished;
            q.post([] {});  // the sign for drainUntil
        });
    }
    EXPECT_TRUE(drainUntil([&] { return finished.load() == kWorkers; }));
    for (auto& t : workers) t.join();
    q.drain();
    EXPECT_EQ(waitedRuns, kWorkers * kEach);
    EXPECT_EQ(postedRuns, kWorkers * kEach);
}

// The wait for queued functions wakes at the post that makes the number asked for.
TEST_F(RenderQueueTest, WaitForPendingWaitsForTheNumberAskedFor) {
    auto& q = RenderQueue::getInstance();
    EXPECT_FALSE(q.waitForPending(std::chrono::milliseconds(1)));  // nothing queued
    q.post([] {});
    EXPECT_TRUE(q.waitForPending(std::chrono::milliseconds(0)));
    EXPECT_FALSE(q.waitForPending(std::chrono::milliseconds(1), 2));  // one of two
    std::thread worker([&] {
        q.post([] {});
        q.post([] {});
    });
    EXPECT_TRUE(q.waitForPending(std::chrono::seconds(10), 3));
    worker.join();
    EXPECT_EQ(q.drain(), 3u);
}

TEST_F(RenderQueueTest, RunAndWaitOnTheRenderThreadRunsAtOnce) {
    bool ran = false;
    RenderQueue::getInstance().runAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(RenderQueue::getInstance().pendingCount(), 0u);
}

TEST_F(RenderQueueTest, ThrowingFunctionReleasesItsWaiterAndKeepsTheRestQueued) {
    auto& q = RenderQueue::getInstance();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        q.runAndWait([] { throw std::runtime_error("handler failed"); });
        returned = true;
    });
    EXPECT_TRUE(q.waitForPending(std::chrono::seconds(10)));
    bool laterRan = false;
    q.post([&] { laterRan = true; });
    EXPECT_THROW(q.drain(), std::runtime_error);
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(laterRan);
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_TRUE(laterRan);
}

}  // namespace
