// Controls the light-ring rooms wire the same way on their layouts.
//
// RoomChatBar: the chat input bar ("Panel_chat" with "ScrollView_input", "TextField", "Button_send",
// "Button_biaoqing", "Panel_inputtouch"/"Panel_detach"; the emoji panel "Panel_emoji" with its two
// masks). A line goes out through the room's sender; a moderator command taken without an echo
// clears the bar, any other line shows the sending indicator until its echo, an error or 5 s (an
// action under the room's tag on the host).
//
// AutoBetChooser: "Button_autobet" (and any further opening buttons a room has) opens
// "Panel_selautobettimes" (timeline "showSelbettimes"); its options tagged 1, 2, 3 under "Panel_bg"
// highlight themselves and choose, a tap beside them chooses nothing; the room then closes it
// ("hideSelbettimes"). "Button_autobetcancel" ends an auto-bet.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

namespace eng {
class Node;
}
class EmojiUI;

namespace banker {

class RoomChatBar {
public:
    // send: the room's chat request; true when the line was a command taken without an echo.
    void bind(eng::Node* root, eng::Node* host, eng::Node* sendingPanel, int sendingTag,
              std::function<bool(const std::string&)> send);
    // The own line came back: the bar is cleared and the indicator hidden.
    void echoed();
    // The server refused the line.
    void failed();

private:
    void sendLine();

    eng::Node* m_root = nullptr;
    eng::Node* m_host = nullptr;
    eng::Node* m_sending = nullptr;
    int m_tag = 0;
    EmojiUI* m_emoji = nullptr;
    std::function<bool(const std::string&)> m_send;
    std::function<void()> m_resetInput;
    std::function<void(bool)> m_closeEmoji;
};

class AutoBetChooser {
public:
    struct Hooks {
        std::function<void()> opened;     // before the chooser shows (the room resets its count)
        std::function<void(int)> chosen;  // option 1, 2 or 3
        std::function<void()> none;       // a tap beside the options
        std::function<void()> cancelled;  // "Button_autobetcancel"
        std::function<void(const char* timeline, std::function<void()> done)> play;
        std::function<void()> closed;  // once the chooser is hidden again
    };
    void bind(eng::Node* root, Hooks hooks,
              std::initializer_list<const char*> openButtons = {"Button_autobet"});
    void close();

private:
    eng::Node* m_chooser = nullptr;
    Hooks m_hooks;
};

}  // namespace banker
