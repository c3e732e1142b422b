// What the server link shows the player and where it sends them, as hooks the UI layer and the
// app-wide message handling install: the message boxes of a refused authentication, an undecodable
// packet and a link lost in the fishing game, the oversized-request toast, the logout to the start
// screen. Without a hook the request is written to the log (texts only, never packet contents).
#pragma once

#include <functional>
#include <string>

class MsgBoxUI;

namespace SM {

struct LinkMessageBox {
    enum class Kind {
        Common,     // the shared common message box (title and text)
        LoginFail,  // the login-failure title with rich content
        Plain,      // a rich-content box with its own title
    };
    Kind kind = Kind::Plain;
    std::string title;
    std::string content;
    int fontSize = 28;
    int boxType = 0;
    bool hideClose = false;
    bool closeOnBackground = true;
    int tag = 0;
    std::function<void(int button)> onButton;  // 0 ok, 1 cancel, ...
};

struct LinkUi {
    std::function<void(const LinkMessageBox&)> showMessageBox;
    std::function<void(const std::string& text)> showToast;
    // Logs out to the start screen (the app-wide message handling's logout).
    std::function<void()> logoutToMainScene;
    // Shows the start screen: the running one is set back to its first status, else a new one
    // replaces the running scene.
    std::function<void()> goToStartScreen;

    static LinkUi& get();

    void messageBox(const LinkMessageBox& box) const;
    void toast(const std::string& text) const;
    void logout() const;
    void startScreen() const;
};

// A text of the text table by key ("" when the table has none).
std::string linkText(const char* key);

// Shows the link's message boxes and toasts with the shared message box and toast layer: a box
// gets its kind's title, its type, its rich content, its close options, its tag and its button
// callback.
void installDialogHooks();
// The message box one request shows (null without a running scene).
MsgBoxUI* showLinkMessageBox(const LinkMessageBox& box);

}  // namespace SM
