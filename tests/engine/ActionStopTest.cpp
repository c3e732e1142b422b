// Stopping an action ends it at once: a call step that stops its node's actions, stops an action by
// tag or removes the node ends the sequence, spawn or repeat holding it in that same step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/TestActions.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

class ActionStopTest : public test::EngineFixture {};

// Ways for an action to end its own run from inside one of its steps. RemoveSelf does it through
// an action, the others through a call.
enum class StopWay { StopAll, StopByTag, RemoveFromParent, RemoveSelf };
enum class Holder { Sequence, Spawn, Repeat };

// Set on the outermost action, so stopping by this tag from within a step ends the whole holder.
constexpr int kTag = 77;

// Tries each way of stopping in each holder, 12 cases in all. The record must read "before",
// "stop" in every one, and the node must have no action left.
TEST_F(ActionStopTest, NothingAfterTheStoppingStepRuns) {
    const StopWay ways[] = {StopWay::StopAll, StopWay::StopByTag, StopWay::RemoveFromParent,
                            StopWay::RemoveSelf};
    const Holder holders[] = {Holder::Sequence, Holder::Spawn, Holder::Repeat};
    for (StopWay way : ways) {
        for (Holder holder : holders) {
            SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(way) << " holder "
                                            << static_cast<int>(holder));
            Scene* scene = runScene();
            // Two of the ways take the node out of the scene. This reference keeps it valid for
            // the rest of the step and for the final count.
            RefPtr<Node> node(Node::create());
            scene->addChild(node.get());
            std::vector<std::string> ran;
            auto before = [&] { ran.push_back("before"); };
            auto after = [&] { ran.push_back("after"); };
            FiniteTimeAction* stopper = nullptr;
            if (way == StopWay::RemoveSelf) {
                // Nested so that it fits into the holder as a single step: the note is written
                // first, then the node is removed.
                stopper = Sequence::create(CallFunc::create([&] { ran.push_back("stop"); }), RemoveSelf::create());
            } else {
                stopper = CallFunc::create([&, way] {
                    ran.push_back("stop");
                    if (way == StopWay::StopAll) node->stopAllActions();
                    if (way == StopWay::StopByTag) node->stopActionByTag(kTag);
                    if (way == StopWay::RemoveFromParent) node->removeFromParent();
                });
            }
            Action* action = nullptr;
            if (holder == Holder::Sequence) {
                action = Sequence::create(CallFunc::create(before), stopper, CallFunc::create(after),
                                          CallFunc::create(after));
            } else if (holder == Holder::Spawn) {
                // The members of a spawn share a frame, so both calls to after would be due in the
                // very frame that stops the action.
                action = Spawn::create(CallFunc::create(before), stopper, CallFunc::create(after),
                                       CallFunc::create(after));
            } else {
                // There is no later step here. A second "before" would reveal that the repeat had
                // gone on to another of its three passes.
                action = Repeat::create(Sequence::create(CallFunc::create(before), stopper), 3);
            }
            action->setTag(kTag);
            node->runAction(action);
            // More frames than the stop needs, so that a step merely put off to a later frame is
            // caught too.
            runFrames(3);
            EXPECT_EQ(ran, (std::vector<std::string>{"before", "stop"}));
            EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        }
    }
}

TEST_F(ActionStopTest, AnActionStoppedFromOutsideGetsItsStop) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    auto* blink = Blink::create(1.f, 5);
    blink->setTag(kTag);
    node->runAction(blink);
    bool sawHidden = false;
    // Stops the blink while the node is hidden. The limit of 30 frames is half of the one-second
    // action, so it is still running when the loop ends.
    for (int i = 0; i < 30 && !sawHidden; ++i) {
        runFrames(1);
        sawHidden = !node->isVisible();
    }
    // Had the node not been hidden, the visibility check after the stop would pass without proving
    // anything.
    ASSERT_TRUE(sawHidden);
    node->stopActionByTag(kTag);
    EXPECT_TRUE(node->isVisible());

    // The same check through stopAllActions(), which must also give the action its stop() and so
    // make the node visible again.
    auto* again = Blink::create(1.f, 5);
    node->runAction(again);
    for (int i = 0; i < 30 && node->isVisible(); ++i) runFrames(1);
    ASSERT_FALSE(node->isVisible());
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionStopTest, RunningARunningActionAgainDoesNotStepItTwice) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    auto* action = test::RecordingAction::create(1.f);
    node->runAction(action);
    // The second call must not add a second entry: two frames give two progress values, where a
    // duplicate would give four.
    node->runAction(action);
    runFrames(2);
    EXPECT_EQ(action->progress.size(), 2u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

}  // namespace
}  // namespace eng
