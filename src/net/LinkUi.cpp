/*
 * Carries the link's messages to the player through replaceable hooks. The LinkUi methods call a
 * hook when one is set and otherwise write a warning to the log, so link code can call them
 * without any UI installed. installDialogHooks fills the box and toast hooks, and
 * showLinkMessageBox builds the actual dialog from a request.
 */
#include "net/LinkUi.h"

#include "core/GameText.h"
#include "core/Log.h"
#include "engine/Director.h"
#include "ui/MsgBoxUI.h"
#include "ui/ToastUI.h"

namespace SM {

LinkUi& LinkUi::get() {
    static LinkUi ui;
    return ui;
}

void LinkUi::messageBox(const LinkMessageBox& box) const {
    if (showMessageBox) {
        showMessageBox(box);
        return;
    }
    Log::log(Log::kWarn, "[Link] message box: %s | %s", box.title.c_str(), box.content.c_str());
}

void LinkUi::toast(const std::string& text) const {
    if (showToast) {
        showToast(text);
        return;
    }
    Log::log(Log::kWarn, "[Link] toast: %s", text.c_str());
}

void LinkUi::logout() const {
    if (logoutToMainScene) {
        logoutToMainScene();
        return;
    }
    Log::log(Log::kWarn, "[Link] logout to the start screen");
}

void LinkUi::startScreen() const {
    if (goToStartScreen) {
        goToStartScreen();
        return;
    }
    Log::log(Log::kWarn, "[Link] back to the start screen");
}

MsgBoxUI* showLinkMessageBox(const LinkMessageBox& box) {
    if (!eng::Director::getInstance()->getRunningScene()) {
        Log::log(Log::kWarn, "[Link] no scene for the message box: %s", box.content.c_str());
        return nullptr;
    }
    MsgBoxUI::ButtonCallback callback;
    // Wrapped only when a handler exists, so callback stays empty otherwise; the copy of onButton
    // lets the dialog outlive the request.
    if (box.onButton) callback = [onButton = box.onButton](MsgBoxUI::ButtonIndex index) { onButton(index); };
    // The common box takes text, title and callback only; the request's type, font size, close
    // options and tag have no effect on it.
    if (box.kind == LinkMessageBox::Kind::Common)
        return MsgBoxUI::showCommonMessage(box.content, box.title, callback);
    MsgBoxUI* shown = MsgBoxUI::create();
    if (!shown) return nullptr;
    shown->setType(box.boxType);
    if (!box.title.empty()) shown->setTitle(box.title);
    // Comes after setType and the optional title, so the login-failure title is applied last.
    if (box.kind == LinkMessageBox::Kind::LoginFail) shown->showLoginFailTitle();
    shown->setRichContent(box.content, box.fontSize);
    if (box.hideClose) shown->setCloseButtonVisible(false);
    shown->setCloseWhenClickBg(box.closeOnBackground);
    if (callback) shown->setButtonCallback(std::move(callback));
    shown->setTag(box.tag);
    shown->open();
    return shown;
}

void installDialogHooks() {
    LinkUi& ui = LinkUi::get();
    ui.showMessageBox = [](const LinkMessageBox& box) { showLinkMessageBox(box); };
    ui.showToast = [](const std::string& text) {
        // Without a toast layer the text is dropped, not logged, since the hook itself is set.
        if (ToastUI* toast = ToastUI::getInstance())
            toast->addMsg(text.c_str(), eng::Vec2(0, 0), 42, eng::Color3B::WHITE);
    };
}

std::string linkText(const char* key) {
    const char* text = GameText::getInstance()->getText(key);
    // Building a std::string from a null pointer is undefined, hence the empty string for a
    // missing key.
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace SM
