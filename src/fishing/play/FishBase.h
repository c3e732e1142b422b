// The base of everything in the fishing physics space: a physics-bound sprite of one kind (0 fish,
// 1 bullet, 2 net; -1 for a fish without physics, which never collides). It owns its body and the
// shapes it has in the space, and holds the space so that the space outlives them: the space is
// freed only after every object took its shapes and body out.
#pragma once

#include <memory>
#include <vector>

#include "engine/PhysicsSprite.h"

#include <chipmunk/chipmunk.h>

// The play scene's physics space, shared by its touch layer and every object in it.
using SpaceRef = std::shared_ptr<cpSpace>;
SpaceRef makePlaySpace();
// One frame of the space: a fixed step.
void stepPlaySpace(cpSpace* space, double seconds);

class FishBase : public eng::PhysicsSprite {
public:
    enum Kind { kSimple = -1, kFish = 0, kBullet = 1, kNet = 2 };
    ~FishBase() override;

    int getKind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }

    // Caught: play the death, then remove. Bullets and nets do nothing.
    virtual void onDead() = 0;
    // The object's current position (its parent's space).
    virtual eng::Vec2 getFishPosition() = 0;
    // A fish that swims and is not dying: only such a fish may be caught or reported by a net.
    // Bullets and nets never are.
    virtual bool isCatchable() const { return false; }
    // Removed at once, without animation.
    virtual void onSuddenDeath() = 0;

    cpBody* body() const { return m_body; }
    const std::vector<cpShape*>& shapes() const { return m_shapes; }
    // The object behind a shape of the space (null for a shape of no object).
    static FishBase* ofShape(cpShape* shape);
    // The filter of a kind's shapes: fish meet bullets and nets; bullets and nets meet only fish.
    static cpShapeFilter filterOf(int kind);

protected:
    FishBase() = default;
    // A body of mass 1 with the moment of a w x h box (infinite for a box of no size), added to the
    // play space (the one registered in the settings), woken, pointing back here and bound.
    void makeBody(float width, float height);
    // A fish's body: kinematic (moved by its route, never pushed), so that the space never pairs a
    // fish with a fish; only bullets and nets are matched against it.
    void makeIndexedBody();
    // Shapes in and out of the space (never during a step: the collision handler only sets flags).
    void addShape(cpShape* shape);
    void removeShapes();

    int m_kind = kFish;
    SpaceRef m_space;
    cpBody* m_body = nullptr;
    std::vector<cpShape*> m_shapes;
};
