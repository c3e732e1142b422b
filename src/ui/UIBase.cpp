/*
 * Moves a dialog between hidden and shown and tells its listeners at each step. open and close
 * first announce the request, then start a tagged action whose final callback sends the end event,
 * so anything that must wait for the motion belongs in a listener. The tags let a new transition
 * stop the one still running. initWithFile supplies the widget tree and can be called again to
 * swap it.
 */
#include "ui/UIBase.h"

#include "core/Log.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "ui/ActionHelper.h"
#include "ui/NodeHelper.h"
#include "ui/UiLink.h"

UIBase::UIBase() {
    // The positions are worked out before a layout gives the dialog its size, and initWithFile
    // leaves them as they are; the setters change them.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float halfHeight = getContentSize().height / 2;
    m_destPos = eng::Vec2(win.width / 2, win.height / 2);
    m_beginPos = eng::Vec2(win.width / 2, win.height + halfHeight);
    m_endPos = eng::Vec2(win.width / 2, halfHeight);
    // The base call hides the node without an event. showOpenAnim needs this state, as it returns
    // at once on a visible dialog.
    eng::Node::setVisible(false);
}

UIBase::~UIBase() {
    const UiLink& link = UiLink::get();
    // Calling an empty std::function throws, so an uninstalled hook is tested first.
    if (link.deleteAllObserverByTarget) link.deleteAllObserverByTarget(this);
}

bool UIBase::initWithFile(const char* path) {
    eng::ui::Widget* root = NodeHelper::CreateWidgetFromFile(path);
    const bool loaded = root != nullptr;
    if (!root) {
        Log::log(Log::kError, "[UIBase] layout %s cannot be loaded", path ? path : "(null)");
        root = eng::ui::Layout::create();
        if (!root) return false;
    }
    root->setTag(kRootWidgetTag);
    setContentSize(root->getContentSize());
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    if (m_root) removeChild(m_root);
    addChild(root);
    m_root = root;
    if (auto* button =
            dynamic_cast<eng::ui::Button*>(NodeHelper::GetChildByNameRecursion(root, "Button_close"))) {
        button->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) close();
        });
    }
    return loaded;
}

void UIBase::addEventCallback(std::function<void(Event)> callback) {
    // An empty function is dropped here, since notify calls each entry without testing it.
    if (callback) m_listeners.push_back(std::move(callback));
}

void UIBase::notify(Event event) {
    // A copy: a listener may add listeners.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) listener(event);
}

void UIBase::setVisible(bool visible) {
    eng::Node::setVisible(visible);
    notify(visible ? kShown : kHidden);
}

void UIBase::open() {
    notify(kOpenRequested);
    showOpenAnim();
}

void UIBase::close() {
    notify(kCloseRequested);
    showCloseAnim();
}

void UIBase::showOpenAnim() {
    // A dialog still in its closing motion counts as visible too, so that motion goes on.
    if (isVisible()) return;
    setVisible(true);
    stopActionByTag(kOpenActionTag);
    stopActionByTag(kCloseActionTag);
    int kind = ActionHelper::kNoneOpen;
    switch (m_switchAnimType) {
        case kSlide:
            setPosition(m_beginPos);
            kind = ActionHelper::kMoveIn;
            break;
        case kScale:
            setScale(0.f);
            setPosition(m_destPos);
            kind = ActionHelper::kScaleIn;
            break;
        default:
            setPosition(m_destPos);
            break;
    }
    eng::Action* action =
        ActionHelper::CreateAction(kind, m_destPos, eng::CallFunc::create([this] { notify(kOpened); }));
    action->setTag(kOpenActionTag);
    runAction(action);
}

void UIBase::showCloseAnim() {
    stopActionByTag(kOpenActionTag);
    stopActionByTag(kCloseActionTag);
    int kind = ActionHelper::kNoneClose;
    if (m_switchAnimType == kScale) {
        // Shrinking starts from full size even when the opening was cut short.
        setScale(1.f);
        kind = ActionHelper::kScaleOut;
    } else if (m_switchAnimType == kSlide) {
        kind = ActionHelper::kMoveOut;
    }
    eng::Action* action = ActionHelper::CreateAction(kind, m_endPos, eng::CallFunc::create([this] {
                                                         // Hiding comes first, so listeners hear kHidden
                                                         // before kClosed.
                                                         setVisible(false);
                                                         notify(kClosed);
                                                     }));
    action->setTag(kCloseActionTag);
    runAction(action);
}

void UIBase::autoClose(float seconds) {
    stopActionByTag(kAutoCloseActionTag);
    eng::Action* action =
        eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create([this] { close(); }));
    action->setTag(kAutoCloseActionTag);
    runAction(action);
}
