// A form's typed fields that keep the form above the on-screen keyboard: while a field is attached
// to the keyboard and the keyboard height is positive, the form moves (an action tagged 32, 0.0005 s
// per point) so that the field sits 8 points above the keyboard, never below the form's resting
// place; detaching moves it back. The form's own listener of the custom event "set_ime_height"
// follows height changes; it is added with the first attachment and removed with the follower, and
// no other component's listener is touched.
#pragma once

#include <functional>
#include <string>

#include "engine/EventDispatcher.h"

namespace eng {
class Node;
namespace ui {
class TextField;
}
}  // namespace eng

class KeyboardField {
public:
    static constexpr int kMoveActionTag = 32;
    static constexpr float kSecondsPerPoint = 0.0005f;
    static constexpr float kAboveKeyboard = 8.f;

    // The form moved; onHeightChange (optional) also runs on each height change while a field is
    // attached (e.g. to lay the shown text out again).
    explicit KeyboardField(eng::Node* form,
                           std::function<void(eng::ui::TextField*)> onHeightChange = nullptr);
    ~KeyboardField();
    KeyboardField(const KeyboardField&) = delete;
    KeyboardField& operator=(const KeyboardField&) = delete;

    // Follows the field's keyboard events: attaching shows the field's child cursor (by name) and
    // keeps the form above the keyboard; detaching hides the cursor, moves the form back and runs
    // onEmptied when the field is empty; typing past an enabled maximum length is refused; a typed
    // or deleted character runs onText.
    void watch(eng::ui::TextField* field, const std::string& cursorName,
               std::function<void(eng::ui::TextField*)> onText,
               std::function<void(eng::ui::TextField*)> onEmptied);
    // The field was attached to the keyboard.
    void attached(eng::ui::TextField* field);
    // The field was detached: the form goes back to its resting place.
    void detached(eng::ui::TextField* field);
    eng::ui::TextField* focused() const { return m_focused; }
    void keepAboveKeyboard(eng::ui::TextField* field);
    void moveBack();

private:
    eng::Node* m_form;
    std::function<void(eng::ui::TextField*)> m_onHeightChange;
    eng::ui::TextField* m_focused = nullptr;
    float m_restingY = 0;
    eng::ListenerId m_imeListener = eng::kNoListener;
};
