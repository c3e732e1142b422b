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

void MsgBoxUI::open() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || getParent()) return;
    setName("MsgBoxUI");
    const int tag = getTag();
    if (tag > 0) {
        while (eng::Node* old = scene->getChildByTag(tag)) scene->removeChild(old);
    }
    scene->addChild(this, kZOrder, tag);
}

MsgBoxUI* MsgBoxUI::showQuickRechargeMsgBox(long long missing, GoodsManager::GoodsType type) {
    MsgBoxUI* box = showRichMessage(3, std::to_string(missing), 28, kCommonTag);
    if (box) box->m_goodsId = static_cast<int>(type);
    return box;
}

MsgBoxUI* MsgBoxUI::createCellMallBox(const GoodsManager::GoodsInfo* goods) {
    if (!goods) return nullptr;
    MsgBoxUI* box = showRichMessage(4, "", 28, kCommonTag);
    if (box) box->m_goodsId = goods->id;
    return box;
}
