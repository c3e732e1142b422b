// The headless audio engine: background music and sound effects keep their state (what plays,
// paused or not, volumes, effect ids) and every call is recorded in a log that tests read. Nothing
// is heard. A non-looping effect counts as finished as soon as it has started; a looping one plays
// until it is stopped.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

enum class AudioOp {
    PreloadMusic,
    PlayMusic,
    StopMusic,
    PauseMusic,
    ResumeMusic,
    MusicVolume,
    PreloadEffect,
    UnloadEffect,
    PlayEffect,
    StopEffect,
    PauseEffect,
    ResumeEffect,
    PauseAllEffects,
    ResumeAllEffects,
    StopAllEffects,
    EffectsVolume,
};

struct AudioLogEntry {
    AudioOp op = AudioOp::PlayMusic;
    std::string path;  // music or effect file, when the call names one
    unsigned id = 0;   // effect id, when the call names one
    bool loop = false;
    float value = 0;  // volume for the volume calls
    // e.g. "PlayMusic music/com_bg1.mp3 loop", "StopEffect #3", "MusicVolume 0.5"
    std::string toString() const;
};

class Audio {
public:
    static constexpr std::size_t kLogLimit = 10000;  // oldest entries are dropped beyond this

    static Audio& getInstance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;   // started, not stopped and not paused
    std::string getBackgroundMusic() const;  // the last music played ("" after a stop)
    bool isBackgroundMusicLooping() const;
    float getBackgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);  // clamped to [0, 1]

    // Returns the effect's id (1, 2, ... in order of playing; 0 for an empty path).
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    bool isEffectPlaying(unsigned id) const;  // a looping effect not stopped and not paused
    float getEffectsVolume() const;
    void setEffectsVolume(float volume);  // clamped to [0, 1]
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);

    std::vector<AudioLogEntry> log() const;
    std::vector<std::string> logLines() const;  // the log as toString() lines
    void clearLog();
    // Back to silence, volumes 1, ids from 1 and an empty log. Tests only.
    void resetForTest();

private:
    Audio() = default;
    void record(AudioLogEntry entry);  // caller holds mutex_

    struct Effect {
        std::string path;
        bool paused = false;
    };

    mutable std::mutex mutex_;
    std::string music_;
    bool musicLoop_ = false;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;
    std::map<unsigned, Effect> loopingEffects_;
    std::deque<AudioLogEntry> log_;
};

}  // namespace eng
