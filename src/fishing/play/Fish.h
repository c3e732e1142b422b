// The fish of the play scene. Fish swims a route of the route table (turned for the viewer's seat)
// as a spline move, turns its nose along its path every frame, carries the collision shapes of its
// body name in the play space while it swims, flashes when a net touches it (when the hit flash is
// on) and plays its death when the server reports it caught. Every fish object is pooled under its
// class name and reused: its body is made once and stays in the space, only its shapes come and go.
// FishSimple is the same fish without physics (kind -1), FishShadow a fish's dark copy; the two fish
// share their life in SwimmingFish.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fishing/play/FishBase.h"
#include "fishing/state/Common.h"

class FishShadow;

// What Fish and FishSimple share of their life: the route of the key turned for the viewer's seat,
// the swim along it with the nose turned along the path, the death played once, and the way out
// (however it goes: route's end, death, a layer-wide clear) into the pool under the pool key.
class SwimmingFish : public FishBase {
public:
    void reuse(const std::string& routeKey, const std::string& fishId);
    // Starts the swim along the route; removal runs when the fish leaves the scene, however it goes.
    void onGenerate(std::function<void()> removal);
    void onDead() override;
    void onSuddenDeath() override;
    void onRemove();
    void unuse();
    eng::Vec2 getFishPosition() override { return getPosition(); }
    void update(float dt) override;
    void setShadow(FishShadow* shadow) { m_shadow = shadow; }

    const std::string& fishId() const { return m_fishId; }
    const std::string& className() const { return m_className; }
    const std::string& poolKey() const { return m_poolKey; }
    const TargetRoute* route() const { return m_route.get(); }
    bool isDead() const { return m_dead; }
    bool isSwimming() const { return m_swimming; }
    bool isCatchable() const override { return m_swimming && !m_dead; }

protected:
    // The kind's fish of the route key under the id; its pool key is the class name and the suffix.
    bool initSwimming(int kind, const std::string& poolSuffix, const std::string& routeKey,
                      const std::string& fishId);
    // What the kind adds when the swim starts (the route flipped or not) and when the fish leaves.
    virtual void onSwimStart(bool) {}
    virtual void onLeave() {}

private:
    void takeRoute(const std::string& routeKey);

    std::string m_fishId;
    std::string m_poolSuffix;
    std::string m_className;
    std::string m_poolKey;
    int m_viewSeat = 0;
    eng::Vec2 m_previous{-100000.f, -1.f};
    bool m_dead = false;
    bool m_swimming = false;
    std::unique_ptr<TargetRoute> m_route;
    std::function<void()> m_removal;
    FishShadow* m_shadow = nullptr;
};

class Fish : public SwimmingFish {
public:
    // From the pool under the route's class name (reused for the new id), or new.
    static Fish* create(const std::string& routeKey, const std::string& fishId);
    using FishBase::init;
    bool init(const std::string& routeKey, const std::string& fishId);

    void onHit();
    void onHitEnd() { m_hit = false; }
    void removeFishSchedule() { unscheduleUpdate(); }

    const std::string& bodyName() const { return m_bodyName; }
    bool isHit() const { return m_hit; }

protected:
    // The body's shapes for the route's side while it swims, out of the space when it leaves.
    void onSwimStart(bool flipped) override;
    void onLeave() override { removeShapes(); }

private:
    bool m_hit = false;
    std::string m_bodyName;
};

// The same fish without physics (kind -1), pooled under its class name and "Simple".
class FishSimple : public SwimmingFish {
public:
    static FishSimple* create(const std::string& routeKey, const std::string& fishId);
    using FishBase::init;
    bool init(const std::string& routeKey, const std::string& fishId);
    void onHit() {}
};

class FishShadow : public eng::Sprite {
public:
    static FishShadow* create(const std::string& routeKey);
    using eng::Sprite::init;
    bool init(const std::string& routeKey);
    void reuse(const std::string& routeKey);
    void onGenerate();
    void update(float dt) override;
    void onDead();
    void onRemove();
    const std::string& poolKey() const { return m_poolKey; }

private:
    void takeRoute(const std::string& routeKey);

    std::string m_poolKey;
    int m_viewSeat = 0;
    eng::Vec2 m_previous{-100000.f, -1.f};
    bool m_inScene = false;
    std::unique_ptr<TargetRoute> m_route;
};
