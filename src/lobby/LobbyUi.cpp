/*
 * Shows short messages on the shared toast layer and turns a missing text into an empty string,
 * which toast then drops without showing anything.
 */
#include "lobby/LobbyUi.h"

#include "core/GameText.h"
#include "core/Log.h"
#include "ui/MsgBoxUI.h"
#include "ui/ToastUI.h"

namespace lobby {

void toast(const std::string& text) {
    if (text.empty()) return;
    if (ToastUI* layer = ToastUI::getInstance())
        layer->addMsg(text.c_str(), eng::Vec2(0, 0), 42, eng::Color3B::WHITE);
}

void toastKey(const char* key) {
    toast(gameText(key));
}

std::string gameText(const char* key) {
    // The null check matters because building a std::string from a null pointer is undefined.
    const char* t = GameText::getInstance()->getText(key);
    return t ? t : "";
}

}  // namespace lobby
