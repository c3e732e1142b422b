// Actions and easings driven frame by frame through the director.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Actions.h"
#include "engine/Easing.h"
#include "engine/Node.h"
#include "engine/ProgressTarget.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "support/EngineFixture.h"

namespace eng::test {
namespace {

// Frame time that adds up without rounding.
constexpr float kDt = 0.125f;

// Each test starts from a fresh running scene that holds one node. A test attaches actions to that
// node or to nodes it adds, advances the clock with step() or runFrames(), and then reads back
// position, rotation, opacity, the log or the number of running actions. Nothing moves between
// those calls, so every expectation belongs to an exact count of frames. Callbacks write into log_
// or into locals of the test, so these must still exist while frames run.
class ActionsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene_ = runScene();
        node_ = Node::create();
        scene_->addChild(node_);
    }

    // Eight steps make one second, so step(4) ends exactly at 0.5 s. Boundary checks rely on this:
    // a move of 0.5 s is over on the fourth step, neither the third nor the fifth.
    static void step(int frames = 1) { runFrames(frames, kDt); }

    Scene* scene_ = nullptr;
    // Kept alive by the scene's child list and not by the fixture. Once a test removes the node
    // from the scene, this pointer must not be used again.
    Node* node_ = nullptr;
    // The order of the entries is the order in which the logging actions ran, and its size tells
    // whether one of them ran twice.
    std::vector<std::string> log_;
};

// The lambda copies the entry but keeps a reference to the log, so the vector has to outlive the
// action.
CallFunc* logCall(std::vector<std::string>& log, const std::string& entry) {
    return CallFunc::create([&log, entry] { log.push_back(entry); });
}

// The sequence lasts 1.0 s, which is eight steps, and its three callbacks take no time. They have
// to fire at 0, 0.5 and 1.0 s, in the frame that reaches each point.
TEST_F(ActionsTest, SequenceRunsInstantActionsWhenItReachesThem) {
    node_->runAction(Sequence::create(logCall(log_, "a"), MoveBy::create(0.5f, Vec2(100, 0)),
                                      logCall(log_, "b"), DelayTime::create(0.5f), logCall(log_, "c"),
                                      nullptr));
    EXPECT_TRUE(log_.empty());  // the first step comes with the next frame
    step();
    EXPECT_EQ(log_, (std::vector<std::string>{"a"}));
    // "a" uses up no time, so the whole first frame goes to the move: 0.125 of 0.5 s is a quarter,
    // and a quarter of 100 is 25.
    EXPECT_FLOAT_EQ(node_->getPositionX(), 25.f);
    step(2);
    EXPECT_EQ(log_.size(), 1u);
    step();  // 0.5 s: the move ends and "b" runs in the same frame
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100.f);
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
    step(3);
    EXPECT_EQ(log_.size(), 2u);
    // The sequence counts as one running action, however many steps it holds. It still counts at
    // 0.875 s because the delay has an eighth of a second left.
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    step();  // 1.0 s
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

// With a total duration of zero there is no fraction of time to divide by, yet all five actions
// must run in their order. Hide comes before Show, so the node ends visible; running them the
// other way round would leave it hidden.
TEST_F(ActionsTest, SequenceOfInstantActionsCompletesInOneStep) {
    node_->runAction(Sequence::create(
        {logCall(log_, "1"), Place::create(Vec2(7, 8)), Hide::create(), logCall(log_, "2"), Show::create()}));
    step();
    EXPECT_EQ(log_, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(node_->getPosition(), Vec2(7, 8));
    EXPECT_TRUE(node_->isVisible());
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

// The total is 4 s, and the first move owns the first quarter of it. At 0.5 s that move is half
// done, giving x = 50, and the second has not started, so y stays 0.
TEST_F(ActionsTest, SequenceSplitsItsTimeByTheDurations) {
    node_->runAction(Sequence::create(MoveBy::create(1.f, Vec2(100, 0)), MoveBy::create(3.f, Vec2(0, 300))));
    step(4);  // 0.5 s
    EXPECT_FLOAT_EQ(node_->getPositionX(), 50.f);
    EXPECT_FLOAT_EQ(node_->getPositionY(), 0.f);
    step(12);  // 2.0 s: one second into the second move
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100.f);
    // One of three seconds is a third of 300, which is 100. A third has no exact binary form, so
    // this check needs a tolerance where the others can be strict.
    EXPECT_NEAR(node_->getPositionY(), 100.f, 1e-3);
    step(16);  // 4.0 s
    EXPECT_EQ(node_->getPosition(), Vec2(100, 300));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

// Reversing has to do two things: swap the order of the legs and negate each one. Negating alone
// would undo x first and pass through (0, 20), not (10, 0), at the sixth step.
TEST_F(ActionsTest, SequenceReverseRunsTheReversedActionsBackwards) {
    auto* seq = Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), MoveBy::create(0.25f, Vec2(0, 20)));
    node_->runAction(Sequence::create(seq, seq->reverse()));
    step(2);
    EXPECT_EQ(node_->getPosition(), Vec2(10, 20 * 0.f));
    step(2);
    EXPECT_EQ(node_->getPosition(), Vec2(10, 20));
    step(2);  // the reversed first leg is the y move back
    EXPECT_EQ(node_->getPosition(), Vec2(10, 0));
    step(2);
    EXPECT_EQ(node_->getPosition(), Vec2(0, 0));
    // A sequence that contains a MoveTo gives nullptr here instead of a partial reverse, so
    // callers must test the result before they run it.
    EXPECT_EQ(Sequence::create(MoveTo::create(1, Vec2()), DelayTime::create(1))->reverse(), nullptr);
}

TEST_F(ActionsTest, SixtiethFramesReachSequenceAndRepeatBoundariesOnTime) {
    // 1/60 s frames do not add up exactly; boundaries still fall on the frame that reaches them.
    int calls = 0, runs = 0;
    // Two actions run side by side on the same node, with boundaries every 0.1 s in one and at 0.5
    // and 1.5 s in the other. A rounding error that grows with the number of runs would show up as
    // a count that is late by one.
    node_->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }),
                                      DelayTime::create(1.0f), CallFunc::create([&] { ++calls; })));
    node_->runAction(
        Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++runs; })), 10));
    // A run of 0.1 s takes six frames, so 29 frames hold four full runs and five frames of the
    // fifth. The next frame completes the fifth run and also reaches the first callback of the
    // other sequence.
    runFrames(29);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(runs, 4);
    runFrames(1);  // 30 frames = 0.5 s
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(runs, 5);
    runFrames(59);
    EXPECT_EQ(calls, 1);
    runFrames(1);  // 90 frames = 1.5 s
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(runs, 10);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

// Three runs of 0.25 s end at steps 2, 4 and 6. The checks come after steps 2, 5 and 6, and four
// further steps prove that a finished Repeat doesn't fire again.
TEST_F(ActionsTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    int count = 0;
    auto* rep =
        Repeat::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++count; })), 3);
    EXPECT_FLOAT_EQ(rep->getDuration(), 0.75f);
    node_->runAction(rep);
    step(2);
    EXPECT_EQ(count, 1);
    step(3);
    EXPECT_EQ(count, 2);
    step();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    step(4);
    EXPECT_EQ(count, 3);
}

// The inner action has no duration, so time can't tell the runs apart. The repeat count alone
// decides, and all five calls fall into the first step instead of being spread over five frames.
TEST_F(ActionsTest, RepeatOfAnInstantActionRunsAllTimesInOneStep) {
    int count = 0;
    node_->runAction(Repeat::create(CallFunc::create([&] { ++count; }), 5));
    step();
    EXPECT_EQ(count, 5);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

// The single frame jumps over all four run ends at 0.1, 0.2, 0.3 and 0.4 s. Every skipped run must
// still execute its callback, and the remaining 0.6 s must not add more.
TEST_F(ActionsTest, RepeatWithLongFramesStillCountsEveryRun) {
    int count = 0;
    node_->runAction(
        Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++count; })), 4));
    runFrames(1, 1.0f);  // one frame longer than all four runs
    EXPECT_EQ(count, 4);
}

// The run ends reached after each frame number 1, 3, 4 and 6 in total, for times 0.375, 0.75,
// 1.125 and 1.5 s. If the time past a run's end were dropped, each frame would complete just one
// run and the count would stop at 4.
TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRun) {
    int count = 0;
    auto* forever =
        RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++count; })));
    node_->runAction(forever);
    runFrames(4, 0.375f);  // 1.5 s = six runs of 0.25 s
    EXPECT_EQ(count, 6);
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
}

// The inner sequence takes no time, so a run never uses up any of the frame. Carrying leftover
// time must therefore stop after one run per frame, or the first step would loop without end.
TEST_F(ActionsTest, RepeatForeverOfAFrameLongRunCountsOncePerFrame) {
    int count = 0;
    node_->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++count; }))));
    step(3);
    EXPECT_EQ(count, 3);
}

struct RotateCase {
    float start;
    float target;
    float middle;  // after half the time
    // Can differ from target by whole turns, because the node's angle is not wrapped after the
    // action: 350 to 10 ends at 370.
    float end;
};

// The expected values follow one rule. Take the start modulo 360 and subtract it from the target,
// then shift the difference once by 360 towards zero if it is beyond 180 either way. For 350 to 10
// the difference is -340, which becomes +20, so the middle is 360 and the end 370. Exactly 180 or
// -180 is left alone, so its sign picks the direction. A single shift is why 10830 leaves 10470
// and not a small angle.
TEST_F(ActionsTest, RotateToTurnsTheShortWayAndKeepsWholeTurnsOfFarTargets) {
    const RotateCase cases[] = {
        {0, 90, 45, 90},
        {350, 10, 360, 370},
        {10, 350, 0, -10},
        {750, 60, 45, 60},
        {-30, 90, 30, 90},
        {0, 180, 90, 180},
        {0, -180, -90, -180},
        {-350, -10, -360, -370},
        {0, 10830, 5235, 10470},  // a far target: 10830 - 360, many whole turns
        {90, 90 + 3600, 1710, 3330},
    };
    for (const RotateCase& c : cases) {
        // A new node per case keeps the start angle free of the previous case. The earlier nodes
        // stay in the scene, but their one-second actions are over by then.
        Node* n = Node::create();
        scene_->addChild(n);
        n->setRotation(c.start);
        n->runAction(RotateTo::create(1.f, c.target));
        step(4);
        EXPECT_NEAR(n->getRotation(), c.middle, 1e-3) << "start " << c.start << " target " << c.target;
        step(4);
        EXPECT_NEAR(n->getRotation(), c.end, 1e-3) << "start " << c.start << " target " << c.target;
    }
}

// Rotation adds and scale multiplies, so their reverses differ: minus 400 degrees against the
// inverse factors 1/1.5 and 1/0.5. From a scale of 2 the way out gives 3 and 1, and dividing again
// gives 2 and 2. The angle passes 360 and reads 430, so it isn't wrapped.
TEST_F(ActionsTest, RotateByScaleByAndTheirReversesReturnToTheStart) {
    node_->setRotation(30);
    node_->setScale(2);
    auto* spin = Spawn::create(RotateBy::create(0.5f, 400), ScaleBy::create(0.5f, 1.5f, 0.5f));
    node_->runAction(Sequence::create(spin, spin->reverse()));
    step(4);
    EXPECT_FLOAT_EQ(node_->getRotation(), 430);
    EXPECT_FLOAT_EQ(node_->getScaleX(), 3);
    EXPECT_FLOAT_EQ(node_->getScaleY(), 1);
    step(4);
    EXPECT_FLOAT_EQ(node_->getRotation(), 30);
    EXPECT_FLOAT_EQ(node_->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node_->getScaleY(), 2);
}

// The three members last 0.25, 1 and 0 s. The short ones finish early and then have to hold: the
// position stays put and the callback fires once, although the spawn goes on for six more steps.
TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestAction) {
    auto* spawn =
        Spawn::create(MoveTo::create(0.25f, Vec2(10, 10)), ScaleTo::create(1.f, 3.f), logCall(log_, "x"));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.f);
    node_->runAction(spawn);
    step();
    EXPECT_EQ(log_.size(), 1u);
    step();
    EXPECT_EQ(node_->getPosition(), Vec2(10, 10));
    // A quarter of the way from scale 1 to 3 is 1.5, so the shorter move has not sped up its
    // neighbour.
    EXPECT_FLOAT_EQ(node_->getScale(), 1.5f);
    step(6);
    EXPECT_FLOAT_EQ(node_->getScale(), 3.f);
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

// Forwards, the rotation fills the first 0.5 s of the spawn and then rests. A mirrored playback
// has to put that rest first, so the reverse waits 0.5 s before it turns back. Starting the
// rotation at once would still end at 0 but would be wrong on the way.
TEST_F(ActionsTest, ReversedSpawnStartsItsShorterActionsLate) {
    auto* spawn = Spawn::create(MoveBy::create(1.f, Vec2(100, 0)), RotateBy::create(0.5f, 90));
    node_->runAction(Sequence::create(spawn, spawn->reverse()));
    step(8);
    EXPECT_EQ(node_->getPosition(), Vec2(100, 0));
    EXPECT_FLOAT_EQ(node_->getRotation(), 90);
    step(2);  // a quarter into the reverse: the rotation waits
    EXPECT_FLOAT_EQ(node_->getPositionX(), 75);
    EXPECT_FLOAT_EQ(node_->getRotation(), 90);
    step(4);
    // At 0.75 s of the reverse the rotation is 0.25 s into its own 0.5 s, so half of the 90
    // degrees is left.
    EXPECT_FLOAT_EQ(node_->getRotation(), 45);
    step(2);
    EXPECT_EQ(node_->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(node_->getRotation(), 0);
}

TEST_F(ActionsTest, FadesAndTintsMoveFromTheStartValue) {
    // Starting at 100 shows that FadeIn climbs from the current opacity and doesn't jump to 0
    // first.
    node_->setOpacity(100);
    node_->runAction(
        Sequence::create(FadeIn::create(0.25f), FadeTo::create(0.25f, 50), FadeOut::create(0.25f)));
    // Runs beside the fades without disturbing them, as it changes colour and they change opacity.
    // It starts from white, the colour the node has by default, and takes as long as the first two
    // fades together.
    node_->runAction(TintTo::create(0.5f, 0, 100, 255));
    step();
    EXPECT_EQ(node_->getOpacity(), 178);                   // 100 + 155 / 2, rounded
    EXPECT_EQ(node_->getColor(), Color3B(191, 216, 255));  // 255 - 63.75, 255 - 38.75, 255
    step();
    EXPECT_EQ(node_->getOpacity(), 255);
    step(2);
    EXPECT_EQ(node_->getOpacity(), 50);
    EXPECT_EQ(node_->getColor(), Color3B(0, 100, 255));
    step(2);
    EXPECT_EQ(node_->getOpacity(), 0);
}

// The scene holds the last reference, so the node dies while its own sequence is being stepped.
// The sequence has to survive that moment and then stop: the second callback at 0.5 s must not run
// on a node that is gone.
TEST_F(ActionsTest, CallFuncThatRemovesItsOwnNodeEndsItsSequence) {
    bool destroyed = false;
    int after = 0;
    node_->setOnDestroyCallback([&] { destroyed = true; });
    node_->runAction(Sequence::create(DelayTime::create(0.25f),
                                      CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                      DelayTime::create(0.25f), CallFunc::create([&] { ++after; })));
    step(2);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    step(4);
    EXPECT_EQ(after, 0);
    // The pointer dangles since the removal, so it is cleared to keep later code from using it.
    node_ = nullptr;
}

// The endless rotation is there to prove the cleanup. It would never finish by itself, so it has
// to be stopped by the removal that the other action triggers.
TEST_F(ActionsTest, RemoveSelfRemovesTheNodeWithCleanup) {
    bool destroyed = false;
    node_->setOnDestroyCallback([&] { destroyed = true; });
    node_->runAction(RepeatForever::create(RotateBy::create(1.f, 360)));
    node_->runAction(Sequence::create(DelayTime::create(0.125f), RemoveSelf::create()));
    step();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // Further frames would reach the rotation if it were still registered, and it would then write
    // to a destroyed node.
    step(2);
}

TEST_F(ActionsTest, BlinkTogglesVisibilityAndRestoresIt) {
    std::vector<bool> seen;
    node_->runAction(Blink::create(1.f, 2));
    // A single step first, then pairs, puts the samples at odd eighths of a second. Each lies in
    // the middle of a visible or hidden half, well away from the switching points.
    step();
    seen.push_back(node_->isVisible());
    for (int i = 0; i < 3; ++i) {
        step(2);
        seen.push_back(node_->isVisible());
    }
    // t = 1/8, 3/8, 5/8, 7/8 with two blinks: hidden in the first half of each blink
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    step();
    EXPECT_TRUE(node_->isVisible());
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    // Starting hidden separates restoring from merely showing: an action that ended by making its
    // node visible would pass the check above but not this one.
    node_->setVisible(false);
    node_->runAction(Blink::create(0.25f, 1));
    step(2);
    EXPECT_FALSE(node_->isVisible());  // the visibility from the start
}

// Each of the two hops lasts half a second and covers 40 of the 80 units. At 0.25 s that gives x =
// 10 + 20 = 30, and the peak adds the height of 40 to the ground line of 10.
TEST_F(ActionsTest, JumpByHopsAndLandsOnTheDelta) {
    node_->setPosition(10, 10);
    node_->runAction(JumpBy::create(1.f, Vec2(80, 0), 40, 2));
    step(2);  // t = 0.25: the top of the first hop
    EXPECT_FLOAT_EQ(node_->getPositionX(), 30);
    EXPECT_FLOAT_EQ(node_->getPositionY(), 50);
    step(2);  // t = 0.5: between the hops
    EXPECT_NEAR(node_->getPositionY(), 10, 1e-4);
    step(4);
    EXPECT_EQ(node_->getPosition(), Vec2(90, 10));
}

TEST_F(ActionsTest, BezierToFollowsTheCubicCurveToItsEnd) {
    node_->setPosition(0, 0);
    // The end point comes first, followed by the two control points, as the expected values below
    // show. Mixing up that order would still compile, since all three are plain vectors.
    BezierConfig c{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)};
    node_->runAction(BezierTo::create(1.f, c));
    step(4);  // t = 0.5: (0 + 3*0*.. ) -> x = 3*0.125*100*... computed below
    const float t = 0.5f, u = 0.5f;
    // The start adds nothing because it is the origin, and the first control point has x = 0. What
    // remains is 37.5 + 12.5 = 50, while y gets 37.5 from each control point and so reaches 75.
    EXPECT_NEAR(node_->getPositionX(), 3 * t * t * u * 100 + t * t * t * 100, 1e-4);
    EXPECT_NEAR(node_->getPositionY(), 3 * t * u * u * 100 + 3 * t * t * u * 100, 1e-4);
    step(4);
    EXPECT_EQ(node_->getPosition(), Vec2(100, 0));

    Node* n = Node::create();
    scene_->addChild(n);
    n->setPosition(50, 50);
    // The same points now act as offsets from where the node stands, so (50, 50) leads to (150,
    // 50) and the reverse leads back.
    auto* by = BezierBy::create(0.5f, c);
    n->runAction(Sequence::create(by, by->reverse()));
    step(4);
    EXPECT_EQ(n->getPosition(), Vec2(150, 50));
    step(4);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 50, 1e-4);
}

// Five points make four segments, and the time is divided evenly between them whatever their
// length. One second therefore gives 0.25 s, or two steps, per segment. The points are reached
// exactly at those times even though the path between them is curved.
TEST_F(ActionsTest, CardinalSplinePassesThroughItsPointsAtEqualTimes) {
    PointArray pts{Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), Vec2(0, 100), Vec2(0, 0)};
    node_->runAction(CardinalSplineTo::create(1.f, pts, 0));
    for (size_t k = 1; k < pts.size(); ++k) {
        step(2);  // every quarter second one more point
        EXPECT_NEAR(node_->getPositionX(), pts[k].x, 1e-3) << k;
        EXPECT_NEAR(node_->getPositionY(), pts[k].y, 1e-3) << k;
    }
    // Half way along a segment the curve bulges by the neighbours (tension 0: Catmull-Rom).
    Vec2 mid = cardinalSplineAt(Vec2(0, 0), Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), 0, 0.5f);
    // At the middle of a segment the weights are -1/16, 9/16, 9/16 and -1/16. So x = (900 - 100) /
    // 16 = 50 and y = -100 / 16 = -6.25: the curve swings away from the far neighbour.
    EXPECT_NEAR(mid.x, 50.f, 1e-4);
    EXPECT_NEAR(mid.y, -6.25f, 1e-4);
    // Without points there is no curve to follow, so creation fails with nullptr and the caller
    // has to check for it.
    EXPECT_EQ(CardinalSplineTo::create(1.f, PointArray{}, 0), nullptr);
}

// A node that stores the percentage and draws nothing, so tests can read exactly what the progress
// actions wrote through the ProgressTarget interface.
class Bar : public Node, public ProgressTarget {
public:
    // Hands over an autoreleased object, so the caller has to add it to the scene or retain it
    // before the next frames run.
    static Bar* create() {
        auto* b = new Bar();
        b->init();
        b->autorelease();
        return b;
    }
    float getPercentage() const override { return pct; }
    void setPercentage(float p) override { pct = p; }
    // Starts away from 0 so that ProgressTo has to pick up the current value: half way from 20 to
    // 100 is 60, where a start from 0 would give 50.
    float pct = 20;
};

TEST_F(ActionsTest, ProgressActionsDriveAnyProgressTarget) {
    Bar* bar = Bar::create();
    scene_->addChild(bar);
    bar->runAction(Sequence::create(ProgressTo::create(0.5f, 100), ProgressFromTo::create(0.25f, 100, 0)));
    step(2);
    EXPECT_FLOAT_EQ(bar->pct, 60);
    step(2);
    EXPECT_FLOAT_EQ(bar->pct, 100);
    step(2);
    EXPECT_FLOAT_EQ(bar->pct, 0);
    node_->runAction(ProgressTo::create(0.25f, 50));  // a plain node is left alone
    // The action still uses up its 0.25 s and is then removed, so a node that can't show progress
    // causes neither a failure nor an action that hangs.
    step(2);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, OrbitCameraRecordsItsAnglesOnTheNode) {
    OrbitCamera::State s;
    // A node that has never been orbited has no record, and the return value is the way to learn
    // this. The state must not be read when the call gives false.
    EXPECT_FALSE(OrbitCamera::getOrbit(node_, s));
    // Held by a RefPtr because the finished sequence is released during the frames below, and the
    // test still needs this action for its reverse.
    RefPtr<OrbitCamera> turn = OrbitCamera::create(0.25f, 1, 0, 0, 90, 0, 0);
    node_->runAction(Sequence::create(turn.get(), OrbitCamera::create(0.25f, 1, 0, 270, 90, 0, 0)));
    step();
    ASSERT_TRUE(OrbitCamera::getOrbit(node_, s));
    EXPECT_FLOAT_EQ(s.angleZ, 45);
    EXPECT_FLOAT_EQ(s.radius, 1);
    step();  // the first turn ends at 90 and the second starts in the same frame
    OrbitCamera::getOrbit(node_, s);
    EXPECT_FLOAT_EQ(s.angleZ, 270);
    step(2);
    OrbitCamera::getOrbit(node_, s);
    // The angle is kept as 360 and isn't folded back to 0.
    EXPECT_FLOAT_EQ(s.angleZ, 360);
    // The reverse runs over the turn's own range, from 90 down to 0. It doesn't continue from the
    // 360 that the second turn left on the node, so the recorded angle jumps at the start.
    OrbitCamera* back = turn->reverse();
    EXPECT_FLOAT_EQ(back->getDuration(), 0.25f);
    node_->runAction(back);
    step();
    OrbitCamera::getOrbit(node_, s);
    EXPECT_FLOAT_EQ(s.angleZ, 45);  // from 90 back towards 0
    step();
    OrbitCamera::getOrbit(node_, s);
    EXPECT_FLOAT_EQ(s.angleZ, 0);
    OrbitCamera::clearOrbit(node_);
    EXPECT_FALSE(OrbitCamera::getOrbit(node_, s));
}

// Adds a sprite and three frames cut from one texture at x = 0, 16 and 32. The sprite itself
// starts at x = 48, which none of the frames uses, so the x of the shown rectangle alone tells
// which frame is on screen or whether the original is back.
class AnimateTest : public ActionsTest {
protected:
    void SetUp() override {
        // Has to come first, because it creates the scene that the sprite is added to.
        ActionsTest::SetUp();
        tex_ = Texture2D::create("sheet", 64, 16);
        for (int i = 0; i < 3; ++i)
            frames_.push_back(SpriteFrame::createWithTexture(tex_, Rect(16.f * i, 0, 16, 16)));
        sprite_ = Sprite::createWithTexture(tex_, Rect(48, 0, 16, 16));
        scene_->addChild(sprite_);
    }
    float shownX() const { return sprite_->getTextureRect().origin.x; }

    Texture2D* tex_ = nullptr;
    std::vector<SpriteFrame*> frames_;
    Sprite* sprite_ = nullptr;
};

// Frames change at 0.25 and 0.5 s. The checks at 0.125, 0.375 and 0.625 s fall in the middle of a
// frame's time, so they don't depend on which side of a change the boundary belongs to.
TEST_F(AnimateTest, AnimateShowsFramesAtTheirTimesAndRestoresTheOriginal) {
    Animation* anim = Animation::createWithSpriteFrames(frames_, 0.25f);
    anim->setRestoreOriginalFrame(true);
    auto* animate = Animate::create(anim);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.75f);
    sprite_->runAction(animate);
    step();  // t = 1/6
    EXPECT_FLOAT_EQ(shownX(), 0);
    step(2);  // t = 1/2
    EXPECT_FLOAT_EQ(shownX(), 16);
    step(2);  // t = 5/6
    EXPECT_FLOAT_EQ(shownX(), 32);
    step();  // done: the frame from the start is back
    EXPECT_FLOAT_EQ(shownX(), 48);
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, AnimateWithoutRestoreKeepsTheLastFrameAndPlaysEveryLoop) {
    // The last argument is the number of loops. Two loops of 0.75 s take 1.5 s, which is the
    // twelve steps used below.
    Animation* anim = Animation::createWithSpriteFrames(frames_, 0.25f, 2);
    sprite_->runAction(Animate::create(anim));
    step(3);  // 0.375 s: second frame of the first loop
    EXPECT_FLOAT_EQ(shownX(), 16);
    step(4);  // 0.875 s: first frame of the second loop
    EXPECT_FLOAT_EQ(shownX(), 0);
    step(5);
    // Without the restore flag the sprite stays on the last frame at 32 and doesn't return to 48.
    EXPECT_FLOAT_EQ(shownX(), 32);
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, StoppingAnEndlessAnimationRestoresTheFrame) {
    Animation* anim = Animation::createWithSpriteFrames(frames_, 0.25f);
    anim->setRestoreOriginalFrame(true);
    // The tag is set on this outer action, while the frame to restore belongs to the Animate
    // inside it. Stopping by tag therefore has to be passed on to the inner action.
    RefPtr<RepeatForever> forever = RepeatForever::create(Animate::create(anim));
    forever->setTag(121);
    sprite_->runAction(forever.get());
    step(5);  // 0.625 s: the third frame of the first run
    EXPECT_FLOAT_EQ(shownX(), 32);
    step(2);  // 0.875 s: the first frame of the second run
    EXPECT_FLOAT_EQ(shownX(), 0);
    // Stopped by tag from outside, the animation gets its stop and puts the original frame back.
    sprite_->stopActionByTag(121);
    EXPECT_FLOAT_EQ(shownX(), 48);
}

// ---- Easings ----

struct EaseCase {
    const char* name;
    // A plain function pointer with one argument. Curves that also take a rate or a period need
    // the small wrappers below to fit.
    float (*curve)(float);
    float atHalf;  // computed by hand from the curve's definition
};

// Fixes the period at 0.3, the value used in the hand calculations of the table.
float elasticIn03(float t) {
    return tweenfunc::elasticIn(t, 0.3f);
}
float elasticOut03(float t) {
    return tweenfunc::elasticOut(t, 0.3f);
}
float elasticInOut03(float t) {
    return tweenfunc::elasticInOut(t, 0.3f);
}
// The curve is t to the power of the rate, so 0.5 squared gives 0.25 and a rate of 1.5 gives
// 0.3536.
float easeIn2(float t) {
    return tweenfunc::easeIn(t, 2.f);
}
float easeIn15(float t) {
    return tweenfunc::easeIn(t, 1.5f);
}
// Uses the inverse of the rate as its exponent: 0.5 to the power of 1/2 is 0.7071.
float easeOut2(float t) {
    return tweenfunc::easeOut(t, 2.f);
}
float easeInOut3(float t) {
    return tweenfunc::easeInOut(t, 3.f);
}

// The ends matter most: an eased action begins and lands where the plain one would only if the
// curve maps 0 to 0 and 1 to 1. In between it may leave that range, as the back and elastic curves
// do. The in and out forms mirror each other, so bounceIn is 1 - 0.765625 = 0.234375.
TEST(EasingCurves, EachCurveStartsAtZeroEndsAtOneAndHitsItsHalfWayValue) {
    const EaseCase cases[] = {
        // 0.25 * (2.70158 * 0.5 - 1.70158)
        {"backIn", tweenfunc::backIn, -0.0876975f},
        // the first half ends where the second begins: exactly 0.5
        {"backInOut", tweenfunc::backInOut, 0.5f},
        // 1 - 0.5^3 * (2.70158 - 1.70158)... : -0.125 * (-2.70158 + 1.70158) + 1
        {"backOut", tweenfunc::backOut, 1.0876975f},
        {"easeIn rate 2", easeIn2, 0.25f},
        {"easeIn rate 1.5", easeIn15, 0.35355339f},
        {"easeOut rate 2", easeOut2, 0.70710678f},
        {"easeInOut rate 3", easeInOut3, 0.5f},
        {"sineIn", tweenfunc::sineIn, 0.29289322f},
        {"sineOut", tweenfunc::sineOut, 0.70710678f},
        {"sineInOut", tweenfunc::sineInOut, 0.5f},
        // -2^-5 * sin(-0.575 * 2pi / 0.3) = -2^-5 * sin(pi / 6)
        {"elasticIn", elasticIn03, -0.015625f},
        // 2^-5 * sin(0.425 * 2pi / 0.3) + 1 = 2^-5 * sin(5pi / 6) + 1
        {"elasticOut", elasticOut03, 1.015625f},
        // sin(-pi / 2) * 0.5 + 1
        {"elasticInOut", elasticInOut03, 0.5f},
        // 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75
        {"bounceOut", tweenfunc::bounceOut, 0.765625f},
        {"bounceIn", tweenfunc::bounceIn, 0.234375f},
        {"bounceInOut", tweenfunc::bounceInOut, 0.5f},
    };
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(c.curve(0.f), 0.f, 1e-6) << c.name;
        EXPECT_NEAR(c.curve(0.5f), c.atHalf, 1e-5) << c.name;
        EXPECT_NEAR(c.curve(1.f), 1.f, 1e-6) << c.name;
    }
    EXPECT_NEAR(tweenfunc::easeInOut(0.25f, 3.f), 0.0625f, 1e-6);  // 0.5 * 0.5^3
    // The second half mirrors the first, so the value is 1 - 0.0625.
    EXPECT_NEAR(tweenfunc::easeInOut(0.75f, 3.f), 0.9375f, 1e-6);
}

// The inner move covers 100 units, so the position at half time is 100 times the curve's value at
// 0.5. Values below 0 or above 100 must reach the move unclamped: "back in" first pulls the node
// to about -8.77. The row for "elastic out" passes no period and expects the value for 0.3.
TEST_F(ActionsTest, EaseActionsFeedTheReshapedTimeToTheirInnerAction) {
    struct Row {
        const char* name;
        // The lambdas capture nothing, which lets them turn into plain function pointers. They
        // spell out the return type because the pointer types must match exactly.
        ActionInterval* (*make)(ActionInterval*);
        float atHalf;
    };
    const Row rows[] = {
        {"back in", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }, -8.76975f},
        {"back in out", [](ActionInterval* a) -> ActionInterval* { return EaseBackInOut::create(a); }, 50.f},
        {"ease in 2", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.f); }, 25.f},
        {"ease out 2", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.f); },
         70.710678f},
        {"sine in out", [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }, 50.f},
        {"elastic out", [](ActionInterval* a) -> ActionInterval* { return EaseElasticOut::create(a); },
         101.5625f},
        {"elastic in", [](ActionInterval* a) -> ActionInterval* { return EaseElasticIn::create(a, 0.3f); },
         -1.5625f},
    };
    for (const Row& r : rows) {
        Node* n = Node::create();
        scene_->addChild(n);
        ActionInterval* eased = r.make(MoveBy::create(1.f, Vec2(100, 0)));
        EXPECT_FLOAT_EQ(eased->getDuration(), 1.f) << r.name;
        n->runAction(eased);
        step(4);
        EXPECT_NEAR(n->getPositionX(), r.atHalf, 1e-3) << r.name;
        step(4);
        EXPECT_NEAR(n->getPositionX(), 100.f, 1e-4) << r.name;
    }
}

// Played backwards, a slow start becomes a slow end, so an "in" easing must reverse to its "out"
// partner. A rate is inverted, 4 to 0.25, while an elastic period is carried over unchanged.
TEST_F(ActionsTest, EaseReversesPairInAndOut) {
    auto* in = EaseBackIn::create(MoveBy::create(1.f, Vec2(10, 0)));
    EXPECT_NE(dynamic_cast<EaseBackOut*>(in->reverse()), nullptr);
    auto* rate = EaseIn::create(MoveBy::create(1.f, Vec2(10, 0)), 4.f);
    EXPECT_FLOAT_EQ(rate->reverse()->getRate(), 0.25f);
    auto* el = EaseElasticOut::create(MoveBy::create(1.f, Vec2(10, 0)), 0.45f);
    auto* elr = dynamic_cast<EaseElasticIn*>(el->reverse());
    ASSERT_NE(elr, nullptr);
    EXPECT_FLOAT_EQ(elr->getPeriod(), 0.45f);
    EXPECT_FLOAT_EQ(el->clone()->getPeriod(), 0.45f);
}

TEST_F(ActionsTest, ClonesRunIndependentlyWithTheSameParameters) {
    auto* move = MoveBy::create(0.5f, Vec2(40, 0));
    move->setTag(7);
    Node* other = Node::create();
    scene_->addChild(other);
    node_->runAction(move);
    // Cloned after the original was started. The copy takes over the parameters and the tag but
    // must not be tied to the original's node, as it is run on another one.
    MoveBy* copy = move->clone();
    EXPECT_EQ(copy->getTag(), 7);
    other->runAction(copy);
    step(2);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 20);
    EXPECT_FLOAT_EQ(other->getPositionX(), 20);
    // Both actions carry tag 7, but the lookup is per node and so finds the original here.
    EXPECT_EQ(node_->getActionByTag(7), move);
}

}  // namespace
}  // namespace eng::test
