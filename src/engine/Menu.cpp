/*
 * Builds a window-sized layer of items and turns single touches into item selection and
 * activation. Creation ends in initWithArray, which adds the items and registers a touch listener
 * whose lambdas call back into the menu. A touch then runs through began, moved and ended or
 * cancelled, and these steps share _selectedItem, a plain pointer to the highlighted child that
 * must be cleared before that child goes away. The two align methods place children once, so they
 * have to be called again after items or sizes change.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace eng {

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray(item ? std::vector<MenuItem*>{item} : std::vector<MenuItem*>{});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    const Size& win = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(win);
    setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    int z = 0;
    // Later items get a higher z, so where two overlap the later one is drawn on top and also wins
    // the touch. Null entries are skipped and use up no z value.
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, EventTouch* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, EventTouch* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, EventTouch* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, EventTouch* e) { onTouchCancelled(t, e); };
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

// The listener's lambdas hold a raw this, so it has to be unregistered before the menu is gone.
Menu::~Menu() {
    if (_touchListener) EventDispatcher::getInstance().removeEventListener(_touchListener->getId());
}

// The selection is forgotten first, because the base call may release the last reference to the
// child.
void Menu::removeChild(Node* child, bool cleanup) {
    if (child == _selectedItem) _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

MenuItem* Menu::getItemForTouch(const Vec2& worldPoint) {
    const auto& children = getChildren();
    // Children are stored in drawing order, so walking backwards meets the front-most item first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isShownSelf() || !item->isEnabled()) continue;
        // Testing in the item's own space takes its scale, rotation and anchor into account; the
        // hit area there starts at (0, 0).
        Vec2 local = item->convertToNodeSpace(worldPoint);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, EventTouch*) {
    // While an item is selected, a second touch is refused.
    if (!_enabled || !isShow() || _selectedItem) return false;
    MenuItem* item = getItemForTouch(touch->getLocation());
    if (!item) return false;
    _selectedItem = item;
    item->selected();
    return true;
}

// Sliding off every item leaves the selection null, so a release there activates nothing; sliding
// back selects again.
void Menu::onTouchMoved(Touch* touch, EventTouch*) {
    MenuItem* item = getItemForTouch(touch->getLocation());
    if (item == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = item;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, EventTouch*) {
    // The callback run by activate() may remove the menu or the item, so both are retained until
    // this method returns.
    RefPtr<Menu> keep(this);
    MenuItem* item = _selectedItem;
    _selectedItem = nullptr;
    if (!item) return;
    RefPtr<MenuItem> keepItem(item);
    item->unselected();
    item->activate();
}

void Menu::onTouchCancelled(Touch*, EventTouch*) {
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = nullptr;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding leaves gaps only between items. Heights 40 and 20 with padding
    // 5 give 65, so y starts at 32.5 and the centres land at 12.5 and -22.5.
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.f;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0.f, y - h / 2.f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.f;
    for (Node* child : getChildren()) {
        // The position given is the item's centre, which fits the middle anchor that MenuItem
        // sets.
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2.f, 0.f));
        x += w + padding;
    }
}

}  // namespace eng
