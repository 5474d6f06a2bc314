#pragma once

// Timing a program beside the anchor it is measured against (openssl, unzip, tar | zstd, djpeg)
// on a shared, noisy machine: the two run alternately, A B A B ..., on the same input, and the
// figure is the median of the pair-by-pair ratios with its spread. A single A-then-B pair says
// little when the machine's speed drifts within minutes; neighbours in time see the same drift.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ZeltCore/util/Numbers.hpp"

namespace zelt::bench {

// Fewer pairs than this give no usable median on a machine that others share.
inline constexpr int minimumPairs = 5;

// The middle and the extremes of some figures.
struct Spread {
    double median = 0;
    double lowest = 0;
    double highest = 0;
};

inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// The times of `a` and `b`, run alternately, each returning the seconds of its own run (so
// that a run's untimed preparation, such as emptying a library, stays out of the figure).
struct Pairs {
    std::vector<double> a;
    std::vector<double> b;

    // The pair-by-pair ratios a / b.
    std::vector<double> ratios() const {
        std::vector<double> r;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
        return r;
    }
};

// A B A B ...: `pairs` runs of each (at least minimumPairs).
inline Pairs alternate(int pairs, const std::function<double()>& a, const std::function<double()>& b) {
    Pairs times;
    for (int i = 0; i < std::max(pairs, minimumPairs); ++i) {
        times.a.push_back(a());
        times.b.push_back(b());
    }
    return times;
}

// "0.93 (0.85-1.04, 5 pairs)"; `scale` 100 and `unit` " %" give percentages.
inline std::string describeSpread(const Spread& spread, std::size_t pairs, int decimals = 2, double scale = 1,
                                  const std::string& unit = "") {
    auto number = [&](double value) { return numbers::fixed(value * scale, decimals); };
    return number(spread.median) + unit + " (" + number(spread.lowest) + "-" + number(spread.highest) + unit + ", " +
           numbers::integer(static_cast<std::int64_t>(pairs)) + " pairs)";
}

// The median seconds of one side with its spread: "1.23 s (1.10-1.52 s)".
inline std::string describeSeconds(const std::vector<double>& times, int decimals = 2) {
    const Spread spread = spreadOf(times);
    return numbers::fixed(spread.median, decimals) + " s (" + numbers::fixed(spread.lowest, decimals) + "-" +
           numbers::fixed(spread.highest, decimals) + " s)";
}

}  // namespace zelt::bench
