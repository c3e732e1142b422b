// The hall's bar of feature buttons. Each entry names a button, the dialog it opens inside
// "Panel_subui" and whether it behaves as a tab (the home button "Button_hall" and the open
// dialog's button show the selected look). Dialogs are made on first use, kept hidden in
// "Panel_subui" and found again by name; at most one shows at a time. A button's tag t names bit t
// of the function mask (t above 0 hides it when switched off) and of the new-message badges.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ServiceRegistry.h"

namespace eng {
class Node;
namespace ui {
class Widget;
}
}  // namespace eng

class HallSubUI {
public:
    struct Entry {
        const char* button;
        const char* dialog;
        bool tab;
    };
    static constexpr int kDialogZOrder = 100;

    static const std::vector<Entry>& entries();
    // The badge and function bit of a bar tag: bit t for 0 <= t < 64, else none (0).
    static long long bitOfTag(int tag);

    // The coin effect callbacks the hall gives a bar dialog, by its panel name (empty: none).
    using CoinCallbacks = std::function<GainCoinCallbacks(const std::string& panelName)>;

    // Builds the bar over the hall's root widget.
    void init(eng::ui::Widget* root, CoinCallbacks coinCallbacks = nullptr);
    // Message 2200: hides the buttons whose function was switched off (never shows one again).
    void onFunctionSwitches();
    // Message 912 and every tap: each button's badge from the player state.
    void refreshBadges();
    void closeSubUIBut(const std::string& name);
    // Sends a release to "Button_mall" (anywhere under the hall's root): the shop opens as a tap
    // opens it.
    void openMall();

    eng::Node* getSubPanel() const { return m_subPanel; }
    eng::Node* findDialog(const std::string& name) const;
    const std::vector<eng::ui::Widget*>& getButtons() const { return m_buttons; }

private:
    void onRelease(size_t index);
    void createMoreMenu();
    eng::Node* createDialog(const std::string& name);
    void attachTabListener(eng::Node* dialog, size_t index);
    void setSelected(eng::ui::Widget* button, bool selected);
    eng::ui::Widget* hallButton() const;

    eng::ui::Widget* m_root = nullptr;
    CoinCallbacks m_coinCallbacks;
    eng::Node* m_subPanel = nullptr;
    std::vector<eng::ui::Widget*> m_buttons;
    std::vector<std::string> m_panelNames;
    std::vector<bool> m_tabs;
    std::vector<bool> m_listened;
};
