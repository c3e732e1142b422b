/*
 * Implements the scene-graph node: a tree of retained children with geometry, visibility,
 * inherited colour and opacity, and a running state. Children stay sorted by z order and then
 * arrival, so drawing is a plain walk over the list. Adding a child to a running node enters it at
 * once, and removing it exits it, optionally cleans it up and then releases it. Actions and
 * schedules live in the director's managers with the node as their target; entering resumes them
 * and exiting pauses them. Handlers may change the tree during a walk, so walks hold references to
 * the children.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {

// Shared by all nodes and raised when a tree's structure or order changes, so a caller can compare
// two readings to learn whether something changed.
uint64_t treeGeneration = 0;

// Numbers are unique across all nodes, which leaves no ties between siblings of equal z.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// Lower z first, then the earlier arrival: z 0 with arrival 7 comes before z 0 with arrival 9, and
// both come before z 1 with arrival 2.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// Children retained for a walk that may change the tree.
std::vector<RefPtr<Node>> snapshotOf(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

}  // namespace

Node::Node() = default;

uint64_t Node::getTreeGeneration() {
    return treeGeneration;
}

void Node::touchTree() {
    ++treeGeneration;
}

// Links a child that is not in _children and is not retained here, so the parent must manage its
// lifetime and lifecycle itself. The link still serves transforms, visibility and inherited
// colour. A null parent undoes it.
void Node::setProtectedParent(Node* child, Node* parent) {
    if (!child) return;
    child->_parent = parent;
    child->_protectedChild = parent != nullptr;
    if (parent) child->_orderOfArrival = nextOrderOfArrival();
    touchTree();
}

Node* Node::create() {
    return createRef<Node>();
}

bool Node::init() {
    return true;
}

Node::~Node() {
    if (_onDestroyCallback) {
        // Moved out and cleared before the call, so the hook runs once even if it reaches back to
        // this node.
        auto hook = std::move(_onDestroyCallback);
        _onDestroyCallback = nullptr;
        hook();
    }
    Director* director = Director::getInstance();
    director->getActionManager()->dropActionsOfDestroyedTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    // Nothing registered for this node outlives it: its touch, key and other listeners, its camera
    // orbit record.
    EventDispatcher::getInstance().removeListenersForOwner(this);
    OrbitCamera::clearOrbit(this);
    // The list is emptied before any release, so code run by a dying child finds no half-released
    // siblings here. A child that someone else still retains survives with a null parent instead
    // of a dangling one.
    std::vector<Node*> children;
    children.swap(_children);
    for (Node* child : children) {
        child->_parent = nullptr;
        child->release();
    }
    if (_userObject) _userObject->release();
}

void Node::addOnDestroyCallback(std::function<void()> fn) {
    if (!fn) return;
    if (!_onDestroyCallback) {
        _onDestroyCallback = std::move(fn);
        return;
    }
    // Callbacks run in the order they were added: a third one wraps the pair made of the first
    // two.
    _onDestroyCallback = [first = std::move(_onDestroyCallback), then = std::move(fn)] {
        first();
        then();
    };
}

std::string Node::getDescription() const {
    return "Node";
}

// ---- Tree ----

void Node::addChild(Node* child) {
    // The null test only avoids reading the z order of a null child; the overload then ignores it.
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    // A child that already has a parent is ignored, not moved; it has to be removed from the old
    // parent first.
    if (!child || child == this || child->_parent) return;
    insertChild(child, localZOrder);
    // Inherited values are pushed before the child enters, so its enter handlers already see the
    // final colour and opacity.
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
    // Under a parent that is not running, the child waits for the parent's own onEnter.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // The same test as in the overload below, made here first so that a refused child keeps its
    // tag.
    if (!child || child == this || child->_parent) return;
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child == this || child->_parent) return;
    child->setName(name);
    addChild(child, localZOrder);
}

// Callers have already checked the child. The reference taken here is given back when the child is
// removed or this node is destroyed.
void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->_parent = this;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextOrderOfArrival();
    // The newest arrival goes behind its equals: with siblings at z 0, 0 and 2, a new z 0 child is
    // inserted at index 2.
    auto pos = std::upper_bound(_children.begin(), _children.end(), child, drawsBefore);
    _children.insert(pos, child);
    touchTree();
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // Unnamed children cannot be looked up, so an empty name finds nothing.
    if (name.empty()) return nullptr;
    for (Node* child : _children) {
        if (child->_name == name) return child;
    }
    return nullptr;
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // A protected child is absent from the parent's child list, where removeChild would not find
    // it.
    if (_parent && _protectedChild) {
        _parent->removeProtectedChildNode(this, cleanup);
        return;
    }
    if (_parent) _parent->removeChild(this, cleanup);
}

// The exit handlers run while the child is still linked and listed, so they can use the parent.
// They may also change the list, which makes the index stale; hence the reference held here and
// the second search. Without cleanup the child keeps its paused actions and schedules and resumes
// them when it is added again.
void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child(_children[index]);
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    auto pos = std::find(_children.begin(), _children.end(), child.get());
    if (pos == _children.end()) return;  // already taken out by its own exit handling
    _children.erase(pos);
    touchTree();
    // The link is cut before the refresh, so the child falls back to its own opacity and colour.
    child->_parent = nullptr;
    child->refreshDisplayedOpacityFromParent();
    child->refreshDisplayedColorFromParent();
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto pos = std::find(_children.begin(), _children.end(), child);
    // A node that is not a direct child is left alone.
    if (pos == _children.end()) return;
    detachChild(static_cast<size_t>(pos - _children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // The list is taken away first, so a child whose exit handler removes itself finds nothing to
    // remove and is released only once, below.
    children.swap(_children);
    touchTree();
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->_parent = nullptr;
        child->refreshDisplayedOpacityFromParent();
        child->refreshDisplayedColorFromParent();
        child->release();
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    auto pos = std::find(_children.begin(), _children.end(), child);
    if (pos == _children.end()) return;
    // The child is taken out before its z changes, because the binary search needs the remaining
    // list sorted. It never leaves the tree, so no exit or enter runs. Its new arrival number puts
    // it in front of siblings with the same z, even when the z given is the old one.
    _children.erase(pos);
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextOrderOfArrival();
    _children.insert(std::upper_bound(_children.begin(), _children.end(), child, drawsBefore), child);
    touchTree();
}

void Node::sortAllChildren() {
    // An ordered list is left as it is, so the tree generation does not rise for nothing.
    if (!std::is_sorted(_children.begin(), _children.end(), drawsBefore)) {
        std::stable_sort(_children.begin(), _children.end(), drawsBefore);
        touchTree();
    }
}

void Node::setLocalZOrder(int localZOrder) {
    if (_localZOrder == localZOrder) return;
    // An ordinary child must be repositioned in its parent's list. A protected child has no place
    // there, so only its value and the tree generation change.
    if (_parent && !_protectedChild) {
        _parent->reorderChild(this, localZOrder);
    } else {
        _localZOrder = localZOrder;
        if (_protectedChild) touchTree();
    }
}

void Node::setUserObject(Ref* object) {
    if (object == _userObject) return;
    // The new object is retained and stored before the old one is released, since that release may
    // destroy it and run other code.
    if (object) object->retain();
    Ref* old = _userObject;
    _userObject = object;
    if (old) old->release();
}

// ---- Geometry ----

void Node::setPosition(const Vec2& position) {
    _position = position;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    // Cached product of size and anchor, refreshed by both this setter and setContentSize: 200 x
    // 100 with a middle anchor gives (100, 50).
    _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
}

void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
}

void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
}

AffineTransform Node::getNodeToParentTransform() const {
    // Content point p maps to position + R(-rotation) * S * (p - anchor).
    float radians = -degreesToRadians(_rotation);
    float c = 1.f, s = 0.f;
    // Without rotation the exact values 1 and 0 are kept and the trigonometry is skipped. The
    // negated angle makes positive degrees turn clockwise with y pointing up: at 90, the point (1,
    // 0) turns to (0, -1).
    if (_rotation != 0.f) {
        c = std::cos(radians);
        s = std::sin(radians);
    }
    AffineTransform t{c * _scaleX, s * _scaleX, -s * _scaleY, c * _scaleY, 0.f, 0.f};
    // With the anchor ignored, the position names the lower-left corner of the unrotated node,
    // while rotation and scale still act around the anchor.
    Vec2 position = _position;
    if (_ignoreAnchorPointForPosition)
        position += Vec2(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
    // Chosen so that the anchor lands on the position. Position (100, 50), size 40 x 20, middle
    // anchor and scale 2 give (60, 30); with the anchor ignored the position first becomes (140,
    // 70) and the result is (100, 50).
    t.tx = position.x - (t.a * _anchorPointInPoints.x + t.c * _anchorPointInPoints.y);
    t.ty = position.y - (t.b * _anchorPointInPoints.x + t.d * _anchorPointInPoints.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const {
    return AffineTransformInvert(getNodeToParentTransform());
}

// Applies the node's own transform first, then each ancestor's up to the root. Nothing is cached,
// so a changed position or scale counts at once and the cost grows with the depth.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = AffineTransformConcat(t, p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return AffineTransformInvert(getNodeToWorldTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return PointApplyAffineTransform(worldPoint, getWorldToNodeTransform());
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return PointApplyAffineTransform(nodePoint, getNodeToWorldTransform());
}

// Measures from the anchor instead of the lower-left corner: in a 40 x 20 node with a middle
// anchor, the point (20, 10) becomes (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

// In the parent's space; for a rotated node this is the upright box around the turned rectangle.
Rect Node::getBoundingBox() const {
    return RectApplyAffineTransform(Rect(0.f, 0.f, _contentSize.width, _contentSize.height),
                                    getNodeToParentTransform());
}

// ---- Visibility ----

void Node::notifyVisibility(bool wasShown) {
    // Callers read the state before their change and pass it in, so the callback hears only real
    // changes of the node's own state, not those of an ancestor.
    if (!_onVisibilityChanged || wasShown == isShownSelf()) return;
    auto fn = _onVisibilityChanged;  // the callback may replace itself
    fn(isShownSelf());
}

void Node::setVisible(bool visible) {
    const bool was = isShownSelf();
    _visible = visible;
    notifyVisibility(was);
}

// Each bit is a separate reason to hide, independent of setVisible. Bits 0 and 3 give mask 9;
// clearing bit 0 leaves 8, and the node stays hidden. Numbers outside 0 to 31 are ignored, as the
// mask has no such bit.
void Node::addHideBit(int bit) {
    if (bit < 0 || bit > 31) return;
    const bool was = isShownSelf();
    _hideMask |= (1u << bit);
    notifyVisibility(was);
}

void Node::clearHideBit(int bit) {
    if (bit < 0 || bit > 31) return;
    const bool was = isShownSelf();
    _hideMask &= ~(1u << bit);
    notifyVisibility(was);
}

bool Node::hasHideBit(int bit) const {
    if (bit < 0 || bit > 31) return false;
    return (_hideMask & (1u << bit)) != 0;
}

// One hidden ancestor is enough to make the answer false.
bool Node::isShow() const {
    for (const Node* n = this; n; n = n->_parent) {
        if (!n->isVisible() || n->_hideMask != 0) return false;
    }
    return true;
}

// ---- Opacity and colour ----

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    refreshDisplayedOpacityFromParent();
}

void Node::refreshDisplayedOpacityFromParent() {
    uint8_t parentOpacity = 255;
    // A parent that does not cascade counts as fully opaque.
    if (_parent && _parent->_cascadeOpacityEnabled) parentOpacity = _parent->_displayedOpacity;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as an int, so it cannot overflow, and the division rounds down: 128
    // under a parent at 128 shows as 64.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    // The recursion stops at a node that does not cascade; its descendants do not depend on this
    // value.
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    // Switching off hands the children 255, which returns them to their own opacity.
    for (Node* child : _children) child->updateDisplayedOpacity(enabled ? _displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    refreshDisplayedColorFromParent();
}

void Node::refreshDisplayedColorFromParent() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->_cascadeColorEnabled) parentColor = _parent->_displayedColor;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Works per channel like opacity, with white as the neutral parent: red 200 under red 100
    // shows as 78.
    _displayedColor = Color3B(static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                              static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                              static_cast<uint8_t>(_realColor.b * parentColor.b / 255));
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    for (Node* child : _children) child->updateDisplayedColor(enabled ? _displayedColor : Color3B::WHITE);
}

// ---- Lifecycle ----

void Node::onEnter() {
    if (_running) return;  // entered already (e.g. added to a running parent, then entered by hand)
    // Set before the walk: a child added by a handler during it is missing from the snapshot, but
    // addChild sees the running flag and enters it.
    _running = true;
    resume();
    for (auto& child : snapshotOf(_children)) {
        // An earlier sibling's handler may have removed this child, in which case it must not be
        // entered here.
        if (child->_parent == this) child->onEnter();
    }
    // Runs after the children present at the start have had their turn, so it can rely on them
    // having entered.
    if (_onEnterCallback) _onEnterCallback();
}

void Node::onEnterTransitionDidFinish() {
    for (auto& child : snapshotOf(_children)) {
        if (child->_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    for (auto& child : snapshotOf(_children)) {
        if (child->_parent == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    if (!_running) return;
    pause();
    // Cleared before the walk, so a child added by an exit handler is not entered under a node
    // that is leaving.
    _running = false;
    for (auto& child : snapshotOf(_children)) {
        if (child->_parent == this) child->onExit();
    }
    if (_onExitCallback) _onExitCallback();
}

// Drops actions and schedules for good, unlike pause(), and does so for the whole subtree whether
// or not it is running.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (auto& child : snapshotOf(_children)) child->cleanup();
}

void Node::visit() {
    // A hidden node skips its whole subtree. A shown one draws itself before its children, so even
    // a child with negative z appears on top of it.
    if (!isShownSelf()) return;
    // Children are kept in drawing order by every insertion and reorder, so nothing is sorted here.
    draw();
    // By index: a draw may add or remove children; the child being visited is kept alive.
    for (size_t i = 0; i < 4 && i < _children.size(); ++i) __builtin_prefetch(_children[i]);
    for (size_t i = 0; i < _children.size(); ++i) {
        // The next siblings are fetched while this one is visited: a large screen is a walk over
        // memory, and its cost is the waiting for it.
        if (i + 4 < _children.size()) __builtin_prefetch(_children[i + 4]);
        RefPtr<Node> child(_children[i]);
        child->visit();
    }
}

// ---- Actions ----

ActionManager* Node::getActionManager() const {
    return Director::getInstance()->getActionManager();
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running, the action is added paused and starts when onEnter resumes
    // the node.
    getActionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action) {
    getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    getActionManager()->removeAllActionsByTag(tag, this);
}

void Node::stopAllActions() {
    getActionManager()->removeAllActionsFromTarget(this);
}

Action* Node::getActionByTag(int tag) const {
    return getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- Schedules ----

Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    getScheduler()->scheduleUpdate(
        this, priority,
        [this](float dt) {
            RefPtr<Node> keepAlive(this);  // update() may remove the last reference
            update(dt);
        },
        !_running);
}

void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(const SchedulerFunc& fn, const std::string& key) {
    schedule(fn, 0.f, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const SchedulerFunc& fn, float interval, const std::string& key) {
    schedule(fn, interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const SchedulerFunc& fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // An empty function is dropped here, since calling it later would throw. The other schedule
    // overloads and scheduleOnce all end in this one.
    if (!fn) return;
    getScheduler()->schedule(
        [this, fn](float dt) {
            RefPtr<Node> keepAlive(this);  // the callback may remove the last reference
            fn(dt);
        },
        this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const SchedulerFunc& fn, float delay, const std::string& key) {
    // The wait comes from the delay alone; a repeat count of 0 asks for no further runs.
    schedule(fn, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    getScheduler()->unscheduleAllForTarget(this);
}

// Affects this node's schedules and actions only; children are paused by their own onExit. Both
// managers must be switched together, here and in resume().
void Node::pause() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resume() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

}  // namespace eng
