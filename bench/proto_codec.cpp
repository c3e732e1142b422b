// Speed of the game protocol codec on large and typical server packets, each beside a memset plus a
// memcpy of the same body size measured in the same run. Decoding must stay within 3x of that memory
// touch (bodies of 4 KiB and more); the program prints every ratio and exits non-zero when a bounded
// decode ratio is above the bound.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "proto/CSProto.h"

namespace {

constexpr double kDecodeBound = 3.0;
// Bodies smaller than this are listed for information only: their memory touch is two library
// calls' fixed cost rather than memory traffic, too small and too unsteady to bound against.
constexpr std::size_t kBoundedBodySize = 4096;
constexpr int kRepetitions = 5;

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
    std::vector<char> wire;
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
    Cases().push_back({name, cmd, sizeof(Body), buf});
}

void BM_Decode(benchmark::State& state, const Case* c) {
    static auto* pk = new CSProto::packs;
    for (auto _ : state) {
        unsigned len = static_cast<unsigned>(c->wire.size());
        pk->Decode(c->wire.data(), len);
        benchmark::DoNotOptimize(pk);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c->wire.size()));
}

void BM_Encode(benchmark::State& state, const Case* c) {
    static auto* pk = new CSProto::packs;
    unsigned len = static_cast<unsigned>(c->wire.size());
    pk->Decode(c->wire.data(), len);
    static std::vector<char> out(1 << 20);
    for (auto _ : state) {
        unsigned n = static_cast<unsigned>(out.size());
        pk->Encode(out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_MemTouch(benchmark::State& state, const Case* c) {
    std::vector<char> record(c->bodySize), source(c->bodySize, 'a');
    for (auto _ : state) {
        std::memset(record.data(), 0, record.size());
        benchmark::ClobberMemory();
        std::memcpy(record.data(), source.data(), record.size());
        benchmark::DoNotOptimize(record.data());
        benchmark::ClobberMemory();
    }
}

// Keeps the real time per iteration of every run, printing as the console reporter does.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The fastest repetition of each benchmark: the least disturbed by other work on the machine.
    std::map<std::string, double> nsPerIter;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
            std::string name = r.benchmark_name();
            name = name.substr(0, name.find("/repeats:"));
            const double ns = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
            auto it = nsPerIter.find(name);
            if (it == nsPerIter.end() || ns < it->second) nsPerIter[name] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace CSProto;
    AddCase<CMD_VELKORA_ENTERDATASC>("701_enter_data", 701, 16, 10);
    AddCase<CMD_SCENE_HISTORY_CHATMSGSC>("207_chat_history", 207, 60, 10);
    AddCase<CMD_SCENE_HISTORY_CHATMSGSC>("207_chat_history_long_lines", 207, 2000, 10);
    AddCase<CMD_ROLE_MISCSC>("300_role_data", 300, 16, 30);
    AddCase<CMD_ATT_CHANGESC>("302_attributes", 302, 0, 4);
    AddCase<CMD_ATT_CHANGESC>("302_attributes_full", 302, 0, 255);

    for (const Case& c : Cases()) {
        benchmark::RegisterBenchmark(("Decode/" + c.name).c_str(), BM_Decode, &c)->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark(("MemTouch/" + c.name).c_str(), BM_MemTouch, &c)
            ->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark(("Encode/" + c.name).c_str(), BM_Encode, &c)->Repetitions(kRepetitions);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int rc = 0;
    std::printf("\n%-32s %8s %10s %10s %10s %8s %8s\n", "packet", "wire B", "body B", "decode ns", "touch ns",
                "dec/x", "enc/x");
    for (const Case& c : Cases()) {
        const double dec = reporter.nsPerIter["Decode/" + c.name];
        const double enc = reporter.nsPerIter["Encode/" + c.name];
        const double touch = reporter.nsPerIter["MemTouch/" + c.name];
        if (touch <= 0 || dec <= 0) continue;  // filtered out
        const double ratio = dec / touch;
        const bool bounded = c.bodySize >= kBoundedBodySize;
        const bool above = bounded && ratio > kDecodeBound;
        std::printf("%-32s %8zu %10zu %10.1f %10.1f %8.2f %8.2f%s\n", c.name.c_str(), c.wire.size(),
                    c.bodySize, dec, touch, ratio, enc / touch,
                    above ? "  ABOVE BOUND" : (bounded ? "" : "  (not bounded)"));
        if (above) rc = 1;
    }
    std::printf("decode bound: %.1fx the memory touch of the body, for bodies of %zu bytes and more\n",
                kDecodeBound, kBoundedBodySize);
    return rc;
}
