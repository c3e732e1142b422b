// The fish of the play scene. Fish swims a route of the route table (turned for the viewer's seat)
// as a spline move, turns its nose along its path every frame, carries the collision shapes of its
// body name in the play space while it swims, flashes when a net touches it (when the hit flash is
// on) and plays its death when the server reports it caught. Every fish object is pooled under its
// class name and reused: its body is made once and stays in the space, only its shapes come and go.
// FishSimple is the same fish without physics (kind -1), FishShadow a fish's dark copy.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fishing/play/FishBase.h"
#include "fishing/state/Common.h"

class FishShadow;

class Fish : public FishBase {
public:
    // From the pool under the route's class name (reused for the new id), or new.
    static Fish* create(const std::string& routeKey, const std::string& fishId);
    using FishBase::init;
    bool init(const std::string& routeKey, const std::string& fishId);
    void reuse(const std::string& routeKey, const std::string& fishId);

    // Starts the swim along the route; removal runs when the fish leaves the scene, however it goes.
    void onGenerate(std::function<void()> removal);
    void onHit();
    void onHitEnd() { m_hit = false; }
    void onDead() override;
    void onSuddenDeath() override;
    void onRemove();
    void unuse();
    eng::Vec2 getFishPosition() override { return getPosition(); }
    void update(float dt) override;
    void removeFishSchedule() { unscheduleUpdate(); }
    void setShadow(FishShadow* shadow) { m_shadow = shadow; }

    const std::string& fishId() const { return m_fishId; }
    const std::string& className() const { return m_className; }
    const std::string& bodyName() const { return m_bodyName; }
    const TargetRoute* route() const { return m_route.get(); }
    bool isHit() const { return m_hit; }
    bool isDead() const { return m_dead; }
    bool isSwimming() const { return m_swimming; }
    bool isCatchable() const override { return m_swimming && !m_dead; }

private:
    void takeRoute(const std::string& routeKey);
    void addFishBody();
    void addFishShapes(const std::string& bodyName);

    std::string m_fishId;
    int m_viewSeat = 0;
    eng::Vec2 m_previous{-100000.f, -1.f};
    bool m_hit = false;
    bool m_dead = false;
    bool m_swimming = false;
    std::string m_frameName;
    std::string m_className;
    std::string m_bodyName;
    std::unique_ptr<TargetRoute> m_route;
    std::function<void()> m_removal;
    FishShadow* m_shadow = nullptr;
};

class FishSimple : public FishBase {
public:
    static FishSimple* create(const std::string& routeKey, const std::string& fishId);
    using FishBase::init;
    bool init(const std::string& routeKey, const std::string& fishId);
    void reuse(const std::string& routeKey, const std::string& fishId);
    void onGenerate(std::function<void()> removal);
    void onHit() {}
    void onDead() override;
    // Removed at once: without it a layer-wide clear would leave such fish swimming.
    void onSuddenDeath() override;
    void onRemove();
    void unuse();
    eng::Vec2 getFishPosition() override { return getPosition(); }
    void update(float dt) override;
    void setShadow(FishShadow* shadow) { m_shadow = shadow; }
    const std::string& poolKey() const { return m_poolKey; }
    bool isDead() const { return m_dead; }
    bool isCatchable() const override { return m_swimming && !m_dead; }

private:
    void takeRoute(const std::string& routeKey);

    std::string m_fishId;
    int m_viewSeat = 0;
    eng::Vec2 m_previous{-100000.f, -1.f};
    bool m_dead = false;
    bool m_swimming = false;
    std::string m_poolKey;
    std::unique_ptr<TargetRoute> m_route;
    std::function<void()> m_removal;
    FishShadow* m_shadow = nullptr;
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
