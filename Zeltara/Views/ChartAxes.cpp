/*
 * Chooses round axis marks for a value range and calendar marks for a date range. Both functions
 * first pick a step that gives roughly the wanted number of marks, then walk its multiples.
 * dateTicks() chooses years, months or days by the length of the domain and sends each candidate
 * through one local function that drops dates outside it.
 */
#include "Zeltara/Views/ChartAxes.hpp"

#include <cmath>

#include "ZeltCore/util/Numbers.hpp"

namespace zeltara::trend {
namespace {

// Rounds up to the next round step: 37 has the power 10 and becomes 50, while 70 passes every
// factor and becomes 100. The tiny surplus in the comparison keeps a value such as 20.000000001 at
// 20. Zero, negative and non-finite input gives 1.
double niceStep(double raw) {
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double e = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= f * e * 1.0000001) return f * e;
    }
    return 10 * e;
}

std::string twoDigits(int n) {
    std::string s = zelt::numbers::integer(((n % 100) + 100) % 100);
    return s.size() == 1 ? "0" + s : s;
}

}  // namespace

std::vector<double> valueTicks(const ValueDomain& domain, int about) {
    const double span = domain.upper - domain.lower;
    // A number of marks has one gap fewer: 0 to 100 with about 5 gives 100 / 4 = 25, so the marks
    // are 0, 25, 50, 75 and 100. The minimum of 1 avoids division by zero.
    const double step = niceStep(span / std::max(about - 1, 1));
    std::vector<double> ticks;
    const double tolerance = step * 1e-9;
    // Each mark is a multiple of the step rather than a running sum, so rounding errors do not
    // build up; the tolerance keeps marks that lie on the domain's ends.
    for (double k = std::ceil((domain.lower - tolerance) / step); k * step <= domain.upper + tolerance; ++k) {
        const double v = k * step;
        // Turns a negative zero or a rounding remnant into a plain 0.
        ticks.push_back(std::abs(v) < tolerance ? 0.0 : v);
        if (ticks.size() > 64) break;
    }
    return ticks;
}

std::vector<DateTick> dateTicks(const DateDomain& domain, int about) {
    const double days = domain.seconds() / 86'400;
    const zelt::calendar::LocalFields a = zelt::calendar::localFields(domain.lower);
    const zelt::calendar::LocalFields b = zelt::calendar::localFields(domain.upper);
    std::vector<DateTick> ticks;
    auto add = [&](long long y, long long m, long long d, std::string label) {
        if (auto date = zelt::calendar::localMidnight(y, m, d); date && domain.contains(*date))
            ticks.push_back({*date, std::move(label)});
    };
    if (days > 1500) {
        const int years = b.year - a.year + 1;
        int step = 1;
        // Example: 15 years with about 5 gives 15, 7 and then 3 marks for steps 1, 2 and 5, so 5
        // is taken.
        for (int s : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
            step = s;
            if (years / s <= about) break;
        }
        for (int y = a.year; y <= b.year; ++y) {
            if (y % step == 0) add(y, 1, 1, zelt::numbers::integer(y));
        }
    } else if (days > 100) {
        const int count = (b.year - a.year) * 12 + b.month - a.month + 1;
        int step = 1;
        for (int s : {1, 2, 3, 6, 12}) {
            step = s;
            if (count / s <= about) break;
        }
        for (int i = 0; i < count; ++i) {
            // Months are counted through from year 0, so the walk crosses year ends: November 2023
            // plus 3 gives 24289, which is February 2024. Every step divides 12, so the marks fall
            // on the same months each year.
            const int total = a.year * 12 + (a.month - 1) + i;
            const int y = total / 12, m = total % 12 + 1;
            if ((m - 1) % step == 0)
                add(y, m, 1, std::string(zelt::calendar::monthAbbreviation(m)) + " " + twoDigits(y));
        }
    } else {
        const int count = static_cast<int>(std::ceil(days)) + 1;
        int step = 1;
        for (int s : {1, 2, 3, 5, 7, 14, 21, 28}) {
            step = s;
            if (count / s <= about) break;
        }
        for (int i = 0; i < count; ++i) {
            auto date = zelt::calendar::localMidnight(a.year, a.month, a.day + i);
            if (!date) continue;
            // a.day + i can run past the end of the month, so the label uses the fields read back
            // from the date.
            const zelt::calendar::LocalFields f = zelt::calendar::localFields(*date);
            // Days counted from the epoch so that marks stay put while the domain slides.
            const long long ordinal = zelt::calendar::wholeDaysBetween(zelt::calendar::fromSeconds(0), *date);
            if (((ordinal % step) + step) % step == 0)
                add(f.year, f.month, f.day,
                    zelt::numbers::integer(f.day) + " " + std::string(zelt::calendar::monthAbbreviation(f.month)));
        }
    }
    return ticks;
}

}  // namespace zeltara::trend
