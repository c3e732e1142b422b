/*
 * Runs the touch, look, sizing, copying and renderer handling of a UI node. A touch listener feeds
 * the onTouch methods, which update the highlight and offer the event to the parent widget before
 * the callbacks run. Sizes flow downwards: a changed content size calls onSizeChanged, which makes
 * child widgets work out their percent values again. Absolute and percent values are kept in step,
 * so that either mode can take over. Changes of look end in the press-state hooks that subclasses
 * fill in.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <typeinfo>

#include "engine/EngineLog.h"
#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"

namespace eng::ui {

Widget::Widget() = default;

Widget* Widget::create() {
    return createRef<Widget>();
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

Widget::~Widget() {
    // The listener's lambdas hold a plain this, so the dispatcher must drop them before the widget
    // is gone.
    if (_touchListener) EventDispatcher::getInstance().removeEventListener(_touchListener->getId());
    for (Node* child : _protectedChildren) {
        // Cleared before the release: a renderer retained elsewhere lives on and must not point at
        // a destroyed widget.
        setProtectedParent(child, nullptr);
        child->release();
    }
}

std::string Widget::getDescription() const {
    return "Widget";
}

// ---- States ----

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    setBright(enabled);
}

bool Widget::isAncestorsEnabled() const {
    // Starts at this widget itself; nodes that are not widgets have no enabled state and are
    // passed over.
    for (const Node* n = this; n; n = n->getParent()) {
        if (auto* w = dynamic_cast<const Widget*>(n); w && !w->isEnabled()) return false;
    }
    return true;
}

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright) {
        // NONE gets past the equality check in setBrightStyle, so the normal look is applied again
        // even if NORMAL was already set.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        _brightStyle = BrightStyle::NONE;
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (_brightStyle == style) return;
    _brightStyle = style;
    if (style == BrightStyle::NORMAL)
        onPressStateChangedToNormal();
    else if (style == BrightStyle::HIGHLIGHT)
        onPressStateChangedToPressed();
}

void Widget::setHighlighted(bool highlight) {
    if (highlight == _highlight) return;
    // Stored before the bright and enabled checks, because onTouchEnded reads the flag to choose
    // between release and cancel, whatever look is shown.
    _highlight = highlight;
    if (!_bright) {
        onPressStateChangedToDisabled();
        return;
    }
    if (!_enabled) return;
    setBrightStyle(highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
}

// ---- Touch ----

void Widget::setTouchEnabled(bool enabled) {
    // A listener dropped by the dispatcher (removeAllListeners) is registered again.
    if (enabled == _touchEnabled && (!enabled || (_touchListener && _touchListener->isRegistered()))) return;
    _touchEnabled = enabled;
    if (_touchListener) {
        // The old listener goes first; otherwise both would stay registered for this widget.
        EventDispatcher::getInstance().removeEventListener(_touchListener->getId());
        _touchListener.reset();
    }
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->setSwallowTouches(_swallowTouches);
        // The lambdas call virtual methods, so a subclass's overrides receive the touches.
        _touchListener->onTouchBegan = [this](Touch* t, EventTouch* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, EventTouch* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, EventTouch* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, EventTouch* e) { onTouchCancelled(t, e); };
        EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
}

void Widget::setFlippedX(bool flipped) {
    _flippedX = flipped;
    if (auto* sprite = dynamic_cast<Sprite*>(getVirtualRenderer())) sprite->setFlippedX(flipped);
}

void Widget::setFlippedY(bool flipped) {
    _flippedY = flipped;
    if (auto* sprite = dynamic_cast<Sprite*>(getVirtualRenderer())) sprite->setFlippedY(flipped);
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    // A live listener was given the flag when it was built, so it must be told of the change.
    // Without one, setTouchEnabled passes the stored value on later.
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in node space makes position, scale and rotation count: a 100 by 40 widget takes
    // local points from (0, 0) to (100, 40) wherever it stands.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    // Starts at the parent, so a panel's own clipping is not asked about the panel itself.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        auto* layout = dynamic_cast<const Layout*>(n);
        if (layout && layout->isClippingEnabled() && !layout->hitTest(worldPoint)) return false;
    }
    return true;
}

// Looks at the direct parent only: a plain node in between gives null, and touch events go no
// further up.
Widget* Widget::getWidgetParent() const {
    return dynamic_cast<Widget*>(getParent());
}

bool Widget::onTouchBegan(Touch* touch, EventTouch*) {
    // Cleared first, so that a refusal by the checks below cannot leave the result of an earlier
    // touch.
    _hitted = false;
    if (isShow() && _enabled && isAncestorsEnabled()) {
        _touchBeganPosition = touch->getLocation();
        _hitted = hitTest(_touchBeganPosition) && isClippingParentContainsPoint(_touchBeganPosition);
    }
    if (!_hitted) return false;
    // The handlers and callbacks below may drop the last other reference to this widget; keep
    // holds it until the method returns.
    RefPtr<Widget> keep(this);
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, EventTouch*) {
    RefPtr<Widget> keep(this);
    _touchMovePosition = touch->getLocation();
    // Sliding back inside highlights the widget again, so a finger may leave, return and still
    // click.
    setHighlighted(hitTest(_touchMovePosition));
    propagateTouchEvent(TouchEventType::MOVED, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, EventTouch*) {
    RefPtr<Widget> keep(this);
    _touchEndPosition = touch->getLocation();
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // Read after the ancestors heard the event, so one that cleared the highlight turns the
    // release into a cancel, and before the next line clears it anyway.
    bool highlight = _highlight;
    setHighlighted(false);
    // A widget disabled while the finger was down (or under a parent disabled meanwhile) ends the
    // touch as cancelled: no release, no click.
    if (highlight && _enabled && isAncestorsEnabled())
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, EventTouch*) {
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::propagateTouchEvent(TouchEventType event, Touch* touch) {
    if (!_propagateTouchEvents) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, this, touch);
}

// Hands the original sender on unchanged, so a distant ancestor still knows which widget was
// touched. A widget with propagation off also stops the events of its descendants here.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_propagateTouchEvents) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, sender, touch);
}

// Goes straight to the callbacks: no hit test, no enabled check, no highlight change and no offer
// to the ancestors.
void Widget::runTouchPhase(TouchEventType phase) {
    RefPtr<Widget> keep(this);
    switch (phase) {
        case TouchEventType::BEGAN:
            pushDownEvent();
            break;
        case TouchEventType::MOVED:
            moveEvent();
            break;
        case TouchEventType::ENDED:
            releaseUpEvent();
            break;
        case TouchEventType::CANCELED:
            cancelUpEvent();
            break;
    }
}

void Widget::pushDownEvent() {
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::BEGAN);
}

void Widget::moveEvent() {
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
    RefPtr<Widget> keep(this);
    // Copies: a callback may replace the handlers.
    auto touchCallback = _touchEventCallback;
    // Copied before the first call, so a click handler replaced by the touch callback still runs
    // for this release.
    auto clickCallback = _clickEventCallback;
    if (touchCallback) touchCallback(this, TouchEventType::ENDED);
    if (clickCallback) clickCallback(this);
}

void Widget::cancelUpEvent() {
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::CANCELED);
}

// ---- Position and size ----

Size Widget::parentSize() const {
    Node* parent = getParent();
    return parent ? parent->getContentSize() : Size::ZERO;
}

void Widget::setPosition(const Vec2& position) {
    Size ps = parentSize();
    // Keeps the percent in step with the position: (50, 25) in a 200 by 100 parent gives (0.25,
    // 0.25). A parent without area gives zero instead of a division by zero; with no parent the
    // old percent stays.
    if (ps.width > 0.f && ps.height > 0.f) {
        _positionPercent = Vec2(position.x / ps.width, position.y / ps.height);
    } else if (getParent()) {
        _positionPercent = Vec2::ZERO;
    }
    Node::setPosition(position);
}

void Widget::setPositionType(PositionType type) {
    _positionType = type;
    // PERCENT takes effect at once from the stored percent; going back to ABSOLUTE leaves the node
    // where it is.
    if (type == PositionType::PERCENT) updateSizeAndPosition();
}

void Widget::setPositionPercent(const Vec2& percent) {
    _positionPercent = percent;
    // Under ABSOLUTE, or without a parent, the value is only stored. Otherwise (0.5, 0.5) in a 200
    // by 100 parent places the node at (100, 50).
    if (_positionType == PositionType::PERCENT && getParent()) {
        Size ps = parentSize();
        Node::setPosition(Vec2(ps.width * percent.x, ps.height * percent.y));
    }
}

void Widget::setContentSize(const Size& size) {
    // Remembered even while the widget adapts to its renderer, so that
    // ignoreContentAdaptWithSize(false) can bring it back.
    _customSize = size;
    Node::setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    Size ps = parentSize();
    if (getParent()) {
        // Each axis is guarded on its own: a custom size of 50 by 20 in a parent 200 wide and 0
        // high gives (0.25, 0).
        _sizePercent = Vec2(ps.width > 0.f ? _customSize.width / ps.width : 0.f,
                            ps.height > 0.f ? _customSize.height / ps.height : 0.f);
    }
    onSizeChanged();
}

void Widget::setSizeType(SizeType type) {
    _sizeType = type;
    if (type == SizeType::PERCENT) updateSizeAndPosition();
}

void Widget::setSizePercent(const Vec2& percent) {
    _sizePercent = percent;
    if (_sizeType != SizeType::PERCENT || !getParent()) return;
    Size ps = parentSize();
    _customSize = Size(ps.width * percent.x, ps.height * percent.y);
    Node::setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    _ignoreSize = ignore;
    // With a custom size of 80 by 40 and a renderer of 32 by 32, true gives 32 by 32 and false
    // gives 80 by 40 again.
    Node::setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    onSizeChanged();
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    Node::setContentSize(_ignoreSize ? size : _customSize);
    onSizeChanged();
}

void Widget::updateSizeAndPosition() {
    updateSizeAndPosition(parentSize());
}

// Percent modes compute from the parent, while absolute modes refresh the stored percent instead.
// When the parent widens from 200 to 400, a percent width of 0.5 grows from 100 to 200, but an
// absolute width of 100 stays and its percent drops to 0.25.
void Widget::updateSizeAndPosition(const Size& ps) {
    if (_sizeType == SizeType::PERCENT) {
        _customSize = Size(ps.width * _sizePercent.x, ps.height * _sizePercent.y);
        Node::setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        onSizeChanged();
    } else if (ps.width > 0.f && ps.height > 0.f) {
        _sizePercent = Vec2(_customSize.width / ps.width, _customSize.height / ps.height);
    }
    if (_positionType == PositionType::PERCENT) {
        Node::setPosition(Vec2(ps.width * _positionPercent.x, ps.height * _positionPercent.y));
    } else if (ps.width > 0.f && ps.height > 0.f) {
        _positionPercent = Vec2(_position.x / ps.width, _position.y / ps.height);
    }
}

void Widget::onSizeChanged() {
    for (Node* child : getChildren()) {
        // A child with a percent size calls its own onSizeChanged in turn, which carries the
        // change further down; an absolute size ends it there.
        if (auto* w = dynamic_cast<Widget*>(child)) w->updateSizeAndPosition(_contentSize);
    }
}

Vec2 Widget::getWorldPosition() const {
    return convertToWorldSpace(getAnchorPointInPoints());
}

void Widget::setLayoutParameter(const LinearLayoutParameter& parameter) {
    _layoutParameter = parameter;
    if (auto* layout = dynamic_cast<Layout*>(getParent())) layout->requestDoLayout();
}

// ---- Copy ----

Widget* Widget::createCloneInstance() const {
    return Widget::create();
}

Widget* Widget::clone() const {
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    // A class that makes no clone instance of its own would come out as one of its bases, without
    // what the class adds: such a copy is refused, never handed out sliced.
    if (typeid(*copy) != typeid(*this)) {
        logLine("clone refused: " + getDescription() + " \"" + getName() +
                "\" makes no clone of its own class");
        return nullptr;
    }
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

void Widget::copyClonedWidgetChildren(const Widget* model) {
    for (Node* child : model->getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(child)) {
            if (Widget* c = w->clone()) addChild(c);
        }
    }
}

void Widget::copySpecialProperties(const Widget*) {}

void Widget::copyProperties(const Widget* model) {
    setVisible(model->isVisible());
    for (int bit = 0; bit < 32; ++bit)
        if (model->hasHideBit(bit)) addHideBit(bit);
    // Gives the copy a listener of its own if the model takes touches; the model's lambdas are
    // bound to the model.
    setTouchEnabled(model->isTouchEnabled());
    setSwallowTouches(model->isSwallowTouches());
    _propagateTouchEvents = model->_propagateTouchEvents;
    setName(model->getName());
    setTag(model->getTag());
    setLocalZOrder(model->getLocalZOrder());
    _callbackName = model->_callbackName;
    _callbackType = model->_callbackType;
    _ignoreSize = model->_ignoreSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    _layoutParameter = model->_layoutParameter;
    setAnchorPoint(model->getAnchorPoint());
    setIgnoreAnchorPointForPosition(model->isIgnoreAnchorPointForPosition());
    // Bypasses the override, so the percent copied above stays as it is even if the copy has a
    // parent.
    Node::setPosition(model->getPosition());
    setScale(model->getScaleX(), model->getScaleY());
    setRotation(model->getRotation());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setOpacity(model->getOpacity());
    setColor(model->getColor());
    _flippedX = model->_flippedX;
    _flippedY = model->_flippedY;
    _touchEventCallback = model->_touchEventCallback;
    _clickEventCallback = model->_clickEventCallback;
    // Comes before the size is set, so that a subclass can copy what it shows before
    // getVirtualRendererSize is asked.
    copySpecialProperties(model);
    _customSize = model->_customSize;
    Node::setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    onSizeChanged();
    setEnabled(model->isEnabled());
    // Must follow setEnabled, which also sets the brightness: for a model that is enabled but not
    // bright, setEnabled(true) brightens the copy and this call undoes it.
    setBright(model->isBright());
    setUserData(model->getUserData());
    // The flags were only stored above; the setters pass them on to the sprite, if the copy has
    // one by now.
    if (_flippedX) setFlippedX(true);
    if (_flippedY) setFlippedY(true);
}

// ---- Internal renderers ----

void Widget::addProtectedChild(Node* child) {
    // A duplicate is refused because a second entry would be visited and released twice.
    if (!child || child == this || child->getParent() ||
        std::find(_protectedChildren.begin(), _protectedChildren.end(), child) != _protectedChildren.end())
        return;
    // This reference is given back by removeProtectedChildNode or the destructor.
    child->retain();
    _protectedChildren.push_back(child);
    setProtectedParent(child, this);
    // A renderer added to a running widget missed its onEnter, so it enters here.
    if (_running) child->onEnter();
}

void Widget::removeProtectedChild(Node* child) {
    removeProtectedChildNode(child, true);
}

void Widget::removeProtectedChildNode(Node* child, bool cleanup) {
    auto it = std::find(_protectedChildren.begin(), _protectedChildren.end(), child);
    if (it == _protectedChildren.end()) return;
    // Taken off the list first, so that code run by onExit or cleanup no longer finds the child
    // there. The release comes last, as it may destroy the child.
    _protectedChildren.erase(it);
    if (child->isRunning()) child->onExit();
    if (cleanup) child->cleanup();
    setProtectedParent(child, nullptr);
    child->release();
}

void Widget::visitProtectedChildren() {
    // A snapshot that holds references: a visit may add or remove renderers, which would break a
    // loop over the live list. The parent check skips one removed meanwhile.
    std::vector<RefPtr<Node>> renderers(_protectedChildren.begin(), _protectedChildren.end());
    for (auto& child : renderers)
        if (child->getParent() == this) child->visit();
}

void Widget::visit() {
    if (!isShownSelf()) return;
    visitProtectedChildren();
    Node::visit();
}

void Widget::onEnter() {
    Node::onEnter();
    // The running check keeps a renderer that addProtectedChild already entered from entering
    // twice.
    for (Node* child : _protectedChildren)
        if (!child->isRunning()) child->onEnter();
}

void Widget::onExit() {
    // The reverse of onEnter: renderers leave before the widget itself.
    for (Node* child : _protectedChildren)
        if (child->isRunning()) child->onExit();
    Node::onExit();
}

void Widget::cleanup() {
    for (Node* child : _protectedChildren) child->cleanup();
    Node::cleanup();
}

bool simulateClick(Widget* widget) {
    if (!widget || !widget->isTouchEnabled()) return false;
    RefPtr<Widget> keep(widget);
    // Half the content size in local space, (50, 20) for a 100 by 40 widget, turned into a world
    // point because hitTest converts it back.
    Vec2 centre = widget->convertToWorldSpace(
        Vec2(widget->getContentSize().width / 2.f, widget->getContentSize().height / 2.f));
    Touch touch(-1, centre);
    EventTouch began(EventTouch::EventCode::BEGAN);
    // Calls the handlers directly instead of going through the dispatcher, so widgets lying on top
    // play no part. After a refusal no end is sent.
    if (!widget->onTouchBegan(&touch, &began)) return false;
    EventTouch ended(EventTouch::EventCode::ENDED);
    widget->onTouchEnded(&touch, &ended);
    return true;
}

}  // namespace eng::ui
