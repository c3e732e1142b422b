/*
 * Delivers named notifications to callbacks registered under a target and name pair, in order of
 * registration. One mutex guards the observer list and each entry's alive flag, but callbacks run
 * with it released, so they may add, remove or post themselves. Posting works on a snapshot of
 * shared pointers, and removal clears the flag so that a post already under way skips the entry.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace eng {

NotificationCenter& NotificationCenter::getInstance() {
    // Allocated once and not deleted here, so it stays usable while other static objects are
    // destroyed at exit.
    static NotificationCenter* instance = new NotificationCenter();
    return *instance;
}

bool NotificationCenter::addObserver(void* target, const std::string& name, Callback fn) {
    if (!fn) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // A pair already registered keeps its first callback; the new one is dropped.
    for (const auto& o : observers_)
        if (o->target == target && o->name == name) return false;
    auto o = std::make_shared<Observer>();
    o->target = target;
    o->name = name;
    o->fn = std::move(fn);
    observers_.push_back(std::move(o));
    return true;
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    // Declared before the lock so it is destroyed after the unlock: a callback's captures may run
    // destructors that call back into this class, and std::mutex is not recursive.
    ObserverPtr removed;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if ((*it)->target == target && (*it)->name == name) {
            (*it)->alive = false;
            removed = std::move(*it);
            observers_.erase(it);
            return;
        }
    }
}

int NotificationCenter::removeAllObservers(void* target) {
    std::vector<ObserverPtr> removed;
    std::lock_guard<std::mutex> lock(mutex_);
    // Stable, so the remaining observers keep their delivery order: removing A from A1 B1 A2 B2
    // leaves B1 B2 and returns 2.
    auto it = std::stable_partition(observers_.begin(), observers_.end(),
                                    [target](const ObserverPtr& o) { return o->target != target; });
    for (auto r = it; r != observers_.end(); ++r) {
        (*r)->alive = false;
        removed.push_back(std::move(*r));
    }
    observers_.erase(it, observers_.end());
    return static_cast<int>(removed.size());
}

void NotificationCenter::clear() {
    std::vector<ObserverPtr> removed;  // callbacks are destroyed outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& o : observers_) o->alive = false;
    removed.swap(observers_);
}

void NotificationCenter::postNotification(const std::string& name, const Dict& dict) {
    std::vector<ObserverPtr> snapshot;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& o : observers_)
            if (o->name == name) snapshot.push_back(o);
    }
    const Dict copy = dict;  // an observer may change the caller's map
    // Observers added during this loop wait for the next post.
    for (const auto& o : snapshot) {
        bool alive;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Read anew before each call, since an earlier callback may have removed this
            // observer.
            alive = o->alive;
        }
        if (alive) o->fn(copy);
    }
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const ObserverPtr& o) { return o->target == target && o->name == name; });
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_.size();
}

}  // namespace eng
