/*
 * Couples sprites to Chipmunk bodies in both directions and draws a space's shapes for debugging.
 * The sprite's setters write to the body, and syncFromBody() brings the body's state back before
 * each visit. The debug node hands Chipmunk a table of callbacks, which turn each shape into calls
 * on the node itself, passed along as the data pointer.
 */
#include "engine/PhysicsSprite.h"

#include <chipmunk/chipmunk.h>

#include <new>
#include <vector>

namespace eng {

namespace {
constexpr double kPi = 3.14159265358979323846;

Color4F colorOf(cpSpaceDebugColor c) {
    return Color4F(c.r, c.g, c.b, c.a);
}

Vec2 vec(cpVect v) {
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// The fill goes first so that the outline stays visible on top of it. The angle is ignored, so a
// turning circle looks still.
void debugCircle(cpVect pos, cpFloat, cpFloat radius, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                cpDataPointer data) {
    auto* node = static_cast<DrawNode*>(data);
    node->drawSolidCircle(vec(pos), static_cast<float>(radius), colorOf(fill));
    node->drawCircle(vec(pos), static_cast<float>(radius), colorOf(outline));
}

void debugSegment(cpVect a, cpVect b, cpSpaceDebugColor color, cpDataPointer data) {
    static_cast<DrawNode*>(data)->drawLine(vec(a), vec(b), colorOf(color));
}

// Drawn in the fill colour alone; the outline colour is ignored.
void debugFatSegment(cpVect a, cpVect b, cpFloat radius, cpSpaceDebugColor, cpSpaceDebugColor fill,
                    cpDataPointer data) {
    static_cast<DrawNode*>(data)->drawSegment(vec(a), vec(b), static_cast<float>(radius), colorOf(fill));
}

void debugPolygon(int count, const cpVect* verts, cpFloat, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                 cpDataPointer data) {
    std::vector<Vec2> points;
    // A negative count would turn into a huge size_t and make reserve throw, so it is taken as 0.
    points.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) points.push_back(vec(verts[i]));
    static_cast<DrawNode*>(data)->drawPolygon(points, colorOf(fill), 1.f, colorOf(outline));
}

void debugDot(cpFloat size, cpVect pos, cpSpaceDebugColor color, cpDataPointer data) {
    // Chipmunk's size is the dot's full width, so half of it is passed on: 4 gives 2.
    static_cast<DrawNode*>(data)->drawDot(vec(pos), static_cast<float>(size) / 2.f, colorOf(color));
}

cpSpaceDebugColor shapeColor(cpShape*, cpDataPointer) {
    return cpSpaceDebugColor{1.f, 0.f, 0.f, 0.5f};
}
}  // namespace

PhysicsSprite* PhysicsSprite::create() {
    auto* s = new (std::nothrow) PhysicsSprite();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

PhysicsSprite* PhysicsSprite::create(const std::string& filename) {
    auto* s = new (std::nothrow) PhysicsSprite();
    if (s && s->initWithFile(filename)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// At binding the sprite wins: its place, and its angle unless ignored, overwrite the body's. A
// rotation of 90 degrees becomes -pi/2 radians, as the two sides turn in opposite senses.
void PhysicsSprite::setCPBody(cpBody* body) {
    _body = body;
    if (!_body) return;
    cpBodySetPosition(_body, cpv(_position.x, _position.y));
    if (!_ignoreBodyRotation) cpBodySetAngle(_body, -static_cast<double>(_rotation) * kPi / 180.0);
}

void PhysicsSprite::setPosition(const Vec2& position) {
    Sprite::setPosition(position);
    if (_body) cpBodySetPosition(_body, cpv(position.x, position.y));
}

void PhysicsSprite::setRotation(float degrees) {
    Sprite::setRotation(degrees);
    if (_body && !_ignoreBodyRotation) cpBodySetAngle(_body, -static_cast<double>(degrees) * kPi / 180.0);
}

// Uses the base class setters on purpose: this class's own overrides would write the values,
// rounded to float, straight back into the body.
void PhysicsSprite::syncFromBody() {
    if (!_body) return;
    Sprite::setPosition(vec(cpBodyGetPosition(_body)));
    if (!_ignoreBodyRotation) Sprite::setRotation(static_cast<float>(-cpBodyGetAngle(_body) * 180.0 / kPi));
}

void PhysicsSprite::visit() {
    // Must come before the base visit, so that the frame shows where the body is now.
    syncFromBody();
    Sprite::visit();
}

PhysicsDebugNode* PhysicsDebugNode::create(cpSpace* space) {
    PhysicsDebugNode* node = createRef<PhysicsDebugNode>();
    if (node) node->_space = space;
    return node;
}

void PhysicsDebugNode::draw() {
    // Shapes drawn for the last frame are dropped first, or they would pile up. With a null space
    // the node therefore shows none.
    clear();
    if (_space) {
        cpSpaceDebugDrawOptions options{};
        options.drawCircle = debugCircle;
        options.drawSegment = debugSegment;
        options.drawFatSegment = debugFatSegment;
        options.drawPolygon = debugPolygon;
        options.drawDot = debugDot;
        // Asks for shapes only; constraints and collision points have flags of their own.
        options.flags = CP_SPACE_DEBUG_DRAW_SHAPES;
        options.shapeOutlineColor = cpSpaceDebugColor{1.f, 1.f, 1.f, 1.f};
        options.colorForShape = shapeColor;
        options.constraintColor = cpSpaceDebugColor{0.f, 1.f, 0.f, 1.f};
        options.collisionPointColor = cpSpaceDebugColor{1.f, 1.f, 0.f, 1.f};
        // The callbacks cast this void pointer back to DrawNode*, so it has to be converted from
        // exactly that type.
        options.data = static_cast<DrawNode*>(this);
        cpSpaceDebugDraw(_space, &options);
    }
    DrawNode::draw();
}

}  // namespace eng
