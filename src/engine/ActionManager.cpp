#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Node.h"

namespace eng {

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second.get();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // An action already held by the manager keeps its one slot (it would otherwise step twice a frame).
    if (Element* holder = find(action->getOriginalTarget())) {
        if (std::find(holder->actions.begin(), holder->actions.end(), action) != holder->actions.end()) return;
    }
    auto it = _byTarget.find(target);
    std::shared_ptr<Element> element;
    if (it == _byTarget.end()) {
        element = std::make_shared<Element>();
        element->target = target;
        element->paused = paused;
        _elements.push_back(element);
        _byTarget.emplace(target, element);
    } else {
        element = it->second;
    }
    action->retain();
    action->_addedFrame = Director::getInstance()->getTotalFrames();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::stopRemoved(Action* action) {
    // Marked stopped whoever removed it, so a sequence, spawn or repeat holding the action (even one
    // in the middle of its own step) runs nothing more.
    if (action->getTarget()) action->stop();
}

void ActionManager::removeAt(Element& element, size_t index) {
    Action* action = element.actions[index];
    RefPtr<Action> keep(action);
    if (_updating) {
        element.actions[index] = nullptr;
        _purgeNeeded = true;
    } else {
        element.actions.erase(element.actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    action->release();
    stopRemoved(action);
}

void ActionManager::dropIfEmpty(const std::shared_ptr<Element>& element) {
    if (_updating) return;  // purged at the end of the update
    bool empty = std::none_of(element->actions.begin(), element->actions.end(),
                              [](Action* a) { return a != nullptr; });
    if (!empty) return;
    _byTarget.erase(element->target);
    element->removed = true;
    _purgeNeeded = true;
    purge();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto it = _byTarget.find(action->getOriginalTarget());
    if (it == _byTarget.end()) return;
    std::shared_ptr<Element> element = it->second;
    auto pos = std::find(element->actions.begin(), element->actions.end(), action);
    if (pos == element->actions.end()) return;
    removeAt(*element, static_cast<size_t>(pos - element->actions.begin()));
    dropIfEmpty(element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return;
    std::shared_ptr<Element> element = it->second;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        Action* a = element->actions[i];
        if (a && a->getTag() == tag) {
            removeAt(*element, i);
            break;
        }
    }
    dropIfEmpty(element);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return;
    std::shared_ptr<Element> element = it->second;
    for (size_t i = element->actions.size(); i-- > 0;) {
        Action* a = element->actions[i];
        if (a && a->getTag() == tag) removeAt(*element, i);
    }
    dropIfEmpty(element);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    dropTarget(target, true);
}

void ActionManager::dropActionsOfDestroyedTarget(Node* target) {
    dropTarget(target, false);
}

void ActionManager::dropTarget(Node* target, bool stopActions) {
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return;
    std::shared_ptr<Element> element = it->second;
    _byTarget.erase(it);
    element->removed = true;
    _purgeNeeded = true;
    std::vector<Action*> actions;
    actions.swap(element->actions);
    for (Action* a : actions) {
        if (!a) continue;
        if (stopActions) {
            RefPtr<Action> keep(a);
            a->release();
            stopRemoved(a);
        } else {
            // The node is being destroyed: its own parts are gone, so no stop() may touch it.
            a->_target = nullptr;
            a->release();
        }
    }
    if (!_updating) purge();
}

void ActionManager::removeAllActions() {
    while (!_byTarget.empty()) removeAllActionsFromTarget(const_cast<Node*>(_byTarget.begin()->first));
    if (!_updating) purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element) return nullptr;
    for (Action* a : element->actions) {
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    if (!element) return 0;
    return static_cast<size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                             [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Element* element = find(target);
    return element && element->paused;
}

void ActionManager::purge() {
    if (!_purgeNeeded) return;
    _purgeNeeded = false;
    for (auto& element : _elements) {
        auto& v = element->actions;
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
        if (!element->removed && v.empty()) {
            _byTarget.erase(element->target);
            element->removed = true;
        }
    }
    _elements.erase(std::remove_if(_elements.begin(), _elements.end(),
                                   [](const std::shared_ptr<Element>& e) { return e->removed; }),
                    _elements.end());
}

void ActionManager::update(float dt) {
    if (_updating) return;
    // Cleared on the way out, also when an action throws, so later frames still run.
    struct UpdatingScope {
        ActionManager& manager;
        explicit UpdatingScope(ActionManager& m) : manager(m) { manager._updating = true; }
        ~UpdatingScope() {
            manager._updating = false;
            manager.purge();
        }
    } scope(*this);
    const uint64_t frame = Director::getInstance()->getTotalFrames();
    // Elements leave _elements only in purge (never during the update) and a target that gets its
    // first action meanwhile is appended, with nothing to step before the next frame: walking the
    // first `count` entries by index sees every element of this frame.
    const size_t count = _elements.size();
    for (size_t e = 0; e < count; ++e) {
        // A frame of many running nodes is a walk over memory: the elements ahead, their action
        // lists and their first actions are fetched while this one steps.
        if (e + 6 < count) __builtin_prefetch(_elements[e + 6].get());
        if (e + 4 < count) __builtin_prefetch(_elements[e + 4]->actions.data());
        if (e + 2 < count && !_elements[e + 2]->actions.empty()) __builtin_prefetch(_elements[e + 2]->actions[0]);
        Element* element = _elements[e].get();
        if (element->removed || element->paused) continue;
        RefPtr<Node> keepTarget(element->target);
        for (size_t i = 0; i < element->actions.size(); ++i) {
            if (element->removed || element->paused) break;
            Action* action = element->actions[i];
            if (!action || action->_addedFrame >= frame) continue;
            RefPtr<Action> keepAction(action);
            action->step(dt);
            if (i < element->actions.size() && element->actions[i] == action && action->isDone()) {
                action->stop();
                if (i < element->actions.size() && element->actions[i] == action) removeAt(*element, i);
            }
        }
    }
}

}  // namespace eng
