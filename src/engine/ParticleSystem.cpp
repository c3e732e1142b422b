/*
 * Keeps the emission clock of a particle system. A factory runs the init chain, which schedules
 * the per-frame update and sets duration, count and life. update() then advances one of two
 * timers: _elapsed while active, _sinceStop afterwards. Both ways of stopping, a spent duration
 * and stopSystem(), zero _sinceStop, from which isFinished() is worked out.
 */
#include "engine/ParticleSystem.h"

#include "engine/FileUtils.h"
#include "engine/Plist.h"

namespace eng {

namespace {
// Slack in seconds, because summed float frame times can land just short of the exact end and cost
// one more frame.
constexpr float kTimeTolerance = 1e-6f;
}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithFile(plistFile)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithTotalParticles(count)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool ParticleSystem::init() {
    if (!Node::init()) return false;
    scheduleUpdate();
    return true;
}

bool ParticleSystem::initWithTotalParticles(int count) {
    if (!init()) return false;
    setTotalParticles(count);
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    bool ok = false;
    const PlistValue dict = readPlistFile(plistFile, &ok);
    if (!ok || !dict.isDict()) return false;
    if (!initWithDictionary(dict)) return false;
    _plistFile = plistFile;
    return true;
}

bool ParticleSystem::initWithDictionary(const PlistValue& dict) {
    if (!dict.isDict() || !init()) return false;
    // A missing duration means endless emission, while a missing count or life reads as 0.
    _duration = dict.hasKey("duration") ? dict["duration"].asFloat() : DURATION_INFINITY;
    if (_duration < 0.f) _duration = DURATION_INFINITY;
    setTotalParticles(dict["maxParticles"].asInt());
    float variance = dict["particleLifespanVariance"].asFloat();
    // The sign is dropped so that the sum is the longest life: 1 with a variance of -0.5 gives
    // 1.5.
    if (variance < 0.f) variance = -variance;
    setLife(dict["particleLifespan"].asFloat() + variance);
    resetSystem();
    return true;
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0.f;
    _sinceStop = 0.f;
}

void ParticleSystem::stopSystem() {
    // A repeated stop must not zero _sinceStop again, or the finish would be put off with each
    // call.
    if (!_active) return;
    _active = false;
    _sinceStop = 0.f;
}

bool ParticleSystem::isFinished() const {
    return !_active && _sinceStop + kTimeTolerance >= _life;
}

void ParticleSystem::update(float dt) {
    if (_active) {
        _elapsed += dt;
        if (_duration != DURATION_INFINITY && _elapsed + kTimeTolerance >= _duration) {
            // The particles emitted in the last moments still live out their life from here.
            _active = false;
            _sinceStop = 0.f;
        }
        // The frame that ends emission adds nothing to _sinceStop; the remaining life counts from
        // the next update.
        return;
    }
    _sinceStop += dt;
    if (_autoRemoveOnFinish && isFinished() && getParent()) {
        // The parent may hold the last reference, so this one keeps the object alive until
        // update() has returned.
        retain();
        removeFromParent();
        autorelease();  // nothing of this object is used after this frame's pool
    }
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* p = new (std::nothrow) ParticleSystemQuad();
    if (p && p->initWithFile(plistFile)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create() {
    auto* p = new (std::nothrow) ParticleSystemQuad();
    if (p && p->initWithTotalParticles(0)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

}  // namespace eng
