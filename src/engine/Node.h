// The scene-graph node: a tree of children ordered by local z-order then arrival, with geometry
// (position, anchor, size, scale, rotation), visibility with the hide mask, opacity and colour, the
// enter/exit lifecycle, and its actions and schedules. Every scene, layer, sprite and widget is a Node.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Action;
class ActionManager;
class Scheduler;

using SchedulerFunc = std::function<void(float)>;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Two-step creation (see createRef); subclasses follow the same pattern.
    static Node* create();
    Node();
    virtual bool init();
    ~Node() override;

    // A short class name for logs ("Node", "Scene", ...).
    virtual std::string getDescription() const;

    // ---- Tree ----
    // A child already having a parent is refused (nothing happens).
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return _parent; }
    // A widget's internal renderer: its parent is the widget, but it is not among getChildren().
    bool isProtectedChild() const { return _protectedChild; }
    // Bumped whenever any node anywhere gains, loses or reorders a child; cached walks of the
    // drawing order compare it to know when they must be rebuilt.
    static uint64_t getTreeGeneration();
    // Children in drawing order: local z-order ascending, then order of arrival.
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    // The first child (in drawing order) with the tag or name; direct children only.
    // Virtual, so containers that keep their children elsewhere (a scroll view's inner container)
    // answer through a Node* too.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // The child of that name as T (a pointer type), or null when there is none or it is of another kind.
    template <class T>
    T getChildByName(const std::string& name) const {
        return dynamic_cast<T>(getChildByName(name));
    }

    // Removes this node from its parent, with cleanup (actions and schedules stopped).
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Moves the child to its new z-order, after the children already at that z-order.
    virtual void reorderChild(Node* child, int localZOrder);
    // Children are kept in order on every insertion; this restores the order if it was disturbed.
    virtual void sortAllChildren();
    virtual void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return _localZOrder; }
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

    // ---- Identity and user data ----
    virtual void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    virtual void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    // Retained while set.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return _userObject; }

    // ---- Geometry ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    // Anchor in 0..1 of the content size: the point placed at the position and turned around.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // When set, the position is the lower-left corner (scale and rotation still use the anchor).
    virtual void setIgnoreAnchorPointForPosition(bool ignore) { _ignoreAnchorPointForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (the common scale when both are equal).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    // Up to the root of the tree this node is in (the scene for a node on the screen).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // As above, with node points measured from the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // ---- Visibility ----
    // The visible flag only; see isShownSelf and isShow for the hide mask.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    // Hide mask: 32 bits beside the visible flag, 0 at creation; bits outside 0..31 are ignored.
    void addHideBit(int bit);
    void clearHideBit(int bit);
    bool hasHideBit(int bit) const;
    uint32_t getHideMask() const { return _hideMask; }
    // This node counts as visible: visible flag set and hide mask 0.
    bool isShownSelf() const { return _visible && _hideMask == 0; }
    // This node and every ancestor count as visible.
    bool isShow() const;
    // Called with the new value whenever isShownSelf() changes (the visible flag or the hide mask).
    void setOnVisibilityChangedCallback(std::function<void(bool shown)> fn) {
        _onVisibilityChanged = std::move(fn);
    }

    // ---- Opacity and colour ----
    // The displayed values are the node's own combined with its parent's displayed values when the
    // parent cascades them (off by default).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }

    // ---- Lifecycle ----
    // onEnter: the node joined the running scene (or the notification node); its actions and
    // schedules run. onExit: it left; they stand still. cleanup: actions and schedules are dropped.
    // Overrides must call the base. The base onEnter of a running node and the base onExit of a
    // stopped one do nothing, so a node entered by hand after joining a running parent enters once
    // (overrides that must not repeat their own work can test isRunning() before calling the base).
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return _running; }
    void setOnEnterCallback(std::function<void()> fn) { _onEnterCallback = std::move(fn); }
    void setOnExitCallback(std::function<void()> fn) { _onExitCallback = std::move(fn); }
    // The destruction hook: called once from the destructor, before children are released.
    void setOnDestroyCallback(std::function<void()> fn) { _onDestroyCallback = std::move(fn); }
    // Adds a destruction hook after any already set (each runs once, in the order added).
    void addOnDestroyCallback(std::function<void()> fn);
    bool hasOnDestroyCallback() const { return static_cast<bool>(_onDestroyCallback); }

    // The frame's visit: skips nodes not counting as visible, keeps children ordered, calls draw and
    // visits the children. Headless: draw does nothing unless a subclass needs it.
    virtual void visit();
    virtual void draw() {}

    // ---- Actions ----
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    ActionManager* getActionManager() const;

    // ---- Schedules ----
    // Calls update(dt) every frame at priority 0 (or the given priority; lower runs first).
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Keyed timers of this node; scheduling an existing key replaces it.
    void schedule(const SchedulerFunc& fn, const std::string& key);
    void schedule(const SchedulerFunc& fn, float interval, const std::string& key);
    void schedule(const SchedulerFunc& fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Drops every timer and the per-frame update.
    void unscheduleAllCallbacks();
    // Stops (pause) or restarts (resume) this node's actions and schedules.
    void pause();
    void resume();
    Scheduler* getScheduler() const;

protected:
    // Inserts at the place of (z-order, arrival).
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool cleanup);

    Node* _parent = nullptr;
    std::vector<Node*> _children;  // retained
    int _localZOrder = 0;
    // Read by every frame's visit: kept beside the children, in the node's first cache line.
    bool _visible = true;
    uint32_t _hideMask = 0;
    uint64_t _orderOfArrival = 0;

    std::string _name;
    int _tag = INVALID_TAG;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    Vec2 _position;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    bool _ignoreAnchorPointForPosition = false;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;

    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    bool _running = false;
    bool _protectedChild = false;

    static void touchTree();
    // For widgets: makes child a protected child of parent (its parent set, not among the
    // children), or frees it again (parent null).
    static void setProtectedParent(Node* child, Node* parent);
    // A protected child asks its parent to drop it (removeFromParent of a widget's renderer).
    virtual void removeProtectedChildNode(Node* /*child*/, bool /*cleanup*/) {}

private:
    void refreshDisplayedOpacityFromParent();
    void refreshDisplayedColorFromParent();

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onDestroyCallback;
    std::function<void(bool)> _onVisibilityChanged;
    void notifyVisibility(bool wasShown);
};

}  // namespace eng
