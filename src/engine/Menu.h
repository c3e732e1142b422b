// The menu: a full-window layer of menu items that takes touches one by one (scene-graph priority,
// swallowing). A touch that begins on an enabled visible item selects it (the front-most item
// wins); moving selects the item under the finger; ending on it unselects it and activates it.
// A menu that is disabled or not shown (itself or an ancestor) takes no touch. By default the menu
// stands at the window's centre with its anchor ignored, so items at (0, 0) are centred.
// Alignment: vertically, the items are stacked top down around y = 0, centred on x = 0, with the
// padding between them (default 5); horizontally, left to right around x = 0, centred on y = 0.
// Item sizes are content size times scale.
#pragma once

#include <memory>
#include <vector>

#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

namespace eng {

class Menu : public Layer {
public:
    static constexpr float kDefaultPadding = 5.f;

    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);
    template <class... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }
    bool initWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;
    std::string getDescription() const override { return "Menu"; }

    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

    bool onTouchBegan(Touch* touch, EventTouch* event);
    void onTouchMoved(Touch* touch, EventTouch* event);
    void onTouchEnded(Touch* touch, EventTouch* event);
    void onTouchCancelled(Touch* touch, EventTouch* event);
    void removeChild(Node* child, bool cleanup = true) override;
    Menu() = default;

protected:
    MenuItem* getItemForTouch(const Vec2& worldPoint);

    bool _enabled = true;
    MenuItem* _selectedItem = nullptr;
    std::shared_ptr<EventListenerTouchOneByOne> _touchListener;
};

}  // namespace eng
