/*
 * Turns the CSV text of a betting room into units, limits and weights, and answers lookups on
 * them. readCsvRows cuts the text into fields, and the tables rebuild themselves from those rows,
 * so a load replaces what was held before. Numbers are read with atoi and atoll, so a field that
 * is not a number counts as 0.
 */
#include "games/banker/BetTables.h"

#include <algorithm>
#include <cstdlib>

#include "core/Log.h"
#include "core/StringHelper.h"

namespace banker {

std::vector<std::vector<std::string>> readCsvRows(const std::string& text) {
    std::string trimmed = text;
    StringHelper::Trim(trimmed);
    std::vector<std::vector<std::string>> rows;
    for (std::string line : StringHelper::Split(trimmed, "\n")) {
        StringHelper::Trim(line);
        if (line.empty() || line[0] == '#') continue;
        rows.push_back(StringHelper::Split(line, ","));
    }
    return rows;
}

void BetUnitTable::clear() {
    m_units.clear();
    m_hasBanker = false;
    m_minId = m_maxId = 0;
}

void BetUnitTable::addUnit(const BetUnit& unit) {
    if (m_units.empty()) {
        // The first unit sets both ends, so the 0 left by clear() does not count as an id.
        m_minId = m_maxId = unit.id;
    } else {
        m_minId = std::min(m_minId, unit.id);
        m_maxId = std::max(m_maxId, unit.id);
    }
    m_units.push_back(unit);
}

bool BetUnitTable::loadMapRow(const std::string& text, int mapId) {
    clear();
    for (const auto& row : readCsvRows(text)) {
        if (row.empty() || std::atoi(row[0].c_str()) != mapId) continue;
        // For mapId 7 the row "7,1,1|100|5000,2|500|-1" sets the banker flag and adds units 1 and
        // 2. A row with the map id alone still returns true, with no units.
        m_hasBanker = row.size() > 1 && std::atoi(row[1].c_str()) > 0;
        for (size_t i = 2; i < row.size(); ++i) {
            auto cell = StringHelper::Split(row[i], "|");
            if (cell.size() < 3) continue;
            addUnit({std::atoi(cell[0].c_str()), std::atoll(cell[1].c_str()), std::atoi(cell[2].c_str())});
        }
        return true;
    }
    return false;
}

void BetUnitTable::loadPlain(const std::string& text) {
    clear();
    for (const auto& row : readCsvRows(text)) {
        if (row.size() < 3) {
            Log::log(2, "bet units: a row of %zu fields is skipped", row.size());
            continue;
        }
        BetUnit unit{std::atoi(row[0].c_str()), std::atoll(row[1].c_str()), std::atoi(row[2].c_str())};
        // A unit worth nothing would divide the limit by zero.
        if (unit.coins <= 0) {
            Log::log(2, "bet units: unit %d worth %lld skipped", unit.id, unit.coins);
            continue;
        }
        addUnit(unit);
    }
}

const BetUnit* BetUnitTable::find(int id) const {
    for (const auto& unit : m_units)
        if (unit.id == id) return &unit;
    return nullptr;
}

long long BetUnitTable::coinsOf(int id) const {
    const BetUnit* unit = find(id);
    return unit ? unit->coins : 1;
}

int BetUnitTable::pickForCoins(long long coins) const {
    // Take ceilings 5000, 50000 and -1 in file order: 20000 coins get the second unit, 60000 the
    // third. A -1 unit placed early would hide those after it.
    for (const auto& unit : m_units)
        if (unit.ceiling == -1 || static_cast<long long>(unit.ceiling) >= coins) return unit.id;
    return 0;
}

int BetUnitTable::nextId(int current) const {
    // Relies on the ids running without gaps: the next id is not looked up.
    if (current >= m_maxId) return m_minId;
    return current + 1;
}

void BetLimitTable::load(const std::string& text) {
    m_limits.clear();
    m_lowest = INT_MAX;
    m_highest = 0;
    for (const auto& row : readCsvRows(text)) {
        if (row.size() < 2) continue;
        int level = std::atoi(row[0].c_str());
        m_limits.emplace(level, std::atoi(row[1].c_str()));
        m_lowest = std::min(m_lowest, level);
        m_highest = std::max(m_highest, level);
    }
}

int BetLimitTable::limitFor(int vipLevel) const {
    if (m_limits.empty()) return 0;
    int level = std::clamp(vipLevel, std::min(m_lowest, m_highest), m_highest);
    // upper_bound finds the first row above the level, so the one before it applies. With rows 0,
    // 3 and 5, level 4 takes row 3, and level 9 is clamped to 5 and takes row 5.
    auto it = m_limits.upper_bound(level);
    if (it == m_limits.begin()) return it->second;
    return std::prev(it)->second;
}

void BonusWeights::load(const std::string& text) {
    m_weights.clear();
    m_total = 0;
    for (const auto& row : readCsvRows(text)) {
        if (row.size() < 2) continue;
        int weight = std::atoi(row[1].c_str());
        m_weights[std::atoi(row[0].c_str())] = weight;
        m_total += weight;
    }
}

int BonusWeights::pick(uint32_t r) const {
    const float share = static_cast<float>(r & 0x7fffffffu) * (1.0f / 2147483648.0f);
    // Weights 30 and 70 for areas 1 and 2 with r = 0x40000000 give a share of 0.5 and x = 50; the
    // sum 30 does not exceed it, 100 does, so area 2 is picked.
    const long long x = static_cast<long long>(share * static_cast<float>(m_total));
    long long sum = 0;
    for (const auto& [area, weight] : m_weights) {
        sum += weight;
        if (sum > x) return area;
    }
    return 60;
}

}  // namespace banker
