/*
 * Checks 64-bit sums, differences and products that stop at the ends of the range instead of
 * overflowing, and conversions from floating point that clamp to the target type.
 */
#include "core/Saturate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr long long kMax = std::numeric_limits<long long>::max();
constexpr long long kMin = std::numeric_limits<long long>::min();

TEST(SaturateTest, SumsDifferencesAndProductsStopAtTheEnds) {
    struct Row {
        long long a, b, sum, diff, product;
    };
    // Worked ends: kMin times -1 would be 2^63, one above kMax, so it stops at kMax; 0 minus kMin
    // is the same number and stops there too. In the last row only the product, -1.2e19, leaves
    // the range.
    const Row rows[] = {
        {2, 3, 5, -1, 6},
        {kMax, 1, kMax, kMax - 1, kMax},
        {kMin, -1, kMin, kMin + 1, kMax},
        {kMin, 1, kMin + 1, kMin, kMin},
        {kMax, kMin, -1, kMax, kMin},
        {kMin, kMax, -1, kMin, kMin},
        {0, kMin, kMin, kMax, 0},
        {-3, 4000000000000000000LL, 3999999999999999997LL, -4000000000000000003LL, kMin},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " and " << r.b);
        EXPECT_EQ(core::saturatingAdd(r.a, r.b), r.sum);
        EXPECT_EQ(core::saturatingSub(r.a, r.b), r.diff);
        EXPECT_EQ(core::saturatingMul(r.a, r.b), r.product);
    }
    // The result is unsigned because 2^63 does not fit into a long long.
    EXPECT_EQ(core::magnitude(kMin), 9223372036854775808ULL);
    EXPECT_EQ(core::magnitude(-5), 5ULL);
}

TEST(SaturateTest, FloatsOutOfRangeClampAndNanTakesTheFallback) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(core::clampedCast<int>(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(core::clampedCast<int>(-1e12), std::numeric_limits<int>::min());
    EXPECT_EQ(core::clampedCast<int>(-inf), std::numeric_limits<int>::min());
    EXPECT_EQ(core::clampedCast<int>(std::nan(""), 7), 7);
    // Values in range are cut towards zero, not rounded down.
    EXPECT_EQ(core::clampedCast<int>(-2.9), -2);
    EXPECT_EQ(core::clampedCast<long long>(9.3e18), kMax);
    // This literal has no exact double and becomes 2^63, already out of range, where a plain cast
    // is undefined. The lowest value, -2^63, is exact.
    EXPECT_EQ(core::clampedCast<long long>(9223372036854775807.0), kMax);
    EXPECT_EQ(core::clampedCast<long long>(-9223372036854775808.0), kMin);
    EXPECT_EQ(core::clampedCast<long long>(inf), kMax);
    EXPECT_EQ(core::clampedCast<uint32_t>(-1.0), 0u);
    EXPECT_EQ(core::clampedCast<uint32_t>(3000000000.0), 3000000000u);
}

}  // namespace
