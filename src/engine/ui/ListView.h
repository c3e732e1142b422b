// The list view: a scroll view whose items (widgets) are stacked in order, top down (vertical, the
// default) or left to right (horizontal), with a margin between items and a gravity across. The
// inner container takes the items' total length (at least the view's). The layout is redone in the
// visit after a change, or at once with refreshView / forceDoLayout.
// Item model: pushBackDefaultItem / insertDefaultItem add copies of the model (handlers kept).
// Selection: a touch on an item (or a widget inside it) reports ON_SELECTED_ITEM_START when it
// begins and ON_SELECTED_ITEM_END when it ends; getCurSelectedIndex tells which item.
// Item clipping: when on, each visit skips the items that do not overlap the view (touching its edge
// is no overlap): they are not drawn, and isItemClipped tells. New lists take the global default
// (on unless switched off).
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng::ui {

class ListView : public ScrollView {
public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();
    bool init() override;
    ~ListView() override;
    std::string getDescription() const override { return "ListView"; }

    // Retained; null clears it.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    // The copy added, or null (nothing added) without a model or when the model cannot be
    // cloned (Widget::clone refuses it).
    Widget* pushBackDefaultItem();
    Widget* insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    // An index past the end appends.
    void insertCustomItem(Widget* item, ssize_t index);
    void removeLastItem();
    void removeItem(ssize_t index);
    void removeAllItems();
    // Null for an index outside the list.
    Widget* getItem(ssize_t index) const;
    const std::vector<Widget*>& getItems() const { return _items; }
    // -1 for a widget that is not an item.
    ssize_t getIndex(Widget* item) const;

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setDirection(Direction direction) override;
    void refreshView();
    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }
    void addEventListener(ccListViewCallback callback) { _listViewEventCallback = std::move(callback); }
    using ScrollView::addEventListener;

    void setClippingItemsEnabled(bool enabled) { _clippingItems = enabled; }
    bool isClippingItemsEnabled() const { return _clippingItems; }
    static void setDefaultClippingItemsEnabled(bool enabled);
    static bool isDefaultClippingItemsEnabled();
    // Whether the last visit skipped the item.
    bool isItemClipped(ssize_t index) const;

    // A widget added as a child becomes the last item.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void visit() override;
    ListView() = default;

protected:
    void doLayout() override;
    Widget* createCloneInstance() const override { return ListView::create(); }
    void copySpecialProperties(const Widget* model) override;
    void copyClonedWidgetChildren(const Widget* model) override;
    void selectedItemEvent(EventType type);
    // Records a widget about to be added as a child as the last item.
    void takeAsItem(Node* child);

    Widget* _model = nullptr;     // retained
    std::vector<Widget*> _items;  // retained
    std::vector<bool> _clipped;
    Gravity _gravity = Gravity::CENTER_HORIZONTAL;
    float _itemsMargin = 0.f;
    ssize_t _curSelectedIndex = -1;
    bool _clippingItems = true;
    ccListViewCallback _listViewEventCallback;
};

}  // namespace eng::ui
