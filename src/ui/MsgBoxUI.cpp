#include "ui/MsgBoxUI.h"

#include "engine/Director.h"

MsgBoxUI* MsgBoxUI::create() {
    return eng::createRef<MsgBoxUI>();
}

MsgBoxUI* MsgBoxUI::showRichMessage(int type, const std::string& content, int fontSize, int tag) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->m_type = type;
    box->m_content = content;
    box->m_fontSize = fontSize;
    box->setName("MsgBoxUI");
    if (tag > 0) {
        while (eng::Node* old = scene->getChildByTag(tag)) scene->removeChild(old);
    }
    scene->addChild(box, kZOrder, tag);
    return box;
}
