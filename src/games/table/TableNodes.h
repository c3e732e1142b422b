// The small operations the table and arcade games (the reel slot, the golden miner, the three-card
// table, their room lists and the exchange shop) use on their layouts and the server link: touch
// handlers, the text of a label of any kind, a text of the text table, a protocol text without its
// trailing zeros, the games' random number, and the registration of one observer of a game command.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Widget.h"
#include "net/MsgDispatcher.h"

namespace table {

using TouchType = eng::ui::Widget::TouchEventType;

// A touch handler on a widget for one kind of touch event; nothing when the node is no widget.
void onTouch(eng::Node* node, TouchType when, std::function<void()> fn);
// A handler of the touch's release.
inline void onRelease(eng::Node* node, std::function<void()> fn) {
    onTouch(node, TouchType::ENDED, std::move(fn));
}
// The text of a label, atlas label or bitmap-font label; other nodes are left alone.
void setText(eng::Node* node, const std::string& text);
// The text of a key of the text table, empty when the key is missing.
std::string gameText(const char* key);
// A fixed-size protocol text without the zeros that fill it.
std::string textOf(std::string_view view);
// Uniform in [0, 1), from the engine's random source.
double random01();

// The function objects that name a holder's registrations (the dispatcher keeps copies).
using CallbackHolders = std::vector<std::unique_ptr<MsgDispatcher::Callback>>;
// Registers one observer of gateway command 96 with the game command for the target, its callback
// kept in the holders; returns the registration (without its callback) for a later removal.
MsgDispatcher::sObserver observe(CallbackHolders& holders, void* target, int gameCmd,
                                 MsgDispatcher::Callback callback);
// The callback of 302 (attributes changed): for the player's own object id, the VIP level (type 7)
// and the coins (type 2) that it holds go to their setters.
MsgDispatcher::Callback ownAttributes(std::function<void(int)> setVip,
                                      std::function<void(long long)> setCoin);
// The callback of 919 (the nickname changed): the new name goes to the setter.
MsgDispatcher::Callback ownNickname(std::function<void(const std::string&)> setName);

}  // namespace table
