/*
 * Keeps updates and timers in vectors that give the running order, with maps by target beside them
 * for lookup. Removing an entry marks it dead and takes it out of the map at once; purge erases it
 * from the vector later, when no update is running. update walks copies of the vectors and
 * rechecks the dead and paused marks before each callback, so callbacks can change the schedule
 * freely. Entries carry the frame they were made in and are skipped until a later one.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Director.h"

namespace eng {

namespace {

// Entries are stamped with the director frame they were made in and wait for the next one.
uint64_t currentFrame() {
    return Director::getInstance()->getTotalFrames();
}

}  // namespace

bool Scheduler::hasEntries(const void* target) const {
    return _updateByTarget.count(target) != 0 || _timersByTarget.count(target) != 0;
}

// Call this after the map entry is erased, or hasEntries still sees it. Pauses are stored by
// address, so a leftover one would make a new object at the same address count as paused.
void Scheduler::forgetPausedIfUnused(const void* target) {
    if (!hasEntries(target)) _paused.erase(target);
}

// ---- Per-frame updates ----

void Scheduler::scheduleUpdate(void* target, int priority, Func fn, bool paused) {
    if (!target || !fn) return;
    // Tested before the old entry is removed, so replacing the update of a target keeps its
    // present pause state and ignores the flag.
    if (!hasEntries(target) && paused) _paused.insert(target);
    auto old = _updateByTarget.find(target);
    if (old != _updateByTarget.end()) {
        // A running update may still hold the old entry in its copy; the mark makes it skip that
        // entry.
        old->second->dead = true;
        _updateByTarget.erase(old);
    }
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->sequence = ++_sequence;
    entry->scheduledAt = currentFrame();
    entry->fn = std::move(fn);
    // upper_bound finds the place behind all equal priorities, which keeps them in scheduling
    // order. With priorities 0, 0, 5 a new 0 goes in at index 2. Dead entries keep their place, so
    // the vector stays sorted.
    auto pos =
        std::upper_bound(_updates.begin(), _updates.end(), entry,
                         [](const std::shared_ptr<UpdateEntry>& a, const std::shared_ptr<UpdateEntry>& b) {
                             return a->priority < b->priority;
                         });
    _updates.insert(pos, entry);
    _updateByTarget.emplace(target, entry);
    if (!_updating) purge();
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = _updateByTarget.find(target);
    if (it == _updateByTarget.end()) return;
    it->second->dead = true;
    _updateByTarget.erase(it);
    forgetPausedIfUnused(target);
    if (!_updating) purge();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return _updateByTarget.count(target) != 0;
}

// ---- Timers ----

void Scheduler::schedule(Func fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!target || !fn) return;
    if (!hasEntries(target) && paused) _paused.insert(target);
    std::shared_ptr<TimerTarget> owner;
    auto it = _timersByTarget.find(target);
    if (it == _timersByTarget.end()) {
        owner = std::make_shared<TimerTarget>();
        owner->target = target;
        _timerTargets.push_back(owner);
        _timersByTarget.emplace(target, owner);
    } else {
        // The target keeps its place among the timer targets. A timer with the same key is marked
        // dead and the new one is appended, so a replacement runs after the target's other timers
        // and starts with no elapsed time.
        owner = it->second;
        for (auto& timer : owner->timers) {
            if (!timer->dead && timer->key == key) timer->dead = true;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->fn = std::move(fn);
    // Zero and negative intervals both become 0, which stepTimer treats as every frame.
    timer->interval = interval > 0.f ? interval : 0.0;
    timer->delay = delay > 0.f ? delay : 0.0;
    timer->useDelay = delay > 0.f;
    timer->repeat = repeat;
    timer->scheduledAt = currentFrame();
    owner->timers.push_back(timer);
    if (!_updating) purge();
}

void Scheduler::schedule(Func fn, void* target, float interval, bool paused, const std::string& key) {
    schedule(std::move(fn), target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    auto it = _timersByTarget.find(target);
    if (it == _timersByTarget.end()) return;
    // This copy keeps the TimerTarget alive after its map entry is erased below.
    std::shared_ptr<TimerTarget> owner = it->second;
    bool anyLeft = false;
    for (auto& timer : owner->timers) {
        if (timer->dead) continue;
        if (timer->key == key) {
            timer->dead = true;
        } else {
            anyLeft = true;
        }
    }
    // With no live timer left, the whole target entry is retired, so scheduling again later builds
    // a fresh one. Its pause goes too unless a per-frame update still needs it.
    if (!anyLeft) {
        owner->dead = true;
        _timersByTarget.erase(target);
        forgetPausedIfUnused(target);
    }
    if (!_updating) purge();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto it = _timersByTarget.find(target);
    if (it == _timersByTarget.end()) return false;
    for (const auto& timer : it->second->timers) {
        if (!timer->dead && timer->key == key) return true;
    }
    return false;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    bool found = false;
    auto u = _updateByTarget.find(target);
    if (u != _updateByTarget.end()) {
        u->second->dead = true;
        _updateByTarget.erase(u);
        found = true;
    }
    auto t = _timersByTarget.find(target);
    if (t != _timersByTarget.end()) {
        t->second->dead = true;
        for (auto& timer : t->second->timers) timer->dead = true;
        _timersByTarget.erase(t);
        found = true;
    }
    // Nothing is left for this target, so the pause is dropped without asking hasEntries.
    _paused.erase(target);
    if (found && !_updating) purge();
}

void Scheduler::unscheduleAll() {
    // The vectors are marked, not cleared, because an update in progress works on copies that
    // share these entries and sees the marks.
    for (auto& entry : _updates) entry->dead = true;
    for (auto& owner : _timerTargets) {
        owner->dead = true;
        for (auto& timer : owner->timers) timer->dead = true;
    }
    _updateByTarget.clear();
    _timersByTarget.clear();
    _paused.clear();
    _nextFrame.clear();
    if (!_updating) purge();
}

// ---- Pausing ----

void Scheduler::pauseTarget(const void* target) {
    // A target with nothing scheduled is not recorded, so pausing it first and scheduling
    // afterwards does not start it paused.
    if (hasEntries(target)) _paused.insert(target);
}

void Scheduler::resumeTarget(const void* target) {
    _paused.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return _paused.count(target) != 0;
}

void Scheduler::performFunctionInNextFrame(std::function<void()> fn) {
    // The stamp sends a call queued during a frame to the next one, even when another next-frame
    // call queued it.
    if (fn) _nextFrame.push_back({currentFrame(), std::move(fn)});
}

// ---- The frame ----

bool Scheduler::stepTimer(Timer& timer, float dt) {
    timer.elapsed += static_cast<double>(dt);
    auto fire = [&](double seconds) {
        ++timer.timesExecuted;
        Func fn = timer.fn;  // the callback may replace or drop this timer
        fn(static_cast<float>(seconds));
        // timesExecuted already counts this call. With repeat 2 the results after three calls are
        // 1 <= 2, 2 <= 2 and 3 <= 2, so the third is the last. A timer that its own callback
        // killed or replaced stops here as well.
        return !timer.dead && (timer.repeat == REPEAT_FOREVER || timer.timesExecuted <= timer.repeat);
    };
    if (timer.useDelay) {
        if (timer.elapsed + kTimeTolerance < timer.delay) return true;
        timer.elapsed -= timer.delay;
        timer.useDelay = false;
        // The first call after a delay receives the delay, not the interval, as its seconds.
        if (!fire(timer.delay)) return false;
        if (timer.interval <= 0.0) {
            timer.elapsed = 0.0;
            return true;  // per-frame timers fire again from the next frame
        }
    }
    if (timer.interval <= 0.0) {
        timer.elapsed = 0.0;
        return fire(dt);
    }
    // A long frame fires several times: 1.1 s on an interval of 0.5 fires twice and carries 0.1.
    // The tolerance can leave elapsed slightly below zero, and that shortfall is carried on, so
    // rounding does not build up.
    while (timer.elapsed + kTimeTolerance >= timer.interval) {
        timer.elapsed -= timer.interval;
        if (!fire(timer.interval)) return false;
    }
    return true;
}

void Scheduler::update(float dt) {
    // Read once, so the whole pass compares with the same frame. An entry stamped 7 is skipped
    // while frame is 7 and can run from 8.
    const uint64_t frame = currentFrame();
    // Left on the way out, also when a callback throws, so later frames still run.
    struct UpdatingScope {
        Scheduler& scheduler;
        explicit UpdatingScope(Scheduler& s) : scheduler(s) { ++scheduler._updating; }
        ~UpdatingScope() {
            // A nested update leaves the dead entries in place; the outermost one purges.
            if (--scheduler._updating == 0) scheduler.purge();
        }
    } scope(*this);
    // Picked out before any callback runs but called last, after the timers. Calls stamped with
    // this frame stay queued.
    std::vector<std::function<void()>> due;
    {
        std::vector<NextFrameCall> later;
        for (auto& call : _nextFrame) {
            if (call.queuedAt < frame) {
                due.push_back(std::move(call.fn));
            } else {
                later.push_back(std::move(call));
            }
        }
        _nextFrame.swap(later);
    }

    // A copy, because callbacks may insert into _updates and invalidate its iterators. The shared
    // pointers keep the entries alive meanwhile.
    std::vector<std::shared_ptr<UpdateEntry>> updates = _updates;
    for (const auto& entry : updates) {
        if (entry->dead || entry->scheduledAt >= frame || _paused.count(entry->target)) continue;
        Func fn = entry->fn;
        fn(dt);
    }
    updates.clear();

    std::vector<std::shared_ptr<TimerTarget>> owners = _timerTargets;
    for (const auto& owner : owners) {
        if (owner->dead || _paused.count(owner->target)) continue;
        std::vector<std::shared_ptr<Timer>> timers = owner->timers;
        for (const auto& timer : timers) {
            // Checked again for each timer, since the previous callback may have paused or
            // unscheduled its own target.
            if (owner->dead || _paused.count(owner->target)) break;
            if (timer->dead || timer->scheduledAt >= frame) continue;
            if (!stepTimer(*timer, dt)) timer->dead = true;
        }
        // Looks at the live list rather than the copy, so a timer added by a callback keeps the
        // target. The dead check matters too: a callback may have unscheduled the target and
        // scheduled it anew, and erasing by address would then remove the new entry.
        if (!owner->dead && std::all_of(owner->timers.begin(), owner->timers.end(),
                                        [](const std::shared_ptr<Timer>& t) { return t->dead; })) {
            owner->dead = true;
            _timersByTarget.erase(owner->target);
            forgetPausedIfUnused(owner->target);
        }
    }
    owners.clear();

    for (auto& fn : due) fn();
}

// Run this only while no update is in progress. remove_if keeps the order of the survivors, which
// the sorted _updates relies on.
void Scheduler::purge() {
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(),
                                  [](const std::shared_ptr<UpdateEntry>& e) { return e->dead; }),
                   _updates.end());
    for (auto& owner : _timerTargets) {
        auto& timers = owner->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](const std::shared_ptr<Timer>& t) { return t->dead; }),
                     timers.end());
    }
    _timerTargets.erase(std::remove_if(_timerTargets.begin(), _timerTargets.end(),
                                       [](const std::shared_ptr<TimerTarget>& o) { return o->dead; }),
                        _timerTargets.end());
}

}  // namespace eng
