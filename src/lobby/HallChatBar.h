// The hall's chat bar: a line typed in "TextField" goes to the room chat, and the lines the
// server broadcasts show one at a time in a ticker over "Panel_record", 3 s per laid-out row.
// Lucky-draw lines (kind 5) are held back while a lucky-draw coin effect runs. The bar itself (its
// rich-text display, cursor "Layout_cursor", keyboard lift and emoji picker) is the shared chat-bar
// binding's; while its cursor shows (the player types) the ticker is paused and lines wait.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "ui/ChatHelper.h"

namespace CSProto {
struct CMD_CHATSC;
}
namespace eng {
class Node;
class Scene;
namespace ui {
class Widget;
}
}  // namespace eng
class RichTextUI;
class EmojiUI;

class HallChatBar {
public:
    static constexpr int kSendingTag = 1;
    static constexpr int kLineTag = 3;
    static constexpr float kSendingSeconds = 5.f;
    static constexpr float kRowSeconds = 3.f;
    static constexpr long long kChatFeature = 1LL << 26;

    // held: whether the lucky draw's coin effect runs (kind-5 lines then wait).
    void init(eng::Scene* hall, eng::ui::Widget* root, std::function<bool()> held = nullptr);
    // Message 2200: the bar follows its function switch.
    void onFunctionSwitches();
    // Message 904.
    void onChat(const CSProto::CMD_CHATSC& line);
    // Held-back lines join the waiting ones, then the ticker moves on.
    void dealDelayMsg();
    void refresh();
    void send();

    const std::deque<ChatHelper::sChatInfo>& getWaitingLines() const { return m_lines; }
    EmojiUI* getEmojiPicker() const { return m_emoji; }
    const std::deque<ChatHelper::sChatInfo>& getDelayedLines() const { return m_delayed; }
    RichTextUI* getTicker() const { return m_ticker; }

private:
    eng::Node* find(const char* name) const;

    eng::Scene* m_hall = nullptr;
    eng::ui::Widget* m_root = nullptr;
    RichTextUI* m_ticker = nullptr;
    EmojiUI* m_emoji = nullptr;
    // Filled by the chat-bar binding: the line was taken (clears the input), and the emoji
    // picker's close (false: the bar stays where it is).
    std::function<void()> m_chatAcceptedHook;
    std::function<void(bool)> m_chatSendingHook;
    std::function<bool()> m_held;
    std::deque<ChatHelper::sChatInfo> m_lines;
    std::deque<ChatHelper::sChatInfo> m_delayed;
};
