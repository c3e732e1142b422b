// Speed of the game protocol codec on large and typical server packets, each beside a floor of what
// the work must touch, measured in the same run. Decoding must read the wire bytes and write the
// record once: its floor zero-fills a record of the body's size and copies the wire bytes into it.
// Encoding must read the fields and write the wire bytes: its floor copies the wire bytes. Decoding
// must stay within 6x and encoding within 15x of their floors for every packet; the program prints
// every ratio and exits non-zero when one is above its bound or a case did not run.
//
// Every side runs over a batch: the packet is decoded into K distinct packets, K chosen so that the
// records of a batch make about 32 KiB, or encoded K' times, K' chosen so that the wire bytes of a
// batch make about 32 KiB; a small packet's figure is then memory traffic rather than the fixed cost
// of a call or of reading the clock. Each side's figure is the median over the repetitions (interleaved
// at random with the other benchmarks) of its mean batch time.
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

// Against floors of what the work must touch (not the record's whole capacity twice, as before), so a
// field decoder or encoder many times slower than today's fails on every case, small bodies included.
constexpr double kDecodeBound = 6.0;
constexpr double kEncodeBound = 15.0;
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
    uint16_t cmd = 0;
    std::size_t bodySize = 0;
    std::size_t batch = 1;        // records decoded per iteration (by the body's size)
    std::size_t encodeBatch = 1;  // packets encoded per iteration (by the wire size)
    std::vector<char> wire;
    // Each repetition's mean batch time of each side, in nanoseconds.
    std::vector<double> decode, touch, encode, copy;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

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
    Case c;
    c.name = name;
    c.cmd = cmd;
    c.bodySize = sizeof(Body);
    c.batch = batch;
    c.encodeBatch = (kBatchBytes + buf.size() - 1) / buf.size();
    c.wire = std::move(buf);
    Cases().push_back(std::move(c));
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

// Times one batch of `run` per iteration (manual time) and keeps this repetition's mean batch time.
template <class F>
void TimeBatches(benchmark::State& state, std::vector<double>& repetitions, F run) {
    const double overhead = ClockOverheadNs();
    double total = 0;
    std::size_t batches = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run();
        const auto t1 = Clock::now();
        const double ns = std::max(std::chrono::duration<double, std::nano>(t1 - t0).count() - overhead, 1.0);
        state.SetIterationTime(ns * 1e-9);
        total += ns;
        ++batches;
    }
    if (batches > 0) repetitions.push_back(total / static_cast<double>(batches));
}

// K packets, each decoded from the same wire: K distinct records written per batch.
void BM_Decode(benchmark::State& state, Case* c) {
    std::vector<std::unique_ptr<CSProto::packs>> pks;
    for (std::size_t i = 0; i < c->batch; ++i) pks.push_back(std::make_unique<CSProto::packs>());
    TimeBatches(state, c->decode, [&] {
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
    std::vector<char> out(c->encodeBatch * c->wire.size() + c->bodySize + 64);
    TimeBatches(state, c->encode, [&] {
        for (std::size_t i = 0; i < c->encodeBatch; ++i) {
            unsigned n = static_cast<unsigned>(out.size() - i * c->wire.size());
            pk->Encode(out.data() + i * c->wire.size(), n);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c->encodeBatch));
}

// Decoding's floor: K records of the body's size, each zero-filled once, the wire bytes copied in.
void BM_MemTouch(benchmark::State& state, Case* c) {
    std::vector<char> records(c->batch * c->bodySize);
    TimeBatches(state, c->touch, [&] {
        for (std::size_t i = 0; i < c->batch; ++i) {
            char* record = records.data() + i * c->bodySize;
            std::memset(record, 0, c->bodySize);
            benchmark::ClobberMemory();
            std::memcpy(record, c->wire.data(), std::min(c->wire.size(), c->bodySize));
            benchmark::DoNotOptimize(record);
        }
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c->batch));
}

// Encoding's floor: the wire bytes written K times.
void BM_WireCopy(benchmark::State& state, Case* c) {
    std::vector<char> out(c->encodeBatch * c->wire.size() + 64);
    TimeBatches(state, c->copy, [&] {
        for (std::size_t i = 0; i < c->encodeBatch; ++i) {
            std::memcpy(out.data() + i * c->wire.size(), c->wire.data(), c->wire.size());
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c->encodeBatch));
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
        for (const char* side : {"Decode/", "MemTouch/", "Encode/", "WireCopy/"}) {
            const std::string name = side + c.name;
            auto fn = side[0] == 'D'   ? BM_Decode
                      : side[0] == 'M' ? BM_MemTouch
                      : side[0] == 'E' ? BM_Encode
                                       : BM_WireCopy;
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
    std::printf("\n%-30s %7s %8s %6s %11s %11s %7s %11s %11s %7s\n", "packet", "wire B", "body B", "batch",
                "decode ns/r", "floor ns/r", "dec/x", "encode ns/r", "floor ns/r", "enc/x");
    for (const Case& c : Cases()) {
        const double k = static_cast<double>(c.batch), ke = static_cast<double>(c.encodeBatch);
        const double dec = Median(c.decode) / k, touch = Median(c.touch) / k;
        const double enc = Median(c.encode) / ke, copy = Median(c.copy) / ke;
        if (touch <= 0 || dec <= 0 || enc <= 0 || copy <= 0) {
            // A case that did not run (filtered out or failed) cannot show it holds its bounds.
            std::printf("%-30s did not run: FAILED\n", c.name.c_str());
            rc = 1;
            continue;
        }
        const double decRatio = dec / touch, encRatio = enc / copy;
        const bool above = decRatio > kDecodeBound || encRatio > kEncodeBound;
        std::printf("%-30s %7zu %8zu %6zu %11.1f %11.1f %7.2f %11.1f %11.1f %7.2f%s\n", c.name.c_str(),
                    c.wire.size(), c.bodySize, c.batch, dec, touch, decRatio, enc, copy, encRatio,
                    above ? "  ABOVE BOUND" : "");
        if (above) rc = 1;
    }
    std::printf("bounds: decoding %.1fx (wire bytes read, record written once), encoding %.1fx (wire bytes "
                "written); medians of the repetitions\n",
                kDecodeBound, kEncodeBound);
    return rc;
}
