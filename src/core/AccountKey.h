// The per-account key of stored settings and of the player's own portrait file: "%s_%s" of the
// logged-in account's unique key and a name. The account key itself is held here until the player
// state keeps it (the player state sets it when the account system answers).
#pragma once

#include <string>

namespace AccountKey {
void setAccountUniqueKey(const std::string& key);
const std::string& getAccountUniqueKey();
}  // namespace AccountKey

// "<account unique key>_<name>"; an empty account key gives a leading "_".
std::string getAccountKey(const char* name);
