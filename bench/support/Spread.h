#pragma once
// Repeated measurements for benchmarks on a shared machine: one figure alone says little, so every
// benchmark repeats and prints the spread (min / median / max) of its figure and of its baseline, and
// the ratio of the two medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace bench {

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

// Seconds taken by each of `runs` calls of f.
template <class F>
std::vector<double> timeRuns(int runs, F&& f)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return seconds;
}

// CPU seconds of every thread of the process so far.
inline double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// "label  min / median / max unit", values scaled by `scale` (1000 for ms).
inline void printSpread(const char* label, const Spread& s, double scale = 1000, const char* unit = "ms")
{
    std::printf("%-48s %9.2f / %9.2f / %9.2f %s\n", label, s.min * scale, s.median * scale, s.max * scale, unit);
}

// Ratios run by run (figure i over baseline i, measured side by side), so load that hits both cancels.
inline Spread ratioSpread(const std::vector<double>& figure, const std::vector<double>& baseline)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < figure.size() && i < baseline.size(); ++i)
        if (baseline[i] > 0)
            ratios.push_back(figure[i] / baseline[i]);
    return spreadOf(ratios);
}

inline void printRatio(const char* label, const Spread& s)
{
    std::printf("%-48s %9.2fx / %8.2fx / %8.2fx\n", label, s.min, s.median, s.max);
}

} // namespace bench
