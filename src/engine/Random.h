// The engine's random source: the 48-bit linear congruential generator of the drand48 family
// (x' = (0x5DEECE66D * x + 0xB) mod 2^48), process-wide and seedable, so a test that seeds it sees
// the same sequence as srand48/lrand48/drand48 of the C library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

class Random {
public:
    // Like srand48: the state becomes the low 32 bits of the seed, then 0x330E.
    static void seed(long value);
    // Like lrand48: the next number in [0, 2^31).
    static long nextInt();
    // n values of nextInt in a row, under one lock (the same sequence as n calls).
    static void nextInts(long* out, size_t n);
    // Like drand48: the next number in [0, 1).
    static double next01();
    // A number in [lo, hi], both included (lo when hi <= lo): lo + nextInt() % (hi - lo + 1).
    static int range(int lo, int hi);

    static uint64_t state();  // the 48-bit state, for tests
};

}  // namespace eng
