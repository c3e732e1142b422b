// Speed of the game protocol codec on large and typical server packets, each beside a memset plus a
// memcpy of the same body size measured in the same run. Decoding must stay within 3x of that memory
// touch for every packet; the program prints every ratio and exits non-zero when one is above it.
//
// Both sides run over a batch: the packet is decoded into K distinct packets, and K records of the
// body's size are zero-filled and copied into, K chosen so that a batch touches about 32 KiB. A small
// body's figure is then memory traffic rather than the fixed cost of two library calls. Every batch
// is timed on its own, and each side's figure is its fastest batch over all repetitions (interleaved
// at random with the other benchmarks): the run least disturbed by other work on the machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "proto/CSProto.h"

namespace {

constexpr double kDecodeBound = 3.0;
constexpr std::size_t kBatchBytes = 32 * 1024;
constexpr int kRepetitions = 8;
constexpr double kMinTimePerRepetition = 0.05;  // seconds

// Fills every field of a record: integers with 1, texts with `textLen` bytes, lists with `listCount`
// entries (each cut to its capacity).
struct Filler {
    unsigned textLen;
    unsigned listCount;

    template <class T, class... O>
    void operator()(T& f, const O&...) {
        Fill(f);
    }
    template <class T>
    void Fill(T& f) {
        using namespace ProtoCodec;
        if constexpr (kIsInt<T>) {
            f = static_cast<T>(1);
        } else if constexpr (IsText<T>::value) {
            f.len = static_cast<uint16_t>(textLen < T::kCapacity ? textLen : T::kCapacity);
            std::memset(f.data, 'a', f.len);
        } else if constexpr (IsList<T>::value) {
            f.count = static_cast<uint16_t>(listCount < T::kCapacity ? listCount : T::kCapacity);
            for (unsigned i = 0; i < f.count; ++i) Fill(f.items[i]);
        } else if constexpr (IsNumbers<T>::value) {
            f.count = static_cast<uint16_t>(listCount < T::kCapacity ? listCount : T::kCapacity);
            for (unsigned i = 0; i < f.count; ++i) f.items[i] = 1;
        } else {
            f.Fields(*this);
        }
    }
};

struct Case {
    std::string name;
    uint16_t cmd;
    std::size_t bodySize;
    std::size_t batch;  // records per iteration
    std::vector<char> wire;
    // The fastest batch seen of each side, in nanoseconds.
    double bestDecode = 0, bestTouch = 0, bestEncode = 0;
};

std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}

template <class Body>
void AddCase(const std::string& name, uint16_t cmd, unsigned textLen, unsigned listCount) {
    auto pk = std::make_unique<CSProto::packs>();
    pk->cmd = cmd;
    Filler{textLen, listCount}.Fill(pk->Body<Body>());
    std::vector<char> buf(1 << 20);
    unsigned len = static_cast<unsigned>(buf.size());
    pk->Encode(buf.data(), len);
    buf.resize(len);
    const std::size_t batch =
        sizeof(Body) >= kBatchBytes ? 1 : (kBatchBytes + sizeof(Body) - 1) / sizeof(Body);
    Cases().push_back({name, cmd, sizeof(Body), batch, buf});
}

using Clock = std::chrono::steady_clock;

// The cost of reading the clock twice, taken off every batch time.
double ClockOverheadNs() {
    static const double overhead = [] {
        double best = 1e9;
        for (int i = 0; i < 10000; ++i) {
            const auto t0 = Clock::now();
            const auto t1 = Clock::now();
            best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count());
        }
        return best;
    }();
    return overhead;
}

// Times one batch of `run` per iteration (manual time) and keeps the fastest batch in `best`.
template <class F>
void TimeBatches(benchmark::State& state, double& best, F run) {
    const double overhead = ClockOverheadNs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run();
        const auto t1 = Clock::now();
        const double ns = std::max(std::chrono::duration<double, std::nano>(t1 - t0).count() - overhead, 1.0);
        state.SetIterationTime(ns * 1e-9);
        if (best == 0 || ns < best) best = ns;
    }
}

// K packets, each decoded from the same wire: K distinct records written per batch.
void BM_Decode(benchmark::State& state, Case* c) {
    std::vector<std::unique_ptr<CSProto::packs>> pks;
    for (std::size_t i = 0; i < c->batch; ++i) pks.push_back(std::make_unique<CSProto::packs>());
    TimeBatches(state, c->bestDecode, [&] {
        for (auto& pk : pks) {
            unsigned len = static_cast<unsigned>(c->wire.size());
            pk->Decode(c->wire.data(), len);
            benchmark::DoNotOptimize(pk.get());
        }
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c->batch));
}

void BM_Encode(benchmark::State& state, Case* c) {
    auto pk = std::make_unique<CSProto::packs>();
    unsigned len = static_cast<unsigned>(c->wire.size());
    pk->Decode(c->wire.data(), len);
    // The encoder wants room for the whole capacity of every text, past the bytes it writes.
    std::vector<char> out(c->batch * c->wire.size() + c->bodySize + 64);
    TimeBatches(state, c->bestEncode, [&] {
        for (std::size_t i = 0; i < c->batch; ++i) {
            unsigned n = static_cast<unsigned>(out.size() - i * c->wire.size());
            pk->Encode(out.data() + i * c->wire.size(), n);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c->batch));
}

// K records of the body's size, each zero-filled then copied into from one source.
void BM_MemTouch(benchmark::State& state, Case* c) {
    std::vector<char> records(c->batch * c->bodySize), source(c->bodySize, 'a');
    TimeBatches(state, c->bestTouch, [&] {
        for (std::size_t i = 0; i < c->batch; ++i) {
            char* record = records.data() + i * c->bodySize;
            std::memset(record, 0, c->bodySize);
            benchmark::ClobberMemory();
            std::memcpy(record, source.data(), c->bodySize);
            benchmark::DoNotOptimize(record);
        }
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c->batch));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace CSProto;
    AddCase<CMD_VELKORA_ENTERDATASC>("701_enter_data", 701, 16, 10);
    AddCase<CMD_SCENE_HISTORY_CHATMSGSC>("207_chat_history", 207, 60, 10);
    AddCase<CMD_SCENE_HISTORY_CHATMSGSC>("207_chat_history_long_lines", 207, 2000, 10);
    AddCase<CMD_ROLE_MISCSC>("300_role_data", 300, 16, 30);
    AddCase<CMD_ATT_CHANGESC>("302_attributes", 302, 0, 4);
    AddCase<CMD_ATT_CHANGESC>("302_attributes_full", 302, 0, 255);

    for (Case& c : Cases()) {
        for (const char* side : {"Decode/", "MemTouch/", "Encode/"}) {
            const std::string name = side + c.name;
            auto fn = side[0] == 'D' ? BM_Decode : side[0] == 'M' ? BM_MemTouch : BM_Encode;
            benchmark::RegisterBenchmark(name.c_str(), fn, &c)
                ->Repetitions(kRepetitions)
                ->MinTime(kMinTimePerRepetition)
                ->UseManualTime()
                ->ReportAggregatesOnly(true);
        }
    }
    // Repetitions of all benchmarks run in a random order, so a busy spell of the machine falls on
    // both sides of a ratio rather than on one of them.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int rc = 0;
    std::printf("\n%-30s %7s %8s %6s %11s %11s %7s %7s\n", "packet", "wire B", "body B", "batch",
                "decode ns/r", "touch ns/r", "dec/x", "enc/x");
    for (const Case& c : Cases()) {
        const double k = static_cast<double>(c.batch);
        const double dec = c.bestDecode / k, enc = c.bestEncode / k, touch = c.bestTouch / k;
        if (touch <= 0 || dec <= 0) continue;  // filtered out
        const double ratio = dec / touch;
        const bool above = ratio > kDecodeBound;
        std::printf("%-30s %7zu %8zu %6zu %11.1f %11.1f %7.2f %7.2f%s\n", c.name.c_str(), c.wire.size(),
                    c.bodySize, c.batch, dec, touch, ratio, enc / touch, above ? "  ABOVE BOUND" : "");
        if (above) rc = 1;
    }
    std::printf("decode bound: %.1fx the memory touch of the body (per record, fastest batch)\n",
                kDecodeBound);
    return rc;
}
