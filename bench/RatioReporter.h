// Shared by the benchmarks that compare a subject with a baseline measured in the same run: keeps
// each benchmark's time per iteration, prints subject / baseline ratios and tells whether every
// ratio is within its bound.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.run_name.function_name] = r.GetAdjustedCPUTime();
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

private:
    std::map<std::string, double> times_;
};

// Runs the registered benchmarks; returns the reporter for the checks.
inline void run(int argc, char** argv, Reporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace benchratio
