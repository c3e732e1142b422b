/*
 * Keeps the chip rows read from a table and turns amounts of coins into numbers of chips. load()
 * replaces the rows and refuses worthless ones, so the divisions in splitOthers() and
 * repeatChips() have a divisor above 0. Both walk the rows in file order until a value reaches or
 * passes the amount, which needs values that ascend.
 */
#include "games/banker/ChipTable.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/Log.h"
#include "games/banker/BetTables.h"

namespace banker {

void ChipTable::load(const std::string& text) {
    m_rows.clear();
    for (const auto& row : readCsvRows(text)) {
        if (row.size() < 2) continue;
        Chip chip;
        chip.id = std::atoi(row[0].c_str());
        chip.value = std::atoll(row[1].c_str());
        chip.threshold = row.size() > 2 ? std::atoll(row[2].c_str()) : 0;
        chip.weight = row.size() > 3 ? static_cast<float>(std::atof(row[3].c_str())) : 0.f;
        // A chip worth nothing would divide by zero when stakes are split.
        if (chip.value <= 0) {
            Log::log(2, "chips: chip %d worth %lld skipped", chip.id, chip.value);
            continue;
        }
        m_rows.push_back(chip);
    }
}

const Chip* ChipTable::at(int position) const {
    if (position < 1 || position > static_cast<int>(m_rows.size())) return nullptr;
    return &m_rows[static_cast<size_t>(position - 1)];
}

int ChipTable::defaultChip(long long coins) const {
    for (const auto& row : m_rows)
        if (row.threshold >= coins) return row.id;
    return static_cast<int>(m_rows.size());
}

ChipTable::Split ChipTable::splitOthers(long long amount, int chipsLen) const {
    Split out;
    if (amount <= 0) return out;
    size_t i = 0;
    for (; i < m_rows.size() && m_rows[i].value < amount; ++i) {
        const Chip& row = m_rows[i];
        double n = static_cast<double>(amount) * row.weight / static_cast<double>(row.value);
        // Clamped before the cast, since converting a double beyond the int range is undefined.
        int count = n >= INT_MAX ? INT_MAX : (n <= 0 ? 0 : static_cast<int>(n));
        out.counts.emplace(row.id, count);
        out.sum += count;
    }
    if (i < m_rows.size()) {
        const int id = m_rows[i].id;
        // For ids 1 to 3 worth 1000, 10000 and 100000 and an amount of 50000, the walk stops at id
        // 3, so k is 1 and m is 50000 / 10000 = 5.
        const size_t k = id > 2 ? static_cast<size_t>(id - 2) : 0;
        // Only rows that exist are read.
        if (k < m_rows.size()) {
            long long m = amount / m_rows[k].value;
            out.counts[static_cast<int>(k) + 1] = static_cast<int>(std::min<long long>(m, chipsLen / 2));
            out.sum += m;
        }
    }
    return out;
}

std::pair<int, int> ChipTable::repeatChips(long long amount, const Chip* selected, int chipsLen) const {
    if (!selected || selected->value <= 0 || amount <= 0) return {0, 0};
    long long n = amount / selected->value;
    int id = selected->id;
    if (n == 0) {
        size_t i = 0;
        while (i < m_rows.size() && m_rows[i].value <= amount) ++i;
        if (i == m_rows.size()) return {0, 0};
        // Two rows below the first one that is too dear: with 1000, 10000, 100000 and 1000000, an
        // amount of 250000 stops at i = 3 and flies 25 chips of 10000.
        const Chip& row = m_rows[i > 2 ? i - 2 : 0];
        n = amount / row.value;
        id = row.id;
    }
    return {id, static_cast<int>(std::min<long long>(n, chipsLen))};
}

}  // namespace banker
