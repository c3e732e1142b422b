#include "ui/ToastUI.h"

#include <algorithm>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"

namespace {
ToastUI* g_toast = nullptr;
}  // namespace

ToastUI* ToastUI::getInstance() {
    if (!g_toast) {
        g_toast = eng::createRef<ToastUI>();
        if (!g_toast) return nullptr;
        g_toast->retain();  // kept for the whole run
    }
    g_toast->attach();
    return g_toast;
}

bool ToastUI::init() {
    if (!Layer::init()) return false;
    setName("ToastUI");
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    m_basePosition = eng::Vec2(20, win.height / 2 - 30);
    setContentSize(eng::Size(win.width - 40, 60));
    setPosition(m_basePosition);
    setOpacity(0);
    return true;
}

void ToastUI::attach() {
    eng::Node* top = eng::Director::getInstance()->getNotificationNode();
    if (!top || getParent() == top) return;
    if (getParent()) removeFromParent();
    top->addChild(this);
    if (!isRunning()) onEnter();
}

void ToastUI::addMsg(const char* text, const eng::Vec2& offset, int fontSize, const eng::Color3B& color) {
    if (!text || !*text) return;
    Msg msg{text, offset, fontSize, color, m_imgType};
    if (!m_queue.empty()) {
        if (m_queue.back() == msg) return;
    } else if (getOpacity() != 0 && m_current == msg) {
        return;
    }
    m_queue.push_back(std::move(msg));
    int max = GameConfig::getInstance()->getIntValue("max_toast_num", 0);
    if (static_cast<int>(m_queue.size()) > max || max == -1) m_queue.pop_front();
    if (!getActionByTag(kShowActionTag)) showNext();
}

void ToastUI::addMsgByGameText(const char* key) {
    addMsg(GameText::getInstance()->getText(key), eng::Vec2(0, 0), 42, eng::Color3B::WHITE);
}

void ToastUI::loadBImg(int type) {
    const char* picture = type == 0 ? kDefaultBackground : type == 1 ? kThreeCardsBackground : nullptr;
    if (picture && m_background != picture) m_background = picture;
}

void ToastUI::showNext() {
    if (m_queue.empty()) return;
    const float width = getContentSize().width;
    m_current = m_queue.front();
    m_queue.pop_front();

    if (m_text) m_text->removeFromParent();
    m_text = eng::ui::Text::create(m_current.text, "", static_cast<float>(m_current.fontSize));
    if (!m_text) return;
    m_text->setName("toast_text");
    m_text->setColor(m_current.color);
    m_text->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    loadBImg(m_current.bgType);

    const float height = m_text->getContentSize().height + 40;
    setContentSize(eng::Size(width, height));
    m_text->setPosition(eng::Vec2(width / 2, height / 2));
    addChild(m_text, kTextZOrder);

    setOpacity(255);
    stopActionByTag(kShowActionTag);
    eng::ui::Text* shown = m_text;
    eng::Action* show = eng::Sequence::create(eng::FadeIn::create(0.f), eng::DelayTime::create(2.f),
                                              eng::FadeOut::create(1.f), eng::CallFunc::create([this, shown] {
                                                  if (m_text == shown) {
                                                      m_text->removeFromParent();
                                                      m_text = nullptr;
                                                  }
                                                  showNext();
                                              }));
    show->setTag(kShowActionTag);
    runAction(show);

    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    m_basePosition.x = (win.width - width) / 2;
    setPosition(eng::Vec2(m_basePosition.x + m_current.offset.x, m_basePosition.y + m_current.offset.y));
}

std::string ToastUI::getShownText() const {
    return m_text ? m_text->getString() : std::string();
}

void ToastUI::resetForTest() {
    if (!g_toast) return;
    ToastUI* old = g_toast;
    g_toast = nullptr;
    old->stopAllActions();
    if (old->getParent()) old->removeFromParent();
    old->release();
}
