// Sprites bound to Chipmunk 2D bodies, and the space's debug view.
//
// PhysicsSprite: while a body is bound, the body and the sprite share one place. Moving or turning
// the sprite (setPosition, setRotation, actions) moves and turns the body; what the space's step does
// to the body reaches the sprite at syncFromBody(), which every visit calls (game code that reads
// the sprite right after stepping the space calls it itself). Chipmunk angles are radians
// counter-clockwise, node rotations degrees clockwise. The body is not owned.
//
// PhysicsDebugNode: a draw node that redraws the space's shapes (circles, segments, polygons) at
// every draw, through Chipmunk's debug drawing. The space is not owned.
#pragma once

#include <string>

#include "engine/DrawNode.h"
#include "engine/Sprite.h"

struct cpBody;
struct cpSpace;

namespace eng {

class PhysicsSprite : public Sprite {
public:
    static PhysicsSprite* create();
    static PhysicsSprite* create(const std::string& filename);
    std::string getDescription() const override { return "PhysicsSprite"; }

    // Binds the body (null unbinds); the body is placed at the sprite at once.
    void setCPBody(cpBody* body);
    cpBody* getCPBody() const { return _body; }
    // When set, the body's angle is neither read nor written.
    void setIgnoreBodyRotation(bool ignore) { _ignoreBodyRotation = ignore; }
    bool isIgnoreBodyRotation() const { return _ignoreBodyRotation; }

    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setRotation(float degrees) override;
    // The sprite takes the body's place and angle.
    void syncFromBody();
    void visit() override;

protected:
    PhysicsSprite() = default;

private:
    cpBody* _body = nullptr;
    bool _ignoreBodyRotation = false;
};

class PhysicsDebugNode : public DrawNode {
public:
    static PhysicsDebugNode* create(cpSpace* space);
    std::string getDescription() const override { return "PhysicsDebugNode"; }
    void setSpace(cpSpace* space) { _space = space; }
    cpSpace* getSpace() const { return _space; }
    // Clears and draws the space's shapes (then runs the custom draw hook, if any).
    void draw() override;
    PhysicsDebugNode() = default;

private:
    cpSpace* _space = nullptr;
};

}  // namespace eng
