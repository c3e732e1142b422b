// The last round's bets kept per account in the stored settings, one value per area under the
// account's key of the room's prefix followed by the area index.
#pragma once

#include <string>

#include "games/banker/BetBook.h"

namespace banker {

class LastBetStore {
public:
    // asInt: the room stores 32-bit values.
    explicit LastBetStore(std::string prefix, bool asInt = false) : m_prefix(std::move(prefix)), m_asInt(asInt) {}
    // Reads every area's last bet, defaulting to the value the book holds.
    void load(BetBook& book) const;
    // Saves the own bets as the last bets when the player bet this round; true when saved.
    bool save(BetBook& book) const;
    std::string keyOf(int area) const;

private:
    std::string m_prefix;
    bool m_asInt;
};

}  // namespace banker
