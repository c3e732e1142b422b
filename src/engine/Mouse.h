// The mouse: its events (button down and up, moves, the wheel) and the listener a node attaches to
// hear them. Mouse listeners follow the scene graph like touch listeners: heard front-most first while
// their node runs in the running scene or the notification node; they go with their node.
// EventDispatcher::dispatchMouseEvent delivers an event (tests and the runner put them on the screen).
#pragma once

#include <functional>
#include <memory>

#include "engine/EventDispatcher.h"
#include "engine/Types.h"

namespace eng {

class EventMouse {
public:
    enum class MouseEventType { DOWN, UP, MOVE, SCROLL };

    explicit EventMouse(MouseEventType type) : _type(type) {}
    MouseEventType getMouseEventType() const { return _type; }
    // Design coordinates.
    void setCursorPosition(const Vec2& location) { _location = location; }
    const Vec2& getLocation() const { return _location; }
    void setMouseButton(int button) { _button = button; }
    int getMouseButton() const { return _button; }
    void setScrollData(float x, float y) {
        _scrollX = x;
        _scrollY = y;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }

private:
    MouseEventType _type;
    Vec2 _location;
    int _button = 0;
    float _scrollX = 0.f;
    float _scrollY = 0.f;
    bool _stopped = false;
};

class EventListenerMouse {
public:
    static std::shared_ptr<EventListenerMouse> create() { return std::make_shared<EventListenerMouse>(); }

    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    ListenerId getId() const { return _id; }
    bool isRegistered() const { return _id != kNoListener; }

private:
    friend class EventDispatcher;
    bool _enabled = true;
    ListenerId _id = kNoListener;
};

}  // namespace eng
