// Bullets and nets of the play scene. A bullet flies a fixed step per frame from a cannon, bounces
// off the window's edges and, once the collision handler marks it hit, turns into a net where it is.
// A net lives half a second, gathers the fish it touches and, when it is the main player's, reports
// one of them, picked at random, in a hit request. Both are pooled by picture: the body is made once
// and stays in the space, only the shape comes and goes. BulletCatch batches shoot and hit texts
// (nothing sends through it: every shot and hit goes out on its own).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fishing/play/FishBase.h"

class Fish;

class Bullet : public FishBase {
public:
    // From the pool under "Bullet" + colour + type (reused with the new values), or new.
    static Bullet* create(int type, const std::string& colour, float angle, const std::string& bulletId,
                          bool mine);
    using FishBase::init;
    bool init(const std::string& type, const std::string& colour, float angle, const std::string& bulletId,
              bool mine);
    void reuse(const std::string& type, const std::string& colour, float angle, const std::string& bulletId,
               bool mine);

    // Into the space one bullet length ahead of the muzzle at start, flying.
    void onGenerate(eng::Vec2 start);
    void update(float dt) override;
    // Marked by the collision handler; the next update makes the net.
    void onHit() { m_hit = true; }
    void onRemove();
    void unuse();
    void onDead() override {}
    void onSuddenDeath() override {}
    eng::Vec2 getFishPosition() override { return getPosition(); }

    // One frame's move inside the w x h window: the step taken, the place kept on the window and the
    // angle reflected at an edge (pi - angle at the left or right, -angle at the top or bottom, both
    // in a corner). Rotation in degrees follows the reflections.
    struct Flight {
        eng::Vec2 position;
        float angle = 0.f;
        float rotation = 0.f;
    };
    static Flight fly(Flight from, double step, float width, float height);

    const std::string& bulletId() const { return m_bulletId; }
    const std::string& colour() const { return m_colour; }
    const std::string& poolKey() const { return m_poolKey; }
    float angle() const { return m_angle; }
    bool isMine() const { return m_mine; }
    bool isHit() const { return m_hit; }
    bool isFlying() const { return m_flying; }

private:
    void take(const std::string& type, const std::string& colour, float angle, const std::string& bulletId,
              bool mine);

    std::string m_bulletId;
    float m_angle = 0.f;
    std::string m_poolKey;
    std::string m_frameName;
    std::string m_type;
    std::string m_colour;
    bool m_hit = false;
    bool m_mine = false;
    bool m_flying = false;
};

class FishNet : public FishBase {
public:
    // From the pool under the net picture of the colour (reused for the bullet), or new.
    static FishNet* create(const std::string& colour, const std::string& bulletId, bool mine);
    using FishBase::init;
    bool init(const std::string& colour, const std::string& bulletId, bool mine);
    void reuse(const std::string& bulletId, bool mine);

    void onGenerate(eng::Vec2 position);
    // A fish the net touches, counted once by its id.
    void onHit(Fish* fish);
    bool isKnownFish(const std::string& fishId) const { return m_touched.count(fishId) != 0; }
    // One of the touched fish, uniformly at random in id order (null when none).
    Fish* randomOneFish(std::string* fishId = nullptr) const;
    // The end of its life: the main player's net reports one touched fish; back to the pool.
    void onRemove();
    void unuse();
    void onDead() override {}
    void onSuddenDeath() override {}
    eng::Vec2 getFishPosition() override { return getPosition(); }

    const std::string& bulletId() const { return m_bulletId; }
    const std::string& poolKey() const { return m_poolKey; }
    bool isMine() const { return m_mine; }
    size_t touchedCount() const { return m_touched.size(); }
    bool isOpen() const { return m_open; }

    static constexpr float kLife = 0.5f;

private:
    std::string m_bulletId;
    std::string m_poolKey;
    std::string m_colour;
    bool m_mine = false;
    bool m_open = false;
    std::map<std::string, Fish*> m_touched;
};

class BulletCatch {
public:
    static void initCatch();
    static void uninitCatch();
    static void pushShootMsg(const std::string& text);
    static void pushHitMsg(const std::string& text);
    // One flush: the pending shoot texts as one JSON array text, then the hit texts.
    static void flush();
    static bool isInitialised() { return s_initialised; }
    static size_t pendingShoots() { return s_shoots.size(); }
    static size_t pendingHits() { return s_hits.size(); }

    static constexpr const char* kKey = "scheduler_catch";

private:
    static bool s_initialised;
    static std::vector<std::string> s_shoots;
    static std::vector<std::string> s_hits;
};
