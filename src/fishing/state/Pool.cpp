/*
 * Keeps engine nodes in first-in, first-out queues by key, with one manual reference for each
 * queued entry, and passes sound settings on to the engine. putInPool adds the reference;
 * getFromPool leaves it in place and moves the node to a release list, which a scheduled callback
 * empties. A taker must therefore retain the node or give it a parent before that callback runs.
 * MusicSet sets volumes unconditionally but asks SystemConst's sound switch before it resumes or
 * stops playback.
 */
#include "fishing/state/Pool.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "fishing/state/SystemConst.h"

Pool* Pool::getInstance() {
    static Pool* instance = new Pool();
    return instance;
}

void Pool::putInPool(eng::Node* node, const std::string& key) {
    if (!node) return;
    node->retain();
    m_pools[key].push_back(node);
}

void Pool::putAway(eng::Node* node, const std::string& key) {
    if (!node) return;
    // removeFromParent may drop the node's last reference, and the pool's own comes later, in
    // putInPool. This local one keeps the node alive in between.
    eng::RefPtr<eng::Node> keep(node);
    node->unscheduleUpdate();
    node->removeFromParent();
    node->stopAllActions();
    putInPool(node, key);
    node->setVisible(false);
}

bool Pool::hasObject(const std::string& key) const {
    const auto it = m_pools.find(key);
    return it != m_pools.end() && !it->second.empty();
}

size_t Pool::count(const std::string& key) const {
    const auto it = m_pools.find(key);
    return it == m_pools.end() ? 0 : it->second.size();
}

eng::Node* Pool::getFromPool(const std::string& key) {
    // Testing first also keeps the operator[] below from creating an empty queue for an unknown
    // key, which would raise keyCount.
    if (!hasObject(key)) return nullptr;
    auto& queue = m_pools[key];
    eng::Node* node = queue.front();
    queue.pop_front();
    _autoRelease(node);
    return node;
}

void Pool::_autoRelease(eng::Node* node) {
    // Every taken node joins the release list; one timer lets go of the whole list in the next
    // frame, so a second take in the same frame never loses the first one's release.
    m_releaseList.push_back(node);
    eng::Director::getInstance()->getScheduler()->schedule([this](float dt) { _releaseCB(dt); }, this, 0.f, 0,
                                                           0.f, false, kReleaseKey);
}

void Pool::_releaseCB(float) {
    releaseTaken();
}

void Pool::releaseTaken() {
    std::vector<eng::Node*> taken;
    // The list is emptied before anything is released, so a take made while a node is being
    // destroyed lands in a fresh list and not in the one being walked.
    taken.swap(m_releaseList);
    for (eng::Node* node : taken)
        if (node) node->release();
}

void Pool::removeObject(const std::string& key) {
    if (key.empty()) return;
    const auto it = m_pools.find(key);
    if (it == m_pools.end()) return;
    for (eng::Node* node : it->second) node->release();
    // The emptied queue stays in the map under its key, so keyCount does not drop here, as it does
    // in drainAllPools.
    it->second.clear();
}

// Nodes already taken are in m_releaseList, not in these queues; their references are left to
// releaseTaken.
void Pool::drainAllPools() {
    for (auto& [key, queue] : m_pools)
        for (eng::Node* node : queue) node->release();
    m_pools.clear();
}

// ---- MusicSet ----

MusicSet* MusicSet::getInstance() {
    static MusicSet* instance = new MusicSet();
    return instance;
}

void MusicSet::init() {
    eng::Audio::getInstance().setBackgroundMusicVolume(0.5f);
    eng::Audio::getInstance().setEffectsVolume(0.5f);
}

void MusicSet::setBgValue(float v) {
    eng::Audio::getInstance().setBackgroundMusicVolume(v);
}

void MusicSet::setEffectValue(float v) {
    eng::Audio::getInstance().setEffectsVolume(v);
}

bool MusicSet::isPlayingMusic() const {
    return eng::Audio::getInstance().isBackgroundMusicPlaying();
}

void MusicSet::isBgMusic(bool on) {
    // The choice is stored even when the sound switch is off; the engine is then left as it is.
    m_bgMusic = on;
    if (!SystemConst::getInstance()->m_soundSwitch) return;
    if (on)
        eng::Audio::getInstance().resumeBackgroundMusic();
    else
        eng::Audio::getInstance().stopBackgroundMusic();
}

void MusicSet::isEffectMusic(bool on) {
    m_effects = on;
    if (!SystemConst::getInstance()->m_soundSwitch) return;
    if (on)
        eng::Audio::getInstance().resumeAllEffects();
    else
        eng::Audio::getInstance().stopAllEffects();
}

void MusicSet::stopBg() {
    if (SystemConst::getInstance()->m_soundSwitch) eng::Audio::getInstance().stopBackgroundMusic(true);
}

void MusicSet::stopEffects() {
    if (!SystemConst::getInstance()->m_soundSwitch) return;
    for (unsigned id : m_effectIds) eng::Audio::getInstance().stopEffect(id);
}
