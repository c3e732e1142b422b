#include "engine/Touch.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SceneGraphOrder.h"

namespace eng {

namespace {

std::map<int, Touch>& touchesDown() {
    static std::map<int, Touch> touches;
    return touches;
}

using ListenerPtr = std::shared_ptr<EventListenerTouchOneByOne>;

// The delivery order of the touch listeners, rebuilt only when a touch listener was added or
// removed, a node anywhere gained, lost or reordered a child, or the screen's roots changed, so an
// event over many listeners costs a walk of them and no more.
struct DeliveryOrder {
    bool valid = false;
    uint64_t listenerGeneration = 0;
    uint64_t treeGeneration = 0;
    const Node* scene = nullptr;
    const Node* top = nullptr;
    // Each listener with the id it had when the order was built.
    std::vector<std::pair<ListenerPtr, ListenerId>> listeners;
};

DeliveryOrder& deliveryOrder() {
    static DeliveryOrder order;
    return order;
}

const DeliveryOrder& listenersInDeliveryOrder() {
    DeliveryOrder& cache = deliveryOrder();
    EventDispatcher& dispatcher = EventDispatcher::getInstance();
    Director* director = Director::getInstance();
    const uint64_t listenerGeneration = dispatcher.getTouchListenerGeneration();
    const uint64_t treeGeneration = Node::getTreeGeneration();
    const Node* scene = director->getRunningScene();
    const Node* top = director->getNotificationNode();
    if (cache.valid && cache.listenerGeneration == listenerGeneration &&
        cache.treeGeneration == treeGeneration && cache.scene == scene && cache.top == top)
        return cache;

    struct OnScreen {
        DrawPath path;
        ListenerPtr listener;
    };
    std::vector<ListenerPtr> before, after;
    std::vector<OnScreen> graph;
    for (auto& l : dispatcher.touchListeners()) {
        if (Node* node = l->getSceneGraphNode()) {
            OnScreen entry;
            if (!screenDrawPath(node, entry.path)) continue;  // not on the screen: never heard
            entry.listener = l;
            graph.push_back(std::move(entry));
        } else if (l->getFixedPriority() < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    auto byPriority = [](const ListenerPtr& a, const ListenerPtr& b) {
        return a->getFixedPriority() < b->getFixedPriority();
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    // Front-most first; two listeners on one node keep their order of addition.
    std::stable_sort(graph.begin(), graph.end(),
                     [](const OnScreen& a, const OnScreen& b) { return b.path < a.path; });
    cache.listeners.clear();
    cache.listeners.reserve(before.size() + graph.size() + after.size());
    for (auto& l : before) cache.listeners.emplace_back(l, l->getId());
    for (auto& e : graph) cache.listeners.emplace_back(e.listener, e.listener->getId());
    for (auto& l : after) cache.listeners.emplace_back(l, l->getId());
    cache.valid = true;
    cache.listenerGeneration = listenerGeneration;
    cache.treeGeneration = treeGeneration;
    cache.scene = scene;
    cache.top = top;
    return cache;
}

}  // namespace

void TouchInjector::deliver(EventTouch::EventCode code, Touch& touch) {
    EventDispatcher& dispatcher = EventDispatcher::getInstance();
    EventTouch event(code);
    const int id = touch.getId();
    // A copy: listeners may add or remove listeners and change the tree while they are called.
    const std::vector<std::pair<ListenerPtr, ListenerId>> order = listenersInDeliveryOrder().listeners;
    for (const auto& [l, listenerId] : order) {
        // Removed (or removed and added again) since the order was taken: not called.
        if (l->getId() != listenerId || listenerId == kNoListener) continue;
        if (Node* node = l->getSceneGraphNode(); node && !node->isRunning()) continue;
        if (code == EventTouch::EventCode::BEGAN) {
            if (!l->isEnabled() || !l->onTouchBegan) continue;
            if (!l->onTouchBegan(&touch, &event)) {
                if (event.isStopped()) break;
                continue;
            }
            if (l->getId() == listenerId) l->_claimed.insert(id);
            if (l->isSwallowTouches() || event.isStopped()) break;
            continue;
        }
        if (!l->hasClaimed(id)) continue;
        if (code != EventTouch::EventCode::MOVED) l->_claimed.erase(id);
        const auto& fn = code == EventTouch::EventCode::MOVED   ? l->onTouchMoved
                         : code == EventTouch::EventCode::ENDED ? l->onTouchEnded
                                                                : l->onTouchCancelled;
        if (fn) fn(&touch, &event);
        if (l->isSwallowTouches() || event.isStopped()) break;
    }
    // A finished touch is forgotten by every listener, also by those that did not hear its end.
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        for (auto& l : dispatcher.touchListeners()) l->_claimed.erase(id);
    }
}

void TouchInjector::began(int id, const Vec2& location) {
    auto& down = touchesDown();
    if (down.count(id)) cancelled(id, down[id].getLocation());
    down[id] = Touch(id, location);
    Touch touch = down[id];
    deliver(EventTouch::EventCode::BEGAN, touch);
}

void TouchInjector::moved(int id, const Vec2& location) {
    auto& down = touchesDown();
    auto it = down.find(id);
    if (it == down.end()) return;
    it->second.moveTo(location);
    Touch touch = it->second;
    deliver(EventTouch::EventCode::MOVED, touch);
}

void TouchInjector::lift(int id, const Vec2& location, EventTouch::EventCode code) {
    auto& down = touchesDown();
    auto it = down.find(id);
    if (it == down.end()) return;
    it->second.moveTo(location);
    Touch touch = it->second;
    down.erase(it);
    deliver(code, touch);
}

void TouchInjector::ended(int id, const Vec2& location) {
    lift(id, location, EventTouch::EventCode::ENDED);
}

void TouchInjector::cancelled(int id, const Vec2& location) {
    lift(id, location, EventTouch::EventCode::CANCELLED);
}

void TouchInjector::tap(const Vec2& location, int id) {
    began(id, location);
    ended(id, location);
}

void TouchInjector::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    began(id, from);
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) moved(id, from + (to - from) * (static_cast<float>(i) / steps));
    ended(id, to);
}

size_t TouchInjector::activeTouchCount() {
    return touchesDown().size();
}

void TouchInjector::reset() {
    touchesDown().clear();
    for (auto& l : EventDispatcher::getInstance().touchListeners()) l->_claimed.clear();
}

}  // namespace eng
