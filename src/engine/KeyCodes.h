// Key codes of the engine's keyboard events. The values are the codes the game's screens compare
// with: 6 is the device's Back key (Escape on a desktop keyboard), and the hall and some rooms treat
// 21 like Back. Other codes may be passed through as plain numbers.
#pragma once

namespace eng {

enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_ESCAPE = 6,
    KEY_BACK = KEY_ESCAPE,
    KEY_BACKSPACE = 7,
    KEY_ENTER = 9,
    KEY_MENU = 15,
    KEY_ALT_BACK = 21,  // the second key the hall and the rooms answer like Back
};

inline int toInt(KeyCode code) {
    return static_cast<int>(code);
}

}  // namespace eng
