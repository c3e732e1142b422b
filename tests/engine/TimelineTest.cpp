// Editor timelines on the fake clock: end callbacks after the frame range at the speed, loops, stops,
// replays from the end callback, and the manager's lookup by layout file name.
#include "engine/Timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Clock.h"
#include "support/EngineFixture.h"

namespace {

using eng::RefPtr;
using eng::TimelineAction;
using eng::TimelineManager;

class TimelineTest : public eng::test::EngineFixture {
protected:
    // The manager is a singleton, so timelines left registered here would be visible to the next
    // test. They are released before the base fixture shuts down.
    void TearDown() override {
        TimelineManager::getInstance()->releaseAll();
        EngineFixture::TearDown();
    }
};

TEST_F(TimelineTest, EndCallbackRunsOnceWhenTheFrameRangeHasPassed) {
    // framesToEnd is the range divided by the speed: 30 frames at speed 2 take 15, at 0.5 they
    // take 60. The empty range 5..5 still needs one frame, so its end is reported from a tick and
    // not from inside play.
    const struct {
        int start, end;
        float speed;
        int framesToEnd;  // of 1/60 s
    } cases[] = {
        {0, 30, 1.f, 30},  {10, 40, 1.f, 30}, {0, 30, 2.f, 15},
        {0, 30, 0.5f, 60}, {5, 5, 1.f, 1},    {0, 1, 1.f, 1},
    };
    for (const auto& c : cases) {
        RefPtr<TimelineAction> t = TimelineAction::create("t", c.start, c.end, false, c.speed);
        int ended = 0;
        t->play([&] { ++ended; });
        const double startedAt = eng::Clock::monotonic();
        // Stops one frame short to catch an early end. For the one-frame cases this runs no frames
        // at all, which checks that play itself does not call back.
        runFrames(c.framesToEnd - 1);
        EXPECT_EQ(ended, 0) << c.start << ".." << c.end << " x" << c.speed;
        EXPECT_TRUE(t->isPlaying());
        runFrames(1);
        EXPECT_EQ(ended, 1) << c.start << ".." << c.end << " x" << c.speed;
        EXPECT_FALSE(t->isPlaying());
        EXPECT_EQ(t->getCurrentFrame(), c.end);
        // The elapsed clock time has to match the duration. An empty range has duration 0 but ends
        // on the next tick, so one frame step is expected there.
        EXPECT_NEAR(eng::Clock::monotonic() - startedAt, t->getDuration() > 0 ? t->getDuration() : kFrameDt,
                    1e-4);
        // Half a second more shows that a finished timeline does not fire again.
        runFrames(30);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(TimelineTest, DurationFollowsFramesAndSpeed) {
    RefPtr<TimelineAction> t = TimelineAction::create("t", 0, 90);
    // 90 frames at 60 per second last 1.5 s; at speed 3 they last 0.5 s.
    EXPECT_FLOAT_EQ(t->getDuration(), 1.5f);
    t->setSpeed(3.f);
    EXPECT_FLOAT_EQ(t->getDuration(), 0.5f);
    t->setSpeed(0.f);  // ignored
    // A negative speed is refused like zero, so the 3 set above stays in force and the duration
    // remains positive and finite.
    t->setSpeed(-1.f);
    EXPECT_FLOAT_EQ(t->getSpeed(), 3.f);
    RefPtr<TimelineAction> backwards = TimelineAction::create("b", 20, 10);
    // An end before the start counts as an empty range, not as -10 frames.
    EXPECT_EQ(backwards->getFrameCount(), 0);
}

TEST_F(TimelineTest, LoopingTimelineWrapsAndEndsOnlyAfterItsLoopFlagIsCleared) {
    RefPtr<TimelineAction> t = TimelineAction::create("loop", 0, 12, true);
    int ended = 0;
    t->play([&] { ++ended; });
    // 63 frames make five full passes of 12 and leave the timeline 3 frames into the sixth.
    // Wrapping must neither call the end callback nor lose the remainder.
    runFrames(12 * 5 + 3);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(t->getLoopCount(), 5);
    EXPECT_EQ(t->getCurrentFrame(), 3);
    // Clearing the flag lets the current pass run out instead of ending it at once. From frame 3,
    // eight more frames reach 11, and the ninth reaches 12 and ends it.
    t->setLoop(false);
    runFrames(8);
    EXPECT_EQ(ended, 0);
    runFrames(1);
    EXPECT_EQ(ended, 1);
}

TEST_F(TimelineTest, EndCallbackMayPlayTheTimelineAgain) {
    RefPtr<TimelineAction> t = TimelineAction::create("lighttwinkle", 0, 6);
    std::vector<uint64_t> endFrames;
    int left = 3;
    // A std::function is used so that the lambda can refer to itself by name. It captures itself
    // by reference, so again must outlive the playback, which it does because the frames run
    // inside this test.
    std::function<void()> again = [&] {
        endFrames.push_back(director()->getTotalFrames());
        if (--left > 0) t->play(again);
    };
    const uint64_t first = director()->getTotalFrames();
    t->play(again);
    runFrames(40);
    // A replay started in the end callback begins in that same frame, so the ends lie exactly 6
    // frames apart. With left starting at 3, the third call does not play again, and the rest of
    // the 40 frames add nothing.
    EXPECT_EQ(endFrames, (std::vector<uint64_t>{first + 6, first + 12, first + 18}));
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(TimelineTest, StopPauseAndReplayDropOrDelayTheEnd) {
    RefPtr<TimelineAction> t = TimelineAction::create("t", 0, 10);
    int firstEnded = 0, secondEnded = 0;
    t->play([&] { ++firstEnded; });
    runFrames(5);
    // Stopping halfway discards the pending callback: 20 more frames would have covered the rest
    // of the range.
    t->stop();
    runFrames(20);
    EXPECT_EQ(firstEnded, 0);
    EXPECT_FALSE(t->isPlaying());

    t->play([&] { ++firstEnded; });
    runFrames(4);
    // The replaced callback is dropped without being called, so firstEnded is still 0 at the end.
    t->play([&] { ++secondEnded; });  // restarts from the first frame with the new callback
    EXPECT_EQ(t->getCurrentFrame(), 0);
    runFrames(9);
    // Paused at frame 9 of 10, the timeline must hold its position for 30 frames. After the resume
    // a single frame is enough to finish.
    t->pause();
    runFrames(30);
    EXPECT_EQ(secondEnded, 0);
    EXPECT_EQ(t->getCurrentFrame(), 9);
    t->resume();
    runFrames(1);
    EXPECT_EQ(firstEnded, 0);
    EXPECT_EQ(secondEnded, 1);

    t->play();  // no callback: the earlier one is gone
    runFrames(20);
    EXPECT_EQ(secondEnded, 1);
}

TEST_F(TimelineTest, ManagerFindsTimelinesByTheLayoutFileNameWithoutFolders) {
    // Two of the four entries are unusable, one without a name and one whose name is a number.
    // They are skipped while the load still succeeds and keeps the good ones.
    const std::string json = R"({"class": "Layout", "animations": [
        {"name": "showCountdown", "startFrame": 0, "endFrame": 60},
        {"name": "lightnormal", "startFrame": 60, "endFrame": 120, "loop": true, "speed": 2.0},
        {"startFrame": 0, "endFrame": 5},
        {"name": 7}]})";
    auto* mgr = TimelineManager::getInstance();
    ASSERT_TRUE(mgr->loadFromJson("publish/CountdownAnim_1.csb", json));
    EXPECT_TRUE(mgr->hasFile("CountdownAnim_1.csb"));
    // The names come back sorted, not in file order: the file lists showCountdown first.
    EXPECT_EQ(mgr->getTimelineNames("CountdownAnim_1.csb"),
              (std::vector<std::string>{"lightnormal", "showCountdown"}));

    TimelineAction* countdown = mgr->getTimeline("CountdownAnim_1.csb", "showCountdown");
    ASSERT_NE(countdown, nullptr);
    // Folders are cut off in lookups as well as on loading, so both spellings reach the same
    // object.
    EXPECT_EQ(countdown, mgr->getTimeline("publish/CountdownAnim_1.csb", "showCountdown"));
    EXPECT_FLOAT_EQ(countdown->getDuration(), 1.f);
    EXPECT_FALSE(countdown->getLoop());
    TimelineAction* light = mgr->getTimeline("CountdownAnim_1.csb", "lightnormal");
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->getLoop());
    // The 60 frames from 60 to 120 take 1 s at normal speed and 0.5 s at speed 2.
    EXPECT_FLOAT_EQ(light->getDuration(), 0.5f);

    EXPECT_EQ(mgr->getTimeline("CountdownAnim_1.csb", "missing"), nullptr);
    EXPECT_EQ(mgr->getTimeline("Other.csb", "showCountdown"), nullptr);
    EXPECT_EQ(mgr->playTimeline("CountdownAnim_1.csb", "missing"), nullptr);
    // Both malformed text and valid JSON whose root is not an object make the load report false.
    EXPECT_FALSE(mgr->loadFromJson("Broken.csb", "{not json"));
    EXPECT_FALSE(mgr->loadFromJson("Broken.csb", "[1, 2]"));

    int ended = 0;
    // Playing returns the registered timeline itself, not a copy, so a caller can go on
    // controlling it through this pointer.
    ASSERT_EQ(mgr->playTimeline("CountdownAnim_1.csb", "showCountdown", [&] { ++ended; }), countdown);
    runFrames(60);
    EXPECT_EQ(ended, 1);
}

TEST_F(TimelineTest, ReloadingAFileRegistersNewTimelinesAndLeavesTheOldOnesToTheirHolders) {
    auto* mgr = TimelineManager::getInstance();
    ASSERT_TRUE(mgr->loadFromJson("A.csb", R"({"animations": [{"name": "x", "endFrame": 10}]})"));
    // The RefPtr keeps this timeline alive when the reload below replaces it in the manager; a raw
    // pointer could dangle.
    RefPtr<TimelineAction> old = mgr->getTimeline("A.csb", "x");
    int ended = 0;
    old->play([&] { ++ended; });
    // A second layout instance read from the file: the first one's timeline plays on.
    ASSERT_TRUE(mgr->loadFromJson("A.csb", R"({"animations": [{"name": "x", "endFrame": 20}]})"));
    EXPECT_TRUE(old->isPlaying());
    EXPECT_NE(mgr->getTimeline("A.csb", "x"), old.get());
    EXPECT_EQ(mgr->getTimeline("A.csb", "x")->getEndFrame(), 20);
    EXPECT_FALSE(mgr->getTimeline("A.csb", "x")->isPlaying());
    // 30 frames cover both the old range of 10 and the new one of 20. The old timeline ends
    // although the manager no longer lists it, and the new one stays idle because nobody played
    // it.
    runFrames(30);
    EXPECT_EQ(ended, 1);
    mgr->releaseTimelines("A.csb");
    EXPECT_FALSE(mgr->hasFile("A.csb"));
}

TEST_F(TimelineTest, ReleasingAPlayingTimelineInItsOwnCallbackIsSafe) {
    auto* mgr = TimelineManager::getInstance();
    ASSERT_TRUE(mgr->loadFromJson("B.csb", R"({"animations": [{"name": "x", "endFrame": 3}]})"));
    int ended = 0;
    // The callback drops the manager's reference while the timeline is still in the middle of
    // calling it. The timeline therefore has to stay alive until the call returns, and the
    // remaining frames must not tick it again.
    mgr->playTimeline("B.csb", "x", [&] {
        ++ended;
        mgr->releaseTimelines("B.csb");
    });
    runFrames(10);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(mgr->getTimeline("B.csb", "x"), nullptr);
}

}  // namespace
