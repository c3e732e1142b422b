/*
 * Audio requests end up as field updates plus log entries. A request takes mutex_, changes
 * whatever state it affects, then passes an entry built by entry() to record(), so the log order
 * matches the order of the state changes even across threads. The queries take the same lock and
 * answer from the fields alone, never from the log. Effects are tracked in loopingEffects_ by id,
 * and only while they loop; a one-shot effect leaves nothing behind but its log entry.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {

const char* opName(AudioOp op) {
    switch (op) {
        case AudioOp::PreloadMusic:
            return "PreloadMusic";
        case AudioOp::PlayMusic:
            return "PlayMusic";
        case AudioOp::StopMusic:
            return "StopMusic";
        case AudioOp::PauseMusic:
            return "PauseMusic";
        case AudioOp::ResumeMusic:
            return "ResumeMusic";
        case AudioOp::MusicVolume:
            return "MusicVolume";
        case AudioOp::PreloadEffect:
            return "PreloadEffect";
        case AudioOp::UnloadEffect:
            return "UnloadEffect";
        case AudioOp::PlayEffect:
            return "PlayEffect";
        case AudioOp::StopEffect:
            return "StopEffect";
        case AudioOp::PauseEffect:
            return "PauseEffect";
        case AudioOp::ResumeEffect:
            return "ResumeEffect";
        case AudioOp::PauseAllEffects:
            return "PauseAllEffects";
        case AudioOp::ResumeAllEffects:
            return "ResumeAllEffects";
        case AudioOp::StopAllEffects:
            return "StopAllEffects";
        case AudioOp::EffectsVolume:
            return "EffectsVolume";
    }
    // Reached only by a value outside the cases above; an AudioOp added without a case here would
    // be logged as "?".
    return "?";
}

// The defaults stand for "not named by the call". Arguments are positional, so a volume entry has
// to spell out an empty path, id 0 and no loop to reach value.
AudioLogEntry entry(AudioOp op, const std::string& path = "", unsigned id = 0, bool loop = false,
                    float value = 0) {
    AudioLogEntry e;
    e.op = op;
    e.path = path;
    e.id = id;
    e.loop = loop;
    e.value = value;
    return e;
}

// The test is negated because comparisons with NaN are false: -0.5 and NaN both give 0, 0.3 stays
// 0.3 and 1.7 gives 1.
float clamp01(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // also NaN
    return std::min(v, 1.0f);
}

}  // namespace

// Parts are appended in a fixed order and left out at their defaults, so a looping effect reads
// "PlayEffect a.mp3 #3 loop" while a stop of all effects is the bare name.
std::string AudioLogEntry::toString() const {
    std::string s = opName(op);
    if (!path.empty()) s += " " + path;
    if (id != 0) s += " #" + std::to_string(id);
    if (loop) s += " loop";
    // Decided by op rather than by value, so that a volume of 0 still prints, as "MusicVolume 0".
    if (op == AudioOp::MusicVolume || op == AudioOp::EffectsVolume) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %g", static_cast<double>(value));
        s += buf;
    }
    return s;
}

// The instance is never destroyed, so it can still be called while other statics are torn down at
// exit.
Audio& Audio::getInstance() {
    static Audio* instance = new Audio();
    return *instance;
}

// Does not lock: the callers already hold mutex_, which is not recursive. With 10000 entries held,
// the next one makes 10001 and the oldest is dropped.
void Audio::record(AudioLogEntry entry) {
    log_.push_back(std::move(entry));
    while (log_.size() > kLogLimit) log_.pop_front();
}

void Audio::preloadBackgroundMusic(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    record(entry(AudioOp::PreloadMusic, path));
}

void Audio::playBackgroundMusic(const std::string& path, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    music_ = path;
    musicLoop_ = loop;
    // An empty path silences the music, as a stop would, but is still logged as PlayMusic.
    musicPlaying_ = !path.empty();
    musicPaused_ = false;
    record(entry(AudioOp::PlayMusic, path, 0, loop));
}

void Audio::stopBackgroundMusic(bool releaseData) {
    std::lock_guard<std::mutex> lock(mutex_);
    (void)releaseData;
    // musicLoop_ keeps its old value here; isBackgroundMusicLooping() checks musicPlaying_ first,
    // so the leftover never shows.
    music_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
    record(entry(AudioOp::StopMusic));
}

void Audio::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pausing with no music leaves the flag clear, but the call is logged either way.
    if (musicPlaying_) musicPaused_ = true;
    record(entry(AudioOp::PauseMusic));
}

void Audio::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    musicPaused_ = false;
    record(entry(AudioOp::ResumeMusic));
}

bool Audio::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicPlaying_ && !musicPaused_;
}

std::string Audio::getBackgroundMusic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_;
}

bool Audio::isBackgroundMusicLooping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pause is not considered: looping music that is paused still reports true.
    return musicPlaying_ && musicLoop_;
}

float Audio::getBackgroundMusicVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicVolume_;
}

void Audio::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicVolume_ = clamp01(volume);
    // Logs the stored value, not the argument: a request for 1.5 appears as "MusicVolume 1".
    record(entry(AudioOp::MusicVolume, "", 0, false, musicVolume_));
}

unsigned Audio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    (void)pitch;
    (void)pan;
    (void)gain;
    std::lock_guard<std::mutex> lock(mutex_);
    // Leaves before an id is taken, so an empty path uses up no number and adds no log entry.
    if (path.empty()) return 0;
    unsigned id = nextEffectId_++;
    // The unsigned counter wraps to 0 after its largest value; 0 is skipped because it is the
    // result for an empty path.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    // A one-shot effect is not stored, so isEffectPlaying() is false for its id as soon as this
    // returns.
    if (loop) loopingEffects_[id] = Effect{path, false};
    record(entry(AudioOp::PlayEffect, path, id, loop));
    return id;
}

void Audio::stopEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing an id that is unknown, already stopped or one-shot does nothing; the call is logged
    // all the same.
    loopingEffects_.erase(id);
    record(entry(AudioOp::StopEffect, "", id));
}

void Audio::pauseEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = loopingEffects_.find(id);
    // Looked up with find because operator[] would insert an unknown id, which would then count as
    // a looping effect.
    if (it != loopingEffects_.end()) it->second.paused = true;
    record(entry(AudioOp::PauseEffect, "", id));
}

void Audio::resumeEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = loopingEffects_.find(id);
    if (it != loopingEffects_.end()) it->second.paused = false;
    record(entry(AudioOp::ResumeEffect, "", id));
}

void Audio::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reaches only the effects looping now; one started later begins unpaused.
    for (auto& [id, e] : loopingEffects_) e.paused = true;
    record(entry(AudioOp::PauseAllEffects));
}

void Audio::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, e] : loopingEffects_) e.paused = false;
    record(entry(AudioOp::ResumeAllEffects));
}

void Audio::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    loopingEffects_.clear();
    record(entry(AudioOp::StopAllEffects));
}

bool Audio::isEffectPlaying(unsigned id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = loopingEffects_.find(id);
    return it != loopingEffects_.end() && !it->second.paused;
}

float Audio::getEffectsVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectsVolume_;
}

void Audio::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsVolume_ = clamp01(volume);
    record(entry(AudioOp::EffectsVolume, "", 0, false, effectsVolume_));
}

void Audio::preloadEffect(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    record(entry(AudioOp::PreloadEffect, path));
}

void Audio::unloadEffect(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    record(entry(AudioOp::UnloadEffect, path));
}

std::vector<AudioLogEntry> Audio::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can walk it without the lock while other threads go on
    // logging.
    return {log_.begin(), log_.end()};
}

std::vector<std::string> Audio::logLines() const {
    std::vector<std::string> out;
    // log() does the locking, so taking mutex_ in this method as well would lock it twice. The
    // loop runs over the returned copy.
    for (const auto& e : log()) out.push_back(e.toString());
    return out;
}

void Audio::clearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

// Ids restart at 1, so an id kept from before the reset may later name a different effect.
void Audio::resetForTest() {
    std::lock_guard<std::mutex> lock(mutex_);
    music_.clear();
    musicLoop_ = false;
    musicPlaying_ = false;
    musicPaused_ = false;
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    nextEffectId_ = 1;
    loopingEffects_.clear();
    log_.clear();
}

}  // namespace eng
