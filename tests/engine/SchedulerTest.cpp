/*
 * Pins down the order and timing of scheduled callbacks within and across frames. A frame runs the
 * per-frame updates by priority, then the timers, then the functions queued for the next frame.
 * Callbacks may add, replace or remove entries while the frame is under way: removals take effect
 * at once, additions wait for the following frame. Entries are keyed by target address, and timers
 * also by a name. Nodes use the same scheduler, but their entries advance only while the node is
 * in the running scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

class SchedulerTest : public test::EngineFixture {
protected:
    // Asked of the director on each use instead of being kept, since one test resets the director
    // between its rows.
    Scheduler* scheduler() { return director()->getScheduler(); }
    std::vector<std::string> log;
    // Distinct non-node targets.
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0;
};

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityThenTimersInScheduleOrder) {
    scheduler()->schedule([&](float) { log.push_back("timer1"); }, &t1, 0.f, false, "a");
    // Scheduled before the other updates yet run last of them: lower priorities go first, and
    // equal ones keep the order in which they were scheduled. Timers come after the updates even
    // when scheduled earlier, as "timer1" was.
    scheduler()->scheduleUpdate(&t1, 5, [&](float) { log.push_back("u+5"); });
    scheduler()->scheduleUpdate(&t2, 0, [&](float) { log.push_back("u0 first"); });
    scheduler()->scheduleUpdate(&t3, -3, [&](float) { log.push_back("u-3"); });
    scheduler()->scheduleUpdate(&t4, 0, [&](float) { log.push_back("u0 second"); });
    scheduler()->schedule([&](float) { log.push_back("timer2"); }, &t2, 0.f, false, "b");
    // Runs once, after the updates and timers of the frame, and is then forgotten; the second
    // frame's log lacks it.
    scheduler()->performFunctionInNextFrame([&] { log.push_back("next frame"); });
    runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"u-3", "u0 first", "u0 second", "u+5", "timer1", "timer2",
                                             "next frame"}));
    log.clear();
    runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"u-3", "u0 first", "u0 second", "u+5", "timer1", "timer2"}));
}

// The update of t1 runs first and removes an update and a timer that are still due in the same
// frame, so neither "u2" nor "later" may appear. The "self" timer removes itself from inside its
// own call and must not be touched as a live entry afterwards. Two more frames add nothing.
TEST_F(SchedulerTest, CallbackMayUnscheduleItselfAndOthersInTheSameFrame) {
    scheduler()->scheduleUpdate(&t1, 0, [&](float) {
        log.push_back("u1");
        scheduler()->unscheduleUpdate(&t1);
        scheduler()->unscheduleUpdate(&t2);
        scheduler()->unschedule("later", &t3);
    });
    scheduler()->scheduleUpdate(&t2, 1, [&](float) { log.push_back("u2"); });
    scheduler()->schedule(
        [&](float) {
            log.push_back("self");
            scheduler()->unschedule("self", &t4);
        },
        &t4, 0.f, false, "self");
    scheduler()->schedule([&](float) { log.push_back("later"); }, &t3, 0.f, false, "later");
    runFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"u1", "self"}));
    EXPECT_FALSE(scheduler()->isUpdateScheduled(&t1));
    EXPECT_FALSE(scheduler()->isScheduled("self", &t4));
    EXPECT_FALSE(scheduler()->isScheduled("later", &t3));
}

TEST_F(SchedulerTest, CallbackThatReschedulesItsOwnKeyStartsANewTimerNextFrame) {
    int oldCalls = 0, newCalls = 0;
    scheduler()->schedule(
        [&](float) {
            ++oldCalls;
            // Same target and same key, so this replaces the timer whose callback is running at
            // this moment. The old one never fires again, and the new one first fires a frame
            // later: 0 calls after frame 1, 2 after frame 3.
            scheduler()->schedule([&](float) { ++newCalls; }, &t1, 0.f, false, "k");
        },
        &t1, 0.f, false, "k");
    runFrames(1);
    EXPECT_EQ(oldCalls, 1);
    EXPECT_EQ(newCalls, 0);
    runFrames(2);
    EXPECT_EQ(oldCalls, 1);
    EXPECT_EQ(newCalls, 2);
}

TEST_F(SchedulerTest, EntriesScheduledDuringAFrameStartInTheNextFrame) {
    scheduler()->scheduleUpdate(&t1, 0, [&](float) {
        if (log.empty()) {
            log.push_back("first");
            // Priority 1 would still be ahead in the current pass, and timers run later still, yet
            // both new entries must wait for the next frame.
            scheduler()->scheduleUpdate(&t2, 1, [&](float) { log.push_back("late update"); });
            scheduler()->schedule([&](float) { log.push_back("late timer"); }, &t3, 0.f, false, "x");
        }
    });
    runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late update", "late timer"}));
}

// One timer and the number of calls expected after the given number of equal frames. An interval
// of 0 means a call in each frame once the delay has passed.
struct TimerCase {
    const char* name;
    float interval;
    // Counts the calls after the first one, so 0 fires once and 2 fires three times.
    unsigned repeat;
    float delay;
    float dt;
    int frames;
    int expectedCalls;
};

TEST_F(SchedulerTest, TimersFireByIntervalRepeatAndDelay) {
    // With a delay the first call comes when the delay ends and the interval counts from there:
    // 0.5, 0.7 and 0.9 s make three calls in nine frames. A single frame of 0.35 s holds three
    // intervals of 0.1 s and must make all three calls. Sums of float steps can land a hair short
    // of the target, yet the call is expected in the frame that nominally reaches it, such as
    // frame 60 of 1/60 s for one second.
    const TimerCase cases[] = {
        {"every frame", 0.f, Scheduler::REPEAT_FOREVER, 0.f, 0.1f, 5, 5},
        {"once next frame", 0.f, 0, 0.f, 0.1f, 5, 1},
        {"interval 0.3 over 1 s", 0.3f, Scheduler::REPEAT_FOREVER, 0.f, 0.1f, 10, 3},
        {"repeat 2 fires three times", 0.1f, 2, 0.f, 0.1f, 10, 3},
        {"delay 0.5 then once", 0.f, 0, 0.5f, 0.1f, 4, 0},
        {"delay 0.5 reached on frame 5", 0.f, 0, 0.5f, 0.1f, 5, 1},
        {"delay then every 0.2", 0.2f, Scheduler::REPEAT_FOREVER, 0.5f, 0.1f, 9, 3},
        {"one big frame catches up", 0.1f, Scheduler::REPEAT_FOREVER, 0.f, 0.35f, 1, 3},
        {"one second at 60 fps", 1.f, 0, 0.f, 1.f / 60.f, 60, 1},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row uses the same target and key, and its callback refers to a counter that lives
        // for one pass of the loop. The reset drops the previous timer before it can fire into a
        // counter that is gone.
        director()->reset();
        int calls = 0;
        scheduler()->schedule([&](float) { ++calls; }, &t1, c.interval, c.repeat, c.delay, false, "t");
        runFrames(c.frames, c.dt);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST_F(SchedulerTest, PausedTargetStandsStillAndKeepsItsProgress) {
    int calls = 0;
    scheduler()->schedule([&](float) { ++calls; }, &t1, 0.5f, false, "t");
    // Collects 0.4 s of the 0.5 s interval. The paused second adds nothing and loses nothing, so a
    // single frame of 0.1 s after the resume completes the interval.
    runFrames(4, 0.1f);
    scheduler()->pauseTarget(&t1);
    runFrames(10, 0.1f);
    EXPECT_EQ(calls, 0);
    scheduler()->resumeTarget(&t1);
    runFrames(1, 0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, NodeSchedulesStandStillOutsideTheRunningScene) {
    Scene* scene = runScene();
    // The node has no parent at first and again later on, so this reference is what keeps it alive
    // between frames.
    RefPtr<Node> node(Node::create());
    int ticks = 0, once = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    // With no delay this fires in the first frame the node spends in the running scene, not in the
    // three frames before it, and its entry is then removed.
    node->scheduleOnce([&](float) { ++once; }, 0.f, "once");
    runFrames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(once, 0);
    scene->addChild(node);
    runFrames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(node->isScheduled("once"));
    // Without cleanup the schedules stay registered and merely stand still, so "tick" goes from 2
    // to 3 once the node is back.
    node->removeFromParentAndCleanup(false);
    runFrames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(node->isScheduled("tick"));
    scene->addChild(node);
    runFrames(1);
    EXPECT_EQ(ticks, 3);
}

class UpdatingNode : public Node {
public:
    // Adds up the frame times, so the total shows both that the calls came and what they were
    // given. Four steps of 0.25 are exact in binary and make 1.
    void update(float dt) override { total += dt; }
    float total = 0.f;
};

TEST_F(SchedulerTest, NodeUpdateGetsTheFrameTime) {
    Scene* scene = runScene();
    auto* node = new UpdatingNode();
    node->autorelease();
    scene->addChild(node);
    node->scheduleUpdate();
    runFrames(4, 0.25f);
    EXPECT_FLOAT_EQ(node->total, 1.f);
    node->unscheduleUpdate();
    runFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(node->total, 1.f);
}

TEST_F(SchedulerTest, NodeDestroyedByAnotherCallbackIsNotCalledAgain) {
    Scene* scene = runScene();
    Node* victim = Node::create();
    scene->addChild(victim);
    int victimCalls = 0;
    // Priority -1 puts this ahead of the node's timer within the first frame, so the timer is
    // already registered and due when its node is removed. It must not fire even once.
    scheduler()->scheduleUpdate(&t1, -1, [&](float) {
        if (!victim) return;
        victim->removeFromParent();
        // Later frames return early because of this and do not touch a node that may be destroyed
        // by then.
        victim = nullptr;
    });
    victim->schedule([&](float) { ++victimCalls; }, "v");
    runFrames(3);
    EXPECT_EQ(victimCalls, 0);
}

TEST_F(SchedulerTest, NextFrameCallQueuedDuringAFrameRunsInTheFollowingOne) {
    scheduler()->scheduleUpdate(&t1, 0, [&](float) {
        if (log.empty()) {
            log.push_back("queue");
            // Queued functions run at the end of a frame, after the updates, but one queued during
            // frame 1 must still wait for frame 2. The check for an empty log makes sure that only
            // one is queued.
            scheduler()->performFunctionInNextFrame(
                [&] { log.push_back("called in frame " + std::to_string(director()->getTotalFrames())); });
        }
    });
    runFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"queue", "called in frame 2"}));
}

}  // namespace
}  // namespace eng
