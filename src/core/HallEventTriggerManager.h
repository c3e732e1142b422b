// The queue of pop-ups that want to open over the hall (login gift, announcement, captcha, limited
// sale): one at a time, only while the hall is up, so that what arrives during login or a game waits
// for the hall. Each open function gets a completion callback bound to the event it opened, so a late
// or repeated completion never removes a later event of the same name. Render thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>

class HallEventTriggerManager {
public:
    using CloseCallback = std::function<void(const std::string& name)>;
    using OpenFunction = std::function<void(CloseCallback done)>;
    using CloseFunction = std::function<void()>;

    struct EventState {
        std::string name;
        bool shown = false;
        uint64_t id = 0;  // tells queued events of the same name apart
    };
    struct EventTriggerInfo {
        std::string name;
        OpenFunction open;
        CloseFunction close;
    };

    static HallEventTriggerManager* getInstance();

    void RegisterHallEventTrigger(const std::string& name, OpenFunction open, CloseFunction close);
    void PushHallEvent(const std::string& name);
    void OnHallEnter();
    void OnHallExit();
    void UnregisterAllEventTrigger();
    // Removes the first queued event of the name (when there is one) and shows the next head.
    void EventCloseCallback(const std::string& name);

    bool isInHall() const { return m_inHall; }
    const std::list<EventState>& getQueue() const { return m_queue; }
    bool hasTrigger(const std::string& name) const { return m_triggers.count(name) != 0; }

    // Out of the hall, nothing queued, no triggers. Tests only.
    void resetForTest();

private:
    HallEventTriggerManager() = default;
    void UpdateHallEventTrigger();
    // The completion of the event with this id: removes it when still queued, then shows the head.
    void completeEvent(uint64_t id);
    bool removeById(uint64_t id);

    bool m_inHall = false;
    std::list<EventState> m_queue;
    std::map<std::string, EventTriggerInfo> m_triggers;
    uint64_t m_nextId = 1;
};
