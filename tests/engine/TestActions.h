// Tiny actions for the engine tests: a timed action that records every progress value it is given,
// and an instant action that runs a function.
#pragma once

#include <functional>
#include <vector>

#include "engine/Action.h"

namespace eng::test {

// Provides actions whose effects a test can observe: one logs each progress value, one keeps
// running and counts its steps, and one calls a function. Each create function sets up a new
// object, autoreleases it and returns it, so the caller does not own a reference.
class RecordingAction : public ActionInterval {
public:
    static RecordingAction* create(float duration, std::function<void(float)> onUpdate = nullptr) {
        auto* a = new RecordingAction();
        a->initWithDuration(duration);
        a->_onUpdate = std::move(onUpdate);
        a->autorelease();
        return a;
    }
    // A clone gets the same duration and callback but starts with an empty progress list.
    RecordingAction* clone() const override { return create(_duration, _onUpdate); }
    RecordingAction* reverse() const override { return clone(); }
    void update(float t) override {
        // Recorded before the callback runs, so the callback can already see the current value in
        // the list.
        progress.push_back(t);
        if (_onUpdate) _onUpdate(t);
    }
    std::vector<float> progress;

private:
    std::function<void(float)> _onUpdate;
};

// An interval action that never completes.
class EndlessAction : public RecordingAction {
public:
    static EndlessAction* create(std::function<void(float)> onUpdate = nullptr) {
        auto* a = new EndlessAction();
        // The duration does not end the action, because isDone stays false.
        a->initWithDuration(1.f);
        a->_fn = std::move(onUpdate);
        a->autorelease();
        return a;
    }
    bool isDone() const override { return false; }
    // Does not call the base version, so progress stays empty and steps is the value to check.
    void update(float t) override {
        ++steps;
        if (_fn) _fn(t);
    }
    int steps = 0;

private:
    std::function<void(float)> _fn;
};

class CallAction : public ActionInstant {
public:
    static CallAction* create(std::function<void()> fn) {
        auto* a = new CallAction();
        a->_fn = std::move(fn);
        a->autorelease();
        return a;
    }
    CallAction* clone() const override { return create(_fn); }
    // A plain function call has no backward form, so reversing gives a copy that does the same.
    CallAction* reverse() const override { return clone(); }
    void update(float) override {
        if (_fn) _fn();
    }

private:
    std::function<void()> _fn;
};

}  // namespace eng::test
