#include "lobby/LobbyUi.h"

#include "core/GameText.h"
#include "core/Log.h"
#include "ui/MsgBoxUI.h"
#include "ui/ToastUI.h"

namespace lobby {

void commonMessage(const std::string& content, const std::string& title, std::function<void(int button)> onButton) {
    (void)title;
    Log::log(2, "box: %s", content.c_str());
    MsgBoxUI* box = MsgBoxUI::showRichMessage(0, content, 28, MsgBoxUI::kCommonTag);
    if (box && onButton) box->setCallback(std::move(onButton));
}

void toast(const std::string& text) {
    if (text.empty()) return;
    if (ToastUI* layer = ToastUI::getInstance())
        layer->addMsg(text.c_str(), eng::Vec2(0, 0), 42, eng::Color3B::WHITE);
}

void toastKey(const char* key) {
    toast(gameText(key));
}

std::string gameText(const char* key) {
    const char* t = GameText::getInstance()->getText(key);
    return t ? t : "";
}

}  // namespace lobby
