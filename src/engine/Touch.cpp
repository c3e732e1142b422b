#include "engine/Touch.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

namespace {

std::map<int, Touch>& touchesDown() {
    static std::map<int, Touch> touches;
    return touches;
}

// Drawing order: a node, then its children in order (the children are kept sorted).
void collectDrawingOrder(Node* node, std::unordered_map<const Node*, size_t>& order) {
    order.emplace(node, order.size());
    for (Node* child : node->getChildren()) collectDrawingOrder(child, order);
}

using ListenerPtr = std::shared_ptr<EventListenerTouchOneByOne>;

std::vector<ListenerPtr> listenersInDeliveryOrder() {
    std::unordered_map<const Node*, size_t> order;
    Director* director = Director::getInstance();
    if (Scene* scene = director->getRunningScene()) collectDrawingOrder(scene, order);
    if (Node* top = director->getNotificationNode()) collectDrawingOrder(top, order);

    std::vector<ListenerPtr> before, graph, after;
    std::vector<size_t> graphRank;
    for (auto& l : EventDispatcher::getInstance().touchListeners()) {
        if (Node* node = l->getSceneGraphNode()) {
            auto it = order.find(node);
            if (it == order.end() || !node->isRunning()) continue;
            graph.push_back(l);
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
    std::stable_sort(graph.begin(), graph.end(), [&order](const ListenerPtr& a, const ListenerPtr& b) {
        return order[a->getSceneGraphNode()] > order[b->getSceneGraphNode()];
    });
    std::vector<ListenerPtr> all;
    all.reserve(before.size() + graph.size() + after.size());
    all.insert(all.end(), before.begin(), before.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), after.begin(), after.end());
    return all;
}

}  // namespace

void TouchInjector::deliver(EventTouch::EventCode code, Touch& touch) {
    EventDispatcher& dispatcher = EventDispatcher::getInstance();
    EventTouch event(code);
    const int id = touch.getId();
    for (auto& l : listenersInDeliveryOrder()) {
        if (!dispatcher.isListenerRegistered(l->getId())) continue;
        if (code == EventTouch::EventCode::BEGAN) {
            if (!l->isEnabled() || !l->onTouchBegan) continue;
            if (!l->onTouchBegan(&touch, &event)) {
                if (event.isStopped()) break;
                continue;
            }
            if (dispatcher.isListenerRegistered(l->getId())) l->_claimed.insert(id);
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

void TouchInjector::ended(int id, const Vec2& location) {
    auto& down = touchesDown();
    auto it = down.find(id);
    if (it == down.end()) return;
    it->second.moveTo(location);
    Touch touch = it->second;
    down.erase(it);
    deliver(EventTouch::EventCode::ENDED, touch);
}

void TouchInjector::cancelled(int id, const Vec2& location) {
    auto& down = touchesDown();
    auto it = down.find(id);
    if (it == down.end()) return;
    it->second.moveTo(location);
    Touch touch = it->second;
    down.erase(it);
    deliver(EventTouch::EventCode::CANCELLED, touch);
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
