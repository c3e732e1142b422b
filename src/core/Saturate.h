// Coin and score arithmetic that stops at the 64-bit ends instead of wrapping, and conversions of
// outside numbers (floats from configuration files, doubles from JSON) that clamp to the target
// type instead of being undefined out of its range. Used wherever a server or file amount meets
// the game's own sums: the betting rooms, the table games, the hall's dialogs and the fishing game.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace core {

inline long long saturatingAdd(long long a, long long b) {
    long long out;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

inline long long saturatingSub(long long a, long long b) {
    long long out;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return b < 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

inline long long saturatingMul(long long a, long long b) {
    long long out;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return (a < 0) != (b < 0) ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

// |v| without overflow (|INT64_MIN| is 2^63).
inline unsigned long long magnitude(long long v) {
    return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

// A floating value converted to the integer type Int, clamped to its range; nan gives fallback.
template <typename Int>
Int clampedCast(double v, Int fallback = 0) {
    static_assert(std::is_integral<Int>::value, "clampedCast converts to an integer type");
    if (std::isnan(v)) return fallback;
    // The largest value of Int is often not a double; compare against 2^digits, which is.
    constexpr double upper = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    constexpr double lower = static_cast<double>(std::numeric_limits<Int>::min());
    if (v >= upper) return std::numeric_limits<Int>::max();
    if (v <= lower) return std::numeric_limits<Int>::min();
    return static_cast<Int>(v);
}

}  // namespace core
