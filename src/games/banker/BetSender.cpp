/*
 * Decides whether a board change is sent now or later, and keeps at most one delayed send on the
 * host node. The action tag is the handle for that send: request, pending and cancel all find it
 * by tag, so no other action on the host may share it.
 */
#include "games/banker/BetSender.h"

#include "core/GameConfig.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Node.h"

namespace banker {

SendTiming SendTiming::fromConfig() {
    GameConfig* cfg = GameConfig::getInstance();
    SendTiming t;
    t.syncWindow = cfg->getDoubleValue("bet_coin_sync_mac_time");
    t.delayLong = cfg->getDoubleValue("bet_coin_delay_sync_time");
    t.delayShort = cfg->getDoubleValue("bet_coin_delay_sync_time1");
    t.delayLongAbove = cfg->getDoubleValue("bet_coin_delay_sync_time_limit");
    return t;
}

BetSender::BetSender(eng::Node* host, int actionTag, SendTiming timing, std::function<bool()> send)
    : m_host(host), m_tag(actionTag), m_timing(timing), m_send(std::move(send)) {}

bool BetSender::windowPassed(time_t now) const {
    // With no send yet m_lastSend is 0, so the elapsed time is huge and the first request goes out
    // at once.
    double elapsed = std::difftime(now, m_lastSend);
    return m_timing.afterWindow ? elapsed > m_timing.syncWindow : elapsed >= m_timing.syncWindow;
}

double BetSender::delayFor(time_t now, time_t betEnd) const {
    if (windowPassed(now)) return 0;
    double remaining = std::difftime(betEnd, now);
    return remaining > m_timing.delayLongAbove ? m_timing.delayLong : m_timing.delayShort;
}

void BetSender::request(time_t now, time_t betEnd) {
    if (windowPassed(now)) {
        // A waiting send is dropped first, or the same board would go out twice.
        if (m_host) m_host->stopActionByTag(m_tag);
        sendNow(now);
        return;
    }
    double delay = delayFor(now, betEnd);
    if (!m_host) return;
    m_host->stopActionByTag(m_tag);
    auto* seq =
        eng::Sequence::create({eng::DelayTime::create(static_cast<float>(delay)),
                               eng::CallFunc::create([this] { sendNow(eng::Clock::wallSeconds()); })});
    seq->setTag(m_tag);
    m_host->runAction(seq);
}

bool BetSender::pending() const {
    return m_host && m_host->getActionByTag(m_tag) != nullptr;
}

void BetSender::cancel() {
    if (m_host) m_host->stopActionByTag(m_tag);
}

void BetSender::sendNow(time_t now) {
    // When nothing went out the window does not restart, so the next request can try at once.
    if (m_send && m_send()) m_lastSend = now;
}

}  // namespace banker
