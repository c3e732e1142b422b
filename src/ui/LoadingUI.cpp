#include "ui/LoadingUI.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"

namespace {
LoadingUI* g_instance = nullptr;
constexpr int kRemoveActionTag = 0;
}  // namespace

LoadingUI* LoadingUI::GetInstance() {
    if (!g_instance) {
        g_instance = eng::createRef<LoadingUI>();
        if (!g_instance) return nullptr;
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
    if (!Layer::init()) return false;
    setName("LoadingUI");
    m_icon = eng::Node::create();
    m_title = eng::ui::Text::create();
    if (!m_icon || !m_title) return false;
    m_icon->setName("flag_icon");
    m_title->setName("Label_title");
    addChild(m_icon);
    addChild(m_title);
    setVisible(false);
    return true;
}

void LoadingUI::lock(const std::string& key, const std::string& text, int timeoutMs, eng::Node* anchor) {
    int& remaining = m_locks[key];
    remaining = remaining > 0 ? remaining + timeoutMs : timeoutMs;
    if (timeoutMs <= 0) return;
    open();
    m_title->setString(text);
    if (anchor && anchor->getParent()) {
        // Bring the spinner level with the anchor's middle, the caption moving with it.
        eng::Vec2 target = anchor->getParent()->convertToWorldSpace(anchor->getPosition());
        target.y += anchor->getContentSize().height / 2;
        float dy = convertToNodeSpace(target).y - m_icon->getPositionY();
        m_icon->setPositionY(m_icon->getPositionY() + dy);
        m_title->setPositionY(m_title->getPositionY() + dy);
    }
}

void LoadingUI::unlock(const std::string& key) {
    m_locks[key] = 0;
    checkState(0);
}

bool LoadingUI::checkState(int elapsedMs) {
    bool anyLeft = false;
    for (auto& [key, remaining] : m_locks) {
        remaining -= elapsedMs;
        if (remaining > 0) anyLeft = true;
    }
    if (!m_locks.empty() && !anyLeft) {
        m_locks.clear();
        close();
        return true;
    }
    return !anyLeft;
}

void LoadingUI::open() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene && !scene->getChildByTag(kTag)) {
        if (getParent()) removeFromParent();
        scene->addChild(this, kZOrder, kTag);
        scheduleUpdate();
    }
    setVisible(true);
    m_icon->stopAllActions();
    m_icon->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 360.f)));
}

void LoadingUI::close() {
    m_icon->stopAllActions();
    unscheduleUpdate();
    if (getParent()) {
        eng::Action* remove = eng::RemoveSelf::create();
        remove->setTag(kRemoveActionTag);
        runAction(remove);
    }
    // A new indicator may join the same scene before this one's removal has run.
    setTag(0);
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

const std::string& LoadingUI::getText() const {
    return m_title->getString();
}

void LoadingUI::resetForTest() {
    if (!g_instance) return;
    LoadingUI* old = g_instance;
    g_instance = nullptr;
    old->unscheduleUpdate();
    if (old->getParent()) old->removeFromParent();
    old->release();
}
