/*
 * Keeps every event listener in one map ordered by id, with a second index from owner to ids, and
 * delivers custom, key and mouse events. Touch listeners are only stored here and handed out
 * through touchListeners. A mutex guards the maps, but callbacks run without it: delivery works on
 * a snapshot of shared pointers and checks before each call that the listener is still registered.
 * Callbacks may therefore add or remove listeners during a delivery.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>

#include "engine/Mouse.h"
#include "engine/Node.h"
#include "engine/SceneGraphOrder.h"
#include "engine/Touch.h"

namespace eng {

// Never destroyed, so objects torn down at process exit can still remove their listeners.
EventDispatcher& EventDispatcher::getInstance() {
    static EventDispatcher* instance = new EventDispatcher();
    return *instance;
}

// All registrations end here. Ids only grow, so the end of the map is the right insertion hint and
// walking the map gives the order of addition. A listener without an owner is left out of the
// owner index.
ListenerId EventDispatcher::add(ListenerPtr listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener->id = nextId_++;
    if (listener->owner) owners_[listener->owner].insert(listener->id);
    if (listener->kind == ListenerKind::Touch) ++touchGeneration_;
    // Copied first because the listener pointer is moved into the map on the next line.
    const ListenerId id = listener->id;
    listeners_.emplace_hint(listeners_.end(), id, std::move(listener));
    return id;
}

// The owner serves only as a key for removeListenersForOwner and is never dereferenced. An empty
// callback is refused, so delivery can call it without a check.
ListenerId EventDispatcher::addCustomEventListener(const std::string& name, CustomCallback fn, void* owner) {
    if (!fn) return kNoListener;
    auto l = std::make_shared<Listener>();
    l->kind = ListenerKind::Custom;
    l->name = name;
    l->owner = owner;
    l->custom = std::move(fn);
    return add(std::move(l));
}

// Listeners added here have no node: they ignore what is on screen and hear a key after the node
// listeners.
ListenerId EventDispatcher::addKeyListener(KeyCallback fn, void* owner) {
    if (!fn) return kNoListener;
    auto l = std::make_shared<Listener>();
    l->kind = ListenerKind::Keyboard;
    l->owner = owner;
    l->key = std::move(fn);
    return add(std::move(l));
}

ListenerId EventDispatcher::addKeyListener(KeyCallback fn, Node* node) {
    return addKeyListenerWithSceneGraphPriority(std::move(fn), node);
}

// The node is also the owner, so removing the node's listeners by owner covers this one. Without a
// node it becomes a plain key listener.
ListenerId EventDispatcher::addKeyListenerWithSceneGraphPriority(KeyCallback fn, Node* node) {
    if (!fn) return kNoListener;
    if (!node) return addKeyListener(std::move(fn));
    auto l = std::make_shared<Listener>();
    l->kind = ListenerKind::Keyboard;
    l->owner = node;
    l->node = node;
    l->key = std::move(fn);
    return add(std::move(l));
}

ListenerId EventDispatcher::addEventListenerWithSceneGraphPriority(
    std::shared_ptr<EventListenerTouchOneByOne> listener, Node* node) {
    // A listener object holds a single id, so it can be registered only once at a time; after
    // removal it may be added again.
    if (!listener || !node || listener->isRegistered()) return kNoListener;
    listener->_node = node;
    listener->_fixedPriority = 0;
    auto l = std::make_shared<Listener>();
    l->kind = ListenerKind::Touch;
    l->owner = node;
    l->touch = listener;
    listener->_id = add(std::move(l));
    return listener->_id;
}

// No owner is recorded, so removeListenersForOwner cannot reach this listener; remove it by id.
ListenerId EventDispatcher::addEventListenerWithFixedPriority(
    std::shared_ptr<EventListenerTouchOneByOne> listener, int fixedPriority) {
    if (!listener || listener->isRegistered()) return kNoListener;
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    auto l = std::make_shared<Listener>();
    l->kind = ListenerKind::Touch;
    l->touch = listener;
    listener->_id = add(std::move(l));
    return listener->_id;
}

// Returns listeners in order of addition, not of priority or drawing. The shared pointers keep
// them valid after the lock is released.
std::vector<std::shared_ptr<EventListenerTouchOneByOne>> EventDispatcher::touchListeners() const {
    std::vector<std::shared_ptr<EventListenerTouchOneByOne>> out;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, l] : listeners_)
        if (l->kind == ListenerKind::Touch) out.push_back(l->touch);
    return out;
}

bool EventDispatcher::isListenerRegistered(ListenerId id) const {
    if (id == kNoListener) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_.count(id) != 0;
}

// Call with the mutex held. The entry is moved to the caller's list instead of being destroyed
// here, because destroying a callback can run destructors of captured objects that call back into
// the dispatcher and would deadlock. Clearing alive tells a delivery already holding this listener
// to skip it.
void EventDispatcher::unlinkLocked(std::map<ListenerId, ListenerPtr>::iterator it,
                                   std::vector<ListenerPtr>& removed) {
    Listener& l = *it->second;
    l.alive = false;
    if (l.kind == ListenerKind::Touch) ++touchGeneration_;
    if (l.owner) {
        auto owner = owners_.find(l.owner);
        if (owner != owners_.end()) {
            owner->second.erase(l.id);
            // Drops the empty set so that no key remains for an owner that may soon be freed.
            if (owner->second.empty()) owners_.erase(owner);
        }
    }
    // Marks the listener object as unregistered, so it can be added again.
    if (l.touch) l.touch->_id = kNoListener;
    if (l.mouse) l.mouse->_id = kNoListener;
    removed.push_back(std::move(it->second));
    listeners_.erase(it);
}

// The predicate runs under the lock and must not call the dispatcher. Locals are destroyed in
// reverse order, so the lock has to be declared after the removed list to be released first.
template <class Pred>
void EventDispatcher::removeIf(Pred pred) {
    std::vector<ListenerPtr> removed;  // callbacks are destroyed outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        // Taken before the erase, which invalidates only the erased entry's iterator.
        auto next = std::next(it);
        if (pred(*it->second)) unlinkLocked(it, removed);
        it = next;
    }
}

void EventDispatcher::removeEventListener(ListenerId id) {
    if (id == kNoListener) return;
    std::vector<ListenerPtr> removed;  // destroyed after the lock is released
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = listeners_.find(id);
    if (it != listeners_.end()) unlinkLocked(it, removed);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    removeIf([&name](const Listener& l) { return l.kind == ListenerKind::Custom && l.name == name; });
}

void EventDispatcher::removeListenersForOwner(void* owner) {
    if (!owner) return;
    std::vector<ListenerPtr> removed;  // destroyed after the lock is released
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = owners_.find(owner);
    if (found == owners_.end()) return;
    // A copy, because unlinkLocked erases from the owner's set and finally removes the set itself
    // while this loop runs.
    const std::set<ListenerId> ids = found->second;
    for (ListenerId id : ids) {
        auto it = listeners_.find(id);
        if (it != listeners_.end()) unlinkLocked(it, removed);
    }
}

// Also removes the listeners marked with keepOnReset, which resetForTest spares.
void EventDispatcher::removeAllListeners() {
    removeIf([](const Listener&) { return true; });
}

void EventDispatcher::keepOnReset(ListenerId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = listeners_.find(id);
    if (it != listeners_.end()) it->second->keepOnReset = true;
}

void EventDispatcher::resetForTest() {
    removeIf([](const Listener& l) { return !l.keepOnReset; });
}

// A null name matches any name. Listeners added after the copy is made wait for the next event.
std::vector<EventDispatcher::ListenerPtr> EventDispatcher::snapshot(ListenerKind kind,
                                                                    const std::string* name) const {
    std::vector<ListenerPtr> out;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, l] : listeners_)
        if (l->kind == kind && (!name || l->name == *name)) out.push_back(l);
    return out;
}

// Takes the lock because unlinkLocked changes the flag under it. It is released again before the
// callback runs.
bool EventDispatcher::stillAlive(const ListenerPtr& l) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return l->alive;
}

// Callbacks run in order of addition and share one event object. One removed by an earlier
// callback is skipped.
void EventDispatcher::dispatchCustomEvent(const std::string& name, EventUserData data) {
    EventCustom event{name, std::move(data)};
    for (const auto& l : snapshot(ListenerKind::Custom, &name))
        if (stillAlive(l)) l->custom(event);
}

// Drops listeners whose node is null, not running or without a draw path on screen. Each path is
// computed once before sorting, so the order stays fixed for the whole delivery even if a callback
// moves nodes.
std::vector<EventDispatcher::ListenerPtr> EventDispatcher::onScreenFrontFirst(
    std::vector<ListenerPtr> listeners) const {
    struct OnScreen {
        DrawPath path;
        ListenerPtr listener;
    };
    std::vector<OnScreen> graph;
    for (auto& l : listeners) {
        OnScreen entry;
        if (!l->node || !l->node->isRunning() || !screenDrawPath(l->node, entry.path)) continue;
        entry.listener = std::move(l);
        graph.push_back(std::move(entry));
    }
    // Front-most first; two listeners of one node keep their order of addition.
    std::stable_sort(graph.begin(), graph.end(),
                     [](const OnScreen& a, const OnScreen& b) { return b.path < a.path; });
    std::vector<ListenerPtr> out;
    out.reserve(graph.size());
    for (auto& e : graph) out.push_back(std::move(e.listener));
    return out;
}

// Node listeners hear the key first, front to back, then the plain ones in order of addition.
// Nothing stops a key early: each listener still alive and, if tied to a node, on a running one
// gets it.
void EventDispatcher::dispatchKeyEvent(KeyCode code, bool pressed) {
    std::vector<ListenerPtr> all = snapshot(ListenerKind::Keyboard, nullptr);
    std::vector<ListenerPtr> nodeListeners, others;
    for (auto& l : all) (l->node ? nodeListeners : others).push_back(std::move(l));
    // The set to walk is fixed here, so a node that comes on screen during the delivery waits for
    // the next key.
    for (const auto& l : onScreenFrontFirst(std::move(nodeListeners))) {
        // A listener whose node left the screen during this delivery hears nothing more.
        if (stillAlive(l) && l->node->isRunning()) l->key(code, pressed);
    }
    for (const auto& l : others)
        if (stillAlive(l)) l->key(code, pressed);
}

ListenerId EventDispatcher::addEventListenerWithSceneGraphPriority(
    std::shared_ptr<EventListenerMouse> listener, Node* node) {
    if (!listener || !node || listener->isRegistered()) return kNoListener;
    auto l = std::make_shared<Listener>();
    l->kind = ListenerKind::Mouse;
    l->owner = node;
    l->node = node;
    l->mouse = listener;
    listener->_id = add(std::move(l));
    return listener->_id;
}

// Unlike keys, a mouse event can be stopped, which keeps it from the listeners further back.
void EventDispatcher::dispatchMouseEvent(EventMouse& event) {
    for (const auto& l : onScreenFrontFirst(snapshot(ListenerKind::Mouse, nullptr))) {
        // The alive check comes first, so the node pointer is not touched once its listener has
        // been removed.
        if (!stillAlive(l) || !l->node->isRunning() || !l->mouse->isEnabled()) continue;
        EventListenerMouse& m = *l->mouse;
        // Any type other than DOWN, UP or MOVE goes to the scroll callback.
        const auto& fn = event.getMouseEventType() == EventMouse::MouseEventType::DOWN   ? m.onMouseDown
                         : event.getMouseEventType() == EventMouse::MouseEventType::UP   ? m.onMouseUp
                         : event.getMouseEventType() == EventMouse::MouseEventType::MOVE ? m.onMouseMove
                                                                                         : m.onMouseScroll;
        if (fn) {
            auto call = fn;  // the callback may remove its listener
            call(&event);
        }
        if (event.isStopped()) break;
    }
}

std::size_t EventDispatcher::listenerCountForOwner(const void* owner) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = owners_.find(owner);
    return it == owners_.end() ? 0 : it->second.size();
}

// Grows with each touch listener added or removed, so comparing two readings shows whether the set
// changed in between.
uint64_t EventDispatcher::getTouchListenerGeneration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return touchGeneration_;
}

// Scans all listeners under the lock, as there is no index by name.
bool EventDispatcher::hasCustomEventListener(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& entry) {
        return entry.second->kind == ListenerKind::Custom && entry.second->name == name;
    });
}

// Counts registered listeners, including those whose node is off screen.
std::size_t EventDispatcher::listenerCount(ListenerKind kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(),
                      [kind](const auto& entry) { return entry.second->kind == kind; }));
}

}  // namespace eng
