/*
 * Builds small node trees and checks child order, lookup, visibility, coordinates, displayed
 * colours, life cycle and ownership. A node from create is held by the release pool until a frame
 * passes; after that it lives through its parent, a RefPtr or a user-object slot. Many tests
 * therefore hold the root in a RefPtr, and some run a frame so that a node's life depends on one
 * reference alone. Entering, updates and visits need a running scene, while order, lookup and
 * geometry are checked on loose trees.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

class NodeTest : public test::EngineFixture {};

// Reads the stored child order, which is also the drawing order, so a whole arrangement can be
// compared at once.
std::vector<std::string> namesOf(const Node* parent) {
    std::vector<std::string> names;
    for (Node* child : parent->getChildren()) names.push_back(child->getName());
    return names;
}

// The pool alone holds the new node until a parent takes it, so it has to be added before the next
// frame.
Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// Equal z-orders keep the order of arrival: b and e at -1, d at 0, then a and c at 1.
TEST_F(NodeTest, ChildrenAreOrderedByZOrderThenArrival) {
    RefPtr<Node> parent(Node::create());
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"b", "e", "d", "a", "c"}));

    // Reordering to the same z-order as others puts the child after them (a fresh arrival).
    parent->getChildByName("b")->setLocalZOrder(1);
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"e", "d", "a", "c", "b"}));
    // Unlike setLocalZOrder, reorderChild counts as a fresh arrival even when the z-order stays
    // the same, so a moves behind b.
    parent->reorderChild(parent->getChildByName("a"), 1);
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    // Setting the z-order it already has changes nothing.
    parent->getChildByName("c")->setLocalZOrder(1);
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    // Sorting again must keep the current order among equals, not fall back to the order in which
    // the children were first added.
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
}

// The node added first has z-order 5 and the other 2, so a lookup by drawing order gives the
// second one.
TEST_F(NodeTest, LookupByTagAndNameFindsTheFirstInDrawingOrder) {
    RefPtr<Node> parent(Node::create());
    Node* late = named("x");
    Node* early = named("x");
    parent->addChild(late, 5, 42);
    parent->addChild(early, 2, 42);
    EXPECT_EQ(parent->getChildByTag(42), early);
    EXPECT_EQ(parent->getChildByName("x"), early);
    EXPECT_EQ(parent->getChildByName(""), nullptr);
    EXPECT_EQ(parent->getChildByTag(43), nullptr);
    // Removes the first match alone; the other child with tag 42 stays and is found next.
    parent->removeChildByTag(42);
    EXPECT_EQ(parent->getChildByTag(42), late);
}

// A node is shown when its visible flag is set and its mask is 0, and isShow asks the same of its
// ancestors; isShownSelf looks at the node alone.
TEST_F(NodeTest, HideMaskHidesWhateverTheVisibleFlagSaysAndCountsForAncestors) {
    RefPtr<Node> root(Node::create());
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    EXPECT_TRUE(leaf->isShow());

    leaf->addHideBit(0);
    leaf->setVisible(true);  // game code later sets the flag: still hidden
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_FALSE(leaf->isShownSelf());
    EXPECT_FALSE(leaf->isShow());
    leaf->clearHideBit(0);
    EXPECT_TRUE(leaf->isShow());

    mid->addHideBit(3);
    mid->addHideBit(31);
    // Bit 3 is 0x8 and bit 31 is 0x80000000. Separate bits let independent causes hide one node,
    // which comes back when the last of them is cleared.
    EXPECT_EQ(mid->getHideMask(), 0x80000008u);
    EXPECT_FALSE(leaf->isShow());
    EXPECT_TRUE(leaf->isShownSelf());
    mid->clearHideBit(3);
    EXPECT_FALSE(leaf->isShow());  // bit 31 still set
    mid->clearHideBit(31);
    EXPECT_TRUE(leaf->isShow());

    root->setVisible(false);
    EXPECT_FALSE(leaf->isShow());
    root->setVisible(true);

    // Bits outside the mask change nothing.
    leaf->addHideBit(32);
    // Valid bits are 0 to 31. Shifting a 32-bit value by 32 or by -1 is undefined in C++, so such
    // numbers have to be turned away before a shift.
    leaf->addHideBit(-1);
    EXPECT_EQ(leaf->getHideMask(), 0u);
}

// Counts a visit before passing it on, so a child's count shows whether its parent went on to its
// children.
class CountingNode : public Node {
public:
    void visit() override {
        ++visits;
        Node::visit();
    }
    int visits = 0;
};

TEST_F(NodeTest, VisitSkipsMaskedSubtrees) {
    Scene* scene = runScene();
    // Made with new, since Node::create would give a plain Node; autorelease hands this first
    // reference to the pool, and the tree then keeps the nodes.
    auto* parent = new CountingNode();
    parent->autorelease();
    auto* child = new CountingNode();
    child->autorelease();
    parent->addChild(child);
    scene->addChild(parent);
    runFrames(1);
    EXPECT_EQ(child->visits, 1);
    // The hidden parent must not pass the frame on, so the child's count stays at 1 and reaches 2
    // after the bit is cleared.
    parent->addHideBit(2);
    runFrames(1);
    EXPECT_EQ(child->visits, 1);
    parent->clearHideBit(2);
    runFrames(1);
    EXPECT_EQ(child->visits, 2);
}

// The plain calls measure from the lower-left corner, the AR ones from the anchor. The parent's
// anchor is at (100, 50) inside it and at (300, 400) in the world, so with scale 2 its corner is
// at (300 - 200, 400 - 100) = (100, 300). The child's anchor at (50, 30) comes to (100 + 2 * 50,
// 300 + 2 * 30) = (200, 360).
TEST_F(NodeTest, WorldAndNodeSpaceFollowAnchorScaleAndRotation) {
    RefPtr<Node> root(Node::create());
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(300, 400);
    parent->setScale(2.f);
    root->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2(1.f, 0.f));
    child->setPosition(50, 30);
    parent->addChild(child);

    // Parent point (0,0) is 100,50 left-below the anchor, doubled.
    EXPECT_TRUE(parent->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(100, 300), 1e-4f));
    EXPECT_TRUE(parent->convertToWorldSpaceAR(Vec2(0, 0)).fuzzyEquals(Vec2(300, 400), 1e-4f));
    EXPECT_TRUE(parent->convertToNodeSpace(Vec2(300, 400)).fuzzyEquals(Vec2(100, 50), 1e-4f));
    EXPECT_TRUE(parent->convertToNodeSpaceAR(Vec2(300, 400)).fuzzyEquals(Vec2(0, 0), 1e-4f));
    // The child's anchor (its lower-right corner) sits at parent point (50, 30).
    EXPECT_TRUE(child->convertToWorldSpace(Vec2(20, 0)).fuzzyEquals(Vec2(200, 360), 1e-4f));
    EXPECT_TRUE(child->convertToNodeSpace(Vec2(200, 360)).fuzzyEquals(Vec2(20, 0), 1e-4f));
    EXPECT_TRUE(child->convertToNodeSpaceAR(Vec2(200, 360)).fuzzyEquals(Vec2(0, 0), 1e-4f));

    // 90 degrees clockwise: the parent's +x axis points down in the world.
    parent->setRotation(90.f);
    // The 10 becomes 20 through the scale and points down: 400 - 20 = 380. The tolerance is wider
    // here, since sine and cosine add rounding.
    Vec2 w = parent->convertToWorldSpaceAR(Vec2(10, 0));
    EXPECT_TRUE(w.fuzzyEquals(Vec2(300, 380), 1e-3f)) << w.x << "," << w.y;
    Vec2 back = parent->convertToNodeSpaceAR(w);
    EXPECT_TRUE(back.fuzzyEquals(Vec2(10, 0), 1e-3f));
}

TEST_F(NodeTest, IgnoringTheAnchorPlacesTheLowerLeftCornerAtThePosition) {
    RefPtr<Node> node(Node::create());
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10, 20);
    // With the anchor in the middle the corner is at (10 - 50, 20 - 25) = (-40, -5); once the
    // anchor is ignored for placing, the corner is the position itself.
    EXPECT_EQ(node->getBoundingBox(), Rect(-40, -5, 100, 50));
    node->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(node->getBoundingBox(), Rect(10, 20, 100, 50));
    node->setScale(2.f, 3.f);
    // Scaled around the anchor, whose unscaled place is the corner plus half the size.
    Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 10.f);
    EXPECT_FLOAT_EQ(box.getMinY(), 20.f);
    EXPECT_FLOAT_EQ(box.size.width, 200.f);
    EXPECT_FLOAT_EQ(box.size.height, 150.f);
}

// A quarter turn makes 50 x 100 out of 100 x 50, and the middle stays at the origin because the
// node turns around its anchor there.
TEST_F(NodeTest, BoundingBoxOfARotatedNodeIsTheBoxAroundItsCorners) {
    RefPtr<Node> node(Node::create());
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(0, 0);
    node->setRotation(90.f);
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.size.width, 50.f, 1e-3);
    EXPECT_NEAR(box.size.height, 100.f, 1e-3);
    EXPECT_NEAR(box.getMidX(), 0.f, 1e-3);
    EXPECT_NEAR(box.getMidY(), 0.f, 1e-3);
}

// The scene is already running, so addChild makes the subtree enter at once. Children report
// before their parent, both on entering and on leaving.
TEST_F(NodeTest, EnterExitAndCleanupReachTheWholeSubtree) {
    Scene* scene = runScene();
    // Declared before the nodes, so it is destroyed after them and the callbacks' reference to it
    // stays valid.
    std::vector<std::string> log;
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOnEnterCallback([&] { log.push_back("parent enter"); });
    child->setOnEnterCallback([&] { log.push_back("child enter"); });
    parent->setOnExitCallback([&] { log.push_back("parent exit"); });
    child->setOnExitCallback([&] { log.push_back("child exit"); });
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    child->schedule([](float) {}, 1.f, "tick");
    // The cleanup also has to reach the timer of the child, which is not the node being removed.
    parent->removeFromParentAndCleanup(true);
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_EQ(log, (std::vector<std::string>{"child enter", "parent enter", "child exit", "parent exit"}));
    EXPECT_EQ(parent->getParent(), nullptr);
}

TEST_F(NodeTest, DestructionHookRunsOnceWhenTheLastReferenceGoes) {
    int calls = 0;
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    child->setOnDestroyCallback([&] { ++calls; });
    parent->addChild(child);
    runFrames(1);  // the pool lets go of its reference; the parent keeps the child
    EXPECT_EQ(calls, 0);
    // The parent holds the last reference now, so the removal destroys the child at once, without
    // waiting for a frame.
    parent->removeChild(child);
    EXPECT_EQ(calls, 1);
}

TEST_F(NodeTest, UserObjectIsRetainedWhileSet) {
    RefPtr<Node> node(Node::create());
    Node* payload = Node::create();
    bool gone = false;
    payload->setOnDestroyCallback([&] { gone = true; });
    node->setUserObject(payload);
    // After this frame the user-object slot is the payload's last holder, so clearing the slot
    // destroys it.
    runFrames(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(node->getUserObject(), payload);
    node->setUserObject(nullptr);
    EXPECT_TRUE(gone);
    int data = 7;
    // User data is a bare pointer, handed back as given. Here it points to a local variable, so
    // the node must not try to free it.
    node->setUserData(&data);
    EXPECT_EQ(node->getUserData(), &data);
}

TEST_F(NodeTest, CascadedOpacityAndColourCombineWithTheParents) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascade by default
    parent->setCascadeOpacityEnabled(true);
    // The two values multiply: 128 * 128 / 255 is about 64.25, shown as 64. The child's own
    // opacity stays 128, and the displayed one returns to it when the child leaves the parent.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    EXPECT_EQ(child->getOpacity(), 128);
    // No frame has passed, so the pool still holds the child and it can be read after its parent
    // lets go.
    parent->removeChild(child, false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    Node* tinted = Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    parent->addChild(tinted);
    tinted->setColor(Color3B(255, 255, 255));
    // White takes on the parent's colour channel by channel: 255 * 128 / 255 = 128 for blue.
    EXPECT_EQ(tinted->getDisplayedColor(), Color3B(255, 0, 128));
}

// A child keeps its first parent, and a node cannot become its own child; both calls are refused
// and leave the counts as they were.
TEST_F(NodeTest, AChildWithAParentIsNotAddedTwice) {
    RefPtr<Node> a(Node::create());
    RefPtr<Node> b(Node::create());
    Node* child = Node::create();
    a->addChild(child);
    b->addChild(child);
    a->addChild(a.get());
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

TEST_F(NodeTest, RemovingASiblingFromOnExitDuringRemoveAllIsSafe) {
    Scene* scene = runScene();
    Node* holder = Node::create();
    scene->addChild(holder);
    Node* a = Node::create();
    Node* b = Node::create();
    holder->addChild(a);
    holder->addChild(b);
    // Changes the holder's child list in the middle of removeAllChildren, so the loop there cannot
    // rely on b still being in the list when its turn comes.
    a->setOnExitCallback([b] { b->removeFromParent(); });
    holder->removeAllChildren();
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    // Drops the pool's references, so the two nodes are destroyed inside the test, where a release
    // too many could show.
    runFrames(1);
}

// Gives up the scene's reference from inside a call on itself, which is the hardest moment for
// whoever made that call.
class SelfRemovingNode : public Node {
public:
    void update(float) override {
        removeFromParent();
        ++updates;  // still alive: the scheduler call holds a reference
    }
    int updates = 0;
};

TEST_F(NodeTest, NodeMayRemoveItselfInsideItsOwnUpdateAndTimer) {
    Scene* scene = runScene();
    auto* node = new SelfRemovingNode();
    node->autorelease();
    bool destroyed = false;
    node->setOnDestroyCallback([&] { destroyed = true; });
    scene->addChild(node);
    runFrames(1);  // the pool lets go: the scene holds the only reference
    // Has to come after the frame above: with the pool still holding the node, the removal in
    // update would not take away its last outside reference.
    node->scheduleUpdate();
    runFrames(2);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    Node* timed = Node::create();
    bool timedGone = false;
    timed->setOnDestroyCallback([&] { timedGone = true; });
    scene->addChild(timed);
    runFrames(1);
    // Outlives the node and receives a text read after the removal, so it shows that the timer
    // call keeps the node alive while the callback runs.
    std::string afterName;
    timed->scheduleOnce(
        [timed, &afterName](float) {
            timed->removeFromParent();
            afterName = timed->getDescription();
        },
        0.f, "bye");
    runFrames(2);
    EXPECT_TRUE(timedGone);
    EXPECT_EQ(afterName, "Node");
}

// Joining the running scene already made the layer enter, so the onEnter by hand must not reach
// the child again; the extra onExit after the removal is held off in the same way.
TEST_F(NodeTest, EnteringARunningNodeAgainEntersItsSubtreeOnce) {
    Scene* scene = runScene();
    int enters = 0, exits = 0;
    Node* layer = Node::create();
    Node* child = Node::create();
    child->setOnEnterCallback([&] { ++enters; });
    child->setOnExitCallback([&] { ++exits; });
    layer->addChild(child);
    scene->addChild(layer);
    layer->onEnter();  // the by-hand enter step after joining a running parent
    EXPECT_EQ(enters, 1);
    layer->removeFromParent();
    layer->onExit();
    EXPECT_EQ(exits, 1);
}

TEST_F(NodeTest, LayerColorKeepsColourOpacityAndSize) {
    // Layers made without a size take the window size, so the resolution is set first. With the
    // width fixed at 640 the height follows the frame, about 640 * 2400 / 1080 = 1422, which tells
    // it from the design height of 1136.
    director()->setFrameSize(1080, 2400);
    director()->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    LayerColor* full = LayerColor::create(Color4B(10, 20, 30, 128));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(full->getOpacity(), 128);
    EXPECT_EQ(full->getContentSize(), director()->getWinSize());
    LayerColor* bar = LayerColor::create(Color4B(0, 0, 0, 255), 100, 20);
    EXPECT_EQ(bar->getContentSize(), Size(100, 20));
    bar->changeWidthAndHeight(50, 5);
    EXPECT_EQ(bar->getContentSize(), Size(50, 5));
    // Made without a colour, the layer starts fully transparent and shows nothing until its
    // opacity is raised.
    EXPECT_EQ(LayerColor::create()->getOpacity(), 0);
    EXPECT_EQ(Layer::create()->getContentSize(), director()->getWinSize());
}

}  // namespace
}  // namespace eng
