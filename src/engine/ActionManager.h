// Runs the actions of every node, keyed by target: the director steps it once per frame. Actions start
// (startWithTarget) when added and take their first step in the next frame. Callbacks may stop any
// action or remove their own node during the update; the target is kept alive while it is stepped.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and starts it on the target. `paused` applies when the target has no
    // actions yet (a node passes !isRunning()).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    // Removes the first action of the target with this tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Every action of the target, each stopped (stop()) as it goes.
    void removeAllActionsFromTarget(Node* target);
    // For a node's destructor: drops its actions and marks them stopped without calling stop(),
    // which would reach into the half-destroyed node.
    void dropActionsOfDestroyedTarget(Node* target);
    void removeAllActions();
    // The first running action of the target with this tag, or nullptr.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfTargets() const { return _byTarget.size(); }

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // One frame of every running action (in the director's frame, after the render-thread queue and
    // before the per-frame updates).
    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // retained; nullptr marks a slot removed during the update
        bool paused = false;
        bool removed = false;
    };

    Element* find(const Node* target) const;
    void removeAt(Element& element, size_t index);
    void dropTarget(Node* target, bool stopActions);
    static void stopRemoved(Action* action);
    void dropIfEmpty(const std::shared_ptr<Element>& element);
    void purge();

    std::vector<std::shared_ptr<Element>> _elements;  // in the order targets got their first action
    std::unordered_map<const Node*, std::shared_ptr<Element>> _byTarget;
    bool _updating = false;
    bool _purgeNeeded = false;  // a slot was emptied or an element removed since the last purge
};

}  // namespace eng
