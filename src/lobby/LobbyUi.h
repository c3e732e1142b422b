// The lobby's toasts, at offset (0, 0), font size 42, white, by text or by text-table key, and its
// text-table lookups.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lobby {
void toast(const std::string& text);
void toastKey(const char* key);
// The text-table text of a key ("" when missing).
std::string gameText(const char* key);
}  // namespace lobby
