/*
 * Scrolls by moving one inner container, which holds the content, behind the clipped view. On each
 * axis its position runs from minPosition up to 0; the lowest y shows the top of the content and y
 * 0 the bottom. Drags, jumps and timed scrolls all pass through setContainerPosition, which clamps
 * and reports to the listener. Touches on the view and those passed on by child widgets reach the
 * same press, move and release handlers, which subclasses can extend. The child methods work on
 * the container's children instead of the view's own.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

ScrollView* ScrollView::create() {
    return createRef<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    _innerContainer = Layout::create();
    _innerContainer->setAnchorPoint(Vec2::ZERO);
    // Called on Layout, because this class's own addChild would add the container to itself.
    Layout::addChild(_innerContainer, 1);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

ScrollView::~ScrollView() = default;

void ScrollView::setDirection(Direction direction) {
    _direction = direction;
}

void ScrollView::setInnerContainerSize(const Size& size) {
    // The container is never smaller than the view, so no gap opens beside it.
    Size s(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
    float oldTop = _innerContainer->getPositionY() + _innerContainer->getContentSize().height;
    _innerContainer->setContentSize(s);
    // The top edge stays where it was (the first layout puts it at the view's top).
    Vec2 p = _innerContainer->getPosition();
    // In a view 100 high, a container of 300 at y -150 has its top at 150; grown to 500 it moves
    // to -350 and the same content stays in sight.
    p.y = oldTop - s.height;
    // Out of range, y goes to the top of the content rather than to the nearest end: shrinking
    // from 500 to 200 at y 0 gives 300, which becomes -100, where clampPosition alone would give
    // 0.
    if (p.y > 0.f || p.y < minPosition().y) p.y = minPosition().y;
    p = clampPosition(p);
    _innerContainer->setPosition(p);
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // Unlike setContainerPosition this neither clamps nor skips an unchanged position, and reports
    // no edges.
    _innerContainer->setPosition(position);
    report(EventType::CONTAINER_MOVED);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _innerContainer->getPosition();
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // A size change may come before init has made the container.
    if (!_innerContainer) return;
    const Size& inner = _innerContainer->getContentSize();
    Size s(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height));
    _innerContainer->setContentSize(s);
    // A resize puts the content's top at the view's top, whatever y was before.
    _innerContainer->setPosition(Vec2(_innerContainer->getPositionX(), _contentSize.height - s.height));
}

// The lowest position on each axis: a view of 100 with a container of 300 gives -200. It is 0
// where the container fits, which leaves no room to scroll on that axis.
Vec2 ScrollView::minPosition() const {
    const Size& inner = _innerContainer->getContentSize();
    return Vec2(std::min(0.f, _contentSize.width - inner.width),
                std::min(0.f, _contentSize.height - inner.height));
}

Vec2 ScrollView::clampPosition(const Vec2& position) const {
    Vec2 lo = minPosition();
    return Vec2(std::min(0.f, std::max(lo.x, position.x)), std::min(0.f, std::max(lo.y, position.y)));
}

void ScrollView::report(EventType type) {
    if (_eventCallback) {
        // A copy is called, so the listener may replace itself while it runs.
        auto callback = _eventCallback;
        callback(this, type);
    }
}

void ScrollView::setContainerPosition(const Vec2& position) {
    Vec2 before = _innerContainer->getPosition();
    Vec2 p = clampPosition(position);
    // Without a real move nothing is reported, so dragging on against an edge stays silent.
    if (p == before) return;
    _innerContainer->setPosition(p);
    // A listener may drop the last reference to the view, and more reports follow.
    RefPtr<ScrollView> keep(this);
    // Taken before the reports, so the edge tests below use the range this move was clamped to
    // even if a listener resizes the container.
    Vec2 lo = minPosition();
    report(EventType::SCROLLING);
    report(EventType::CONTAINER_MOVED);
    // An edge is reported only on an axis that moved, so a sideways move at the top does not
    // report the top again.
    if (p.y != before.y) {
        if (p.y == lo.y) report(EventType::SCROLL_TO_TOP);
        if (p.y == 0.f) report(EventType::SCROLL_TO_BOTTOM);
    }
    if (p.x != before.x) {
        if (p.x == 0.f) report(EventType::SCROLL_TO_LEFT);
        if (p.x == lo.x) report(EventType::SCROLL_TO_RIGHT);
    }
}

// Drops the part of the step that the direction does not allow; NONE moves nothing.
void ScrollView::moveInnerContainer(const Vec2& delta) {
    Vec2 d = delta;
    if (_direction == Direction::VERTICAL)
        d.x = 0.f;
    else if (_direction == Direction::HORIZONTAL)
        d.y = 0.f;
    else if (_direction == Direction::NONE)
        return;
    setContainerPosition(_innerContainer->getPosition() + d);
}

// ---- Jumps and timed scrolls ----

void ScrollView::jumpToTop() {
    // A scroll still running would overwrite the jump on its next update. It ends without
    // AUTOSCROLL_ENDED, here and in the other jumps.
    stopAutoScroll();
    setContainerPosition(Vec2(_innerContainer->getPositionX(), minPosition().y));
}

void ScrollView::jumpToBottom() {
    stopAutoScroll();
    setContainerPosition(Vec2(_innerContainer->getPositionX(), 0.f));
}

void ScrollView::jumpToLeft() {
    stopAutoScroll();
    setContainerPosition(Vec2(0.f, _innerContainer->getPositionY()));
}

void ScrollView::jumpToRight() {
    stopAutoScroll();
    setContainerPosition(Vec2(minPosition().x, _innerContainer->getPositionY()));
}

void ScrollView::jumpToTopLeft() {
    stopAutoScroll();
    setContainerPosition(Vec2(0.f, minPosition().y));
}

void ScrollView::jumpToBottomRight() {
    stopAutoScroll();
    setContainerPosition(Vec2(minPosition().x, 0.f));
}

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    float lo = minPosition().y;
    // The percent counts from the top: with a lowest y of -200, 0 gives -200, 25 gives -150 and
    // 100 gives 0. Values outside 0..100 end up clamped to an edge.
    setContainerPosition(Vec2(_innerContainer->getPositionX(), lo - lo * percent / 100.f));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    // Counts from the left: with a lowest x of -200, 25 gives -50.
    setContainerPosition(Vec2(minPosition().x * percent / 100.f, _innerContainer->getPositionY()));
}

void ScrollView::scrollToTop(float time, bool attenuated) {
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), minPosition().y), time, attenuated);
}

void ScrollView::scrollToBottom(float time, bool attenuated) {
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), 0.f), time, attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated) {
    startAutoScrollToDestination(Vec2(0.f, _innerContainer->getPositionY()), time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated) {
    startAutoScrollToDestination(Vec2(minPosition().x, _innerContainer->getPositionY()), time, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    float lo = minPosition().y;
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), lo - lo * percent / 100.f), time,
                                 attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    startAutoScrollToDestination(Vec2(minPosition().x * percent / 100.f, _innerContainer->getPositionY()),
                                 time, attenuated);
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float time, bool attenuated) {
    Vec2 target = clampPosition(destination);
    // Without a duration the move is made at once, but the end is still announced, so a subclass
    // waiting for onAutoScrollEnded gets it. This also keeps update from dividing by 0.
    if (time <= 0.f) {
        stopAutoScroll();
        setContainerPosition(target);
        onAutoScrollEnded();
        return;
    }
    _autoScrollStart = _innerContainer->getPosition();
    _autoScrollTarget = target;
    _autoScrollDuration = time;
    _autoScrollElapsed = 0.f;
    _autoScrollAttenuated = attenuated;
    // A scroll started during another takes over from the present position. The update is already
    // scheduled then, and the first scroll reports no end.
    if (!_autoScrolling) scheduleUpdate();
    _autoScrolling = true;
}

void ScrollView::stopAutoScroll() {
    if (!_autoScrolling) return;
    _autoScrolling = false;
    unscheduleUpdate();
}

void ScrollView::update(float dt) {
    if (!_autoScrolling) return;
    // The reports below may release the view while its members are still needed.
    RefPtr<ScrollView> keep(this);
    _autoScrollElapsed += dt;
    float t = std::min(1.f, _autoScrollElapsed / _autoScrollDuration);
    // Attenuated scrolls start fast and slow down: at half the time, 1 - 0.5^3 = 0.875 of the way
    // is done.
    float k = _autoScrollAttenuated ? 1.f - std::pow(1.f - t, 3.f) : t;
    // The last step takes the target itself, so that rounding cannot miss the exact edge
    // comparisons in setContainerPosition.
    Vec2 p = t >= 1.f ? _autoScrollTarget : _autoScrollStart + (_autoScrollTarget - _autoScrollStart) * k;
    setContainerPosition(p);
    if (t >= 1.f) {
        // Stopped before the end is announced; the other way round, a new scroll started by the
        // listener would be stopped at once.
        stopAutoScroll();
        onAutoScrollEnded();
    }
}

void ScrollView::onAutoScrollEnded() {
    report(EventType::AUTOSCROLL_ENDED);
}

// ---- Children ----

void ScrollView::addChild(Node* child) {
    _innerContainer->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    _innerContainer->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _innerContainer->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container cannot be removed, as nearly all methods here use it without a check.
    if (child == _innerContainer) return;
    if (child && child->getParent() == _innerContainer)
        _innerContainer->removeChild(child, cleanup);
    else
        Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() {
    _innerContainer->removeAllChildren();
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// Callers see the content, not the container that holds it.
const std::vector<Node*>& ScrollView::getChildren() const {
    return _innerContainer->getChildren();
}

size_t ScrollView::getChildrenCount() const {
    return _innerContainer->getChildrenCount();
}

Node* ScrollView::getChildByTag(int tag) const {
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer->getChildByName(name);
}

// ---- Touch ----

void ScrollView::handlePressLogic(Touch*) {
    _dragging = false;
    // A press halts a timed scroll where it is, without AUTOSCROLL_ENDED.
    stopAutoScroll();
}

void ScrollView::handleMoveLogic(Touch* touch) {
    _dragging = true;
    // Uses the step since the last event, not the distance from the press, so after a pull past an
    // edge the content follows as soon as the finger turns back.
    moveInnerContainer(touch->getLocation() - touch->getPreviousLocation());
}

void ScrollView::handleReleaseLogic(Touch*) {
    _dragging = false;
}

bool ScrollView::onTouchBegan(Touch* touch, EventTouch* event) {
    // The base call and the handlers can run listeners that release the view; the same holds for
    // the other touch methods.
    RefPtr<ScrollView> keep(this);
    bool taken = Layout::onTouchBegan(touch, event);
    if (_hitted) handlePressLogic(touch);
    return taken;
}

void ScrollView::onTouchMoved(Touch* touch, EventTouch* event) {
    RefPtr<ScrollView> keep(this);
    Layout::onTouchMoved(touch, event);
    handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, EventTouch* event) {
    RefPtr<ScrollView> keep(this);
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, EventTouch* event) {
    RefPtr<ScrollView> keep(this);
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    RefPtr<ScrollView> keep(this);
    switch (event) {
        case TouchEventType::BEGAN:
            _touchBeganPosition = touch->getLocation();
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED:
            _touchMovePosition = touch->getLocation();
            // Up to this distance from where the child was pressed, the touch still counts as the
            // child's own. Beyond it the child loses its highlight and the view scrolls; the
            // distance covered before is not made up, so the content does not jump.
            if ((sender->getTouchBeganPosition() - touch->getLocation()).length() > kChildFocusCancelOffset) {
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        case TouchEventType::ENDED:
        // A cancelled touch ends the drag just like a release.
        case TouchEventType::CANCELED:
            _touchEndPosition = touch->getLocation();
            handleReleaseLogic(touch);
            break;
    }
}

// ---- Copy ----

void ScrollView::copySpecialProperties(const Widget* model) {
    Layout::copySpecialProperties(model);
    auto* v = dynamic_cast<const ScrollView*>(model);
    if (!v) return;
    // The size comes first, because setInnerContainerSize moves the container and would undo the
    // copied position.
    setInnerContainerSize(v->getInnerContainerSize());
    _innerContainer->setPosition(v->getInnerContainerPosition());
    _direction = v->_direction;
    _bounceEnabled = v->_bounceEnabled;
    _inertiaScrollEnabled = v->_inertiaScrollEnabled;
    _scrollBarEnabled = v->_scrollBarEnabled;
    _eventCallback = v->_eventCallback;
}

void ScrollView::copyClonedWidgetChildren(const Widget* model) {
    auto* v = dynamic_cast<const ScrollView*>(model);
    if (!v) return;
    for (Node* child : v->getChildren()) {
        // Only widgets can be cloned, so other nodes in the content are left out, as is a widget
        // whose clone fails. addChild is virtual, so a subclass takes in the copies in its own
        // way.
        if (auto* w = dynamic_cast<Widget*>(child)) {
            if (Widget* c = w->clone()) addChild(c);
        }
    }
}

}  // namespace eng::ui
