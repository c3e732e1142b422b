// The play scene's touch layer (z-order 6): it owns the physics space and turns the player's touches
// into shots of the main cannon. A touch aims and fires at once; holding fires five times a second;
// a 3 s hold or a sweep of more than 30 points switches on automatic fire, which a short tap switches
// off. Every frame the space takes a fixed 0.03 s step first; its collision handler only detects
// overlaps (it always answers false) and tells bullets, nets and fish what touched them.
#pragma once

#include <memory>
#include <string>

#include "engine/Scene.h"
#include "fishing/play/FishBase.h"

namespace eng {
class Touch;
class EventTouch;
class PhysicsDebugNode;
class Sprite;
}  // namespace eng
struct cpArbiter;

class TouchLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(TouchLayer)
    bool init() override;
    ~TouchLayer() override;

    void initPhysics();
    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch, eng::EventTouch* event);
    void onTouchMoved(eng::Touch* touch, eng::EventTouch* event);
    void onTouchEnded(eng::Touch* touch, eng::EventTouch* event);
    void update(float dt) override;
    // One shot of the main cannon in the last aimed direction (refused without bullets or with 21 of
    // the player's bullets in flight).
    void shootOnce();
    // The space's begin handler for every pair of collision types.
    static unsigned char collisionBegin(cpArbiter* arbiter, cpSpace* space, void* data);
    void onRemoveAutoGameSchedule() { unscheduleUpdate(); }
    void removeAllBullet();

    // The direction a shot flies in: the aim angle clamped to pi - 0.1 on each side.
    static float clampAim(float angle);
    static constexpr float kAimLimit = 3.041592653589793f;
    static constexpr float kStep = 0.03f;
    static constexpr float kFireInterval = 0.2f;
    static constexpr float kAutoHold = 3.f;
    static constexpr int kSweep = 30;
    static constexpr size_t kMaxInFlight = 21;

    cpSpace* space() const { return m_space.get(); }
    float aimAngle() const { return m_aimAngle; }
    eng::Vec2 muzzle() const { return m_muzzle; }
    bool autoFire() const { return m_autoFire; }
    bool touchHeld() const { return m_touchHeld; }

private:
    void aim(eng::Vec2 location);

    SpaceRef m_space;
    float m_aimAngle = 0.f;
    eng::Node* m_touchTarget = nullptr;
    eng::Vec2 m_muzzle;
    bool m_autoFire = false;
    bool m_touchHeld = false;
    bool m_touchMoved = false;
    int m_moveDistance = 0;
    float m_holdTime = 0.f;
    float m_fireTimer = 0.f;
    eng::Sprite* m_highlight = nullptr;
    eng::Vec2 m_touchStart;
    float m_fireInterval = kFireInterval;
    eng::PhysicsDebugNode* m_debugNode = nullptr;
    bool m_listening = false;
};
