/*
 * Helpers shared by the fishing panels, and the controllers of the side menu, help, exit question,
 * message box and settings. A controller looks up its widgets by name below the root it is given,
 * and its touch handlers either show, hide or scroll its own nodes or report to a listener.
 * Missing widgets stay null and are skipped, so an incomplete layout loses functions without
 * stopping the rest. The handlers capture the controller, which must therefore live as long as its
 * widgets can be touched.
 */
#include "fishing/ui/UiPanels.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "core/GameText.h"
#include "core/Log.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "ui/NodeHelper.h"

namespace fishing_ui {

// In portrait the centre lies at (-height / 2, width / 2): a 720 x 1280 window gives (-640, 360),
// a 1280 x 720 one gives (640, 360).
void centre(eng::Node* node) {
    if (!node) return;
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    node->setAnchorPoint({0.5f, 0.5f});
    if (win.width >= win.height) {
        node->setPosition({win.width / 2, win.height / 2});
    } else {
        node->setPosition({-win.height / 2, win.width / 2});
    }
}

// Null both when no node has the name and when the node found is not a widget, so callers check
// the result.
eng::ui::Widget* findWidget(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    return dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(root, name));
}

void warnOnce(const std::string& text) {
    static std::set<std::string> logged;
    // The set remembers what was logged and stops at 256 different texts. After that even new
    // warnings are dropped, which bounds both memory and log.
    if (logged.size() < 256 && logged.insert(text).second) Log::log(Log::kWarn, "fishing: %s", text.c_str());
}

// The whole text must be a number: "7" gives 7, while "7a", an empty text and "99999999999" give
// -1. Negative numbers pass through, so "-3" gives -3 and callers must check the range themselves.
int parseIndex(const std::string& text) {
    if (text.empty()) return -1;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The int limits matter where long is wider than int; there a value can fit the long and still
    // not the result.
    if (errno == ERANGE || end == text.c_str() || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return -1;
    return static_cast<int>(value);
}

void setShown(eng::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

eng::Sprite* frameSprite(const std::string& frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    // An unknown frame gives an empty sprite in place of null, so callers can position it and add
    // it as usual.
    return sprite ? sprite : eng::Sprite::create();
}

const char* text(const char* key) {
    return GameText::getInstance()->getText(key);
}

// The handler is moved into the widget's listener and runs for the end of a touch alone, not for
// its start, moves or cancellation.
void onTouchEnded(eng::ui::Widget* widget, std::function<void()> handler) {
    if (!widget) return;
    widget->addTouchEventListener(
        [handler = std::move(handler)](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) handler();
        });
}

void PanelDimmer::enter(eng::Node* layer) {
    layer->setColor(eng::Color3B(0, 0, 0));
    layer->setOpacity(160);
    // The colour is applied on each call, but the listener is added once; a second one would be
    // lost to stopListening, which knows a single handle.
    if (m_listener != eng::kNoListener) return;
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(m_modal);
    // Returning true claims the touch. Without that a swallowing listener would not keep it from
    // the nodes below.
    listener->onTouchBegan = [](eng::Touch*, eng::EventTouch*) { return true; };
    m_listener = eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, layer);
}

void PanelDimmer::stopListening() {
    if (m_listener == eng::kNoListener) return;
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
    // Resetting the handle lets a later enter add a listener again.
    m_listener = eng::kNoListener;
}

}  // namespace fishing_ui

using fishing_ui::findWidget;
using TouchType = eng::ui::Widget::TouchEventType;

using fishing_ui::setShown;

// ---- Side menu ----

UiSideMenu::UiSideMenu(eng::Node* root, UiSideMenuListener* listener) : m_listener(listener), m_root(root) {
    // Read once here; show and hide place the menu by this size and do not follow a later change.
    m_winSize = eng::Director::getInstance()->getWinSize();
    if (!m_root) return;
    m_btnClose = findWidget(m_root, "btn_close");
    m_btnOpen = findWidget(m_root, "btn_open");
    m_btnExit = findWidget(m_root, "btn_exit");
    m_btnDaoju = findWidget(m_root, "btn_daoju");
    m_btnSetup = findWidget(m_root, "btn_setup");
    fishing_ui::onTouchEnded(m_btnOpen, [this] { onOpen(); });
    fishing_ui::onTouchEnded(m_btnClose, [this] { onClose(); });
    fishing_ui::onTouchEnded(m_btnExit, [this] { onExit(); });
    fishing_ui::onTouchEnded(m_btnSetup, [this] { onSetup(); });
    fishing_ui::onTouchEnded(m_btnDaoju, [this] { onDaoju(); });
    // The menu starts open, in step with the show call below, so the close button is the visible
    // one.
    setShown(m_btnClose, true);
    setShown(m_btnOpen, false);
    for (eng::Node* mirrored : {static_cast<eng::Node*>(m_btnOpen), static_cast<eng::Node*>(m_btnClose)}) {
        if (!mirrored) continue;
        mirrored->setPositionX(15);
        mirrored->setScaleX(-1);
    }
    for (eng::Node* entry : {m_btnExit, m_btnDaoju, m_btnSetup}) {
        if (entry) entry->setPositionX(68);
    }
    show();
    onSchedule();
    m_root->setVisible(true);
}

UiSideMenu::~UiSideMenu() {
    // The timer's callback captures this controller and must not outlive it.
    eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

// The open and closed places lie 72 units apart. In a 1280 x 720 window the root's x is 1325 when
// open and 1253 when closed; in portrait it is -45 and 27.
void UiSideMenu::show() {
    m_open = true;
    if (!m_root) return;
    const eng::Size& w = m_winSize;
    if (w.width >= w.height) {
        m_root->setPosition({w.width + 45, w.height / 2});
    } else {
        m_root->setPosition({-45, w.width / 2});
    }
}

void UiSideMenu::hide() {
    m_open = false;
    if (!m_root) return;
    const eng::Size& w = m_winSize;
    if (w.width >= w.height) {
        m_root->setPosition({w.width - 27, w.height / 2});
    } else {
        m_root->setPosition({27, w.width / 2});
    }
}

// Starts no timer, so a menu opened by hand is not closed automatically.
void UiSideMenu::onOpen() {
    show();
    setShown(m_btnOpen, false);
    setShown(m_btnClose, true);
}

void UiSideMenu::onClose() {
    onAutoClose();
}

void UiSideMenu::onAutoClose() {
    hide();
    setShown(m_btnClose, false);
    setShown(m_btnOpen, true);
    // Closing by hand also comes through here and cancels a pending timer. After an automatic
    // close this stops the timer from firing every 5 s.
    if (m_autoClose) eng::Director::getInstance()->getScheduler()->unschedule(kAutoCloseKey, this);
}

void UiSideMenu::onSchedule() {
    if (!m_autoClose) return;
    eng::Director::getInstance()->getScheduler()->schedule([this](float) { onAutoClose(); }, this, 5.f, false,
                                                           kAutoCloseKey);
}

// The three entries work alike: the listener opens its panel first, then the menu closes. Without
// a listener the menu stays as it is.
void UiSideMenu::onDaoju() {
    if (!m_listener) return;
    m_listener->showDaoju();
    onClose();
}

void UiSideMenu::onExit() {
    if (!m_listener) return;
    m_listener->showExit();
    onClose();
}

void UiSideMenu::onSetup() {
    if (!m_listener) return;
    // The setup button leads to the help panel.
    m_listener->showHelp();
    onClose();
}

void UiSideMenu::showUi(bool show) {
    // Changes the visibility alone; the open state, the position and the timer stay as they were.
    setShown(m_root, show);
}

// ---- Help ----

UiHelp::UiHelp(eng::Node* root) : m_root(root) {
    if (!m_root) return;
    m_root->setVisible(false);
    fishing_ui::centre(m_root);
    m_page = dynamic_cast<eng::ui::PageView*>(findWidget(m_root, "page"));
    m_left = findWidget(m_root, "Button_Left");
    m_right = findWidget(m_root, "Button_Right");
    m_close = findWidget(m_root, "Button_Close");
    for (eng::ui::Widget* button : {m_left, m_right, m_close}) {
        if (button) button->addTouchEventListener([this](eng::Ref* s, TouchType t) { onTouch(s, t); });
    }
}

void UiHelp::showUi(bool show) {
    setShown(m_root, show);
}

void UiHelp::onTouch(eng::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    if (sender == m_close) {
        showUi(false);
        return;
    }
    if (!m_page) return;
    // Signed, so that stepping left from page 0 gives -1 and is caught by the range check below.
    const ssize_t pages = static_cast<ssize_t>(m_page->getPages().size());
    ssize_t target = m_page->getCurrentPageIndex();
    if (sender == m_left) {
        target -= 1;
    } else if (sender == m_right) {
        target += 1;
    } else {
        return;
    }
    // There is no wrap-around: with 4 pages, a step right from index 3 gives 4 and is ignored.
    if (target < 0 || target >= pages) return;
    m_page->scrollToPage(target);
}

// ---- Exit confirmation ----

UiExit::UiExit(eng::Node* root, UiExitListener* listener) : m_root(root), m_listener(listener) {
    if (!m_root) return;
    m_root->setVisible(false);
    fishing_ui::centre(m_root);
    m_sure = findWidget(m_root, "Button_Sure");
    m_cancel = findWidget(m_root, "Button_Cancel");
    for (eng::ui::Widget* button : {m_sure, m_cancel}) {
        if (button) button->addTouchEventListener([this](eng::Ref* s, TouchType t) { onTouch(s, t); });
    }
}

void UiExit::showUi(bool show) {
    setShown(m_root, show);
}

void UiExit::onTouch(eng::Ref* sender, TouchType type) {
    showUi(false);
    // Leaving needs the end of a touch on the sure button; cancel has no effect beyond hiding the
    // panel.
    if (type == TouchType::ENDED && sender == m_sure && m_listener) m_listener->onExitGame();
}

// ---- Message box ----

UiTip::UiTip(eng::Node* root) : m_root(root) {
    if (!m_root) return;
    m_root->setVisible(false);
    fishing_ui::centre(m_root);
    eng::Node* tip = findWidget(m_root, "tip");
    if (!tip) return;
    m_text = dynamic_cast<eng::ui::Text*>(findWidget(tip, "text"));
    m_buy = findWidget(tip, "btn_buy");
    m_sure = findWidget(tip, "btn_sure");
    m_close = findWidget(tip, "btn_close");
    for (eng::ui::Widget* button : {m_buy, m_sure, m_close}) {
        if (button) button->addTouchEventListener([this](eng::Ref* s, TouchType t) { onTouch(s, t); });
    }
}

void UiTip::showUi(bool show, const char* text, int style, std::function<void()> action) {
    // A null text leaves the box untouched, even when show is false.
    if (!text) return;
    // Style 1 offers the buy button and style 0 the sure button; any other style shows neither.
    setShown(m_buy, style == 1);
    setShown(m_sure, style == 0);
    // Replaces the action of the previous message, which is then never run.
    m_action = std::move(action);
    if (m_text) {
        m_text->setString(text);
        m_text->setColor(eng::Color3B(255, 240, 0));
        m_text->setTextColor(eng::Color4B(255, 240, 0, 255));
    }
    setShown(m_root, show);
}

void UiTip::onTouch(eng::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    if (sender != m_buy && sender != m_sure && sender != m_close) return;
    // Buy and sure run the same action, while close drops it.
    if (sender != m_close && m_action) {
        // Moved into a local first, so the function being run stays alive even if it sets a new
        // action through showUi.
        std::function<void()> action = std::move(m_action);
        action();
    }
    m_action = nullptr;
    setShown(m_root, false);
}

bool UiTip::isShown() const {
    // A box without a root counts as hidden.
    return m_root && m_root->isVisible();
}

std::string UiTip::getText() const {
    return m_text ? m_text->getString() : std::string();
}

// ---- Settings ----

void UiSetup::showSetup() {
    // Without a root this does nothing.
    setShown(m_root, true);
}
