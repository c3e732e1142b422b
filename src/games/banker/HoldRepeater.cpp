/*
 * Turns a button's touches into bets through callbacks. A touch starts a delayed action on the
 * button, which gives way to a repeating one, and both a release and a tick outside the betting
 * phase end the hold through finish. Whether a tick has placed anything decides what finish does,
 * so each new touch clears that flag.
 */
#include "games/banker/HoldRepeater.h"

#include <memory>

#include "engine/Actions.h"
#include "engine/ui/Widget.h"

namespace banker {

HoldRepeater::HoldRepeater(eng::ui::Widget* button, HoldTiming timing, HoldCallbacks callbacks,
                           HoldOptions options)
    : m_button(button), m_timing(timing), m_cb(std::move(callbacks)), m_options(std::move(options)) {}

HoldRepeater* HoldRepeater::attach(eng::ui::Widget* button, HoldTiming timing, HoldCallbacks callbacks,
                                   HoldOptions options) {
    if (!button) return nullptr;
    // The listener's captured copy keeps the repeater alive, so the returned raw pointer is good
    // only while the button keeps that listener.
    auto holder = std::shared_ptr<HoldRepeater>(
        new HoldRepeater(button, timing, std::move(callbacks), std::move(options)));
    HoldRepeater* raw = holder.get();
    button->addTouchEventListener([holder](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        const HoldOptions& cb = holder->m_options;
        switch (type) {
            case eng::ui::Widget::TouchEventType::BEGAN:
                if (cb.pressed) cb.pressed();
                holder->began();
                break;
            case eng::ui::Widget::TouchEventType::ENDED:
            // A cancelled touch counts as a release, so it can place the tap too.
            case eng::ui::Widget::TouchEventType::CANCELED:
                holder->released();
                if (cb.lifted) cb.lifted();
                break;
            case eng::ui::Widget::TouchEventType::MOVED:
                if (cb.moved) cb.moved();
                break;
        }
    });
    return raw;
}

void HoldRepeater::began() {
    m_placed = false;
    m_holding = true;
    m_button->stopActionByTag(m_timing.actionTag);
    auto* seq = eng::Sequence::create(
        {eng::DelayTime::create(m_timing.firstDelay), eng::CallFunc::create([this] { startRepeat(); })});
    seq->setTag(m_timing.actionTag);
    m_button->runAction(seq);
}

// The first tick comes one interval after the first delay: with 0.5 and 0.08 seconds, at about
// 0.58, so a release at 0.55 is still a plain tap.
void HoldRepeater::startRepeat() {
    m_button->stopActionByTag(m_timing.actionTag);
    auto* rep = eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(m_timing.interval), eng::CallFunc::create([this] { tick(); })}));
    rep->setTag(m_timing.actionTag);
    m_button->runAction(rep);
}

void HoldRepeater::tick() {
    if (!isActive()) {
        finish(false);
        return;
    }
    if (m_cb.place && m_cb.place()) {
        m_placed = true;
        if (m_cb.sound) m_cb.sound();
    } else {
        // The hold stays open after a refusal, so the release still refreshes the board, or tries
        // one tap if nothing was placed.
        m_button->stopActionByTag(m_timing.actionTag);
    }
}

void HoldRepeater::released() {
    finish(isActive());
}

bool HoldRepeater::isActive() const {
    return !m_cb.active || m_cb.active();
}

void HoldRepeater::finish(bool mayTap) {
    if (!m_holding) return;
    m_holding = false;
    m_button->stopActionByTag(m_timing.actionTag);
    // With tapOnEveryRelease, a release during betting taps instead of calling afterHold.
    if (m_placed && !(m_options.tapOnEveryRelease && mayTap)) {
        if (m_cb.afterHold) m_cb.afterHold();
    } else if (mayTap) {
        if (m_cb.place) m_cb.place();
        if (m_cb.sound) m_cb.sound();
    }
}

}  // namespace banker
