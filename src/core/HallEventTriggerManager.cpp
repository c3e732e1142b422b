/*
 * Events wait in m_queue and only the head may be open. Pushing, entering the hall and completing
 * an event all end in UpdateHallEventTrigger, which opens the head if it is not shown yet. Leaving
 * the hall drops the queue and the triggers, so triggers must be registered again for the next
 * visit.
 */
#include "core/HallEventTriggerManager.h"

HallEventTriggerManager* HallEventTriggerManager::getInstance() {
    static HallEventTriggerManager instance;
    return &instance;
}

void HallEventTriggerManager::RegisterHallEventTrigger(const std::string& name, OpenFunction open,
                                                       CloseFunction close) {
    m_triggers[name] = EventTriggerInfo{name, std::move(open), std::move(close)};
}

void HallEventTriggerManager::PushHallEvent(const std::string& name) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->name != name) continue;
        // The id is copied because close() may erase this entry and leave the iterator dangling.
        uint64_t id = it->id;
        if (m_inHall) {
            auto trigger = m_triggers.find(name);
            if (trigger != m_triggers.end() && trigger->second.close) {
                CloseFunction close = trigger->second.close;  // may change the triggers or the queue
                close();
            }
        }
        // The close function may already have completed (and removed) the event.
        removeById(id);
        break;
    }
    // The repeated event goes to the back under a new id: if 5 is replaced by 6, a late completion
    // of 5 finds nothing to remove.
    m_queue.push_back(EventState{name, false, m_nextId++});
    UpdateHallEventTrigger();
}

void HallEventTriggerManager::OnHallEnter() {
    m_inHall = true;
    UpdateHallEventTrigger();
}

void HallEventTriggerManager::OnHallExit() {
    m_inHall = false;
    UnregisterAllEventTrigger();
}

void HallEventTriggerManager::UnregisterAllEventTrigger() {
    m_queue.clear();
    m_triggers.clear();
}

void HallEventTriggerManager::EventCloseCallback(const std::string& name) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->name == name) {
            m_queue.erase(it);
            break;
        }
    }
    UpdateHallEventTrigger();
}

bool HallEventTriggerManager::removeById(uint64_t id) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->id == id) {
            m_queue.erase(it);
            return true;
        }
    }
    return false;
}

void HallEventTriggerManager::completeEvent(uint64_t id) {
    if (!removeById(id)) return;  // already completed, replaced or dropped with the hall
    UpdateHallEventTrigger();
}

void HallEventTriggerManager::UpdateHallEventTrigger() {
    if (!m_inHall || m_queue.empty() || m_queue.front().shown) return;
    EventState& head = m_queue.front();
    auto trigger = m_triggers.find(head.name);
    if (trigger == m_triggers.end() || !trigger->second.open) {
        // An event that cannot be opened would block the queue, so it is removed and the next head
        // is tried.
        EventCloseCallback(head.name);
        return;
    }
    // Set before open runs: open may complete at once or push events, and the nested update must
    // not open this head again. After the call head may be gone.
    head.shown = true;
    uint64_t id = head.id;
    OpenFunction open = trigger->second.open;  // the open function may replace the trigger
    open([this, id](const std::string&) { completeEvent(id); });
}

void HallEventTriggerManager::resetForTest() {
    m_inHall = false;
    UnregisterAllEventTrigger();
}
