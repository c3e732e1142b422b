// The jackpot figures of the shark and car rooms: the pool in units of ten thousand coins (capped
// by a configured maximum), the payout rate in hundredths of a percent and a time in seconds shown
// as hours and minutes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace banker {

struct PoolFigures {
    // min(coins / 10000, showMax) in decimal.
    static std::string poolText(long long coins, long long showMax);
    // rate / 100 as "%.2f%%".
    static std::string rateText(uint32_t rate);
    // (seconds / 3600, (seconds / 60) mod 60).
    static std::pair<unsigned, unsigned> hoursMinutes(uint32_t seconds);
    // The hours and minutes written by the text table's format (two ints); the bare numbers
    // "h:mm" when the format does not take them.
    static std::string hoursMinutesText(const char* format, uint32_t seconds);
    // The configured cap of the pool text (GameConfig key, 9999999 when missing).
    static long long showMax(const char* key);
};

}  // namespace banker
