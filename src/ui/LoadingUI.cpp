/*
 * Keeps a table of timed locks and shows one shared indicator until all of them have run out. A
 * lock sets its time and opens the indicator, each frame's update counts the times down, and the
 * check that finds none left closes it. Closing also gives up the shared instance, so callers
 * should fetch it through GetInstance each time and not store the pointer.
 */
#include "ui/LoadingUI.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "ui/NodeHelper.h"

namespace {
LoadingUI* g_instance = nullptr;
}  // namespace

LoadingUI* LoadingUI::GetInstance() {
    if (!g_instance) {
        g_instance = eng::createRef<LoadingUI>();
        if (!g_instance) return nullptr;
        // This reference belongs to g_instance and is given back in close or resetForTest.
        g_instance->retain();
        g_instance->setTag(kTag);
        g_instance->setLocalZOrder(kZOrder);
    }
    return g_instance;
}

bool LoadingUI::hasInstance() {
    return g_instance != nullptr;
}

bool LoadingUI::init() {
    if (!eng::ui::Layout::init()) return false;
    setName("LoadingUI");
    initWithFile(kLayoutFile);  // a missing layout is logged; the lock still counts and closes
    setSwitchAnimType(kNone);
    eng::Node::setVisible(false);
    return true;
}

eng::Node* LoadingUI::icon() const {
    return NodeHelper::GetChildByNameRecursion(getRootWidget(), "flag_icon");
}

void LoadingUI::lock(const std::string& key, const std::string& text, int timeoutMs, eng::Node* anchor) {
    int& remaining = m_locks[key];
    // With 3000 ms left, another 5000 makes 8000; a new or expired key starts afresh at 5000.
    remaining = remaining > 0 ? remaining + timeoutMs : timeoutMs;
    if (timeoutMs <= 0) return;
    open();
    m_text = text;
    auto* title = NodeHelper::find<eng::ui::Text>(getRootWidget(), "Label_title");
    if (title) title->setString(text);
    eng::Node* flag = icon();
    if (anchor && flag && flag->getParent()) {
        // The spinner's origin comes level, in world space, with the anchor's origin raised by half
        // its height; the caption moves by the same amount.
        const float targetY =
            anchor->convertToWorldSpace(eng::Vec2(0, anchor->getContentSize().height / 2)).y;
        const float flagY = flag->convertToWorldSpace(eng::Vec2(0, 0)).y;
        const float dy = targetY - flagY;
        flag->setPositionY(flag->getPositionY() + dy);
        if (title) title->setPositionY(title->getPositionY() + dy);
    }
}

void LoadingUI::unlock(const std::string& key) {
    m_locks[key] = 0;
    checkState(0);
}

bool LoadingUI::checkState(int elapsedMs) {
    bool anyLeft = false;
    for (auto& [key, remaining] : m_locks) {
        // An expired key stays in the table, at zero or below, while another still has time.
        remaining -= elapsedMs;
        if (remaining > 0) anyLeft = true;
    }
    if (!m_locks.empty() && !anyLeft) {
        // The table is emptied before close, which may drop the last reference; no member is
        // touched afterwards.
        m_locks.clear();
        close();
        return true;
    }
    return !anyLeft;
}

void LoadingUI::open() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene && !scene->getChildByTag(kTag)) {
        // Leaving the old parent drops that parent's reference, so this one carries the indicator
        // over to the new scene.
        eng::RefPtr<LoadingUI> keep(this);
        if (getParent()) removeFromParentAndCleanup(false);
        scene->addChild(this, kZOrder, kTag);
        scheduleUpdate();
    }
    showOpenAnim();
    if (eng::Node* flag = icon()) {
        // The old spin is stopped first, so that repeated locks do not stack rotations.
        flag->stopAllActions();
        flag->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 360.f)));
    }
    stopActionByTag(kOpenActionTag);
}

void LoadingUI::close() {
    if (eng::Node* flag = icon()) flag->stopAllActions();
    unscheduleUpdate();
    if (getParent()) {
        eng::Action* remove = eng::RemoveSelf::create();
        remove->setTag(kOpenActionTag);
        runAction(remove);
    }
    // A new indicator may join the same scene before this one's removal has run.
    setTag(0);
    // Only the current instance gives up the reference, so a second close does not release it
    // twice.
    if (g_instance == this) {
        g_instance = nullptr;
        release();
    }
}

void LoadingUI::update(float dt) {
    checkState(static_cast<int>(dt * 1000.f));
}

int LoadingUI::getRemaining(const std::string& key) const {
    auto it = m_locks.find(key);
    return it == m_locks.end() ? 0 : it->second;
}

void LoadingUI::resetForTest() {
    if (!g_instance) return;
    LoadingUI* old = g_instance;
    g_instance = nullptr;
    // Detaches at once, without the removal action that close leaves to run later.
    old->unscheduleUpdate();
    if (old->getParent()) old->removeFromParent();
    old->release();
}
