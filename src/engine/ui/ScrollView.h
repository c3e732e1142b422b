// The scroll view: a clipping panel that shows a window onto a larger inner container holding its
// children. Children added to the scroll view go into the inner container (getChildren and the
// child lookups called on the scroll view type see the container's children; through a plain Node
// the inner container is the view's only child, so recursive lookups still find everything). The
// inner container is at least as large as the view; its position is the scroll offset, kept
// between (view size - inner size) and 0 on each axis the view scrolls along.
//
// Dragging (a touch on the view or on a widget inside it, moved further than 7 points from where it
// began, after which the inner widget loses its highlight and its release no longer clicks) moves
// the container along the view's direction. jumpTo* move at once; scrollTo* move over the given time
// (eased out when attenuated) in the frame updates. Events: SCROLLING on each move of the
// container, SCROLL_TO_TOP / BOTTOM / LEFT / RIGHT when a move reaches that edge, AUTOSCROLL_ENDED
// when a timed scroll arrives. Inertia and bounce are recorded only.
#pragma once

#include <functional>

#include "engine/ui/Layout.h"

namespace eng::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
        AUTOSCROLL_ENDED
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;
    static constexpr float kChildFocusCancelOffset = 7.f;

    static ScrollView* create();
    bool init() override;
    ~ScrollView() override;
    std::string getDescription() const override { return "ScrollView"; }

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    Layout* getInnerContainer() const { return _innerContainer; }
    // Each axis at least the view's size.
    virtual void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToBottomRight();
    // 0 is the top (left), 100 the bottom (right).
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void scrollToTop(float time, bool attenuated);
    void scrollToBottom(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    bool isAutoScrolling() const { return _autoScrolling; }
    // Stops a timed scroll where it stands.
    void stopAutoScroll();

    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    void setScrollBarEnabled(bool enabled) { _scrollBarEnabled = enabled; }
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void addEventListener(ccScrollViewCallback callback) { _eventCallback = std::move(callback); }

    // ---- Children go into the inner container ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    using Node::getChildByName;

    // ---- Touch ----
    bool onTouchBegan(Touch* touch, EventTouch* event) override;
    void onTouchMoved(Touch* touch, EventTouch* event) override;
    void onTouchEnded(Touch* touch, EventTouch* event) override;
    void onTouchCancelled(Touch* touch, EventTouch* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void update(float dt) override;
    ScrollView() = default;

protected:
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    // Moves the container by delta, kept inside the scroll range on the scrolling axes.
    void moveInnerContainer(const Vec2& delta);
    // Places the container (clamped) and reports the move.
    virtual void setContainerPosition(const Vec2& position);
    void startAutoScrollToDestination(const Vec2& destination, float time, bool attenuated);
    virtual void onAutoScrollEnded();
    Vec2 clampPosition(const Vec2& position) const;
    Vec2 minPosition() const;
    void report(EventType type);
    void onSizeChanged() override;
    Widget* createCloneInstance() const override { return ScrollView::create(); }
    void copySpecialProperties(const Widget* model) override;
    void copyClonedWidgetChildren(const Widget* model) override;

    Layout* _innerContainer = nullptr;  // a child of the view
    Direction _direction = Direction::VERTICAL;
    bool _bounceEnabled = false;
    bool _inertiaScrollEnabled = true;
    bool _scrollBarEnabled = true;
    bool _dragging = false;
    bool _autoScrolling = false;
    Vec2 _autoScrollStart;
    Vec2 _autoScrollTarget;
    float _autoScrollDuration = 0.f;
    float _autoScrollElapsed = 0.f;
    bool _autoScrollAttenuated = false;
    ccScrollViewCallback _eventCallback;
};

}  // namespace eng::ui
