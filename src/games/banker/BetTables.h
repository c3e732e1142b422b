// The chip sizes and the per-area bet limits of a betting room, read from the room's CSV tables.
// Line rules shared by every table: the text is trimmed, cut at "\n", empty lines and lines
// beginning with "#" are skipped, fields are cut at ",".
//
// Unit tables come in two forms: a row per map ("map id,banker flag,id|coins|ceiling,...", the first
// row of the room's map id is used) or one unit per row ("id,coins,ceiling", every row used).
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace banker {

struct BetUnit {
    int id = 0;
    long long coins = 0;  // coins (or coins per unit) of one tap
    int ceiling = -1;     // the largest coin count the unit is offered for; -1 = no ceiling
};

class BetUnitTable {
public:
    // Reads the row of mapId from a per-map table; false (no units, no banker) when there is none.
    bool loadMapRow(const std::string& text, int mapId);
    // Reads every row of a one-unit-per-row table (rows with fewer than three fields, and units worth
    // 0 coins or less, are skipped).
    void loadPlain(const std::string& text);
    void clear();

    const std::vector<BetUnit>& units() const { return m_units; }
    bool roomHasBanker() const { return m_hasBanker; }
    int smallestId() const { return m_minId; }
    int largestId() const { return m_maxId; }
    // The unit with that id, or null.
    const BetUnit* find(int id) const;
    // Coins of one tap of the unit; 1 when no unit has the id.
    long long coinsOf(int id) const;
    // The first unit in file order whose ceiling is -1 or at least the coins; 0 when none fits.
    int pickForCoins(long long coins) const;
    // The chip button's next id: current + 1, back to the smallest past the largest.
    int nextId(int current) const;

private:
    void addUnit(const BetUnit& unit);

    std::vector<BetUnit> m_units;
    bool m_hasBanker = false;
    int m_minId = 0;
    int m_maxId = 0;
};

// "vip level,limit" rows of one game; a level listed twice keeps its first row.
class BetLimitTable {
public:
    void load(const std::string& text);
    // The limit per area for a VIP level clamped into [lowest, highest]; a level missing inside the
    // range takes the nearest lower row; an empty table gives 0 (nothing can be bet).
    int limitFor(int vipLevel) const;
    int lowest() const { return m_lowest; }
    int highest() const { return m_highest; }
    bool empty() const { return m_limits.empty(); }

private:
    std::map<int, int> m_limits;
    int m_lowest = INT_MAX;
    int m_highest = 0;
};

// The weights of the banker's random prize area, "area id,weight" rows: a repeated area replaces
// its weight while the total adds every row's weight.
class BonusWeights {
public:
    void load(const std::string& text);
    const std::map<int, int>& weights() const { return m_weights; }
    long long total() const { return m_total; }
    // The area a 31-bit random r picks: x = r x 2^-31 x total in single precision; the first area
    // in id order whose running sum exceeds x; 60 when none does (an empty or all-zero table).
    int pick(uint32_t r) const;

private:
    std::map<int, int> m_weights;
    long long m_total = 0;
};

// The table's lines as field lists, after the shared line rules.
std::vector<std::vector<std::string>> readCsvRows(const std::string& text);

}  // namespace banker
