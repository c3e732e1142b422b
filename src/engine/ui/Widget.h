// The base of every UI widget: a node that can take touches (hit test inside its rectangle, refused
// outside a clipping ancestor panel), reports them to a touch callback (began, moved, ended,
// cancelled) and a click callback, has enabled, bright and highlighted states, a size and position
// that may follow its parent's size in percent, internal renderer nodes (protected children that are
// not among its children) and a copy operation that keeps its handlers.
//
// Sizes: a widget keeps its custom size (the last size given). While it adapts to its content
// (ignoreContentAdaptWithSize(true), the default of pictures, buttons and texts) its content size is
// the size of what it shows (its virtual renderer); otherwise the custom size.
// Touch rules: a touch begins on a widget when it is touch-enabled, it and its ancestors count as
// visible (isShow), it and its ancestor widgets are enabled, the point is inside its rectangle and
// inside every clipping ancestor panel. The widget then highlights; moving off it drops the
// highlight; ending while highlighted "releases" it (touch callback ENDED, then the click callback),
// ending elsewhere or cancelling calls the touch callback with CANCELED. Widgets swallow the touches
// they take. Each touch event is also offered to the ancestor widgets (interceptTouchEvent), which is
// how a scroll view drags content full of buttons.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng::ui {

enum class TextureResType { LOCAL = 0, PLIST = 1 };

struct Margin {
    float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    bool operator==(const Margin& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// How a vertical or horizontal box panel places one child.
struct LinearLayoutParameter {
    enum class LinearGravity { NONE, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };
    LinearGravity gravity = LinearGravity::NONE;
    Margin margin;
};

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    enum class PositionType { ABSOLUTE, PERCENT };
    enum class SizeType { ABSOLUTE, PERCENT };
    enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;
    std::string getDescription() const override;

    // ---- States ----
    // Disabling also makes the widget not bright (its disabled look); enabling makes it bright.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // This widget and every ancestor widget are enabled.
    bool isAncestorsEnabled() const;
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return _highlight; }

    // ---- Touch ----
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }
    // Whether this widget's touch events are offered to its ancestor widgets (on by default).
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void addTouchEventListener(ccWidgetTouchCallback callback) { _touchEventCallback = std::move(callback); }
    void addClickEventListener(ccWidgetClickCallback callback) { _clickEventCallback = std::move(callback); }
    bool hasTouchEventListener() const { return static_cast<bool>(_touchEventCallback); }
    bool hasClickEventListener() const { return static_cast<bool>(_clickEventCallback); }
    // The world point lies in this widget's rectangle (edges included).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Every clipping ancestor panel contains the world point (true without one).
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // The listener's callbacks (public so that code can press a widget "as if touched").
    virtual bool onTouchBegan(Touch* touch, EventTouch* event);
    virtual void onTouchMoved(Touch* touch, EventTouch* event);
    virtual void onTouchEnded(Touch* touch, EventTouch* event);
    virtual void onTouchCancelled(Touch* touch, EventTouch* event);
    // A descendant widget's touch event; the base hands it on to its own parent widget.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;
    const std::shared_ptr<EventListenerTouchOneByOne>& getTouchListener() const { return _touchListener; }
    // Runs the widget's own handling of one touch phase without a touch (BEGAN its push-down
    // handling, MOVED its move handling, ENDED its release: touch callback then click callback,
    // CANCELED its cancel handling), for overlays that press the widget they stand over.
    void runTouchPhase(TouchEventType phase);

    // ---- Position and size ----
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    // Position as a fraction of the parent's size (applied when the position type is PERCENT).
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setContentSize(const Size& size) override;
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    // Size as a fraction of the parent's size (applied when the size type is PERCENT).
    void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    const Size& getCustomSize() const { return _customSize; }
    // Size of what the widget shows (a picture, a text); zero for the base widget.
    virtual Size getVirtualRendererSize() const { return Size::ZERO; }
    // The node that shows the widget (its picture or label), or null.
    virtual Node* getVirtualRenderer() { return nullptr; }
    // Applies the percent size and position against the parent's size (or the given size).
    void updateSizeAndPosition();
    virtual void updateSizeAndPosition(const Size& parentSize);
    // The anchor point in world space.
    Vec2 getWorldPosition() const;
    void setLayoutParameter(const LinearLayoutParameter& parameter);
    const LinearLayoutParameter& getLayoutParameter() const { return _layoutParameter; }

    // Mirrors the picture shown (the virtual renderer, when it is a sprite).
    void setFlippedX(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return _flippedY; }

    // Editor data kept for the layout reader and the game code.
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }

    // ---- Copy ----
    // A new widget of the same class with this one's properties, handlers and widget children
    // (copied the same way); other children are not copied. Every class that can be cloned makes
    // its own instance (createCloneInstance); for one that does not, the clone is refused: null and
    // a log line (EngineLog.h), never a copy of a base class. A refused child is left out.
    Widget* clone() const;

    // ---- Internal renderers ----
    // Retained, entered, exited and visited with the widget (before its children); not among
    // getChildren(). Their parent is the widget, so world space, isShow and hit tests count it. A
    // node that already has a parent is refused.
    void addProtectedChild(Node* child);
    void removeProtectedChild(Node* child);
    void removeProtectedChildNode(Node* child, bool cleanup) override;
    const std::vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit() override;

    Widget();

protected:
    virtual Widget* createCloneInstance() const;
    virtual void copySpecialProperties(const Widget* model);
    virtual void copyClonedWidgetChildren(const Widget* model);
    void copyProperties(const Widget* model);

    // The content size changed.
    virtual void onSizeChanged();
    // The renderer's size changed: the content size follows it while adapting.
    void updateContentSizeWithTextureSize(const Size& size);
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}

    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    void cancelUpEvent();
    void propagateTouchEvent(TouchEventType event, Touch* touch);
    // For subclasses that visit their children themselves.
    void visitProtectedChildren();

    bool _enabled = true;
    bool _bright = true;
    bool _highlight = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _propagateTouchEvents = true;
    bool _hitted = false;
    std::shared_ptr<EventListenerTouchOneByOne> _touchListener;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventCallback;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;

    PositionType _positionType = PositionType::ABSOLUTE;
    Vec2 _positionPercent;
    SizeType _sizeType = SizeType::ABSOLUTE;
    Vec2 _sizePercent;
    bool _ignoreSize = false;
    Size _customSize;
    LinearLayoutParameter _layoutParameter;
    std::string _callbackName;
    std::string _callbackType;
    bool _flippedX = false;
    bool _flippedY = false;

    std::vector<Node*> _protectedChildren;  // retained

private:
    Size parentSize() const;
};

// Presses and releases a widget in code as if a touch had begun and ended on its centre: the
// widget's own touch rules apply (a disabled, hidden, untouchable or clipped-away widget refuses).
// True when the press was taken (the touch callback then heard BEGAN and ENDED).
bool simulateClick(Widget* widget);

}  // namespace eng::ui
