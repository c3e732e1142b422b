// Editor timelines: the named animations a layout file carries (a frame range, a speed, a loop flag)
// and the manager that keeps them by layout file name. Headless stand-ins: playing one moves nothing,
// it only runs its frames on the director's scheduler and calls its end callback when they are over.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class TimelineAction : public Ref {
public:
    // Editor frames per second at speed 1.
    static constexpr float kFramesPerSecond = 60.f;

    // A timeline of the frames startFrame..endFrame (endFrame below startFrame is taken as startFrame).
    static TimelineAction* create(const std::string& name, int startFrame, int endFrame, bool loop = false,
                                  float speed = 1.f);
    ~TimelineAction() override;

    const std::string& getName() const { return _name; }
    int getStartFrame() const { return _startFrame; }
    int getEndFrame() const { return _endFrame; }
    // Frames in the range and their length in seconds at the current speed.
    int getFrameCount() const { return _endFrame - _startFrame; }
    float getDuration() const;

    // Speed factor on kFramesPerSecond; values at or below 0 are ignored.
    void setSpeed(float speed);
    float getSpeed() const { return _speed; }
    void setLoop(bool loop) { _loop = loop; }
    bool getLoop() const { return _loop; }

    // Plays from the first frame (restarting when playing). The end callback (empty: none) replaces
    // the previous one; it runs once the last frame has passed, after the timeline stopped, and may
    // play the timeline again. A looping timeline wraps around and never ends by itself.
    void play(std::function<void()> onEnd = {});
    // Stops without calling the end callback.
    void stop();
    void pause();
    void resume();
    bool isPlaying() const { return _playing; }
    bool isPaused() const { return _paused; }
    // The frame reached (startFrame while stopped before playing).
    int getCurrentFrame() const;
    // Full passes of a looping timeline since play.
    int getLoopCount() const { return _loops; }

private:
    TimelineAction() = default;
    void step(float dt);

    std::string _name;
    int _startFrame = 0;
    int _endFrame = 0;
    float _speed = 1.f;
    bool _loop = false;
    bool _playing = false;
    bool _paused = false;
    double _framesDone = 0.0;
    int _loops = 0;
    std::function<void()> _onEnd;
};

// The editor's action manager: every layout file's timelines, keyed by the file's name without its
// folders ("publish/HallUi.csb" and "HallUi.csb" name the same file).
class TimelineManager {
public:
    static TimelineManager* getInstance();

    // Reads the "animations" list of a layout file's JSON text (see res/README.md) and registers it
    // under the file in place of the file's earlier timelines, which are not stopped: each layout
    // instance keeps the timelines it was read with (ui::LayoutReader::getTimeline), so a second
    // instance neither shares nor restarts the first one's. False when the text is no JSON object.
    bool loadFromJson(const std::string& file, const std::string& jsonText);
    // Reads the file through FileUtils and registers its timelines; false when it cannot be read.
    bool loadFile(const std::string& path);
    // Registers (or replaces) one timeline of a file.
    void addTimeline(const std::string& file, TimelineAction* timeline);

    // The timeline of that name of that file, or null.
    TimelineAction* getTimeline(const std::string& file, const std::string& name) const;
    // Plays it; returns it, or null (nothing played) when unknown.
    TimelineAction* playTimeline(const std::string& file, const std::string& name,
                                 std::function<void()> onEnd = {});
    std::vector<std::string> getTimelineNames(const std::string& file) const;
    bool hasFile(const std::string& file) const;

    // Stops and forgets a file's timelines, or all of them.
    void releaseTimelines(const std::string& file);
    void releaseAll();

    // Each load of a file's timelines has a number; stopLoad stops (without their end callbacks) the
    // file's timelines when they are still those of that load. The layout reader calls it when the
    // layout read with them is destroyed, so no end callback outlives its screen.
    uint64_t getLoadNumber(const std::string& file) const;
    void stopLoad(const std::string& file, uint64_t loadNumber);
    // The timelines of the file's current load, by name.
    std::map<std::string, RefPtr<TimelineAction>> getTimelines(const std::string& file) const;

    static std::string keyForFile(const std::string& file);

private:
    TimelineManager() = default;
    struct FileTimelines {
        std::map<std::string, RefPtr<TimelineAction>> byName;
        uint64_t loadNumber = 0;
    };
    std::map<std::string, FileTimelines> _files;
    uint64_t _loads = 0;
};

}  // namespace eng
