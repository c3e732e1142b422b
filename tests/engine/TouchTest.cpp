// Touch delivery: scene-graph order (front-most first), swallowing, fixed priorities, claims.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"

namespace eng::test {
namespace {

// Listeners built here write into the shared log_, so one vector shows the order across listeners
// and phases. They capture this, so they must be unregistered before the fixture goes away; the
// base TearDown does that.
class TouchTest : public UiFixture {
protected:
    // Builds a listener but does not register it, so a test can replace single callbacks or keep
    // the pointer first. The name and accept are captured by value because the callbacks run after
    // this returns. The accept value is the answer to a touch's begin: true claims the touch,
    // false refuses its later events.
    std::shared_ptr<EventListenerTouchOneByOne> listen(const std::string& name, bool swallow,
                                                       bool accept = true) {
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, accept](Touch*, EventTouch*) {
            log_.push_back(name + ":B");
            return accept;
        };
        l->onTouchMoved = [this, name](Touch*, EventTouch*) { log_.push_back(name + ":M"); };
        l->onTouchEnded = [this, name](Touch*, EventTouch*) { log_.push_back(name + ":E"); };
        l->onTouchCancelled = [this, name](Touch*, EventTouch*) { log_.push_back(name + ":C"); };
        return l;
    }
    // Siblings with equal z are ordered by when they were added, so the order of node() calls
    // matters in the tests below.
    Node* node(Node* parent, int z = 0) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    EventDispatcher& dispatcher() { return EventDispatcher::getInstance(); }
    std::vector<std::string> log_;
};

TEST_F(TouchTest, FrontMostNodeHearsFirstAndItsSwallowEndsTheDelivery) {
    Node* back = node(scene_, 0);
    Node* front = node(scene_, 1);
    Node* child = node(back, 0);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("back", false), back);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("front", false), front);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("child", false), child);
    // A tap is a begin followed by an end with no move between, so no M appears in the logs of tap
    // tests.
    TouchInjector::tap(Vec2(1, 1));
    // front is drawn last; back's child is drawn after back.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"front:B", "child:B", "back:B", "front:E", "child:E", "back:E"}));

    log_.clear();
    // The listener is replaced by a swallowing one on the same node. Now child and back hear
    // neither the begin nor the end, since they never got to claim the touch.
    dispatcher().removeListenersForOwner(front);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("front", true), front);
    TouchInjector::tap(Vec2(1, 1));
    EXPECT_EQ(log_, (std::vector<std::string>{"front:B", "front:E"}));
}

TEST_F(TouchTest, LaterSiblingAtTheSameZOrderIsInFront) {
    Node* first = node(scene_);
    Node* second = node(scene_);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("first", true), first);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("second", true), second);
    TouchInjector::tap(Vec2(0, 0));
    EXPECT_EQ(log_, (std::vector<std::string>{"second:B", "second:E"}));
    log_.clear();
    // Changing the z-order alone swaps the result: the next touch follows the new order without
    // either listener being registered again.
    second->setLocalZOrder(-1);
    TouchInjector::tap(Vec2(0, 0));
    EXPECT_EQ(log_, (std::vector<std::string>{"first:B", "first:E"}));
}

TEST_F(TouchTest, FixedPrioritiesSurroundTheSceneGraphListeners) {
    Node* n = node(scene_);
    // The listeners are added out of order on purpose. Lower numbers hear first, negative ones
    // before the scene graph and positive ones after it, whatever the order of registration.
    dispatcher().addEventListenerWithFixedPriority(listen("fixed5", false), 5);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("graph", false), n);
    dispatcher().addEventListenerWithFixedPriority(listen("fixed1", false), 1);
    dispatcher().addEventListenerWithFixedPriority(listen("fixedMinus1", false), -1);
    dispatcher().addEventListenerWithFixedPriority(listen("fixedMinus9", false), -9);
    // Only the begin is sent, so the touch is still down when the test ends; the fixture's reset
    // clears it.
    TouchInjector::began(0, Vec2(0, 0));
    EXPECT_EQ(log_, (std::vector<std::string>{"fixedMinus9:B", "fixedMinus1:B", "graph:B", "fixed1:B",
                                              "fixed5:B"}));
}

TEST_F(TouchTest, OnlyClaimersHearMovedAndEndedAndASwallowerStopsThem) {
    Node* a = node(scene_);
    Node* b = node(scene_);
    Node* c = node(scene_);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("a", false), a);
    // Being asked is not claiming: b logs its begin but, having answered false, gets neither the
    // move nor the cancel. It does not keep the touch from a, which lies behind it.
    dispatcher().addEventListenerWithSceneGraphPriority(listen("b", false, false), b);  // refuses
    dispatcher().addEventListenerWithSceneGraphPriority(listen("c", false), c);
    TouchInjector::began(3, Vec2(0, 0));
    TouchInjector::moved(3, Vec2(5, 0));
    TouchInjector::cancelled(3, Vec2(5, 0));
    // The siblings share one z-order, so the last added, c, is asked first, and later events keep
    // that order among the claimers.
    EXPECT_EQ(log_, (std::vector<std::string>{"c:B", "b:B", "a:B", "c:M", "a:M", "c:C", "a:C"}));
    // A cancel releases the touch just as an end does.
    EXPECT_EQ(TouchInjector::activeTouchCount(), 0u);
    // Moves of a touch that is not down are ignored.
    log_.clear();
    TouchInjector::moved(3, Vec2(1, 1));
    TouchInjector::ended(3, Vec2(1, 1));
    EXPECT_TRUE(log_.empty());
}

TEST_F(TouchTest, TwoTouchesAreClaimedApart) {
    Node* n = node(scene_);
    auto l = listen("n", true);
    std::vector<int> ids;
    // Replaces the logging callback, because this test needs the touch ids and not the listener's
    // name.
    l->onTouchEnded = [&ids](Touch* t, EventTouch*) { ids.push_back(t->getId()); };
    dispatcher().addEventListenerWithSceneGraphPriority(l, n);
    TouchInjector::began(1, Vec2(0, 0));
    // Swallowing works per touch: having claimed touch 1 does not stop the same listener from
    // claiming touch 2.
    TouchInjector::began(2, Vec2(9, 9));
    EXPECT_TRUE(l->hasClaimed(1) && l->hasClaimed(2));
    // The touches end in reverse order to show that claims are looked up by id. Ending 2 must
    // leave the claim on 1 standing, so that its own end still arrives.
    TouchInjector::ended(2, Vec2(9, 9));
    EXPECT_TRUE(l->hasClaimed(1));
    EXPECT_FALSE(l->hasClaimed(2));
    TouchInjector::ended(1, Vec2(0, 0));
    EXPECT_EQ(ids, (std::vector<int>{2, 1}));
}

TEST_F(TouchTest, ListenerRemovedDuringADeliveryIsNotCalledAfterwards) {
    Node* front = node(scene_, 1);
    Node* back = node(scene_, 0);
    auto backListener = listen("back", false);
    auto frontListener = listen("front", false);
    // Removes the listener that is next in line while the dispatcher is still delivering this
    // begin. The delivery must notice the removal at once, so back hears neither this begin nor
    // the end. Capturing locals by reference works because the tap finishes before the test
    // returns.
    frontListener->onTouchBegan = [&](Touch*, EventTouch*) {
        log_.push_back("front:B");
        dispatcher().removeEventListener(backListener->getId());
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(frontListener, front);
    dispatcher().addEventListenerWithSceneGraphPriority(backListener, back);
    TouchInjector::tap(Vec2(0, 0));
    EXPECT_EQ(log_, (std::vector<std::string>{"front:B", "front:E"}));
    EXPECT_FALSE(backListener->isRegistered());
}

TEST_F(TouchTest, NodesOutsideTheRunningSceneHearNothing) {
    // With no parent this node is not part of the running scene, so its listener is passed over
    // even though it was registered successfully.
    Node* loose = Node::create();  // never added
    Node* onScreen = node(scene_);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("loose", false), loose);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("screen", false), onScreen);
    TouchInjector::tap(Vec2(0, 0));
    EXPECT_EQ(log_, (std::vector<std::string>{"screen:B", "screen:E"}));
    dispatcher().removeListenersForOwner(loose);
}

TEST_F(TouchTest, NotificationNodeIsInFrontOfTheScene) {
    Node* top = Node::create();
    director()->setNotificationNode(top);
    runFrames(1);
    // The z-order of 1000 shows that no placing inside the scene outranks the notification node.
    // Both listeners swallow, so the log holds just the one that was asked first.
    Node* n = node(scene_, 1000);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("scene", true), n);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("top", true), top);
    TouchInjector::tap(Vec2(0, 0));
    EXPECT_EQ(log_, (std::vector<std::string>{"top:B", "top:E"}));
}

TEST_F(TouchTest, StopPropagationEndsTheEventButKeepsTheClaim) {
    Node* front = node(scene_, 1);
    Node* back = node(scene_, 0);
    auto f = listen("front", false);
    // This listener does not swallow, so it is stopPropagation alone that keeps the begin from
    // back. Returning true still claims the touch, which is why front hears the end, while back
    // was never asked and has no claim.
    f->onTouchBegan = [this](Touch*, EventTouch* e) {
        log_.push_back("front:B");
        e->stopPropagation();
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(f, front);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("back", false), back);
    TouchInjector::tap(Vec2(0, 0));
    EXPECT_EQ(log_, (std::vector<std::string>{"front:B", "front:E"}));
}

TEST_F(TouchTest, ARegisteredListenerCannotBeAddedTwice) {
    Node* n = node(scene_);
    auto l = listen("n", false);
    EXPECT_NE(dispatcher().addEventListenerWithSceneGraphPriority(l, n), kNoListener);
    // The second attempt uses the other kind of priority and is refused all the same. It returns
    // kNoListener and leaves the first registration as it was, so the count stays 1.
    EXPECT_EQ(dispatcher().addEventListenerWithFixedPriority(l, 1), kNoListener);
    EXPECT_EQ(dispatcher().listenerCount(ListenerKind::Touch), 1u);
}

}  // namespace
}  // namespace eng::test
