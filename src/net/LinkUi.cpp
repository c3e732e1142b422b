#include "net/LinkUi.h"

#include "core/GameText.h"
#include "core/Log.h"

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

std::string linkText(const char* key) {
    const char* text = GameText::getInstance()->getText(key);
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace SM
