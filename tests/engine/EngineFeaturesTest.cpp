// The smaller engine features the games build on: visibility callbacks, reference-counted values,
// mouse listeners, draw-node line width and hook, physics-bound sprites and the debug view, typed
// and container-aware child lookups.
#include <chipmunk/chipmunk.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/Actions.h"
#include "engine/DrawNode.h"
#include "engine/Mouse.h"
#include "engine/PhysicsSprite.h"
#include "engine/RefValue.h"
#include "engine/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace eng::test {
namespace {

class EngineFeaturesTest : public UiFixture {};

// The callback hears the combined result, not single calls: a node is shown when its visible flag
// is set and no hide bit is. Here hiding gives false, clearing the last bit gives true, and the
// Hide and Show actions add false and true.
TEST_F(EngineFeaturesTest, VisibilityCallbackHearsEachChangeOfTheShownState) {
    Node* node = Node::create();
    scene_->addChild(node);
    std::vector<bool> seen;
    node->setOnVisibilityChangedCallback([&](bool shown) { seen.push_back(shown); });
    node->setVisible(true);  // no change
    node->setVisible(false);
    node->addHideBit(3);  // still hidden: no change
    node->setVisible(true);  // the hide bit keeps it hidden
    // The visible flag was set to true while the bit was still there, so removing the bit is what
    // finally shows the node.
    node->clearHideBit(3);
    node->runAction(Sequence::create(Hide::create(), Show::create()));
    runFrames(2);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
}

TEST_F(EngineFeaturesTest, ARefValueServesAsAUserObjectAndConverts) {
    RefPtr<Node> node(Node::create());
    node->setUserObject(RefValue::createWithString("42 coins"));
    runFrames(1);  // the autorelease pool drains: the node's reference keeps the value
    // The user object comes back as its base type, so a reader has to cast and must expect null
    // for another kind of object.
    auto* value = dynamic_cast<RefValue*>(node->getUserObject());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->asString(), "42 coins");
    // Conversion to a number reads the leading digits and ignores the text after them.
    EXPECT_EQ(value->asInt(), 42);
    EXPECT_TRUE(value->asBool());
    EXPECT_EQ(RefValue::createWithInt(-7)->asString(), "-7");
    EXPECT_DOUBLE_EQ(RefValue::createWithDouble(2.5)->asDouble(), 2.5);
    // The word "false" converts to false although the string is not empty.
    EXPECT_FALSE(RefValue::createWithString("false")->asBool());
    EXPECT_TRUE(RefValue::create()->isNull());
    // A null value converts to 0 instead of failing.
    EXPECT_EQ(RefValue::create()->asInt(), 0);
}

TEST_F(EngineFeaturesTest, MouseListenersFollowTheScreenAndGoWithTheirNode) {
    auto& d = EventDispatcher::getInstance();
    std::vector<std::string> heard;
    auto listen = [&](Node* node, const std::string& name) {
        auto l = EventListenerMouse::create();
        // The name is copied into the callback because the parameter is gone by the time an event
        // arrives; the list is captured by reference and outlives the dispatches.
        l->onMouseDown = [&heard, name](EventMouse*) { heard.push_back(name); };
        d.addEventListenerWithSceneGraphPriority(l, node);
        return l;
    };
    Node* back = Node::create();
    Node* front = Node::create();
    scene_->addChild(back);
    scene_->addChild(front);
    listen(back, "back");
    // It has no onMouseDown set, so dispatch has to pass over it and still reach the listeners
    // after it.
    auto nothing = EventListenerMouse::create();  // one that does nothing
    d.addEventListenerWithSceneGraphPriority(nothing, front);
    listen(front, "front");
    EventMouse down(EventMouse::MouseEventType::DOWN);
    down.setCursorPosition(Vec2(3, 4));
    d.dispatchMouseEvent(down);
    // front was added to the scene after back and so lies above it, which is why it hears the
    // event first. The nodes have no size: mouse listeners are not filtered by where the cursor
    // is.
    EXPECT_EQ(heard, (std::vector<std::string>{"front", "back"}));

    heard.clear();
    front->removeFromParent();
    runFrames(1);  // front destroyed with its listeners
    EXPECT_FALSE(nothing->isRegistered());
    EventMouse again(EventMouse::MouseEventType::DOWN);
    d.dispatchMouseEvent(again);
    EXPECT_EQ(heard, (std::vector<std::string>{"back"}));
    // Both of front's listeners left with it, the empty one included, so back's is the one
    // remaining.
    EXPECT_EQ(d.listenerCount(ListenerKind::Mouse), 1u);
}

TEST_F(EngineFeaturesTest, DrawNodeKeepsTheLineWidthAndRunsItsHookOnEachDraw) {
    DrawNode* node = DrawNode::create();
    scene_->addChild(node);
    node->drawLine(Vec2(0, 0), Vec2(1, 1), Color4F(1, 1, 1, 1));
    node->setLineWidth(3.f);
    node->drawLine(Vec2(0, 0), Vec2(2, 2), Color4F(1, 1, 1, 1));
    ASSERT_EQ(node->getPrimitives().size(), 2u);
    // The width is stored with a line when it is drawn. Changing it affects later lines and leaves
    // the first at the default of 1.
    EXPECT_FLOAT_EQ(node->getPrimitives()[0].lineWidth, 1.f);
    EXPECT_FLOAT_EQ(node->getPrimitives()[1].lineWidth, 3.f);
    int draws = 0;
    node->setCustomDrawCallback([&](DrawNode* self) {
        ++draws;
        EXPECT_EQ(self, node);
    });
    // The hook runs once for each frame that draws the node, so two frames give 2, and the hidden
    // frame below adds none.
    runFrames(2);
    EXPECT_EQ(draws, 2);
    node->setVisible(false);
    runFrames(1);
    EXPECT_EQ(draws, 2);
}

TEST_F(EngineFeaturesTest, APhysicsSpriteAndItsBodyShareOnePlace) {
    cpSpace* space = cpSpaceNew();
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(1.0, cpMomentForCircle(1.0, 0, 10, cpvzero)));
    cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(body, 10, cpvzero));
    PhysicsSprite* sprite = PhysicsSprite::create();
    scene_->addChild(sprite);
    sprite->setPosition(Vec2(100, 200));
    // Binding moves the body to the sprite's present place, so the position set before this line
    // is not lost.
    sprite->setCPBody(body);
    EXPECT_DOUBLE_EQ(cpBodyGetPosition(body).x, 100.0);
    // An action moves the body with the sprite.
    sprite->runAction(MoveBy::create(0.f, Vec2(10, 0)));
    runFrames(1);
    EXPECT_NEAR(cpBodyGetPosition(body).x, 110.0, 1e-4);
    // The space moves the body; the sprite follows at its next visit.
    cpBodySetVelocity(body, cpv(60, 0));
    cpBodySetAngularVelocity(body, -3.14159265358979 / 2);  // a quarter turn clockwise per second
    cpSpaceStep(space, 1.0);
    runFrames(1);
    EXPECT_NEAR(sprite->getPositionX(), 170.f, 1e-3);
    // Chipmunk measures angles in radians counterclockwise, while node rotation is in degrees
    // clockwise, so -pi/2 on the body reads as +90 on the sprite.
    EXPECT_NEAR(sprite->getRotation(), 90.f, 1e-3);

    PhysicsDebugNode* debug = PhysicsDebugNode::create(space);
    scene_->addChild(debug);
    runFrames(1);
    ASSERT_FALSE(debug->getPrimitives().empty());
    // The body's circle is the one shape in the space, so it is the first primitive, with its
    // centre as the first point.
    EXPECT_EQ(debug->getPrimitives().front().kind, DrawNode::Kind::SOLID_CIRCLE);
    EXPECT_NEAR(debug->getPrimitives().front().points[0].x, 170.f, 1e-3);

    // Both nodes are still in the scene and would read the body and the space at their next visit,
    // so they are detached before anything is freed. Chipmunk does not free what a space contains:
    // the shape and body are taken out and freed one by one, with the space last.
    sprite->setCPBody(nullptr);
    debug->setSpace(nullptr);
    cpSpaceRemoveShape(space, shape);
    cpSpaceRemoveBody(space, body);
    cpShapeFree(shape);
    cpBodyFree(body);
    cpSpaceFree(space);
}

TEST_F(EngineFeaturesTest, TypedAndContainerAwareChildLookups) {
    Node* parent = Node::create();
    scene_->addChild(parent);
    parent->addChild(Sprite::create(), 0, "picture");
    EXPECT_NE(parent->getChildByName<Sprite*>("picture"), nullptr);
    // The name matches but the type does not, so the typed lookup gives null and not a wrongly
    // cast pointer.
    EXPECT_EQ(parent->getChildByName<ui::Text*>("picture"), nullptr);
    EXPECT_EQ(parent->getChildByName<Sprite*>("missing"), nullptr);

    ui::ScrollView* view = ui::ScrollView::create();
    scene_->addChild(view);
    view->addChild(ui::Text::create(), 0, "row");
    view->addChild(Node::create(), 0, 9);
    // Seen through a Node pointer, the view must still find the children added to it, although a
    // scroll view keeps them in an inner container. The name, tag and typed lookups are all tried
    // this way.
    Node* asNode = view;
    EXPECT_NE(asNode->getChildByName("row"), nullptr);
    EXPECT_NE(asNode->getChildByTag(9), nullptr);
    EXPECT_NE(asNode->getChildByName<ui::Text*>("row"), nullptr);
}

}  // namespace
}  // namespace eng::test
