/*
 * Checks how the director runs its frame loop: the scene stack, the order of work inside a step,
 * design resolution, reset, and recovery after a callback throws. The frame tests request
 * something, step the loop by hand on a fake clock, then compare counters or a log with what those
 * frames should have done. A scene change is only noted when requested and is applied by the next
 * step, so a frame has to run before its effect can be checked; popping the last scene, which ends
 * the loop at once, is the exception. Scenes that log their own enter, exit and destruction make
 * the order visible.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/RenderQueue.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TestActions.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

using test::CallAction;
using test::EndlessAction;

class DirectorTest : public test::EngineFixture {
protected:
    // Outlives the scenes, which may still log while TearDown resets the director.
    std::vector<std::string> log;
};

// Builds a scene that logs its lifecycle. The lambdas copy the name and the log pointer, because
// they run long after this function has returned; the log itself must therefore outlive the scene.
// The caller gets no ownership: unless the director takes the scene, the autorelease pool destroys
// it.
Scene* namedScene(const std::string& name, std::vector<std::string>* log) {
    Scene* scene = Scene::create();
    scene->setName(name);
    scene->setOnEnterCallback([=] { log->push_back(name + " enter"); });
    scene->setOnExitCallback([=] { log->push_back(name + " exit"); });
    scene->setOnDestroyCallback([=] { log->push_back(name + " destroyed"); });
    return scene;
}

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheNextStep) {
    Scene* a = namedScene("a", &log);
    director()->runWithScene(a);
    // The request is merely pending here, so there is no running scene until the first frame.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);

    Scene* b = namedScene("b", &log);
    // Pushing keeps a on the stack underneath b: a gets its exit callback but is not destroyed,
    // which is why the count below is 2.
    director()->pushScene(b);
    EXPECT_EQ(director()->getRunningScene(), a);
    runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_TRUE(a->isRunning() == false);
    EXPECT_EQ(director()->getSceneCount(), 2u);

    Scene* c = namedScene("c", &log);
    // Replacing swaps just the top of the stack. b is destroyed while a stays below, ready for the
    // pop.
    director()->replaceScene(c);
    EXPECT_EQ(director()->getRunningScene(), b);
    runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), c);

    director()->popScene();
    EXPECT_EQ(director()->getRunningScene(), c);
    runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);
    // a enters twice, since uncovering a scene enters it again, and it is never destroyed within
    // this list.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit", "b enter", "b exit", "b destroyed",
                                             "c enter", "c exit", "c destroyed", "a enter"}));
    // The four changes are the first run, the push, the replace and the pop; each is counted when
    // applied.
    EXPECT_EQ(director()->getSceneChangeCount(), 4u);
}

TEST_F(DirectorTest, SceneChangeRequestedInsideAFrameWaitsForTheNextOne) {
    Scene* a = namedScene("a", &log);
    director()->runWithScene(a);
    runFrames(1);
    Scene* b = namedScene("b", &log);
    // This function runs inside the next frame, after the point where that frame would have
    // applied a pending scene change. The replace therefore has to wait one more frame, and a is
    // still running after "asked" is logged.
    director()->getScheduler()->performFunctionInNextFrame([&] {
        director()->replaceScene(b);
        log.push_back("asked");
    });
    runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);
    runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), b);
    // The replaced scene exits and is destroyed before the new one enters, so the two are not
    // active together.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "asked", "a exit", "a destroyed", "b enter"}));
}

TEST_F(DirectorTest, PushedOverSceneIsFrozenAndResumesAfterThePop) {
    Scene* hall = runScene();
    // Held by a RefPtr so that the step count can be read whatever the scene does with the action.
    RefPtr<EndlessAction> spin(EndlessAction::create());
    hall->runAction(spin);
    int ticks = 0;
    hall->schedule([&](float) { ++ticks; }, "tick");
    runFrames(2);
    EXPECT_EQ(spin->steps, 2);
    EXPECT_EQ(ticks, 2);
    director()->pushScene(Scene::create());
    runFrames(5);
    // The five frames under the other scene add nothing to either counter.
    EXPECT_EQ(spin->steps, 2);
    EXPECT_EQ(ticks, 2);
    director()->popScene();
    runFrames(1);
    // One frame after the pop adds exactly one step and one tick: the scene is active again within
    // the frame that applies the pop, and the frames it missed are not made up.
    EXPECT_EQ(spin->steps, 3);
    EXPECT_EQ(ticks, 3);
}

// The second request overwrites the pending scene from the first. The step sees c alone, so b gets
// neither enter nor exit, just its destruction.
TEST_F(DirectorTest, TwoReplacesInOneFrameEnterOnlyTheLast) {
    director()->runWithScene(namedScene("a", &log));
    runFrames(1);
    director()->replaceScene(namedScene("b", &log));
    director()->replaceScene(namedScene("c", &log));
    runFrames(1);
    // b never entered; the pool lets it go at the end of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit", "a destroyed", "c enter", "b destroyed"}));
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheMainLoop) {
    Scene* only = runScene();
    director()->popScene();
    // The end flag is set by the pop itself, with no frame needed.
    EXPECT_TRUE(director()->isEnded());
    runFrames(1);
    // With no scene to take its place, the last one remains the running scene even after another
    // frame.
    EXPECT_EQ(director()->getRunningScene(), only);
}

TEST_F(DirectorTest, FrameRunsQueueActionsUpdatesTimersVisitThenPool) {
    class VisitLogger : public Scene {
    public:
        std::vector<std::string>* log = nullptr;
        void visit() override {
            log->push_back("visit");
            Scene::visit();
        }
    };
    // Built by hand because Scene::create() would return a plain Scene without the overridden
    // visit(). The init() and autorelease() calls follow so that the director can take its own
    // reference as usual.
    auto* scene = new VisitLogger();
    scene->init();
    scene->log = &log;
    scene->autorelease();
    director()->runWithScene(scene);
    runFrames(1);
    // The first frame enters the scene and already logs a visit, so the log is emptied to leave
    // one clean frame to compare.
    log.clear();

    // Its destructor writes to the log, which shows when the autorelease pool lets go of it.
    class Loud : public Node {
    public:
        std::vector<std::string>* log = nullptr;
        ~Loud() override { log->push_back("pool"); }
    };
    auto* temp = new Loud();
    temp->log = &log;
    // The object is handed to the pool during the queue phase and nobody else holds it, so "pool"
    // marks the drain at the end of this same frame.
    RenderQueue::getInstance().post([&] {
        log.push_back("queue");
        temp->autorelease();
    });
    scene->runAction(EndlessAction::create([&](float) { log.push_back("action"); }));
    scene->schedule([&](float) { log.push_back("timer"); }, "t");
    // The two addresses serve merely as keys for the registrations. Priority +1 is registered
    // first on purpose: -1 must still run before it, so the order comes from the priority and not
    // from the order of the calls.
    director()->getScheduler()->scheduleUpdate(&log, 1, [&](float) { log.push_back("update +1"); });
    director()->getScheduler()->scheduleUpdate(&temp, -1, [&](float) { log.push_back("update -1"); });
    runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"queue", "action", "update -1", "update +1", "timer", "visit",
                                             "pool"}));
    // The keys are addresses of this test's own variables and the callbacks capture the log by
    // reference, so both registrations are removed here.
    director()->getScheduler()->unscheduleUpdate(&log);
    director()->getScheduler()->unscheduleUpdate(&temp);
}

TEST_F(DirectorTest, StoppedAnimationRunsOnlyTheRenderQueue) {
    Scene* scene = runScene();
    RefPtr<EndlessAction> action(EndlessAction::create());
    scene->runAction(action);
    int ticks = 0, queued = 0;
    scene->schedule([&](float) { ++ticks; }, "t");
    director()->stopAnimation();
    // A posted function runs once and is then gone, so three frames leave the count at 1.
    RenderQueue::getInstance().post([&] { ++queued; });
    double before = Clock::monotonic();
    runFrames(3, 0.5f);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(action->steps, 0);
    // Time goes on while animation is stopped: three frames of 0.5 seconds move the clock by 1.5.
    EXPECT_DOUBLE_EQ(Clock::monotonic() - before, 1.5);
    director()->startAnimation();
    runFrames(1);
    // Restarting gives one tick for one frame; the stopped time is not caught up.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(action->steps, 1);
}

TEST_F(DirectorTest, NotificationNodeIsEnteredOnceUpdatedAndVisitedAboveTheScene) {
    class Logged : public Scene {
    public:
        std::vector<std::string>* log = nullptr;
        std::string name;
        void visit() override {
            log->push_back(name);
            Scene::visit();
        }
    };
    auto* scene = new Logged();
    scene->init();
    scene->log = &log;
    scene->name = "scene";
    scene->autorelease();
    director()->runWithScene(scene);
    auto* overlay = new Logged();
    overlay->init();
    overlay->log = &log;
    overlay->name = "overlay";
    overlay->autorelease();
    int enters = 0;
    overlay->setOnEnterCallback([&] { ++enters; });
    overlay->onEnter();  // the caller may enter it first
    director()->setNotificationNode(overlay);
    // Setting the node must notice that it was already entered. A second onEnter() would raise
    // this count to 2.
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(director()->getNotificationNode(), overlay);
    int ticks = 0;
    // The overlay is not a child of the scene, yet its timers have to run like those of the
    // scene's nodes.
    overlay->schedule([&](float) { ++ticks; }, "t");
    runFrames(1);
    // The overlay is visited after the scene, which puts it on top.
    EXPECT_EQ(log, (std::vector<std::string>{"scene", "overlay"}));
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, DesignResolutionPoliciesForTallAndVeryTallFrames) {
    struct Case {
        float frameW, frameH;
        ResolutionPolicy policy;
        float visibleW, visibleH, scaleX, scaleY;
    };
    // The scale compares the frame with the 640x1136 design. EXACT_FIT scales each axis by itself:
    // 720 / 640 = 1.125 and 1280 / 1136. FIXED_WIDTH uses 1080 / 640 = 1.6875 for both axes and
    // lets the visible height grow to 2400 / 1.6875, about 1422. FIXED_HEIGHT uses 2400 / 1136,
    // about 2.11, and narrows the width to about 511. SHOW_ALL takes the smaller of the two scales
    // and keeps the whole design.
    const Case cases[] = {
        {720, 1280, ResolutionPolicy::EXACT_FIT, 640, 1136, 1.125f, 1280.f / 1136.f},
        {1080, 2400, ResolutionPolicy::FIXED_WIDTH, 640, 2400.f / 1.6875f, 1.6875f, 1.6875f},
        {1080, 1920, ResolutionPolicy::EXACT_FIT, 640, 1136, 1.6875f, 1920.f / 1136.f},
        {720, 1280, ResolutionPolicy::FIXED_WIDTH, 640, 1280.f / 1.125f, 1.125f, 1.125f},
        {1080, 2400, ResolutionPolicy::FIXED_HEIGHT, 1080.f / (2400.f / 1136.f), 1136, 2400.f / 1136.f,
         2400.f / 1136.f},
        {1080, 2400, ResolutionPolicy::SHOW_ALL, 640, 1136, 1.6875f, 1.6875f},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the checks are the same lines for every case.
        SCOPED_TRACE(std::to_string(c.frameW) + "x" + std::to_string(c.frameH) + " policy " +
                     std::to_string(static_cast<int>(c.policy)));
        director()->setFrameSize(c.frameW, c.frameH);
        director()->setDesignResolutionSize(640, 1136, c.policy);
        Size visible = director()->getVisibleSize();
        EXPECT_FLOAT_EQ(visible.width, c.visibleW);
        EXPECT_FLOAT_EQ(visible.height, c.visibleH);
        EXPECT_FLOAT_EQ(director()->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(director()->getScaleY(), c.scaleY);
        EXPECT_EQ(director()->getVisibleOrigin(), Vec2::ZERO);
        EXPECT_EQ(director()->getWinSize(), visible);
    }
    // The fishing design on the very tall frame: fixed width 450.
    director()->setDesignResolutionSize(450, 800, ResolutionPolicy::FIXED_WIDTH);
    // This relies on the last row above having left the frame at 1080x2400: the scale is 1080 /
    // 450 = 2.4, and 2400 / 2.4 = 1000.
    EXPECT_FLOAT_EQ(director()->getVisibleSize().width, 450.f);
    EXPECT_FLOAT_EQ(director()->getVisibleSize().height, 1000.f);
    // A new scene fills the window.
    Scene* scene = Scene::create();
    EXPECT_EQ(scene->getContentSize(), director()->getWinSize());
}

TEST_F(DirectorTest, NoBorderShowsTheMiddleOfTheDesign) {
    director()->setFrameSize(1080, 2400);
    director()->setDesignResolutionSize(640, 1136, ResolutionPolicy::NO_BORDER);
    // NO_BORDER takes the larger of the two scales, 2400 / 1136 (about 2.11) against 1080 / 640
    // (about 1.69), so the frame is filled and the design loses part of its width.
    float scale = 2400.f / 1136.f;
    EXPECT_FLOAT_EQ(director()->getScaleX(), scale);
    Size visible = director()->getVisibleSize();
    EXPECT_FLOAT_EQ(visible.width, 1080.f / scale);
    EXPECT_FLOAT_EQ(visible.height, 1136.f);
    // About 511 of the 640 design units fit across; the remaining 129 are cut equally from both
    // sides, so the visible part starts at about 64.
    EXPECT_FLOAT_EQ(director()->getVisibleOrigin().x, (640.f - 1080.f / scale) / 2.f);
}

TEST_F(DirectorTest, ResetDropsScenesSchedulesAndSettings) {
    director()->runWithScene(namedScene("a", &log));
    runFrames(1);
    int other = 0;
    // Scheduled after the frame above, so the counter is still 0 at the reset and would move only
    // if the schedule survived it.
    director()->getScheduler()->scheduleUpdate(&other, 0, [&](float) { ++other; });
    director()->setFrameSize(1080, 2400);
    director()->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    director()->stopAnimation();
    director()->end();
    director()->reset();
    // The reset itself makes the scene exit and destroys it, without waiting for a frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit", "a destroyed"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->isEnded());
    EXPECT_FALSE(director()->isAnimationStopped());
    // The height shows that the settings are gone: the 1080x2400 frame with fixed width would have
    // given about 1422, not 1136.
    EXPECT_EQ(director()->getWinSize(), Size(640, 1136));
    runFrames(2);
    EXPECT_EQ(other, 0);
    // The frame count starts again from zero; the frame run before the reset is not included.
    EXPECT_EQ(director()->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, FakeClockAdvancesByEachFrame) {
    double start = Clock::monotonic();
    int64_t wall = Clock::wallMillis();
    runFrames(30, 0.1f);
    // 30 frames of 0.1 make 3 seconds. The tolerance is needed because 0.1f is not exact and its
    // error adds up.
    EXPECT_NEAR(Clock::monotonic() - start, 3.0, 1e-5);
    EXPECT_NEAR(static_cast<double>(Clock::wallMillis() - wall), 3000.0, 1.0);
}

TEST_F(DirectorTest, EventDispatcherIsTheSharedOne) {
    EXPECT_EQ(director()->getEventDispatcher(), &EventDispatcher::getInstance());
}

TEST_F(DirectorTest, StepFromInsideAFrameIsIgnoredAndAThrowingCallbackLeavesTheLoopUsable) {
    runScene();
    uint64_t start = director()->getTotalFrames();
    // Calling step() while a frame is running must do nothing, so the total rises by one and not
    // by two.
    director()->getScheduler()->performFunctionInNextFrame([&] { director()->step(1.f); });
    runFrames(1);
    EXPECT_EQ(director()->getTotalFrames(), start + 1);

    RenderQueue::getInstance().post([] { throw std::runtime_error("boom"); });
    // The exception passes through the loop to the caller. The posted function must not stay
    // queued, or it would throw again and spoil the counts at the end.
    EXPECT_THROW(runFrames(1), std::runtime_error);
    int ticks = 0;
    Scene* scene = director()->getRunningScene();
    scene->schedule([&](float) { ++ticks; }, "t");
    RefPtr<EndlessAction> action(EndlessAction::create());
    scene->runAction(action);
    bool actionThrew = false, timerThrew = false;
    scene->schedule(
        [&](float) {
            if (timerThrew) return;
            // The flag is set before throwing, so this timer fails once and is harmless in the
            // later frames.
            timerThrew = true;
            throw std::runtime_error("timer boom");
        },
        "boom");
    scene->runAction(EndlessAction::create([&](float) {
        if (actionThrew) return;
        actionThrew = true;
        throw std::runtime_error("action boom");
    }));
    EXPECT_THROW(runFrames(1), std::runtime_error);  // an action throws
    EXPECT_THROW(runFrames(1), std::runtime_error);  // a timer throws
    runFrames(2);
    // Four frames follow the queue's exception: the action throws in the first, the timer in the
    // second, and two are undisturbed. This action steps in all four because it was added before
    // the throwing one. The tick timer was likewise scheduled before the failing timer, so it
    // misses just the first frame.
    EXPECT_EQ(action->steps, 4);
    EXPECT_EQ(ticks, 3);  // the frame whose action threw ran no timers
}

}  // namespace
}  // namespace eng
