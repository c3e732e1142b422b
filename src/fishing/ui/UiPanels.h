// The fishing scene's small panels on the side-menu layout: the sliding side menu (node "bg"), the
// paged help ("help"), the exit confirmation ("exit") and the message box ("tip_bg") every fishing
// panel shows its messages in; and the settings panel, which nothing opens. They are plain
// controllers over widgets of a layout the UI layer loads, and report through its listeners.
#pragma once

#include <functional>
#include <string>

#include "engine/EventDispatcher.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "fishing/ui/UiListeners.h"

namespace eng {
class Node;
class Sprite;
namespace ui {
class Button;
class PageView;
class Text;
}  // namespace ui
}  // namespace eng

namespace fishing_ui {
// The node's anchor at its centre and the node in the middle of the screen (the rotated screen's
// middle when the window is portrait).
void centre(eng::Node* node);
// The widget of that name anywhere below root, or null.
eng::ui::Widget* findWidget(eng::Node* root, const std::string& name);
// Shows or hides a node (nothing when it is missing).
void setShown(eng::Node* node, bool shown);
// A sprite of the frame of that name in the sprite-frame cache, or an empty sprite without it.
eng::Sprite* frameSprite(const std::string& frame);
// A visible text of the fishing panels, by its text-table key ("" when the table lacks it).
const char* text(const char* key);
// A warning about server data the panels ignore, logged once per distinct text.
void warnOnce(const std::string& text);
// A decimal integer of a server text, or -1 when it is none (or does not fit an int).
int parseIndex(const std::string& text);
// Runs handler when a touch on the widget ends (nothing when the widget is missing).
void onTouchEnded(eng::ui::Widget* widget, std::function<void()> handler);

// The dimmed backing of a panel layer over the play (black at opacity 160) and the layer's touch
// listener while it is in the scene: added by enter, dropped by stopListening (its exit, or a panel
// that closes without leaving). A modal panel (the tip box, the treasure game) swallows the touches
// on it; the chat and exchange boxes let them through.
class PanelDimmer {
public:
    explicit PanelDimmer(bool modal) : m_modal(modal) {}
    void enter(eng::Node* layer);
    void stopListening();
    bool isListening() const { return m_listener != eng::kNoListener; }

private:
    bool m_modal;
    eng::ListenerId m_listener = eng::kNoListener;
};
}  // namespace fishing_ui

// Side menu. Open and closed positions:
//   state    landscape (w >= h)   portrait
//   open     (w + 45, h/2)        (-45, w/2)
//   closed   (w - 27, h/2)        (27, w/2)
// It starts open and closes itself once, 5 s after it was built (or earlier by hand).
class UiSideMenu {
public:
    static constexpr const char* kAutoCloseKey = "Close UiSide";

    UiSideMenu(eng::Node* root, UiSideMenuListener* listener);
    virtual ~UiSideMenu();

    void show();
    void hide();
    void onOpen();
    void onClose();
    void onExit();
    void onSetup();
    void onDaoju();
    void onAutoClose();
    void onSchedule();
    void showUi(bool show);

    bool isOpen() const { return m_open; }

private:
    UiSideMenuListener* m_listener;
    eng::Node* m_root;
    eng::ui::Widget* m_btnClose = nullptr;
    eng::ui::Widget* m_btnOpen = nullptr;
    eng::ui::Widget* m_btnExit = nullptr;
    eng::ui::Widget* m_btnDaoju = nullptr;
    eng::ui::Widget* m_btnSetup = nullptr;
    bool m_autoClose = true;
    bool m_open = false;
    eng::Size m_winSize;
};

// Help pages: "Button_Left" and "Button_Right" turn the page view, "Button_Close" hides it.
class UiHelp {
public:
    explicit UiHelp(eng::Node* root);
    virtual ~UiHelp() = default;
    void showUi(bool show);
    void onTouch(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

private:
    eng::Node* m_root;
    eng::ui::PageView* m_page = nullptr;
    eng::ui::Widget* m_left = nullptr;
    eng::ui::Widget* m_right = nullptr;
    eng::ui::Widget* m_close = nullptr;
};

// Exit confirmation: any touch on either button hides it; a release on "Button_Sure" leaves.
class UiExit {
public:
    UiExit(eng::Node* root, UiExitListener* listener);
    virtual ~UiExit() = default;
    void showUi(bool show);
    void onTouch(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

private:
    eng::Node* m_root;
    UiExitListener* m_listener;
    eng::ui::Widget* m_sure = nullptr;
    eng::ui::Widget* m_cancel = nullptr;
};

// The message box. Style 1 shows "btn_buy", style 0 "btn_sure"; either runs the pending action,
// "btn_close" drops it. A new text replaces the text and the action.
class UiTip {
public:
    explicit UiTip(eng::Node* root);
    virtual ~UiTip() = default;
    void showUi(bool show, const char* text, int style, std::function<void()> action);
    void onTouch(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    bool isShown() const;
    std::string getText() const;

private:
    eng::Node* m_root;
    eng::ui::Text* m_text = nullptr;
    eng::ui::Widget* m_buy = nullptr;
    eng::ui::Widget* m_sure = nullptr;
    eng::ui::Widget* m_close = nullptr;
    std::function<void()> m_action;
};

// The settings panel: built but never created by the scene.
class UiSetup {
public:
    explicit UiSetup(eng::Node* root) : m_root(root) {}
    virtual ~UiSetup() = default;
    void showSetup();

private:
    eng::Node* m_root;
};
