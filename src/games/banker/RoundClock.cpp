/*
 * Answers the room's timing and round-id questions from plain values and reads no clock itself:
 * the caller passes now, and the answers follow from the stored bet end. setCountdown has to run
 * first, because the bet end starts at 0 and would count as long past.
 */
#include "games/banker/RoundClock.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace banker {

void RoundClock::setCountdown(time_t now, int countdown, long elapsed) {
    long left = std::max<long>(static_cast<long>(countdown) - elapsed, 0);
    m_betEnd = now + left;
}

// With 55 seconds left and a window of 40 the room waits 15; with 40 or fewer it opens at once.
// The end itself already counts as passed and gives -1.
double RoundClock::openDelay(time_t now) const {
    double remaining = std::difftime(m_betEnd, now);
    if (remaining <= 0) return -1;
    if (remaining <= m_config.openWindow) return 0;
    return remaining - m_config.openWindow;
}

int RoundClock::shownSecond(time_t now) const {
    int s = static_cast<int>(std::difftime(m_betEnd, now));
    return s - m_config.closeLead > 0 ? s - m_config.closeLead : 0;
}

bool RoundClock::closesAt(time_t now) const {
    int s = static_cast<int>(std::difftime(m_betEnd, now));
    return s - m_config.closeLead <= 0;
}

uint8_t RoundClock::secondsLeftByte(time_t now) const {
    // The step through long long keeps the cut defined for values outside 0 to 255: 300 becomes 44
    // and -1 becomes 255.
    return static_cast<uint8_t>(static_cast<long long>(std::difftime(m_betEnd, now)));
}

RoundCheck checkBetRound(uint32_t message, uint32_t current) {
    if (message == current) return RoundCheck::Apply;
    if (message == nextRound(current)) return RoundCheck::Ignore;
    return RoundCheck::Error;
}

RoundCheck checkRoundEnd(uint32_t message, uint32_t current, bool waiting) {
    if (message == current) return RoundCheck::Apply;
    // The first test is there for the wrap: after 0xFFFFFFFF comes 0, which the plain comparison
    // would take for an earlier round.
    const bool later = message == nextRound(current) || message > current;
    if (!later) return RoundCheck::Ignore;
    return waiting ? RoundCheck::Apply : RoundCheck::Error;
}

int AutoBet::roundsOfChoice(int choice) {
    switch (choice) {
        case 1:
            return 5;
        case 2:
            return 10;
        case 3:
            return 50;
        default:
            return 0;
    }
}

int AutoBet::leftAfterChoice(int choice) {
    int r = roundsOfChoice(choice);
    return r < 2 ? 0 : r - 1;
}

bool AutoBet::startBetting(bool playerIsBanker) {
    if (m_left > 0) m_left = playerIsBanker ? 0 : m_left - 1;
    return m_left > 0;
}

int countUpSeconds(long long from, long long to) {
    // |to - from| in unsigned arithmetic so that no difference overflows.
    unsigned long long d = to >= from
                               ? static_cast<unsigned long long>(to) - static_cast<unsigned long long>(from)
                               : static_cast<unsigned long long>(from) - static_cast<unsigned long long>(to);
    if (d == 0) return 0;
    if (d > static_cast<unsigned long long>(std::numeric_limits<int32_t>::max()) || d > 1000000) return 3;
    if (d <= 10000) return 1;
    // A change of 500000 gives 1.5 here and is cut to 1 second.
    double seconds = std::min(1.0 + static_cast<double>(d) * 0.000001, 3.0);
    return static_cast<int>(seconds);
}

}  // namespace banker
