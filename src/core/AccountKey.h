// The per-account key of stored settings and of the player's own portrait file: "%s_%s" of the
// logged-in account's unique key (kept by the player state, core/DataManager.h) and a name.
#pragma once

#include <string>

// "<account unique key>_<name>"; an empty account key gives a leading "_".
std::string getAccountKey(const char* name);
