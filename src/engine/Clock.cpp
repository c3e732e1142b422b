/*
 * Answers time queries from the system clocks or, once useFake(true) is called, from two stored
 * numbers. All access to those goes through one mutex, so tests may move time from any thread. The
 * setters and advance() do nothing until the fake is on.
 */
#include "engine/Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace eng {
namespace {

struct FakeState {
    std::mutex mutex;
    bool fake = false;
    // Kept as a double so that fractions add up: two advances of 0.5 ms make one whole
    // millisecond, though each alone would floor away.
    double wallMillis = static_cast<double>(Clock::kDefaultFakeWallMillis);
    double monotonic = 0;
};

FakeState& state() {
    static FakeState* s = new FakeState();
    return *s;
}

}  // namespace

int64_t Clock::wallMillis() {
    auto& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.fake) return static_cast<int64_t>(std::floor(s.wallMillis));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

time_t Clock::wallSeconds() {
    int64_t ms = wallMillis();
    // Rounds down before the epoch too, where plain division would round towards zero: -1 ms gives
    // -1 s, and -1001 ms gives -2 s.
    return static_cast<time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

double Clock::monotonic() {
    auto& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.fake) return s.monotonic;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Clock::useFake(bool fake) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fake = fake;
    // Switching on again while already fake also restarts both clocks.
    if (fake) {
        s.wallMillis = static_cast<double>(kDefaultFakeWallMillis);
        s.monotonic = 0;
    }
}

bool Clock::isFake() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.fake;
}

void Clock::setWallMillis(int64_t millis) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fake) s.wallMillis = static_cast<double>(millis);
}

void Clock::setMonotonic(double seconds) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fake) s.monotonic = seconds;
}

void Clock::advance(double seconds) {
    // The negated test turns away NaN along with zero and negative steps.
    if (!(seconds > 0)) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.fake) return;
    s.monotonic += seconds;
    s.wallMillis += seconds * 1000.0;
}

}  // namespace eng
