// Pooled nodes of the fishing game (fish, bullets, nets, coins, labels, effects), kept under a key
// per class, and the module's small sound-settings singleton. A node taken from the pool keeps the
// pool's reference until the next frame, so its taker has a frame to adopt it.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"

class Pool {
public:
    static Pool* getInstance();

    void putInPool(eng::Node* node, const std::string& key);
    bool hasObject(const std::string& key) const;
    eng::Node* getFromPool(const std::string& key);
    // A node of the key's pool as the pooled class T (null when the pool has none).
    template <class T>
    T* take(const std::string& key) {
        return hasObject(key) ? static_cast<T*>(getFromPool(key)) : nullptr;
    }
    // A pooled object's way out: off its parent, its update and actions stopped, into the key's pool,
    // hidden.
    void putAway(eng::Node* node, const std::string& key);
    void removeObject(const std::string& key);
    void drainAllPools();

    // Nodes held under a key (tests); nodes taken and waiting to be let go.
    size_t count(const std::string& key) const;
    size_t keyCount() const { return m_pools.size(); }
    size_t pendingReleases() const { return m_releaseList.size(); }
    // Lets go of the taken nodes now (the per-frame release; tests and the drain at exit).
    void releaseTaken();

    static constexpr const char* kReleaseKey = "pool release";

private:
    Pool() = default;
    void _autoRelease(eng::Node* node);
    void _releaseCB(float dt);

    std::map<std::string, std::deque<eng::Node*>> m_pools;
    std::vector<eng::Node*> m_releaseList;
};

class MusicSet {
public:
    static MusicSet* getInstance();
    void init();
    void setBgValue(float v);
    void setEffectValue(float v);
    bool isPlayingMusic() const;
    void isBgMusic(bool on);
    void isEffectMusic(bool on);
    void stopBg();
    void stopEffects();
    void playBg(const std::string&, bool) {}
    void playEffect(const std::string&, bool) {}

private:
    MusicSet() = default;
    bool m_bgMusic = true;
    bool m_effects = true;
    std::vector<unsigned> m_effectIds;
};
