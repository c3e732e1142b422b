/*
 * Rolls a digit by showing the next text of a queue at each step. onGenerate supplies the label,
 * setNum and its siblings fill the queues, and the owner's timer calls the matching changePic
 * until its queue is empty. onRemove clears the node and puts it back in the pool for create.
 */
#include "fishing/play/AndroidGetGoldAction.h"

#include "engine/Actions.h"
#include "engine/Label.h"
#include "fishing/state/Pool.h"

std::string int2str(int n) {
    return std::to_string(n);
}

AndroidGetGoldAction* AndroidGetGoldAction::create() {
    Pool* pool = Pool::getInstance();
    if (pool->hasObject(kPoolKey)) {
        if (auto* digit = dynamic_cast<AndroidGetGoldAction*>(pool->getFromPool(kPoolKey))) {
            digit->reuse();
            return digit;
        }
    }
    return eng::createRef<AndroidGetGoldAction>();
}

void AndroidGetGoldAction::onGenerate(std::function<void()> callback) {
    m_callback = std::move(callback);
    if (m_label) m_label->removeFromParent();
    // The map starts at '0', and ':' follows '9' in ASCII, so the separator is the eleventh cell.
    m_label = eng::Label::createWithCharMap("res/UI/labanum1.png", 28, 46, '0');
    m_label->setString("0");
    m_label->setContentSize({28, 46});
    m_label->setAnchorPoint({0.5f, 0.5f});
    addChild(m_label, 3);
}

void AndroidGetGoldAction::fill(std::deque<std::string>& queue, int n) {
    if (n < 0) n = 0;
    // For n = 3, i runs from 0 to 22: 23 digits with separators, then "3", 47 texts in all. The
    // last rolled digit is 2, so the roll runs straight on into 3.
    for (int i = 0; i <= n + kRollLength - 1; ++i) {
        queue.push_back(int2str(i % 10));
        queue.push_back(":");
    }
    queue.push_back(int2str(n));
}

void AndroidGetGoldAction::step(int place, const char* key) {
    std::deque<std::string>& queue = m_queues[place];
    if (!queue.empty()) {
        if (m_label) m_label->setString(queue.front());
        queue.pop_front();
        return;
    }
    // The key must be the one the owner scheduled this step under, or the timer goes on.
    unschedule(key);
    if (place == 2 && m_callback && m_label) {
        std::function<void()> callback = m_callback;
        m_label->runAction(
            eng::Sequence::create(eng::DelayTime::create(1.5f), eng::CallFunc::create(callback)));
    }
}

void AndroidGetGoldAction::onRemove() {
    m_callback = nullptr;
    if (m_label) {
        m_label->removeFromParent();
        m_label = nullptr;
    }
    for (auto& queue : m_queues) queue.clear();
    // Holds the node alive between leaving its parent and entering the pool.
    eng::RefPtr<AndroidGetGoldAction> keep(this);
    removeFromParent();
    Pool::getInstance()->putInPool(this, kPoolKey);
    unuse();
}

void AndroidGetGoldAction::unuse() {
    setVisible(false);
    stopAllActions();
    unscheduleAllCallbacks();
}

void AndroidGetGoldAction::reuse() {
    setVisible(true);
}

const std::string& AndroidGetGoldAction::shownText() const {
    static const std::string kNone;
    return m_label ? m_label->getString() : kNone;
}
