// The engine's event bus: named custom events with a small typed payload and keyboard events, each
// delivered synchronously to the listeners registered for it. Listeners may be added or removed
// from inside a callback; a listener removed during a dispatch is not called afterwards, and one
// added during a dispatch first hears the next one. Director::getEventDispatcher() is this object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/KeyCodes.h"

namespace eng {

class EventListenerMouse;
class EventListenerTouchOneByOne;
class EventMouse;
class Node;

// A list of numbers (download progress and results) is the last kind.
using EventUserData = std::variant<std::monostate, int, int64_t, std::string, std::vector<std::string>,
                                   std::map<std::string, std::string>, void*, std::vector<int64_t>>;

struct EventCustom {
    std::string name;
    EventUserData data;

    bool hasData() const { return !std::holds_alternative<std::monostate>(data); }
    // The payload as T, or null when it holds another kind.
    template <class T>
    const T* get() const {
        return std::get_if<T>(&data);
    }
};

using ListenerId = uint64_t;  // 0 is never handed out
constexpr ListenerId kNoListener = 0;

// Kinds of listener the dispatcher holds.
enum class ListenerKind { Custom, Keyboard, Touch, Mouse };

class EventDispatcher {
public:
    using CustomCallback = std::function<void(EventCustom&)>;
    using KeyCallback = std::function<void(KeyCode, bool pressed)>;

    static EventDispatcher& getInstance();

    // owner (optional) groups listeners so that removeListenersForOwner drops them together, e.g.
    // everything a scene registered.
    ListenerId addCustomEventListener(const std::string& name, CustomCallback fn, void* owner = nullptr);
    ListenerId addKeyListener(KeyCallback fn, void* owner = nullptr);
    // A key listener of a node (a scene, a layer, a dialog) follows the scene graph like a touch
    // listener: it hears keys only while its node is running in the running scene or the
    // notification node, front-most first, so a scene covered by a pushed scene hears no Back key.
    // The node owns the listener (dropped with removeListenersForOwner and with the node).
    ListenerId addKeyListener(KeyCallback fn, Node* node);
    ListenerId addKeyListener(KeyCallback fn, std::nullptr_t) { return addKeyListener(std::move(fn)); }
    ListenerId addKeyListenerWithSceneGraphPriority(KeyCallback fn, Node* node);

    void removeEventListener(ListenerId id);
    void removeCustomEventListeners(const std::string& name);
    void removeListenersForOwner(void* owner);
    void removeAllListeners();
    // A listener of a process-wide object (a settings table reloading on "update_file_succ") is kept
    // by resetForTest; every other listener is dropped there.
    void keepOnReset(ListenerId id);
    void resetForTest();

    // Calls the listeners of the name in the order they were added. The listeners see one EventCustom
    // and may change its data for the ones after them.
    void dispatchCustomEvent(const std::string& name, EventUserData data = {});
    // Node key listeners on the screen front-most first, then the other key listeners in the order
    // they were added.
    void dispatchKeyEvent(KeyCode code, bool pressed);

    // Touch listeners (engine/Touch.h has the listener, the delivery order and the injected touches).
    // Scene-graph priority: heard front-most node first; the node is the listener's owner, so
    // removeListenersForOwner(node) drops it, and it must be removed before the node is destroyed
    // (widgets do so themselves). Fixed priority: below 0 heard before every scene-graph listener,
    // 0 and above after them, lower values first. A listener is registered at most once (kNoListener).
    ListenerId addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerTouchOneByOne> listener,
                                                      Node* node);
    ListenerId addEventListenerWithFixedPriority(std::shared_ptr<EventListenerTouchOneByOne> listener,
                                                 int fixedPriority);
    // A mouse listener of a node (engine/Mouse.h); kNoListener when it is already registered.
    ListenerId addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerMouse> listener,
                                                      Node* node);
    // To the enabled mouse listeners on the screen, front-most first, until one stops the event.
    void dispatchMouseEvent(EventMouse& event);
    // The touch listeners in order of addition.
    std::vector<std::shared_ptr<EventListenerTouchOneByOne>> touchListeners() const;
    bool isListenerRegistered(ListenerId id) const;

    bool hasCustomEventListener(const std::string& name) const;
    std::size_t listenerCount(ListenerKind kind) const;
    // Listeners registered with this owner (a node counts its touch and key listeners).
    std::size_t listenerCountForOwner(const void* owner) const;
    // Bumped whenever a touch listener is added or removed (the touch delivery order caches on it).
    uint64_t getTouchListenerGeneration() const;

private:
    EventDispatcher() = default;
    struct Listener {
        ListenerId id = kNoListener;
        ListenerKind kind = ListenerKind::Custom;
        std::string name;  // custom events only
        void* owner = nullptr;
        Node* node = nullptr;  // key listeners that follow the scene graph
        CustomCallback custom;
        KeyCallback key;
        std::shared_ptr<EventListenerTouchOneByOne> touch;
        std::shared_ptr<EventListenerMouse> mouse;
        bool alive = true;  // cleared under mutex_ on removal; checked before each call
        bool keepOnReset = false;
    };
    using ListenerPtr = std::shared_ptr<Listener>;

    ListenerId add(ListenerPtr listener);
    std::vector<ListenerPtr> snapshot(ListenerKind kind, const std::string* name) const;
    bool stillAlive(const ListenerPtr& l) const;
    template <class Pred>
    void removeIf(Pred pred);
    // Takes the listener out of both indexes (under mutex_); it goes into removed, so that its
    // callback is destroyed after the lock is released.
    void unlinkLocked(std::map<ListenerId, ListenerPtr>::iterator it, std::vector<ListenerPtr>& removed);
    // The node listeners of a kind that are on the screen, front-most first.
    std::vector<ListenerPtr> onScreenFrontFirst(std::vector<ListenerPtr> listeners) const;

    mutable std::mutex mutex_;
    // By id: ids grow with every addition, so this is also the order of addition. A removal by id
    // or by owner costs a look-up, not a walk over every listener (a screen of many widgets drops
    // its listeners one by one as it is destroyed).
    std::map<ListenerId, ListenerPtr> listeners_;
    std::map<const void*, std::set<ListenerId>> owners_;
    ListenerId nextId_ = 1;
    uint64_t touchGeneration_ = 0;
};

}  // namespace eng
