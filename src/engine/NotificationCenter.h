// Named notifications with a text dictionary, observed per target object: one observer for each
// (target, name) pair. A post calls the observers registered when it began, in order of
// registration, skipping any removed meanwhile.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
public:
    using Dict = std::map<std::string, std::string>;
    using Callback = std::function<void(const Dict&)>;

    static NotificationCenter& getInstance();

    // False (and nothing changes) when the target already observes the name, or fn is empty.
    bool addObserver(void* target, const std::string& name, Callback fn);
    void removeObserver(void* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(void* target);
    // Drops every observer (tests start from an empty centre).
    void clear();
    void postNotification(const std::string& name, const Dict& dict = {});

    bool hasObserver(void* target, const std::string& name) const;
    std::size_t observerCount() const;

private:
    NotificationCenter() = default;
    struct Observer {
        void* target = nullptr;
        std::string name;
        Callback fn;
        bool alive = true;  // guarded by mutex_
    };
    using ObserverPtr = std::shared_ptr<Observer>;

    mutable std::mutex mutex_;
    std::vector<ObserverPtr> observers_;
};

}  // namespace eng
