#include "engine/ui/ListView.h"

#include <algorithm>

namespace eng::ui {

namespace {

bool& defaultClippingItems() {
    static bool on = true;
    return on;
}

}  // namespace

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

void ListView::setItemModel(Widget* model) {
    if (model) model->retain();
    if (_model) _model->release();
    _model = model;
}

void ListView::pushBackDefaultItem() {
    if (!_model) return;
    pushBackCustomItem(_model->clone());
}

void ListView::insertDefaultItem(ssize_t index) {
    if (!_model) return;
    insertCustomItem(_model->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<ssize_t>(_items.size()));
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    if (!item || item->getParent() || getIndex(item) >= 0) return;
    if (index < 0) index = 0;
    if (index > static_cast<ssize_t>(_items.size())) index = static_cast<ssize_t>(_items.size());
    item->retain();
    _items.insert(_items.begin() + index, item);
    ScrollView::addChild(item);
    requestDoLayout();
}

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
    RefPtr<Widget> keep(item);
    _items.erase(_items.begin() + index);
    item->release();
    if (item->getParent() == _innerContainer) _innerContainer->removeChild(item, true);
    if (_curSelectedIndex >= static_cast<ssize_t>(_items.size())) _curSelectedIndex = -1;
    requestDoLayout();
}

void ListView::removeLastItem() {
    removeItem(static_cast<ssize_t>(_items.size()) - 1);
}

void ListView::removeAllItems() {
    std::vector<Widget*> items;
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
    Size inner = vertical ? Size(view.width, std::max(total, view.height))
                          : Size(std::max(total, view.width), view.height);
    setInnerContainerSize(inner);
    inner = getInnerContainerSize();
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
    Rect view(-offset.x, -offset.y, _contentSize.width, _contentSize.height);
    for (size_t i = 0; i < _items.size(); ++i) {
        Rect box = _items[i]->getBoundingBox();
        bool overlaps = box.getMaxX() > view.getMinX() && box.getMinX() < view.getMaxX() &&
                        box.getMaxY() > view.getMinY() && box.getMinY() < view.getMaxY();
        _clipped[i] = !overlaps;
    }
    sortAllChildren();
    visitProtectedChildren();
    draw();
    for (Node* child : Node::getChildren()) {
        if (child != _innerContainer) {
            child->visit();
            continue;
        }
        if (!_innerContainer->isShownSelf()) continue;
        _innerContainer->sortAllChildren();
        _innerContainer->draw();
        std::vector<RefPtr<Node>> children(_innerContainer->getChildren().begin(),
                                           _innerContainer->getChildren().end());
        for (auto& c : children) {
            auto* w = dynamic_cast<Widget*>(c.get());
            ssize_t index = w ? getIndex(w) : -1;
            if (index >= 0 && _clipped[static_cast<size_t>(index)]) continue;
            if (c->getParent() == _innerContainer) c->visit();
        }
    }
}

void ListView::selectedItemEvent(EventType type) {
    if (_listViewEventCallback) {
        auto callback = _listViewEventCallback;
        callback(this, type);
    }
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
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
    selectedItemEvent(event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                     : EventType::ON_SELECTED_ITEM_END);
}

void ListView::copySpecialProperties(const Widget* model) {
    ScrollView::copySpecialProperties(model);
    auto* l = dynamic_cast<const ListView*>(model);
    if (!l) return;
    setItemModel(l->_model);
    _gravity = l->_gravity;
    _itemsMargin = l->_itemsMargin;
    _clippingItems = l->_clippingItems;
    _listViewEventCallback = l->_listViewEventCallback;
}

void ListView::copyClonedWidgetChildren(const Widget* model) {
    auto* l = dynamic_cast<const ListView*>(model);
    if (!l) return;
    for (Widget* item : l->_items)
        if (Widget* c = item->clone()) pushBackCustomItem(c);
}

}  // namespace eng::ui
