// The random source against the C library's drand48 family, and the fake clocks.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Random.h"

namespace {

using eng::Clock;
using eng::Random;

// Integer and fraction draws alternate on both sides, so each call must move the shared sequence
// on by exactly one step. One extra or missing step would make the following draws differ.
TEST(RandomTest, SeededSequenceMatchesTheCLibrary) {
    // srand48 uses only the low 32 bits of its argument, so negative seeds and those wider than 32
    // bits check that the same bits are kept.
    const long seeds[] = {0, 1, 42, -1, 123456789, LONG_MAX, LONG_MIN, 0x1234567890L};
    for (long seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ::srand48(seed);
        Random::seed(seed);
        for (int i = 0; i < 500; ++i) {
            ASSERT_EQ(Random::nextInt(), ::lrand48()) << "draw " << i;
            ASSERT_EQ(Random::next01(), ::drand48()) << "draw " << i;
        }
    }
}

TEST(RandomTest, RangeStaysWithinBothBounds) {
    Random::seed(7);
    // With a fixed seed the 2000 draws are the same on each run. They fall on only seven values,
    // so both ends are expected to turn up.
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        sawLo |= v == -3;
        sawHi |= v == 3;
    }
    EXPECT_TRUE(sawLo);
    EXPECT_TRUE(sawHi);
    EXPECT_EQ(Random::range(5, 5), 5);
    // With the bounds reversed the first argument comes back.
    EXPECT_EQ(Random::range(9, 2), 9);
    // The span of this range is 2^32 values, which does not fit an int, so the width has to be
    // computed in a wider type.
    int wide = Random::range(INT_MIN, INT_MAX);
    (void)wide;  // must not overflow (UBSan)
}

TEST(RandomTest, RangeFollowsTheSeededSequence) {
    Random::seed(99);
    ::srand48(99);
    // A range takes one draw and maps it by remainder: 10 to 19 has 10 values, so a draw ending in
    // 7 gives 17.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Random::range(10, 19), 10 + static_cast<int>(::lrand48() % 10));
}

// The fake setting is shared by the whole process, so it is switched off after each test to leave
// other tests on the system clocks.
class FakeClockTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::useFake(true); }
    void TearDown() override { Clock::useFake(false); }
};

TEST_F(FakeClockTest, FakeClocksMoveOnlyWhenAdvanced) {
    EXPECT_TRUE(Clock::isFake());
    EXPECT_EQ(Clock::wallMillis(), Clock::kDefaultFakeWallMillis);
    EXPECT_EQ(Clock::monotonic(), 0.0);
    Clock::setWallMillis(86'400'000LL + 1500);
    // 86,401,500 ms is 86,401 whole seconds; the remaining half second is dropped, not rounded up.
    EXPECT_EQ(Clock::wallSeconds(), 86'401);
    // Advancing moves both clocks together: sixty steps add one second to the monotonic time and
    // 1000 ms to the wall time, without losing the fractions of a millisecond in each step.
    for (int i = 0; i < 60; ++i) Clock::advance(1.0 / 60);
    EXPECT_NEAR(Clock::monotonic(), 1.0, 1e-9);
    EXPECT_EQ(Clock::wallMillis(), 86'400'000LL + 2500);
    Clock::advance(-5);  // never backwards
    EXPECT_NEAR(Clock::monotonic(), 1.0, 1e-9);
}

TEST_F(FakeClockTest, SwitchingTheFakeOffReturnsToTheSystemClocks) {
    Clock::useFake(false);
    Clock::advance(1000);  // ignored by the real clock
    double a = Clock::monotonic();
    double b = Clock::monotonic();
    // Two quick reads may return the same value, so equality is allowed.
    EXPECT_LE(a, b);
    EXPECT_GT(Clock::wallMillis(), Clock::kDefaultFakeWallMillis);  // any date after 2023
}

}  // namespace
