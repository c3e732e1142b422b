// The bull fight's chips: rows of "id,value,threshold,weight" in file order. The default chip is the
// first row whose threshold covers the coins; other players' new stake on an area is split into
// chips by the rows' weights (the larger denominations) and a remainder denomination; a repeat of
// last bets flies a number of chips of the selected chip or of a smaller one.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace banker {

struct Chip {
    int id = 0;
    long long value = 0;
    long long threshold = 0;
    float weight = 0;
};

class ChipTable {
public:
    // Reads the rows (the shared line rules); rows worth 0 or less are skipped.
    void load(const std::string& text);
    const std::vector<Chip>& rows() const { return m_rows; }
    bool empty() const { return m_rows.empty(); }
    // The row at a position counted from 1 in file order (the chip buttons' tags); null outside.
    const Chip* at(int position) const;
    // The default chip: the id of the first row whose threshold is at least the coins, else the
    // number of rows (0 for an empty table).
    int defaultChip(long long coins) const;

    struct Split {
        std::map<int, int> counts;  // chip id -> chips, ascending ids
        long long sum = 0;          // chips counted (the remainder unclamped)
    };
    // Other players' new stake on an area as chips; chipsLen is the most chips of one batch.
    Split splitOthers(long long amount, int chipsLen) const;

    // The chips a repeat of amount flies: (chip id, count) of the selected chip, or of a smaller row
    // when the amount is below one selected chip; at most chipsLen; count 0 without a chip.
    std::pair<int, int> repeatChips(long long amount, const Chip* selected, int chipsLen) const;

private:
    std::vector<Chip> m_rows;
};

}  // namespace banker
