// Shared by the benchmarks that compare a subject with a baseline measured in the same run: keeps
// each benchmark's time per iteration, prints subject / baseline ratios and tells whether every
// ratio is within its bound.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchratio {

class Reporter : public benchmark::ConsoleReporter {
public:
    // With repetitions, the median of a benchmark's repetitions stands for it (one run disturbed by
    // the machine's other work then moves nothing); without, its one run. A benchmark that computes
    // the "min" statistic (see fastest()) is judged by its fastest repetition instead.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.error_occurred) continue;
            const std::string& name = r.run_name.function_name;
            // Counters: of the median aggregate when there is one, else of the run.
            if ((r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") ||
                (r.run_type == Run::RT_Iteration && !counterMedians_.count(name))) {
                if (r.run_type == Run::RT_Aggregate) counterMedians_.insert(name);
                for (const auto& [counter, value] : r.counters) counters_[name][counter] = value.value;
            }
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
                times_[name] = r.GetAdjustedCPUTime();
                mins_.insert(name);
            } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" &&
                       !mins_.count(name)) {
                times_[name] = r.GetAdjustedCPUTime();
                medians_.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !medians_.count(name) && !mins_.count(name)) {
                times_[name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints the ratio; false when it is above the bound or a time is missing.
    bool check(const std::string& subject, const std::string& baseline, double bound) const {
        auto s = times_.find(subject), b = times_.find(baseline);
        if (s == times_.end() || b == times_.end() || b->second <= 0) {
            std::printf("ratio %s / %s: missing\n", subject.c_str(), baseline.c_str());
            return false;
        }
        const double ratio = s->second / b->second;
        std::printf("ratio %s / %s = %.3f (bound %.2f) %s\n", subject.c_str(), baseline.c_str(), ratio, bound,
                    ratio <= bound ? "ok" : "ABOVE BOUND");
        return ratio <= bound;
    }

    // Prints the ratio of two counters of one benchmark; false when it is above the bound or one is
    // missing.
    bool checkCounters(const std::string& bench, const std::string& subject, const std::string& baseline,
                       double bound) const {
        auto b = counters_.find(bench);
        const auto* values = b == counters_.end() ? nullptr : &b->second;
        auto s = values ? values->find(subject) : std::map<std::string, double>::const_iterator{};
        auto base = values ? values->find(baseline) : std::map<std::string, double>::const_iterator{};
        if (!values || s == values->end() || base == values->end() || base->second <= 0) {
            std::printf("ratio %s %s / %s: missing\n", bench.c_str(), subject.c_str(), baseline.c_str());
            return false;
        }
        const double ratio = s->second / base->second;
        std::printf("ratio %s %s / %s = %.3f (bound %.2f) %s\n", bench.c_str(), subject.c_str(),
                    baseline.c_str(), ratio, bound, ratio <= bound ? "ok" : "ABOVE BOUND");
        return ratio <= bound;
    }

private:
    std::map<std::string, std::map<std::string, double>> counters_;
    std::set<std::string> counterMedians_;
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
    std::set<std::string> mins_;
};

// Makes the benchmark report its fastest repetition as the "min" statistic, which then judges it:
// the machine's other work only ever adds time, so of work that is the same in every repetition the
// fastest one is the least disturbed (for memory-bound work whose medians swing with what else
// fills the shared cache).
inline benchmark::internal::Benchmark* fastest(benchmark::internal::Benchmark* b) {
    return b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    });
}

// Runs the registered benchmarks; returns the reporter for the checks.
inline void run(int argc, char** argv, Reporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// As run, with `repetitions` repetitions of every benchmark in random interleaved order, each judged
// by its median. The command line's own repetition flags win; a benchmark that sets `minTime` (many
// short repetitions spread over the run, for cases whose ratio is close to its bound) sets the time
// of each repetition whatever the command line says.
inline void runRepeated(int argc, char** argv, Reporter& reporter, int repetitions,
                        const char* minTime = nullptr) {
    std::vector<std::string> extra{"--benchmark_repetitions=" + std::to_string(repetitions),
                                   "--benchmark_enable_random_interleaving=true",
                                   "--benchmark_report_aggregates_only=true"};
    const std::string minTimeFlag = "--benchmark_min_time=";
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
        if (!minTime || std::string(argv[i]).rfind(minTimeFlag, 0) != 0) args.push_back(argv[i]);
    for (auto& e : extra) {
        const std::string flag = e.substr(0, e.find('=') + 1);
        bool given = false;
        for (int i = 1; i < argc; ++i) given |= std::string(argv[i]).rfind(flag, 0) == 0;
        if (!given) args.push_back(e.data());
    }
    std::string minTimeArg = minTime ? minTimeFlag + minTime : std::string();
    if (minTime) args.push_back(minTimeArg.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace benchratio
