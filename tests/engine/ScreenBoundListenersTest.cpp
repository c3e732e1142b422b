// Listeners bound to nodes: they go with their node, and keys follow the screen like touches.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/Actions.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"

namespace eng::test {
namespace {

// Each key listener records its name, so the list shows who was called and in which order. The
// dispatcher is shared between tests, which is why listeners are tied to nodes and counts are
// compared with those taken beforehand.
class ScreenBoundListenersTest : public UiFixture {
protected:
    EventDispatcher& d() { return EventDispatcher::getInstance(); }
    std::vector<std::string> keys_;
    void listenKeys(Node* node, const std::string& name) {
        // The name is captured by copy because the caller's string is often a temporary. The
        // listener goes away together with the node it is bound to.
        d().addKeyListener([this, name](KeyCode, bool) { keys_.push_back(name); }, node);
    }
};

TEST_F(ScreenBoundListenersTest, ADestroyedNodeLeavesNoListenerOrRecord) {
    const size_t touchBefore = d().listenerCount(ListenerKind::Touch);
    const size_t keysBefore = d().listenerCount(ListenerKind::Keyboard);
    {
        RefPtr<Node> node(Node::create());
        scene_->addChild(node.get());
        auto touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [](Touch*, EventTouch*) { return true; };
        d().addEventListenerWithSceneGraphPriority(touch, node.get());
        listenKeys(node.get(), "node");
        d().addCustomEventListener("some_event", [](EventCustom&) {}, node.get());
        // The orbit state is kept outside the node and looked up by its address, so it is one more
        // record that has to go with the node.
        node->runAction(OrbitCamera::create(0.1f, 1, 0, 0, 90, 0, 0));
        // Starts the action, and the frame ends also drain the autorelease pool. Without them the
        // pool would still hold the node, and clearing the RefPtr below would not destroy it.
        runFrames(3);
        OrbitCamera::State orbit;
        ASSERT_TRUE(OrbitCamera::getOrbit(node.get(), orbit));
        // One touch, one key and one custom listener.
        EXPECT_EQ(d().listenerCountForOwner(node.get()), 3u);
        node->removeFromParent();
        // Kept only as a lookup key after the node is gone. A record left behind would be found
        // under it, and could be mistaken for that of a new node at the same address.
        const Node* address = node.get();
        node = nullptr;  // destroyed here
        EXPECT_EQ(d().listenerCountForOwner(address), 0u);
        EXPECT_FALSE(OrbitCamera::getOrbit(address, orbit));
        EXPECT_FALSE(touch->isRegistered());
    }
    EXPECT_EQ(d().listenerCount(ListenerKind::Touch), touchBefore);
    EXPECT_EQ(d().listenerCount(ListenerKind::Keyboard), keysBefore);
    EXPECT_FALSE(d().hasCustomEventListener("some_event"));
    TouchInjector::tap(Vec2(1, 1));  // nothing left to call
    d().dispatchKeyEvent(KeyCode::KEY_BACK, false);
    EXPECT_TRUE(keys_.empty());
}

TEST_F(ScreenBoundListenersTest, ACoveredSceneHearsNoKey) {
    Node* layer = Node::create();
    scene_->addChild(layer);
    listenKeys(scene_, "hall");
    listenKeys(layer, "hall layer");
    // Bound to no node, so it hears keys whichever scene is showing, and always after the
    // listeners of nodes.
    d().addKeyListener([this](KeyCode, bool) { keys_.push_back("global"); });
    d().dispatchKeyEvent(KeyCode::KEY_BACK, false);
    // Front-most first (the layer is drawn after its scene), then the listeners of no node.
    EXPECT_EQ(keys_, (std::vector<std::string>{"hall layer", "hall", "global"}));

    keys_.clear();
    Scene* game = Scene::create();
    listenKeys(game, "game");
    director()->pushScene(game);
    // The pushed scene becomes the running one during a frame, not within the call. From then on
    // the covered scene and its layer are silent, though their listeners stay registered.
    runFrames(2);
    ASSERT_EQ(director()->getRunningScene(), game);
    d().dispatchKeyEvent(KeyCode::KEY_BACK, false);
    EXPECT_EQ(keys_, (std::vector<std::string>{"game", "global"}));

    keys_.clear();
    // The first scene's listeners are heard again without being added anew, in the same order as
    // before.
    director()->popScene();
    runFrames(2);
    d().dispatchKeyEvent(KeyCode::KEY_BACK, false);
    EXPECT_EQ(keys_, (std::vector<std::string>{"hall layer", "hall", "global"}));
}

TEST_F(ScreenBoundListenersTest, TheNotificationNodeHearsKeysBeforeTheScene) {
    Node* top = Node::create();
    // This node belongs to no scene but is still on the screen, in front of the running scene, so
    // it is asked first.
    director()->setNotificationNode(top);
    runFrames(1);
    listenKeys(scene_, "scene");
    listenKeys(top, "top");
    Node* detached = Node::create();
    // Nothing else holds this node for long. It is neither in the scene nor the notification node,
    // so its listener is registered but must stay silent.
    RefPtr<Node> keep(detached);
    listenKeys(detached, "detached");
    d().dispatchKeyEvent(KeyCode::KEY_BACK, false);
    EXPECT_EQ(keys_, (std::vector<std::string>{"top", "scene"}));
    // The detached node is still alive here, so its listener is taken off by hand. The
    // notification node is handed back too, because the director would otherwise keep it beyond
    // this test.
    d().removeListenersForOwner(detached);
    director()->setNotificationNode(nullptr);
}

}  // namespace
}  // namespace eng::test
