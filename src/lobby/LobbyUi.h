// The lobby's short ways to the shared pop-ups: the common message box (tag 129, rich content at
// font size 28, no close button, not closed by a tap beside it) and toasts at offset (0, 0), font
// size 42, white, by text or by text-table key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lobby {
void commonMessage(const std::string& content, const std::string& title, std::function<void(int button)> onButton);
void toast(const std::string& text);
void toastKey(const char* key);
// The text-table text of a key ("" when missing).
std::string gameText(const char* key);
}  // namespace lobby
