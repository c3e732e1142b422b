// The room's local copy of the betting board: the player's own bets, the room's totals and the last
// round's bets per area, the coin snapshot of the round and the coins last shown. Areas are indexes
// 0..n-1; each room maps them to its wire ids. Values are coins, or units of the selected chip where
// a room counts units (then costPerUnit turns them into coins).
//
// The book decides and reports; the room shows the toasts and boxes the outcomes ask for.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/Saturate.h"

namespace banker {

using core::magnitude;
using core::saturatingAdd;
using core::saturatingSub;

struct BetBookConfig {
    int areas = 8;
    // The own total reads 0 while the player is the banker.
    bool totalZeroWhenBanker = true;
    // The own total is added in 32-bit arithmetic (the low 32 bits of each area).
    bool total32 = false;
    // A cap on an area's value whatever the limit (0 = none).
    long long areaCap = 0;
    // addBet reports the set's own result (a tap at the limit fails) instead of success.
    bool addReportsSetResult = false;
};

class BetBook {
public:
    enum class SetOutcome { Kept, CappedAtLimit, RefusedBanker };
    enum class AddOutcome { Placed, PlacedAtLimit, BelowMinimum, NeedsRecharge, Refused };

    explicit BetBook(BetBookConfig config = {});

    const BetBookConfig& config() const { return m_config; }
    int areas() const { return m_config.areas; }
    bool validArea(int area) const { return area >= 0 && area < m_config.areas; }

    // Player-is-banker: positive values are refused and the total reads 0.
    void setBanker(bool banker) { m_banker = banker; }
    bool isBanker() const { return m_banker; }
    // Coins of one unit of the book's values (1 for rooms that count coins).
    void setCostPerUnit(long long cost) { m_costPerUnit = cost > 0 ? cost : 1; }
    long long costPerUnit() const { return m_costPerUnit; }

    // Sets an area to a value within the limit (coins per area): the value kept is min(value, cap),
    // also when the outcome reports the cap.
    SetOutcome setBet(int area, long long value, long long limit);
    // One tap: the checks in order can-bet, shown coins, then setBet of own + amount.
    AddOutcome addBet(int area, long long amount, bool canBet, long long limit);
    void clearBets();
    long long bet(int area) const { return validArea(area) ? m_own[area] : 0; }
    // The own total (0 while banker when so configured), in book units.
    long long total() const;
    long long totalCoins() const { return total() * m_costPerUnit; }
    bool hasBetThisRound() const;
    // Areas with a positive own bet, in area order: (area, whole own bet).
    std::vector<std::pair<int, long long>> positiveBets() const;

    // Room totals.
    void setRoomTotal(int area, long long value);
    void clearRoomTotals();
    long long roomTotal(int area) const { return validArea(area) ? m_room[area] : 0; }

    // Last bets.
    void setLast(int area, long long value);
    long long last(int area) const { return validArea(area) ? m_last[area] : 0; }
    bool hasLastBets() const;
    long long lastSum() const;
    // When the player bet this round, the own bets become the last bets (true); otherwise false.
    bool saveLastFromOwn();
    // The repeat: checks can-bet and the shown coins against the last bets' cost, then sets every
    // area to its own bet when positive, else its last bet (limits apply). Placed or the failure.
    AddOutcome repeatLast(bool canBet, long long limit);

    // Coins: the snapshot of the round (plus credits) and the coins last shown.
    void setSnapshot(long long coins) { m_snapshot = coins; }
    long long snapshot() const { return m_snapshot; }
    // Credits add to the snapshot, saturating at the 64-bit bounds.
    void credit(long long coins) { m_snapshot = saturatingAdd(m_snapshot, coins); }
    // Snapshot minus the own total in coins (not clamped at 0; saturating at the 64-bit bounds).
    long long coinsLeft() const { return saturatingSub(m_snapshot, totalCoins()); }
    void setShown(long long coins) { m_shown = coins; }
    long long shown() const { return m_shown; }

    // The own total as the room's digit label shows it: capped at 99999.
    static long long displayedTotal(long long total) { return total > 99999 ? 99999 : total; }

private:
    BetBookConfig m_config;
    std::vector<long long> m_own, m_room, m_last;
    bool m_banker = false;
    long long m_costPerUnit = 1;
    long long m_snapshot = 0;
    long long m_shown = 0;
};

}  // namespace banker
