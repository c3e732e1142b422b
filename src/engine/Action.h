// Base classes of every action a node runs: Action, FiniteTimeAction, ActionInterval and ActionInstant.
// Concrete actions (moves, fades, sequences...) derive from these; the ActionManager steps them once
// per frame, starting with the frame after the one they were run in.
#pragma once

#include <cstdint>

#include "engine/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A fresh copy, not started, with the same parameters and tag.
    virtual Action* clone() const = 0;
    // The opposite action (may be nullptr where there is no sensible one).
    virtual Action* reverse() const = 0;

    virtual bool isDone() const { return true; }
    // Called once when the action is run on a node, before any step.
    virtual void startWithTarget(Node* target);
    // Called when the action finished (by the manager) or by a parent action; detaches the target.
    virtual void stop();
    // One frame: dt is the frame's seconds.
    virtual void step(float dt);
    // Progress 0..1 of a timed action (1 for an instant one).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was run on; stays set after stop().
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;

private:
    friend class ActionManager;
    // The director frame in which the manager received the action; it steps from the next frame.
    uint64_t _addedFrame = 0;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    FiniteTimeAction() = default;
    float _duration = 0.f;
};

// A timed action: each step adds the frame's seconds to the elapsed time and calls update(t) with
// t = elapsed / duration clamped to [0, 1]. A duration of 0 completes (t = 1) on its first step.
class ActionInterval : public FiniteTimeAction {
public:
    // Seconds by which elapsed time may fall short of the duration and still count as complete
    // (absorbs the rounding of summed frame times).
    static constexpr double kTimeTolerance = 1e-6;

    // A negative duration counts as 0.
    bool initWithDuration(float duration);

    float getElapsed() const { return static_cast<float>(_elapsed); }
    // For parent actions (sequences, repeats) that drive a child's clock themselves.
    void setElapsed(float elapsed) { _elapsed = elapsed; }
    // True from startWithTarget until the first step.
    bool isFirstStep() const { return _firstStep; }

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    ActionInterval() = default;

    double _elapsed = 0.0;
    bool _firstStep = true;
};

// An action that completes on its first step, calling update(1) once.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

protected:
    ActionInstant() = default;
    bool _done = false;
};

}  // namespace eng
