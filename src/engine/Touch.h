// Touches: one finger on the screen (Touch), the event handed to listeners (EventTouch), the
// one-by-one touch listener kept by the EventDispatcher, and TouchInjector, through which tests and
// the runner put touches on the screen at design coordinates.
//
// Delivery of one touch: fixed-priority listeners below 0 (lowest first), then scene-graph listeners
// front-most first (the reverse of the drawing order of the running scene and then the notification
// node: a later sibling, a higher local z-order or a child comes before its parent), then the fixed
// priorities from 0 up. A listener whose node is not in the running tree, or is not running, hears
// nothing. "Began" goes to each enabled listener in turn; a listener that answers true claims the
// touch, and when it swallows touches nobody after it hears that touch. Moved, ended and cancelled
// go only to the listeners that claimed the touch, in the same order, stopping after a swallowing
// one. A listener removed during a delivery is not called afterwards; EventTouch::stopPropagation
// ends the delivery of the current event.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "engine/EventDispatcher.h"
#include "engine/Types.h"

namespace eng {

class Node;

class Touch {
public:
    Touch() = default;
    Touch(int id, const Vec2& location)
        : _id(id), _start(location), _previous(location), _location(location) {}

    int getId() const { return _id; }
    // Design coordinates (the running scene's space).
    const Vec2& getLocation() const { return _location; }
    const Vec2& getPreviousLocation() const { return _previous; }
    const Vec2& getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    void moveTo(const Vec2& location) {
        _previous = _location;
        _location = location;
    }

private:
    int _id = 0;
    Vec2 _start;
    Vec2 _previous;
    Vec2 _location;
};

class EventTouch {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    explicit EventTouch(EventCode code) : _code(code) {}
    EventCode getEventCode() const { return _code; }
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }

private:
    EventCode _code;
    bool _stopped = false;
};

class EventListenerTouchOneByOne {
public:
    static std::shared_ptr<EventListenerTouchOneByOne> create() {
        return std::make_shared<EventListenerTouchOneByOne>();
    }

    std::function<bool(Touch*, EventTouch*)> onTouchBegan;
    std::function<void(Touch*, EventTouch*)> onTouchMoved;
    std::function<void(Touch*, EventTouch*)> onTouchEnded;
    std::function<void(Touch*, EventTouch*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }
    // A disabled listener hears no new touches (touches it claimed still reach it).
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    ListenerId getId() const { return _id; }
    bool isRegistered() const { return _id != kNoListener; }
    // The node of a scene-graph listener (null for a fixed-priority one).
    Node* getSceneGraphNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool hasClaimed(int touchId) const { return _claimed.count(touchId) != 0; }

private:
    friend class EventDispatcher;
    friend class TouchInjector;

    bool _swallow = false;
    bool _enabled = true;
    ListenerId _id = kNoListener;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    std::set<int> _claimed;
};

// Puts touches on the screen: each call delivers one event to the listeners as described above.
// A "began" for a touch id already down first cancels that touch; moved, ended and cancelled for an
// id that is not down are ignored.
class TouchInjector {
public:
    static void began(int id, const Vec2& location);
    static void moved(int id, const Vec2& location);
    static void ended(int id, const Vec2& location);
    static void cancelled(int id, const Vec2& location);
    // Began and ended at one point.
    static void tap(const Vec2& location, int id = 0);
    // Began at from, `steps` moves along the straight line (the last one at to), ended at to.
    static void drag(const Vec2& from, const Vec2& to, int steps = 5, int id = 0);
    // Touches currently down.
    static size_t activeTouchCount();
    // Tests: forgets the touches that are down, without telling any listener.
    static void reset();

private:
    static void deliver(EventTouch::EventCode code, Touch& touch);
    // A touch that is down moves to its last place, is lifted, and its last phase is delivered.
    static void lift(int id, const Vec2& location, EventTouch::EventCode code);
};

}  // namespace eng
