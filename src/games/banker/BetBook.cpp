/*
 * Holds the betting board as plain per-area numbers and decides what a tap or a repeat may place.
 * Both addBet and repeatLast first weigh the cost against the shown coins and then go through
 * setBet, the one place that applies the area cap, the limit and the banker's refusal. The shown
 * coins are not reduced here, so the room has to keep them current through setShown.
 */
#include "games/banker/BetBook.h"

#include <algorithm>

namespace banker {

// A negative area count becomes 0. The other two vectors take their size from m_own, which works
// because it is declared before them.
BetBook::BetBook(BetBookConfig config)
    : m_config(config),
      m_own(static_cast<size_t>(std::max(config.areas, 0)), 0),
      m_room(m_own.size(), 0),
      m_last(m_own.size(), 0) {
    // Written back so that validArea and the loops agree with the real vector sizes.
    m_config.areas = static_cast<int>(m_own.size());
}

BetBook::SetOutcome BetBook::setBet(int area, long long value, long long limit) {
    if (!validArea(area)) return SetOutcome::RefusedBanker;
    // Zero still passes for a banker, so an area can be emptied.
    if (value > 0 && m_banker) return SetOutcome::RefusedBanker;
    SetOutcome outcome = SetOutcome::Kept;
    if (m_config.areaCap > 0 && value > m_config.areaCap) value = m_config.areaCap;
    // Limit in coins; values in units of costPerUnit.
    long long maxUnits = limit < 0 ? 0 : limit / m_costPerUnit;
    // With a limit of 1000 coins and 300 coins per unit, maxUnits is 3, so a value of 5 is stored
    // as 3. The area cap above lowers the value without changing the outcome.
    if (value > maxUnits) {
        outcome = SetOutcome::CappedAtLimit;
        value = maxUnits;
    }
    m_own[area] = value;
    return outcome;
}

BetBook::AddOutcome BetBook::addBet(int area, long long amount, bool canBet, long long limit) {
    if (!canBet) return AddOutcome::BelowMinimum;
    if (amount * m_costPerUnit > m_shown) return AddOutcome::NeedsRecharge;
    if (!validArea(area)) return AddOutcome::Refused;
    long long before = m_own[area];
    SetOutcome set = setBet(area, before + amount, limit);
    if (set == SetOutcome::RefusedBanker) return m_config.addReportsSetResult ? AddOutcome::Refused : AddOutcome::Placed;
    if (set == SetOutcome::CappedAtLimit) {
        // Rooms that report the set's result fail a tap that placed nothing more.
        if (m_config.addReportsSetResult) return AddOutcome::Refused;
        return AddOutcome::PlacedAtLimit;
    }
    return AddOutcome::Placed;
}

void BetBook::clearBets() { std::fill(m_own.begin(), m_own.end(), 0); }

long long BetBook::total() const {
    if (m_banker && m_config.totalZeroWhenBanker) return 0;
    if (m_config.total32) {
        // Unsigned addition wraps without undefined behaviour, and the sum is then read as signed:
        // 2147483647 plus 1 gives -2147483648.
        uint32_t sum = 0;
        for (long long v : m_own) sum += static_cast<uint32_t>(v);
        return static_cast<int32_t>(sum);
    }
    long long sum = 0;
    for (long long v : m_own) sum += v;
    return sum;
}

bool BetBook::hasBetThisRound() const {
    return std::any_of(m_own.begin(), m_own.end(), [](long long v) { return v != 0; });
}

std::vector<std::pair<int, long long>> BetBook::positiveBets() const {
    std::vector<std::pair<int, long long>> out;
    for (int i = 0; i < m_config.areas; ++i)
        if (m_own[i] > 0) out.emplace_back(i, m_own[i]);
    return out;
}

void BetBook::setRoomTotal(int area, long long value) {
    if (validArea(area)) m_room[area] = value;
}

void BetBook::clearRoomTotals() { std::fill(m_room.begin(), m_room.end(), 0); }

void BetBook::setLast(int area, long long value) {
    if (validArea(area)) m_last[area] = value;
}

bool BetBook::hasLastBets() const {
    return std::any_of(m_last.begin(), m_last.end(), [](long long v) { return v != 0; });
}

long long BetBook::lastSum() const {
    if (m_config.total32) {
        uint32_t sum = 0;
        for (long long v : m_last) sum += static_cast<uint32_t>(v);
        return static_cast<int32_t>(sum);
    }
    long long sum = 0;
    for (long long v : m_last) sum += v;
    return sum;
}

bool BetBook::saveLastFromOwn() {
    // A round without bets keeps the older last bets, so they can still be repeated.
    if (!hasBetThisRound()) return false;
    m_last = m_own;
    return true;
}

BetBook::AddOutcome BetBook::repeatLast(bool canBet, long long limit) {
    if (!canBet) return AddOutcome::BelowMinimum;
    if (lastSum() * m_costPerUnit > m_shown) return AddOutcome::NeedsRecharge;
    bool capped = false;
    for (int i = 0; i < m_config.areas; ++i) {
        // Own bets {0, 5} with last bets {3, 2} become {3, 5}; the cost check above still counts
        // the full last sum of 5.
        long long value = m_own[i] > 0 ? m_own[i] : m_last[i];
        if (setBet(i, value, limit) == SetOutcome::CappedAtLimit) capped = true;
    }
    return capped ? AddOutcome::PlacedAtLimit : AddOutcome::Placed;
}

}  // namespace banker
