/*
 * Turns raw pool, rate and time numbers into the texts the rooms display.
 */
#include "games/banker/PoolFigures.h"

#include <cstdio>

#include "core/GameConfig.h"
#include "core/StringHelper.h"

namespace banker {

std::string PoolFigures::poolText(long long coins, long long cap) {
    long long units = coins / 10000;
    // Integer division drops the remainder: 123456789 coins give 12345 units.
    return std::to_string(units < cap ? units : cap);
}

std::string PoolFigures::rateText(uint32_t rate) {
    char out[32];
    // A rate of 1234 becomes "12.34%".
    std::snprintf(out, sizeof out, "%.2f%%", rate / 100.0);
    return out;
}

std::pair<unsigned, unsigned> PoolFigures::hoursMinutes(uint32_t seconds) {
    // 3725 seconds are 62 whole minutes, so the result is 1 hour and 2 minutes.
    return {seconds / 3600u, (seconds / 60u) % 60u};
}

std::string PoolFigures::hoursMinutesText(const char* format, uint32_t seconds) {
    auto [h, m] = hoursMinutes(seconds);
    // The format comes from outside, so its placeholders are checked before two ints are passed to
    // it.
    if (format && StringHelper::FormatTakes(format, {FormatArg::Int, FormatArg::Int}))
        return StringHelper::format(format, static_cast<int>(h), static_cast<int>(m));
    char out[32];
    std::snprintf(out, sizeof out, "%u:%02u", h, m);
    return out;
}

long long PoolFigures::showMax(const char* key) {
    GameConfig* config = GameConfig::getInstance();
    if (!config->hasKey(key)) return 9999999;
    return config->getInt64Value(key);
}

}  // namespace banker
