// Particle systems as headless stand-ins: a system reads its particle plist (duration, particle count,
// life) and keeps the emitter's timing: it emits for its duration (-1: for ever), stops emitting on
// stopSystem, starts again on resetSystem, and is finished once the last particles' life has passed;
// with auto-remove it then leaves its parent. No particle is simulated or drawn.
#pragma once

#include <string>

#include "engine/Node.h"

namespace eng {

class PlistValue;

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1.f;

    // From a particle plist found through FileUtils; null when it is missing or holds no dictionary.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int count);
    std::string getDescription() const override { return "ParticleSystem"; }

    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const PlistValue& dictionary);
    bool initWithTotalParticles(int count);
    const std::string& getPlistFile() const { return _plistFile; }

    // Emission restarts from its beginning.
    void resetSystem();
    // Emission stops; the particles in flight live out their life.
    void stopSystem();
    bool isActive() const { return _active; }
    // Not emitting and no particle left.
    bool isFinished() const;

    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }
    // Seconds emitted since the last reset.
    float getElapsed() const { return _elapsed; }
    int getTotalParticles() const { return _totalParticles; }
    void setTotalParticles(int count) { _totalParticles = count < 0 ? 0 : count; }
    // The longest life of one particle (life + life variance).
    float getLife() const { return _life; }
    void setLife(float seconds) { _life = seconds < 0.f ? 0.f : seconds; }
    void setAutoRemoveOnFinish(bool remove) { _autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }

    void update(float dt) override;

protected:
    bool init() override;

    std::string _plistFile;
    float _duration = DURATION_INFINITY;
    float _elapsed = 0.f;
    float _sinceStop = 0.f;
    float _life = 0.f;
    int _totalParticles = 0;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
};

// The quad-drawing kind the layouts name; the same headless system.
class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create();
    std::string getDescription() const override { return "ParticleSystemQuad"; }
};

}  // namespace eng
