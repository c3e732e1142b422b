// The torpedo panels of the fishing scene and the on-screen keyboard: the torpedo panel (browse the
// five kinds with their stock and price, give, buy), the five-torpedo quick bar (fire), the gift
// panel (receiver id and count, typed on the keyboard) and the keyboard itself. Plain controllers
// over layout nodes the UI layer loads; they report through its listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "fishing/ui/UiListeners.h"

namespace eng {
class Armature;
class Bone;
class Node;
namespace ui {
class Text;
class Button;
}  // namespace ui
}  // namespace eng

// Torpedo kinds 1 to 5; the server's "explodetype" is kind - 1.
namespace torpedo {
constexpr int kKinds = 5;
// The kind's name from the text table ("青铜", "白银", "黄金", "白金", "核子"); empty outside 1-5.
const char* kindName(int kind);
}  // namespace torpedo

// The torpedo panel ("lei" layout). A carousel of five slots shows the current kind in the middle
// slot and its neighbours beside it (transparent past the ends).
class UiLei {
public:
    UiLei(eng::Node* root, UiLeiListener* listener);
    virtual ~UiLei() = default;

    // kind -1 keeps the current kind.
    void showUi(bool show, int kind);
    void onChangeCur();
    // The prices of kinds 1 and 2, from the server's price update.
    static void onPrice(float first, float second);
    void onTouch(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    static float s_fPrice[2];

    int getCurrent() const { return m_current; }
    // The carousel slot's display index (0 transparent, else the kind shown), -1 without the bone.
    int slotDisplay(int slot) const;
    eng::Node* getRoot() const { return m_root; }

private:
    UiLeiListener* m_listener;
    eng::Node* m_root;
    eng::Node* m_names[torpedo::kKinds] = {};
    eng::ui::Text* m_price = nullptr;
    eng::ui::Text* m_stock = nullptr;
    eng::ui::Text* m_tip = nullptr;
    eng::ui::Widget* m_close = nullptr;
    eng::ui::Widget* m_previous = nullptr;
    eng::ui::Widget* m_next = nullptr;
    eng::ui::Widget* m_give = nullptr;
    eng::ui::Widget* m_buy = nullptr;
    eng::Armature* m_carousel = nullptr;
    eng::Bone* m_pictureBones[torpedo::kKinds] = {};
    eng::Bone* m_levelBones[torpedo::kKinds] = {};
    int m_current = 1;
};

// The five-torpedo quick bar ("SelectLeiUi" layout): "Button_UserLei" toggles the strip, a kind's
// button fires on release when it had stock on press.
class UiUserLei {
public:
    UiUserLei(eng::Node* root, UiUserLeiListener* listener);
    virtual ~UiUserLei() = default;

    void showUi(bool show);
    void onCountChange();
    void onTouchBtn(eng::Ref* sender, eng::ui::Widget::TouchEventType type, int kind);
    void onRestore() {}

    bool isStripShown() const;
    std::string countText(int kind) const;
    eng::ui::Widget* kindButton(int kind) const;
    eng::ui::Widget* toggleButton() const { return m_toggle; }

private:
    eng::Node* m_root;
    UiUserLeiListener* m_listener;
    eng::Node* m_entries[torpedo::kKinds] = {};
    eng::ui::Text* m_counts[torpedo::kKinds] = {};
    eng::ui::Widget* m_buttons[torpedo::kKinds] = {};
    eng::ui::Widget* m_toggle = nullptr;
    eng::Node* m_strip = nullptr;
    eng::Ref* m_pressed = nullptr;
    eng::Size m_winSize;
};

// The on-screen keyboard ("key" node): a letter pad "key_1" and a digit pad "key_2". It holds at most
// one key callback, given each key's node name ("Button_A", "Button_DELETE", ...).
class UIKeyBoard {
public:
    using KeyCallback = std::function<void(std::string)>;

    explicit UIKeyBoard(eng::Node* root);
    virtual ~UIKeyBoard() = default;

    // Hiding while a callback is set first tells it "Button_FINISH".
    void showBoard(bool show, KeyCallback callback, bool digitsOnly);
    void onTouch(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    bool isShown() const;
    bool hasCallback() const { return static_cast<bool>(m_callback); }
    eng::Node* letterPad() const { return m_letters; }
    eng::Node* digitPad() const { return m_digits; }

private:
    void bindKey(eng::Node* pad, const std::string& name);

    eng::Node* m_root;
    eng::Node* m_letters = nullptr;
    eng::Node* m_digits = nullptr;
    KeyCallback m_callback;
};

// The gift panel ("send" node): receiver id and count, typed on the keyboard; the panel rises by 100
// while the keyboard is up.
class UiGive {
public:
    UiGive(eng::Node* root, UiGiveListener* listener, UIKeyBoard* keyboard);
    virtual ~UiGive() = default;

    void showUi(bool show, int kind);
    void onTouch(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    const std::string& getUserIdText() const { return m_userIdText; }
    const std::string& getCountText() const { return m_countText; }
    int getKind() const { return m_kind; }
    bool isRaised() const;

private:
    void onSend();
    // The edit of one text by a key of the keyboard.
    void edit(std::string& text, eng::ui::Text* label, const std::string& key);

    eng::Node* m_root;
    UiGiveListener* m_listener;
    UIKeyBoard* m_keyboard;
    int m_kind = -1;
    eng::ui::Widget* m_send = nullptr;
    eng::ui::Widget* m_close = nullptr;
    eng::ui::Widget* m_idButton = nullptr;
    eng::ui::Widget* m_countButton = nullptr;
    eng::ui::Text* m_userIdLabel = nullptr;
    eng::ui::Text* m_countLabel = nullptr;
    std::string m_userIdText;
    std::string m_countText;
    float m_restingY = 0;
    float m_raisedY = 100;
};

// A sending panel the scene never creates.
class UiSend {
public:
    explicit UiSend(eng::Node* root) : m_root(root) {}
    virtual ~UiSend() = default;
    void showUi(bool) {}
    eng::Node* getRoot() const { return m_root; }

private:
    eng::Node* m_root;
    [[maybe_unused]] eng::Node* m_widgets[4] = {};
};
