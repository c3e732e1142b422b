/*
 * Copies last bets between a BetBook and the user settings, with loading and saving sharing the
 * same key and width rules.
 */
#include "games/banker/LastBets.h"

#include "core/AccountKey.h"
#include "engine/UserDefault.h"

namespace banker {

// For area 2 the prefix is followed by 2, or by 012 when chained, before the account key is made
// from it.
std::string LastBetStore::keyOf(int area) const {
    std::string key = m_prefix;
    if (m_keys == Keys::Chained)
        for (int i = 0; i <= area; ++i) key += std::to_string(i);
    else
        key += std::to_string(area);
    return getAccountKey(key.c_str());
}

void LastBetStore::load(BetBook& book) const {
    auto& store = eng::UserDefault::getInstance();
    for (int i = 0; i < book.areas(); ++i) {
        long long held = book.last(i);
        long long v = m_asInt ? store.getIntegerForKey(keyOf(i), static_cast<int>(held))
                              : store.getInt64ForKey(keyOf(i), held);
        book.setLast(i, v);
    }
}

bool LastBetStore::save(BetBook& book) const {
    // When the book takes over no own bets, the stored values stay as they were.
    if (!book.saveLastFromOwn()) return false;
    auto& store = eng::UserDefault::getInstance();
    for (int i = 0; i < book.areas(); ++i) {
        if (m_asInt)
            store.setIntegerForKey(keyOf(i), static_cast<int>(book.last(i)));
        else
            store.setInt64ForKey(keyOf(i), book.last(i));
    }
    return true;
}

}  // namespace banker
