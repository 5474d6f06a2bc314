/*
 * Prepares chart series for drawing, works out the date and value ranges of the axes, and finds
 * the point nearest to a position. The series from prepared() are meant to feed the domain
 * functions, so the axes fit the points after smoothing. A ChartHover is a pair of indices and is
 * valid only for the series vector it was found in. Nothing is kept between calls.
 */
#include "Zeltara/Views/ChartDomains.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zeltara::trend {
namespace {

constexpr double day = 86'400;

ChartSeries smoothed(const ChartSeries& series, Smoothing smoothing, bool compact) {
    // Series of up to 8 points skip the weekly, monthly and rolling modes and are returned as they
    // are.
    const bool short_ = series.points.size() <= 8;
    switch (smoothing.value()) {
        case Smoothing::automatic: return series.thinned(compact ? 120 : 300);
        case Smoothing::raw: return series;
        case Smoothing::weekly: return short_ ? series : series.bucketed(zelt::CalendarComponent::weekOfYear);
        case Smoothing::monthly: return short_ ? series : series.bucketed(zelt::CalendarComponent::month);
        // The rolling pass sees the full series; thinning comes after it, so dropped points still
        // count.
        case Smoothing::rolling: return short_ ? series : series.rolling(30).thinned(400);
    }
    return series;
}

zelt::Date plusSeconds(zelt::Date date, double seconds) {
    return date + std::chrono::microseconds(static_cast<long long>(std::llround(seconds * 1e6)));
}

// The start of the local day after `date`.
zelt::Date nextDay(zelt::Date date) {
    const zelt::calendar::LocalFields f = zelt::calendar::localFields(date);
    // Asks the calendar for the next midnight, because a local day can last 23 or 25 hours when
    // clocks change; adding 86,400 seconds is only the fallback.
    return zelt::calendar::localMidnight(f.year, f.month, f.day + 1).value_or(plusSeconds(zelt::calendar::startOfDay(date), day));
}

}  // namespace

std::vector<ChartSeries> prepared(const std::vector<ChartSeries>& series, Smoothing smoothing, bool compact,
                                  bool bars) {
    // Bars bypass every smoothing mode and show the points as given.
    if (bars) return series;
    std::vector<ChartSeries> out;
    out.reserve(series.size());
    for (const ChartSeries& s : series) out.push_back(smoothed(s, smoothing, compact));
    return out;
}

std::size_t pointCount(const std::vector<ChartSeries>& series) {
    std::size_t n = 0;
    for (const ChartSeries& s : series) n += s.points.size();
    return n;
}

DateDomain xDomain(const std::vector<ChartSeries>& series, TimeRange range, bool bars,
                   const PeriodContext& period) {
    std::optional<zelt::Date> lo, hi;
    for (const ChartSeries& s : series) {
        for (const ChartPoint& p : s.points) {
            if (!lo || p.date < *lo) lo = p.date;
            if (!hi || p.date > *hi) hi = p.date;
        }
    }
    // Without points both ends become the current time, and the margin or range start below widens
    // the domain.
    const zelt::Date first = lo.value_or(period.now);
    const zelt::Date last = hi.value_or(period.now);
    const std::optional<zelt::Date> start = range.start(period);
    if (!start) {
        const double span = zelt::calendar::seconds(last) - zelt::calendar::seconds(first);
        // Example for a line: a span of 365 days gives 7.3 days on each side, a span of 30 days
        // gives the minimum of 2. A single point has span 0 and relies on that minimum for a
        // domain with any length.
        const double margin = std::max(0.02 * span, bars ? 20 * day : 2 * day);
        return {plusSeconds(first, -margin), plusSeconds(last, margin)};
    }
    // A custom range ends at the midnight after its last day, so that whole day is included.
    const zelt::Date end = range == TimeRange::custom ? nextDay(TimeRange::customDays(period).to) : period.now;
    // Points outside the chosen range widen the domain instead of being cut off.
    return {std::min(first, *start), std::max(last, end)};
}

// Works in stages: the extent of the data, a minimum height for flat lines, the reference band, 10
// % padding, then rounding outwards. Example for a line from 60 to 80 without a band: padding
// gives 58 to 82, a quarter of that is 6, the step becomes 2.5 and the result is 57.5 to 82.5.
ValueDomain yDomain(const std::vector<ChartSeries>& series, bool bars, const std::optional<ReferenceBand>& band) {
    double L = std::numeric_limits<double>::infinity();
    double U = -L;
    bool any = false, negative = false, above100 = false;
    const std::string* firstUnit = nullptr;
    for (const ChartSeries& s : series) {
        for (const ChartPoint& p : s.points) {
            if (!firstUnit) firstUnit = &p.unit;
            any = true;
            // For lines a point's low and high replace its value where present; bars use the value
            // alone.
            L = std::min(L, bars || !p.low ? p.value : *p.low);
            U = std::max(U, bars || !p.high ? p.value : *p.high);
            if (p.low.value_or(p.value) < 0) negative = true;
            if (p.value > 100) above100 = true;
        }
    }
    if (!any) L = 0, U = 1;
    if (L > U) std::swap(L, U);

    if (!bars) {
        const double m = 0.15 * std::max(std::abs(U), std::abs(L));
        // A nearly flat line would otherwise fill the height with tiny changes. Example: a
        // constant 99 % is widened by 14.85 to 91.575 to 106.425, then shifted down to 85.15 to
        // 100, since no value exceeds 100.
        if (U - L < m) {
            const double centre = (L + U) / 2;
            L = centre - m / 2;
            U = centre + m / 2;
            if (firstUnit && *firstUnit == "%" && U > 100 && !above100) {
                L -= U - 100;
                U = 100;
            }
        }
    }
    double S = U - L;
    if (bars) {
        L = 0;
        S = U;
    } else if (band) {
        // The band widens the range only when its limit is near: for data from 60 to 80 the reach
        // is 30, so a low limit of 40 is taken in and one of 20 is ignored. This keeps a distant
        // limit from squeezing the line flat.
        const double reach = 1.5 * std::max({S, 0.02 * std::abs(U), 1e-9});
        double newL = L, newU = U;
        if (band->low && *band->low < L && L - *band->low <= reach) newL = *band->low;
        if (band->high && *band->high > U && *band->high - U <= reach) newU = *band->high;
        L = newL;
        U = newU;
        S = U - L;
    }
    if (S <= 0) S = std::max(0.1 * std::abs(U), 1.0);
    const double p = 0.1 * S;
    const double bottom = bars ? L : L - p;
    const double top = U + p;

    double step = 1;
    const double q = (top - bottom) / 4;
    if (q > 0 && std::isfinite(q)) {
        const double e = std::pow(10.0, std::floor(std::log10(q)));
        const double r = q / e;
        const double factor = r < 1.5 ? 1 : r < 3 ? 2 : r < 7 ? 5 : 10;
        step = e * factor / 2;
    }
    double lower = step * std::floor(bottom / step);
    // Padding alone must not push the axis below zero when the data has no negative value.
    if (!negative && lower < 0) lower = 0;
    double upper = step * std::ceil(top / step);
    if (!(upper > lower)) upper = lower + step;
    return {lower, upper};
}

DateDomain domainInUse(const TrendChartInputs& inputs, const std::vector<ChartSeries>& prepared,
                       const PeriodContext& period) {
    // An override is used exactly as given, with no margin and no widening to the points.
    if (inputs.xDomainOverride) return *inputs.xDomainOverride;
    return xDomain(prepared, inputs.range, inputs.bars, period);
}

std::vector<ChartHover> ordered(const std::vector<ChartSeries>& series) {
    std::vector<ChartHover> out;
    out.reserve(pointCount(series));
    for (std::size_t s = 0; s < series.size(); ++s) {
        for (std::size_t i = 0; i < series[s].points.size(); ++i) out.push_back({s, i});
    }
    // The stable sort keeps points of the same date in series order.
    std::stable_sort(out.begin(), out.end(), [&](ChartHover a, ChartHover b) {
        return pointAt(series, a).date < pointAt(series, b).date;
    });
    return out;
}

std::optional<ChartHover> nearest(std::optional<zelt::Date> to, const std::vector<ChartSeries>& in) {
    if (!to) return std::nullopt;
    std::optional<ChartHover> best;
    auto bestDistance = zelt::Date::duration::max();
    for (std::size_t s = 0; s < in.size(); ++s) {
        for (std::size_t i = 0; i < in[s].points.size(); ++i) {
            const auto d = in[s].points[i].date - *to;
            const auto distance = d < zelt::Date::duration::zero() ? -d : d;
            // The strict comparison lets the first point found win a tie, which favours the
            // earlier series. Every point is visited, so the series need not be sorted.
            if (!best || distance < bestDistance) {
                best = ChartHover{s, i};
                bestDistance = distance;
            }
        }
    }
    return best;
}

// x is a fraction of the domain's width: in a domain of 10 days, 0.25 looks for the point nearest
// to 2.5 days after the lower end.
std::optional<ChartHover> testPoint(double x, const std::vector<ChartSeries>& series, const DateDomain& domain) {
    return nearest(plusSeconds(domain.lower, x * domain.seconds()), series);
}

// Both indices must be in range for this series vector, and the returned reference lasts only
// while that vector is unchanged.
const ChartPoint& pointAt(const std::vector<ChartSeries>& series, ChartHover hover) {
    return series[hover.series].points[hover.point];
}

}  // namespace zeltara::trend
