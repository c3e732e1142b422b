/*
 * Produces one process-wide sequence of pseudo-random numbers, with a mutex around each access to
 * the shared state.
 */
#include "engine/Random.h"

#include <mutex>

namespace eng {
namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xBULL;
constexpr uint64_t kMask = (1ULL << 48) - 1;

// Allocated and never freed, so the lock still works while static objects are destroyed at exit.
std::mutex& lockRef() {
    static std::mutex* m = new std::mutex();
    return *m;
}
uint64_t g_state = 0x1234ABCD330EULL;  // the C library's state before any seed

// The caller must hold the lock. The product may wrap at 2^64, which leaves the low 48 bits
// correct.
uint64_t step() {
    g_state = (kMultiplier * g_state + kIncrement) & kMask;
    return g_state;
}

}  // namespace

void Random::seed(long value) {
    std::lock_guard<std::mutex> lock(lockRef());
    g_state = ((static_cast<uint64_t>(value) & 0xFFFFFFFFULL) << 16) | 0x330EULL;
}

long Random::nextInt() {
    std::lock_guard<std::mutex> lock(lockRef());
    return static_cast<long>(step() >> 17);
}

void Random::nextInts(long* out, size_t n) {
    std::lock_guard<std::mutex> lock(lockRef());
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<long>(step() >> 17);
}

double Random::next01() {
    std::lock_guard<std::mutex> lock(lockRef());
    return static_cast<double>(step()) / static_cast<double>(1ULL << 48);
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened to 64 bits so that hi - lo cannot overflow. For -2 to 3 the span is 6, and a draw of
    // 10 gives -2 + 4 = 2.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(static_cast<uint64_t>(nextInt()) % span));
}

uint64_t Random::state() {
    std::lock_guard<std::mutex> lock(lockRef());
    return g_state;
}

}  // namespace eng
