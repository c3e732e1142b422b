// The last round's bets kept per account in the stored settings, one value per area under the
// account's key of the room's prefix followed by the area index, or, for a room that chains its
// keys, by the indices 0 to the area written one after another ("_0", "_01", "_012", ...). Values
// are stored as 64-bit decimal texts (a value stored as 32 bits reads the same) unless the room
// keeps 32-bit values.
#pragma once

#include <string>

#include "games/banker/BetBook.h"

namespace banker {

class LastBetStore {
public:
    enum class Keys { Indexed, Chained };
    // asInt: the room stores 32-bit values.
    explicit LastBetStore(std::string prefix, bool asInt = false, Keys keys = Keys::Indexed)
        : m_prefix(std::move(prefix)), m_asInt(asInt), m_keys(keys) {}
    // Reads every area's last bet, defaulting to the value the book holds.
    void load(BetBook& book) const;
    // Saves the own bets as the last bets when the player bet this round; true when saved.
    bool save(BetBook& book) const;
    std::string keyOf(int area) const;

private:
    std::string m_prefix;
    bool m_asInt;
    Keys m_keys;
};

}  // namespace banker
