// The per-frame scheduler: per-frame updates of nodes and other targets by priority, keyed timers
// (interval, repeat, delay), pause/resume of a target, and one-shot calls for the next frame.
// Callbacks may schedule and unschedule anything, their own entry included, while the frame runs.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Scheduler {
public:
    using Func = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX;
    // Seconds by which summed frame times may fall short of an interval or delay and still count.
    static constexpr double kTimeTolerance = 1e-6;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update of the target, called with the frame's seconds. Lower priorities run first;
    // equal priorities in the order they were scheduled. Scheduling again replaces the entry.
    // `paused` applies when the target has nothing scheduled yet.
    void scheduleUpdate(void* target, int priority, Func fn, bool paused = false);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // Keyed timer: after `delay` seconds (when above 0) it fires once, then every `interval` seconds
    // (every frame for 0), `repeat` more times (REPEAT_FOREVER for ever): repeat 0 fires once in all.
    // The callback gets the interval (the frame's seconds for interval 0). A timer scheduled in a
    // frame starts counting in the next frame. The same key on the same target replaces the timer.
    void schedule(Func fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Func fn, void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    // The target's timers and its per-frame update.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    // A paused target's updates and timers stand still (timers keep their progress).
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs fn once in the next frame, after that frame's timers. Render thread only (worker threads
    // use the render queue).
    void performFunctionInNextFrame(std::function<void()> fn);

    // One frame: the per-frame updates by priority, then the timers, then the next-frame calls.
    void update(float dt);

private:
    struct UpdateEntry {
        void* target = nullptr;
        int priority = 0;
        uint64_t sequence = 0;
        uint64_t scheduledAt = 0;
        Func fn;
        bool dead = false;
    };
    struct Timer {
        std::string key;
        Func fn;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;
        unsigned repeat = 0;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        uint64_t scheduledAt = 0;
        bool dead = false;
    };
    struct TimerTarget {
        const void* target = nullptr;
        std::vector<std::shared_ptr<Timer>> timers;
        bool dead = false;
    };

    bool hasEntries(const void* target) const;
    void forgetPausedIfUnused(const void* target);
    // Runs one timer for a frame; returns false when it has finished.
    bool stepTimer(Timer& timer, float dt);
    void purge();

    std::vector<std::shared_ptr<UpdateEntry>> _updates;  // sorted by (priority, sequence)
    std::unordered_map<const void*, std::shared_ptr<UpdateEntry>> _updateByTarget;
    std::vector<std::shared_ptr<TimerTarget>> _timerTargets;  // in the order of their first timer
    std::unordered_map<const void*, std::shared_ptr<TimerTarget>> _timersByTarget;
    std::unordered_set<const void*> _paused;
    struct NextFrameCall {
        uint64_t queuedAt = 0;
        std::function<void()> fn;
    };
    std::vector<NextFrameCall> _nextFrame;
    uint64_t _sequence = 0;
    int _updating = 0;
};

}  // namespace eng
