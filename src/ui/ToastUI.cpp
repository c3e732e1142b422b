/*
 * Queues text messages and shows them one after another on a single layer. addMsg filters and
 * queues a message, then calls showNext unless an action tagged kShowActionTag is present, so that
 * action doubles as the busy flag. showNext takes the front message, decodes it into a fresh
 * RichTextUI, fits the frame around it and runs a timed sequence whose last step calls showNext
 * again, which drains the queue.
 */
#include "ui/ToastUI.h"

#include <algorithm>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/TextureCache.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
ToastUI* g_toast = nullptr;
}  // namespace

ToastUI* ToastUI::getInstance() {
    if (!g_toast) {
        g_toast = eng::createRef<ToastUI>();
        if (!g_toast) return nullptr;
        g_toast->retain();  // kept for the whole run
        g_toast->attach();
        g_toast->setSwitchAnimType(kNone);
        g_toast->open();
    }
    // Repeated on each call, so a layer made before the notification node existed, or left under
    // an earlier one, moves to the current node.
    g_toast->attach();
    return g_toast;
}

bool ToastUI::init() {
    if (!eng::ui::Layout::init()) return false;
    setName("ToastUI");
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    // The frame is 60 high, so half the window height minus 30 centres it: for a height of 640 it
    // spans 290 to 350. The anchor is the lower left corner, so taller toasts grow upwards.
    m_basePosition = eng::Vec2(20, win.height / 2 - 30);
    setBackGroundImageScale9Enabled(true);
    setBackGroundImage(kDefaultBackground);
    m_background = kDefaultBackground;
    setContentSize(eng::Size(win.width - 40, 60));
    setAnchorPoint(eng::Vec2(0, 0));
    // addMsg takes a non-zero opacity to mean that a toast is on screen.
    setOpacity(0);
    setCascadeOpacityEnabled(true);
    setClippingEnabled(false);
    return true;
}

void ToastUI::attach() {
    eng::Node* top = eng::Director::getInstance()->getNotificationNode();
    if (!top || getParent() == top) return;
    // Leaving the old parent drops its reference; this one covers the gap until the new parent
    // holds the layer.
    eng::RefPtr<ToastUI> keep(this);
    if (getParent()) removeFromParentAndCleanup(false);
    top->addChild(this);
    if (!isRunning()) onEnter();
}

void ToastUI::addMsg(const char* text, const eng::Vec2& offset, int fontSize, const eng::Color3B& color) {
    if (!text || !*text) return;
    // The background type is fixed at queueing time, so a later setImgType leaves waiting messages
    // alone.
    Msg msg{text, offset, fontSize, color, m_imgType};
    if (!m_queue.empty()) {
        // Just the newest waiting message is compared, so A, B, A are all accepted.
        if (m_queue.back() == msg) return;
    } else if (getOpacity() != 0 && m_current == msg) {
        return;
    }
    m_queue.push_back(std::move(msg));
    const int max = GameConfig::getInstance()->getIntValue("max_toast_num", 0);
    // The cap covers waiting messages, not the one shown. With a cap of 3, a fourth pushes out the
    // oldest; with 0, the new message itself goes at once.
    if (static_cast<int>(m_queue.size()) > max || max == -1) m_queue.pop_front();
    if (!getActionByTag(kShowActionTag)) showNext();
}

void ToastUI::addMsgByGameText(const char* key) {
    addMsg(GameText::getInstance()->getText(key), eng::Vec2(0, 0), 42, eng::Color3B::WHITE);
}

void ToastUI::updateCapinsets(const eng::Rect& insets) {
    setBackGroundImageCapInsets(insets);
}

void ToastUI::loadBImg(int type) {
    const char* picture = type == 0 ? kDefaultBackground : type == 1 ? kThreeCardsBackground : nullptr;
    if (!picture || m_background == picture) return;
    m_background = picture;
    if (eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(picture)) {
        m_backgroundSize = texture->getContentSize();
        // A 1 by 1 centre is the part that stretches, so the corners keep their shape: an 80 by 40
        // picture gives (40, 20, 1, 1).
        setBackGroundImageCapInsets(eng::Rect(m_backgroundSize.width / 2, m_backgroundSize.height / 2, 1, 1));
        setBackGroundImage(picture);
    }
}

void ToastUI::updateAlignment(RichTextUI* view, int type) {
    if (!view || type != 1) return;
    // Narrowing the view to its widest line makes the centred view centre the text too. This needs
    // a finished formatText, and the lines are not wrapped again.
    view->setContentSize(eng::Size(view->getRealitySize().width, view->getContentSize().height));
}

void ToastUI::showNext() {
    if (m_queue.empty()) return;
    const float width = getContentSize().width;
    m_current = m_queue.front();
    m_queue.pop_front();

    if (m_view) m_view->removeFromParent();
    m_view = RichTextUI::create();
    if (!m_view) return;
    m_view->setName("toast_text");
    // Leaves 20 free on each side. The height is provisional, as fitting replaces it with that of
    // the text.
    m_view->setContentSize(eng::Size(width - 40, 1000));
    m_view->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_view->setLineLimit(10);
    m_view->setFitHeight(true);
    m_view->setCascadeOpacityEnabled(true);
    eng::Color3B color = m_current.color;
    int tag = 0;
    NodeHelper::getInstance()->DecodeRichText(m_view, m_current.text.c_str(), color, m_current.fontSize, tag,
                                              false, 0.6f);
    // Formatted now instead of on the next draw, because the frame below is sized from the result.
    m_view->formatText();
    loadBImg(m_current.bgType);
    updateAlignment(m_view, m_current.bgType);

    const eng::Size size(std::max(m_backgroundSize.width, width),
                         std::max(m_backgroundSize.height, m_view->getContentSize().height + 40));
    m_view->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    addChild(m_view, kTextZOrder);
    setContentSize(size);

    setOpacity(255);
    // A sequence still running would otherwise fade out the new toast.
    stopActionByTag(kShowActionTag);
    RichTextUI* shown = m_view;
    eng::Action* show = eng::Sequence::create(eng::FadeIn::create(0.f), eng::DelayTime::create(2.f),
                                              eng::FadeOut::create(1.f), eng::CallFunc::create([this, shown] {
                                                  // m_view is a bare pointer that showNext may have
                                                  // replaced, so the callback clears it just when it
                                                  // is still its own view.
                                                  if (m_view == shown) {
                                                      m_view->removeFromParent();
                                                      m_view = nullptr;
                                                  }
                                                  showNext();
                                              }));
    show->setTag(kShowActionTag);
    runAction(show);

    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    // Centres the current frame width: 920 in a window of 960 gives x = 20. The message's offset
    // is added below without being stored, so it does not shift the next toast.
    m_basePosition.x = (win.width - size.width) / 2;
    setPosition(eng::Vec2(m_basePosition.x + m_current.offset.x, m_basePosition.y + m_current.offset.y));
}

std::string ToastUI::getShownText() const {
    // m_current keeps the last message after it has faded, so the view decides whether anything is
    // shown.
    return m_view ? m_current.text : std::string();
}

void ToastUI::resetForTest() {
    if (!g_toast) return;
    ToastUI* old = g_toast;
    g_toast = nullptr;
    // The show sequence captures the layer, so it is stopped before the last references are
    // dropped.
    old->stopAllActions();
    if (old->getParent()) old->removeFromParent();
    old->release();
}
