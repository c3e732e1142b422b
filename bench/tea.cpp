// The cipher's throughput beside a plain loop of the same round over the same blocks, chained the
// same way: enciphering and deciphering must stay within 1.2 times the plain loop, for messages of
// 64 B and 256 B (the size of link packets) as for 4 KiB. Medians of many short interleaved
// repetitions, so that the machine's slower and faster moments fall on both sides alike.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "core/TC_Tea.h"
#include "engine/Random.h"

namespace {

// Sixteen key bytes plus the terminator; the plain loops read only the sixteen, as four 32-bit
// words.
const char kKey[17] = "0123456789abcdef";

// A repeatable pattern: the bytes start 7, 38, 69 and wrap modulo 256, so each run works on the
// same message.
std::vector<char> plainText(size_t size) {
    std::vector<char> p(size);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>(i * 31 + 7);
    return p;
}

// Big-endian: the key's first four characters "0123" give 0x30313233. Each byte is widened before
// its shift, since a promoted int could overflow when a byte of 0x80 or more moves up by 24.
inline uint32_t load(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void store(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The baseline: the bare round over every block of a message of the same enciphered length.
void plainEncipher(const unsigned char* in, size_t len, unsigned char* out) {
    const auto* k = reinterpret_cast<const unsigned char*>(kKey);
    const uint32_t k0 = load(k), k1 = load(k + 4), k2 = load(k + 8), k3 = load(k + 12);
    uint32_t py = 0, pz = 0;
    // len must be a multiple of 8, because a shorter tail would still be read and written as a
    // whole block.
    for (size_t at = 0; at < len; at += 8) {
        // The previous output block is mixed in before the rounds; the first block meets zeros and
        // so goes in unchanged.
        uint32_t y = load(in + at) ^ py, z = load(in + at + 4) ^ pz, sum = 0;
        for (int r = 0; r < 16; ++r) {
            sum += 0x9E3779B9u;
            // y changes first and z then uses the new y, so the two lines cannot be swapped or run
            // side by side.
            y += (z << 4) + (z ^ k0) + k1 + ((z >> 5) ^ sum);
            z += (y << 4) + (y ^ k2) + k3 + ((y >> 5) ^ sum);
        }
        store(out + at, y);
        store(out + at + 4, z);
        py = y;
        pz = z;
    }
}

void plainDecipher(const unsigned char* in, size_t len, unsigned char* out) {
    const auto* k = reinterpret_cast<const unsigned char*>(kKey);
    const uint32_t k0 = load(k), k1 = load(k + 4), k2 = load(k + 8), k3 = load(k + 12);
    uint32_t py = 0, pz = 0;
    for (size_t at = 0; at < len; at += 8) {
        const uint32_t cy = load(in + at), cz = load(in + at + 4);
        // Where enciphering leaves sum: 16 * 0x9E3779B9 = 0x9E3779B90, cut to 32 bits.
        uint32_t y = cy, z = cz, sum = 0xE3779B90u;
        for (int r = 0; r < 16; ++r) {
            // The round run backwards: z is undone while y still holds the value that changed it,
            // then y, and sum steps down last, reaching 0 after the sixteenth round.
            z -= (y << 4) + (y ^ k2) + k3 + ((y >> 5) ^ sum);
            y -= (z << 4) + (z ^ k0) + k1 + ((z >> 5) ^ sum);
            sum -= 0x9E3779B9u;
        }
        // The chaining comes off after the rounds, using the previous input block; cy and cz keep
        // this one because y and z were overwritten.
        store(out + at, y ^ py);
        store(out + at + 4, z ^ pz);
        py = cy;
        pz = cz;
    }
}

void BM_TeaEncrypt(benchmark::State& state, size_t kPlainSize) {
    eng::Random::seed(1);
    auto plain = plainText(kPlainSize);
    for (auto _ : state) {
        // The result object is built and destroyed within the timed loop, while the plain loop
        // reuses one buffer.
        auto c = TC_Tea::encrypt(kKey, plain.data(), plain.size());
        benchmark::DoNotOptimize(c.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPlainSize));
}

void BM_PlainRoundEncipher(benchmark::State& state, size_t kPlainSize) {
    const size_t len = TC_Tea::oi_symmetry_encrypt2_len(kPlainSize);
    // The fill value does not affect the cost: the round has no branch or table lookup that
    // depends on the data.
    std::vector<unsigned char> in(len, 0x11), out(len);
    for (auto _ : state) {
        plainEncipher(in.data(), len, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the message's bytes rather than len, so both sides report throughput on the same
    // basis.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPlainSize));
}

void BM_TeaDecrypt(benchmark::State& state, size_t kPlainSize) {
    eng::Random::seed(1);
    auto plain = plainText(kPlainSize);
    // Enciphered once, ahead of the loop, so that only deciphering is timed.
    auto c = TC_Tea::encrypt(kKey, plain.data(), plain.size());
    for (auto _ : state) {
        auto p = TC_Tea::decrypt(kKey, c.data(), c.size());
        benchmark::DoNotOptimize(p.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPlainSize));
}

void BM_PlainRoundDecipher(benchmark::State& state, size_t kPlainSize) {
    const size_t len = TC_Tea::oi_symmetry_encrypt2_len(kPlainSize);
    std::vector<unsigned char> in(len, 0x22), out(len);
    for (auto _ : state) {
        plainDecipher(in.data(), len, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPlainSize));
}

}  // namespace

int main(int argc, char** argv) {
    const size_t sizes[] = {64, 256, 4096};
    for (size_t size : sizes) {
        const std::string n = std::to_string(size);
        // The size suffix makes names such as BM_TeaEncrypt_64; the checks below look results up
        // by the same strings, so both loops must build them alike.
        benchmark::RegisterBenchmark(("BM_TeaEncrypt_" + n).c_str(), BM_TeaEncrypt, size);
        benchmark::RegisterBenchmark(("BM_PlainRoundEncipher_" + n).c_str(), BM_PlainRoundEncipher, size);
        benchmark::RegisterBenchmark(("BM_TeaDecrypt_" + n).c_str(), BM_TeaDecrypt, size);
        benchmark::RegisterBenchmark(("BM_PlainRoundDecipher_" + n).c_str(), BM_PlainRoundDecipher, size);
    }
    benchratio::Reporter reporter;
    benchratio::runRepeated(argc, argv, reporter, 41, "0.05");
    bool ok = true;
    for (size_t size : sizes) {
        const std::string n = std::to_string(size);
        // The check stands left of && so that it still runs after an earlier one has failed.
        ok = reporter.check("BM_TeaEncrypt_" + n, "BM_PlainRoundEncipher_" + n, 1.2) && ok;
        ok = reporter.check("BM_TeaDecrypt_" + n, "BM_PlainRoundDecipher_" + n, 1.2) && ok;
    }
    return ok ? 0 : 1;
}
