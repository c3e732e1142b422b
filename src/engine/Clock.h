// The engine's time sources. Game code asks these for the wall clock and a monotonic clock instead of
// the system, so a test can switch to fake clocks that only move when it says so (Director::step
// advances them by each frame's dt while they are fake).
#pragma once

#include <cstdint>
#include <ctime>

namespace eng {

class Clock {
public:
    // Fake wall time a test starts from unless it sets its own: 2023-11-14 22:13:20 UTC.
    static constexpr int64_t kDefaultFakeWallMillis = 1700000000000LL;

    static int64_t wallMillis();  // milliseconds since the epoch
    static time_t wallSeconds();  // seconds since the epoch
    static double monotonic();    // seconds since an arbitrary start, never going back

    // Switching the fake on starts it at kDefaultFakeWallMillis and monotonic 0.
    static void useFake(bool fake);
    static bool isFake();
    static void setWallMillis(int64_t millis);  // fake only; ignored for the real clock
    static void setMonotonic(double seconds);   // fake only
    // Moves both fake clocks forward; nothing for the real clock or a negative step.
    static void advance(double seconds);
};

}  // namespace eng
