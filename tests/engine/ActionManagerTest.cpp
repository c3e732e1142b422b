/*
 * Runs actions on nodes frame by frame and checks when each one steps, how far it gets and when it
 * is dropped. Most tests attach a node to a running scene, run actions on it, advance the director
 * with runFrames() and then read what the actions recorded: the progress values of RecordingAction
 * or the step count of EndlessAction. The later tests change the set of actions or the node tree
 * while an update is under way. Where a test reads an action after it may have been dropped, a
 * RefPtr keeps it alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/Node.h"
#include "engine/RenderQueue.h"
#include "engine/Scene.h"
#include "engine/TestActions.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

using test::CallAction;
using test::EndlessAction;
using test::RecordingAction;

class ActionManagerTest : public test::EngineFixture {};

TEST_F(ActionManagerTest, ActionRunInAFrameTakesItsFirstStepInTheNextFrame) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    // Filled by the action's callback through a reference, so it has to outlive the frames run
    // below.
    std::vector<uint64_t> stepFrames;
    auto* action =
        RecordingAction::create(1.f, [&](float) { stepFrames.push_back(director()->getTotalFrames()); });
    // Run from inside frame N before its action phase (the render queue), and from between frames.
    uint64_t runFrame = 0;
    // The closure runs inside the first of the three frames and notes its number there. It
    // captures locals by reference, so those frames must be run before the test returns.
    RenderQueue::getInstance().post([&] {
        runFrame = director()->getTotalFrames();
        node->runAction(action);
    });
    runFrames(3);
    ASSERT_FALSE(stepFrames.empty());
    // The variable starts at 0, so another value shows that the posted closure ran and the next
    // check compares real frame numbers.
    EXPECT_NE(runFrame, 0u);
    EXPECT_EQ(stepFrames.front(), runFrame + 1);

    // Run between frames, the action takes no step at once. The very next frame gives it the first
    // one, without a further frame of delay.
    auto* between = RecordingAction::create(1.f);
    node->runAction(between);
    uint64_t before = director()->getTotalFrames();
    EXPECT_TRUE(between->progress.empty());
    runFrames(1);
    ASSERT_EQ(between->progress.size(), 1u);
    EXPECT_EQ(director()->getTotalFrames(), before + 1);
}

TEST_F(ActionManagerTest, ActionRunFromAnotherActionsStepWaitsForTheNextFrame) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    auto* late = RecordingAction::create(1.f);
    // The inner runAction() happens while the manager is stepping this same node. The new action
    // joins the node's list during the update but must not be reached in that pass.
    node->runAction(CallAction::create([&] { node->runAction(late); }));
    runFrames(1);
    EXPECT_TRUE(late->progress.empty());
    runFrames(1);
    EXPECT_EQ(late->progress.size(), 1u);
}

TEST_F(ActionManagerTest, IntervalProgressRunsFromAboveZeroToExactlyOneThenTheActionIsRemoved) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    // The manager lets go of the action when it finishes, and this reference keeps its record
    // readable afterwards.
    RefPtr<RecordingAction> action(RecordingAction::create(0.5f));
    node->runAction(action);
    // Steps of 0.1 s over 0.5 s give 0.2, 0.4, 0.6, 0.8 and 1. The other five frames must add
    // nothing, so the size of 5 also shows that the action was removed on completion.
    runFrames(10, 0.1f);
    ASSERT_EQ(action->progress.size(), 5u);
    EXPECT_NEAR(action->progress[0], 0.2f, 1e-5);
    EXPECT_NEAR(action->progress[3], 0.8f, 1e-5);
    // Compared exactly, unlike the values before it, because the final step has to land on 1
    // whatever rounding the added frame times bring.
    EXPECT_EQ(action->progress.back(), 1.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Finishing clears the target but leaves the original target in place, so a finished action
    // can still tell which node it ran on.
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);
}

TEST_F(ActionManagerTest, ZeroDurationCompletesOnItsFirstStep) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    // Elapsed time divided by a duration of zero would not give 1, so this case needs its own
    // handling. The action still takes one step, at full progress, and is gone after that frame.
    RefPtr<RecordingAction> action(RecordingAction::create(0.f));
    node->runAction(action);
    runFrames(1);
    ASSERT_EQ(action->progress.size(), 1u);
    EXPECT_EQ(action->progress[0], 1.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, SixtyFramesOfASixtiethCompleteAOneSecondAction) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    RefPtr<RecordingAction> action(RecordingAction::create(1.f));
    node->runAction(action);
    // Sixty float sixtieths need not add up to exactly 1. Ending a frame early would leave 59
    // entries, and falling just short would leave a last value below 1 with the action still
    // running.
    runFrames(60);
    EXPECT_EQ(action->progress.size(), 60u);
    EXPECT_EQ(action->progress.back(), 1.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, TagLookupFindsTheNewActionAfterTheOldOneWithTheTagWasStopped) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    RefPtr<EndlessAction> first(EndlessAction::create());
    first->setTag(256);
    node->runAction(first);
    EXPECT_EQ(node->getActionByTag(256), first.get());
    EXPECT_EQ(node->getActionByTag(7), nullptr);

    runFrames(2);
    node->stopActionByTag(256);
    RefPtr<EndlessAction> second(EndlessAction::create());
    second->setTag(256);
    node->runAction(second);
    EXPECT_EQ(node->getActionByTag(256), second.get());
    runFrames(3);
    // The first action keeps the two steps it had before it was stopped, and the three later
    // frames go to the second alone.
    EXPECT_EQ(first->steps, 2);
    EXPECT_EQ(second->steps, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, StopByTagRemovesOnlyTheFirstAndStopAllByTagRemovesEvery) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<RefPtr<EndlessAction>> actions;
    // Stopping tag 5 once takes index 0, so the lookup then finds index 1. Stopping every tag 5
    // takes indexes 1 and 3 and leaves the action tagged 6.
    for (int tag : {5, 5, 6, 5}) {
        actions.emplace_back(EndlessAction::create());
        actions.back()->setTag(tag);
        node->runAction(actions.back());
    }
    node->stopActionByTag(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(node->getActionByTag(5), actions[1].get());
    node->stopAllActionsByTag(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(6), actions[2].get());
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, CallbackMayRemoveItsOwnNodeDuringTheUpdate) {
    Scene* scene = runScene();
    bool destroyed = false;
    RefPtr<EndlessAction> sibling(EndlessAction::create());
    {
        Node* node = Node::create();
        node->setOnDestroyCallback([&] { destroyed = true; });
        scene->addChild(node);
        runFrames(1);  // the pool lets go: the scene holds the only reference
        // Captures the pointer by value, because the local variable is out of scope by the time
        // the frame below runs this callback.
        node->runAction(CallAction::create([node] {
            node->removeFromParent();
            node->setName("still here");  // the manager holds the target while it steps
        }));
        // Run after the callback action on the same node, so it would be next to step in the frame
        // that removes the node.
        node->runAction(sibling);
    }
    runFrames(1);
    // The node went with its actions; the one after the callback did not step on a dead node.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(sibling->steps, 0);
    EXPECT_EQ(director()->getActionManager()->getNumberOfTargets(), 0u);
    runFrames(2);
    EXPECT_EQ(sibling->steps, 0);
}

// An action whose stop() works on its target, as a move or a fade restoring a value would.
class TargetTouchingAction : public EndlessAction {
public:
    // The caller receives an autoreleased object. A test that needs it after the pool lets go must
    // take a RefPtr.
    static TargetTouchingAction* create() {
        auto* a = new TargetTouchingAction();
        a->initWithDuration(1.f);
        a->autorelease();
        return a;
    }
    void stop() override {
        ++stops;
        // Uses the target before handing over to the base stop(), since a stopped action no longer
        // has one.
        if (getTarget()) getTarget()->setName("stopped");
        EndlessAction::stop();
    }
    // Tells a real stop from a silent drop: in both cases the target ends up null, but only stop()
    // adds to this count.
    int stops = 0;
};

// A node destroyed without being cleaned up (never added, or removed without cleanup) drops its
// actions without their stop(): the node is half gone by then. A cleaned-up one stops them.
TEST_F(ActionManagerTest, ADestroyedNodesActionsAreDroppedWithoutTheirStop) {
    Scene* scene = runScene();
    RefPtr<TargetTouchingAction> loose(TargetTouchingAction::create());
    RefPtr<TargetTouchingAction> uncleaned(TargetTouchingAction::create());
    RefPtr<TargetTouchingAction> cleaned(TargetTouchingAction::create());
    bool looseGone = false;
    {
        Node* node = Node::create();  // only the pool holds it
        node->setOnDestroyCallback([&] { looseGone = true; });
        node->runAction(loose);
        Node* child = Node::create();
        scene->addChild(child);
        child->runAction(uncleaned);
        Node* other = Node::create();
        scene->addChild(other);
        other->runAction(cleaned);
        // The node outside the scene loses its last reference here and is destroyed. The other two
        // live on through the scene alone, so each removal below destroys its node at once.
        runFrames(1);  // the pool lets go of all three
        // Without cleanup the action is still attached when the node dies, which gives the dropped
        // case. The plain removal on the next line cleans up first, so that action gets its
        // stop().
        child->removeFromParentAndCleanup(false);
        other->removeFromParent();
    }
    EXPECT_TRUE(looseGone);
    EXPECT_EQ(loose->stops, 0);
    EXPECT_EQ(loose->getTarget(), nullptr);
    EXPECT_EQ(uncleaned->stops, 0);
    EXPECT_EQ(uncleaned->getTarget(), nullptr);
    EXPECT_EQ(cleaned->stops, 1);
    EXPECT_EQ(director()->getActionManager()->getNumberOfTargets(), 0u);
    // Taken after the nodes are gone. Any increase over the next two frames would mean that the
    // manager still steps a dropped action.
    const int steps = loose->steps + uncleaned->steps;
    runFrames(2);
    EXPECT_EQ(loose->steps + uncleaned->steps, steps);
}

TEST_F(ActionManagerTest, CallbackMayStopAllActionsOfItsTargetAndOfAnotherTarget) {
    Scene* scene = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    RefPtr<EndlessAction> aLater(EndlessAction::create());
    RefPtr<EndlessAction> bAction(EndlessAction::create());
    // Empties the list being stepped as well as the list of a target whose turn comes later. The
    // later action of a and the one of b must then both miss this frame.
    a->runAction(CallAction::create([&] {
        a->stopAllActions();
        b->stopAllActions();
    }));
    a->runAction(aLater);
    b->runAction(bAction);
    runFrames(2);
    EXPECT_EQ(aLater->steps, 0);
    EXPECT_EQ(bAction->steps, 0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    // The target can run actions again afterwards.
    RefPtr<EndlessAction> again(EndlessAction::create());
    a->runAction(again);
    runFrames(1);
    EXPECT_EQ(again->steps, 1);
}

TEST_F(ActionManagerTest, ActionsOfANodeOutsideTheSceneStandStillUntilItEnters) {
    Scene* scene = runScene();
    // Held by the test, because between the removal and the second addChild() no parent keeps the
    // node alive.
    RefPtr<Node> node(Node::create());
    RefPtr<EndlessAction> action(EndlessAction::create());
    node->runAction(action);
    runFrames(3);
    EXPECT_EQ(action->steps, 0);  // never entered

    scene->addChild(node);
    runFrames(2);
    EXPECT_EQ(action->steps, 2);

    node->removeFromParentAndCleanup(false);
    runFrames(3);
    EXPECT_EQ(action->steps, 2);  // detached: frozen, not dropped
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // Coming back resumes the same action: the count goes on from 2 to 3, with no second
    // runAction().
    scene->addChild(node);
    runFrames(1);
    EXPECT_EQ(action->steps, 3);

    node->removeFromParent();  // with cleanup: dropped
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ChildOfANodeAddedToTheRunningSceneRunsItsActions) {
    Scene* scene = runScene();
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    RefPtr<EndlessAction> action(EndlessAction::create());
    child->runAction(action);
    runFrames(1);
    EXPECT_EQ(action->steps, 0);
    // The action belongs to the child, but it is the parent that enters the scene. Entering must
    // reach down the subtree for the action to start.
    scene->addChild(parent);
    runFrames(1);
    EXPECT_EQ(action->steps, 1);
}

TEST_F(ActionManagerTest, NotificationNodeActionsRunAboveEveryScene) {
    RefPtr<Node> overlay(Node::create());
    // The test runs no scene of its own before this, and the overlay's actions step all the same.
    // Pushing a scene later must not pause them, so the count goes from 2 to 3.
    director()->setNotificationNode(overlay);
    RefPtr<EndlessAction> action(EndlessAction::create());
    overlay->runAction(action);
    runFrames(2);
    EXPECT_EQ(action->steps, 2);
    director()->pushScene(Scene::create());
    runFrames(1);
    EXPECT_EQ(action->steps, 3);
}

}  // namespace
}  // namespace eng
