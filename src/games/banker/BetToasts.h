// What the betting rooms show for a refused or capped bet: below the minimum the toast with the
// minimum (in ten thousands above 99999), a missing balance the quick-recharge box, a bet capped
// at the area's limit the limit toast for the player's VIP level (the limit in ten thousands above
// 100000).
#pragma once

#include "games/banker/BetBook.h"

namespace banker {

void showMinimumToast(long long minCoins);
void showLimitToast(int limit, int vipLevel);
// The toast or box of an outcome; true when it asked for a recharge (the room stops its auto-bet).
bool showBetOutcome(BetBook::AddOutcome outcome, long long amount, long long minCoins, int limit,
                    int vipLevel);

}  // namespace banker
