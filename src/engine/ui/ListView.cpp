/*
 * Keeps an ordered row or column of widgets inside a scroll view's inner container, places them by
 * size, margin and gravity, and leaves out of drawing the ones outside the view. The _items vector
 * holds the order and one reference to each item, while the container holds the same widgets as
 * children, so adding and removing must keep the two in step. Changes to items or spacing only
 * request a layout; visit() runs a pending one before it tests what is in view, since that test
 * reads the positions layout has set.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

namespace eng::ui {

namespace {

// The function-local static is initialised on first use, so lists created during static
// initialisation still see a valid default. It is returned by reference so that the setter can
// write to it.
bool& defaultClippingItems() {
    static bool on = true;
    return on;
}

}  // namespace

// init() copies this value, so a change reaches only lists initialised afterwards.
void ListView::setDefaultClippingItemsEnabled(bool enabled) {
    defaultClippingItems() = enabled;
}

bool ListView::isDefaultClippingItemsEnabled() {
    return defaultClippingItems();
}

ListView* ListView::create() {
    return createRef<ListView>();
}

bool ListView::init() {
    if (!ScrollView::init()) return false;
    _clippingItems = defaultClippingItems();
    setDirection(Direction::VERTICAL);
    return true;
}

ListView::~ListView() {
    for (Widget* item : _items) item->release();
    if (_model) _model->release();
}

// The new model is retained before the old one is released, so passing the current model again
// can't destroy it in between. Null clears the model, after which the default-item calls return
// null.
void ListView::setItemModel(Widget* model) {
    if (model) model->retain();
    if (_model) _model->release();
    _model = model;
}

Widget* ListView::pushBackDefaultItem() {
    return insertDefaultItem(static_cast<ssize_t>(_items.size()));
}

Widget* ListView::insertDefaultItem(ssize_t index) {
    Widget* item = _model ? _model->clone() : nullptr;
    if (!item) return nullptr;
    insertCustomItem(item, index);
    return item;
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<ssize_t>(_items.size()));
}

// A widget that is null, already has a parent or is already listed is ignored, which keeps each
// item in _items once. The index is clamped: with 3 items, 9 becomes 3 (append) and -2 becomes 0.
void ListView::insertCustomItem(Widget* item, ssize_t index) {
    if (!item || item->getParent() || getIndex(item) >= 0) return;
    if (index < 0) index = 0;
    if (index > static_cast<ssize_t>(_items.size())) index = static_cast<ssize_t>(_items.size());
    // This reference belongs to _items and is separate from whatever the container holds; each
    // path that erases an entry has to release it.
    item->retain();
    _items.insert(_items.begin() + index, item);
    ScrollView::addChild(item);
    requestDoLayout();
}

// Records a widget as the last item without adding it to the tree. The addChild overloads call it
// first because it refuses a child that already has a parent; after ScrollView::addChild the
// widget would no longer qualify. Nodes that aren't widgets are skipped here but are still added
// as plain children.
void ListView::takeAsItem(Node* child) {
    auto* w = dynamic_cast<Widget*>(child);
    if (!w || w->getParent() || getIndex(w) >= 0) return;
    w->retain();
    _items.push_back(w);
    requestDoLayout();
}

void ListView::addChild(Node* child) {
    takeAsItem(child);
    ScrollView::addChild(child);
}

void ListView::addChild(Node* child, int localZOrder) {
    takeAsItem(child);
    ScrollView::addChild(child, localZOrder);
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    takeAsItem(child);
    ScrollView::addChild(child, localZOrder, tag);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    takeAsItem(child);
    ScrollView::addChild(child, localZOrder, name);
}

void ListView::removeItem(ssize_t index) {
    Widget* item = getItem(index);
    if (!item) return;
    // Holds the item to the end of the function, as it is still used after the list's reference is
    // released.
    RefPtr<Widget> keep(item);
    _items.erase(_items.begin() + index);
    item->release();
    if (item->getParent() == _innerContainer) _innerContainer->removeChild(item, true);
    if (_curSelectedIndex >= static_cast<ssize_t>(_items.size())) _curSelectedIndex = -1;
    requestDoLayout();
}

// On an empty list this passes -1, which getItem() turns into null, so nothing happens.
void ListView::removeLastItem() {
    removeItem(static_cast<ssize_t>(_items.size()) - 1);
}

void ListView::removeAllItems() {
    std::vector<Widget*> items;
    // The vector is emptied before any child is removed, so code that runs during removal sees a
    // list with no items rather than half-released entries.
    items.swap(_items);
    for (Widget* item : items) {
        if (item->getParent() == _innerContainer) _innerContainer->removeChild(item, true);
        item->release();
    }
    _curSelectedIndex = -1;
    requestDoLayout();
}

void ListView::removeChild(Node* child, bool cleanup) {
    auto* w = dynamic_cast<Widget*>(child);
    ssize_t index = w ? getIndex(w) : -1;
    if (index >= 0) {
        RefPtr<Widget> keep(w);
        _items.erase(_items.begin() + index);
        w->release();
        requestDoLayout();
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren() {
    removeAllItems();
    ScrollView::removeAllChildren();
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    removeAllItems();
    ScrollView::removeAllChildrenWithCleanup(cleanup);
}

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= static_cast<ssize_t>(_items.size())) return nullptr;
    return _items[static_cast<size_t>(index)];
}

ssize_t ListView::getIndex(Widget* item) const {
    auto it = std::find(_items.begin(), _items.end(), item);
    return it == _items.end() ? -1 : static_cast<ssize_t>(it - _items.begin());
}

void ListView::setGravity(Gravity gravity) {
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setItemsMargin(float margin) {
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setDirection(Direction direction) {
    // Anything but HORIZONTAL becomes VERTICAL, as layout knows only these two. A gravity that
    // belongs to the other axis is then replaced by the centred one for the new direction.
    if (direction != Direction::HORIZONTAL) direction = Direction::VERTICAL;
    ScrollView::setDirection(direction);
    if (direction == Direction::VERTICAL &&
        (_gravity == Gravity::TOP || _gravity == Gravity::BOTTOM || _gravity == Gravity::CENTER_VERTICAL))
        _gravity = Gravity::CENTER_HORIZONTAL;
    if (direction == Direction::HORIZONTAL &&
        (_gravity == Gravity::LEFT || _gravity == Gravity::RIGHT || _gravity == Gravity::CENTER_HORIZONTAL))
        _gravity = Gravity::CENTER_VERTICAL;
    requestDoLayout();
}

void ListView::refreshView() {
    forceDoLayout();
}

void ListView::doLayout() {
    // Cleared before the work, so a flag set again during layout holds until the next visit.
    _doLayoutDirty = false;
    const Size view = _contentSize;
    float total = 0.f;
    bool vertical = _direction == Direction::VERTICAL;
    for (size_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items[i];
        total += vertical ? item->getContentSize().height * item->getScaleY()
                          : item->getContentSize().width * item->getScaleX();
        if (i + 1 < _items.size()) total += _itemsMargin;
    }
    // The container is at least as large as the view. Three unscaled items 50 high with a margin
    // of 10 total 170, so a view 200 high gives an inner height of 200.
    Size inner = vertical ? Size(view.width, std::max(total, view.height))
                          : Size(std::max(total, view.width), view.height);
    setInnerContainerSize(inner);
    inner = getInnerContainerSize();
    // Vertical lists fill from the top down, with y growing upwards. With inner height 200, items
    // 50 high, margin 10 and anchor 0.5, the first is at 200 - 25 = 175, the cursor drops to 140
    // and the second is at 115.
    float cursor = vertical ? inner.height : 0.f;
    for (Widget* item : _items) {
        float w = item->getContentSize().width * item->getScaleX();
        float h = item->getContentSize().height * item->getScaleY();
        Vec2 ap = item->getAnchorPoint();
        Vec2 p;
        if (vertical) {
            p.y = cursor - (1.f - ap.y) * h;
            cursor -= h + _itemsMargin;
            switch (_gravity) {
                case Gravity::LEFT:
                    p.x = ap.x * w;
                    break;
                case Gravity::RIGHT:
                    p.x = inner.width - (1.f - ap.x) * w;
                    break;
                default:
                    // Centres the box whatever the anchor: inner width 100, item width 40 and
                    // anchor 0 give 50 - 20 = 30, so the item spans 30 to 70.
                    p.x = inner.width / 2.f - (0.5f - ap.x) * w;
                    break;
            }
        } else {
            p.x = cursor + ap.x * w;
            cursor += w + _itemsMargin;
            switch (_gravity) {
                case Gravity::TOP:
                    p.y = inner.height - (1.f - ap.y) * h;
                    break;
                case Gravity::BOTTOM:
                    p.y = ap.y * h;
                    break;
                default:
                    p.y = inner.height / 2.f - (0.5f - ap.y) * h;
                    break;
            }
        }
        item->setPosition(p);
    }
}

// Answers from the last visit(). An index beyond what that visit covered counts as not clipped.
bool ListView::isItemClipped(ssize_t index) const {
    if (index < 0 || index >= static_cast<ssize_t>(_clipped.size())) return false;
    return _clipped[static_cast<size_t>(index)];
}

void ListView::visit() {
    if (!isShownSelf()) return;
    if (_doLayoutDirty) doLayout();
    _clipped.assign(_items.size(), false);
    if (!_clippingItems) {
        ScrollView::visit();
        return;
    }
    // The view's rectangle in the container's space.
    Vec2 offset = _innerContainer->getPosition();
    // Scrolling moves the container, so the view moves the opposite way in its space: a container
    // at y -300 puts the view's bottom edge at 300.
    Rect view(-offset.x, -offset.y, _contentSize.width, _contentSize.height);
    const float viewMinX = view.getMinX(), viewMaxX = view.getMaxX();
    const float viewMinY = view.getMinY(), viewMaxY = view.getMaxY();
    for (size_t i = 0; i < _items.size(); ++i) {
        // Unrotated items (the usual case) take their box straight from the transform.
        const AffineTransform t = _items[i]->getNodeToParentTransform();
        float minX, maxX, minY, maxY;
        if (t.b == 0.f && t.c == 0.f) {
            const Size& size = _items[i]->getContentSize();
            const float x1 = t.tx + t.a * size.width, y1 = t.ty + t.d * size.height;
            // A negative scale puts the far corner below the origin, hence min and max: tx 100, a
            // -1 and width 40 span 60 to 100.
            minX = std::min(t.tx, x1);
            maxX = std::max(t.tx, x1);
            minY = std::min(t.ty, y1);
            maxY = std::max(t.ty, y1);
        } else {
            Rect box = _items[i]->getBoundingBox();
            minX = box.getMinX();
            maxX = box.getMaxX();
            minY = box.getMinY();
            maxY = box.getMaxY();
        }
        // The comparisons are strict, so an item that only touches the view's edge is clipped.
        _clipped[i] = !(maxX > viewMinX && minX < viewMaxX && maxY > viewMinY && minY < viewMaxY);
    }
    sortAllChildren();
    visitProtectedChildren();
    draw();
    // The container is walked here instead of through its own visit(), which is what lets single
    // items be left out.
    for (Node* child : Node::getChildren()) {
        if (child != _innerContainer) {
            child->visit();
            continue;
        }
        if (!_innerContainer->isShownSelf()) continue;
        _innerContainer->sortAllChildren();
        _innerContainer->draw();
        // Items sit in the container in item order, so the walk finds each one's index without a
        // search; anything else is looked up. Only what is shown is held and visited, so a frame
        // costs little per clipped item.
        std::vector<RefPtr<Node>> shown;
        size_t next = 0;
        for (Node* c : _innerContainer->getChildren()) {
            ssize_t index = -1;
            if (next < _items.size() && _items[next] == c) {
                index = static_cast<ssize_t>(next++);
            } else if (auto* w = dynamic_cast<Widget*>(c)) {
                index = getIndex(w);
            }
            // Children that aren't items keep index -1 and are never left out.
            if (index >= 0 && _clipped[static_cast<size_t>(index)]) continue;
            shown.emplace_back(c);
        }
        // Visiting one child may remove another; the held references keep it valid, and the parent
        // check skips it.
        for (auto& c : shown)
            if (c->getParent() == _innerContainer) c->visit();
    }
}

void ListView::selectedItemEvent(EventType type) {
    if (_listViewEventCallback) {
        // Calling a copy keeps the running function alive if the handler replaces the list's
        // callback.
        auto callback = _listViewEventCallback;
        callback(this, type);
    }
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // The handler may drop the last outside reference to the list, so it is held until the call
    // ends.
    RefPtr<ListView> keep(this);
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (event == TouchEventType::MOVED) return;
    // The item that holds the sender.
    Node* n = sender;
    while (n && n->getParent() != _innerContainer) n = n->getParent();
    auto* item = dynamic_cast<Widget*>(n);
    ssize_t index = item ? getIndex(item) : -1;
    if (index < 0) return;
    _curSelectedIndex = index;
    // Every event here other than BEGAN reports the end, as MOVED has already returned.
    selectedItemEvent(event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                     : EventType::ON_SELECTED_ITEM_END);
}

void ListView::copySpecialProperties(const Widget* model) {
    ScrollView::copySpecialProperties(model);
    auto* l = dynamic_cast<const ListView*>(model);
    if (!l) return;
    // The clone shares the model with the source, retained rather than cloned.
    setItemModel(l->_model);
    _gravity = l->_gravity;
    _itemsMargin = l->_itemsMargin;
    _clippingItems = l->_clippingItems;
    _listViewEventCallback = l->_listViewEventCallback;
}

// Clones the items in order, skipping any whose clone is null; children that aren't items are not
// copied here.
void ListView::copyClonedWidgetChildren(const Widget* model) {
    auto* l = dynamic_cast<const ListView*>(model);
    if (!l) return;
    for (Widget* item : l->_items)
        if (Widget* c = item->clone()) pushBackCustomItem(c);
}

}  // namespace eng::ui
