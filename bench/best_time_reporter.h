#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace orvanta::bench {

// Prints as the console does and keeps the fastest repetition of each case
// ("name" or "name/arg/arg"): on a busy machine it is the one least disturbed,
// and ratios are taken between cases measured in the same run.
class BestTimeReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            auto it = m_best.try_emplace(name, std::numeric_limits<double>::max()).first;
            it->second = std::min(it->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // ours / baseline, or a negative number when either is missing.
    double ratio(const std::string& ours, const std::string& baseline) const
    {
        const auto a = m_best.find(ours);
        const auto b = m_best.find(baseline);
        if (a == m_best.end() || b == m_best.end() || b->second <= 0)
            return -1;
        return a->second / b->second;
    }

    // Time per iteration in the case's own unit, or a negative number.
    double best(const std::string& name) const
    {
        const auto it = m_best.find(name);
        return it == m_best.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> m_best;
};

} // namespace orvanta::bench
