/*
 * Keeps the clock that timed and instant actions share. Starting binds the node and resets
 * progress, a step turns elapsed time into the value passed to update(), and stopping clears the
 * current target. A reused action must be started again before it is stepped.
 */
#include "engine/Action.h"

#include <algorithm>

namespace eng {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration > 0.f ? duration : 0.f;
    _elapsed = 0.0;
    _firstStep = true;
    return true;
}

bool ActionInterval::isDone() const {
    return _elapsed + kTimeTolerance >= static_cast<double>(_duration);
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _firstStep = true;
}

void ActionInterval::step(float dt) {
    _firstStep = false;
    _elapsed += static_cast<double>(dt);
    float t = 1.f;
    // At 0.5 s of a 2 s action t is 0.25; once done it is exactly 1.
    if (_duration > 0.f && !isDone()) {
        t = static_cast<float>(_elapsed / static_cast<double>(_duration));
        t = std::clamp(t, 0.f, 1.f);
    }
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    // Set first, so the action already counts as done while update() runs.
    _done = true;
    update(1.f);
}

}  // namespace eng
