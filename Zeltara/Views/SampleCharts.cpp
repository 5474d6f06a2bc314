/*
 * Derives points, events and table rows from their index by fixed formulas. daily() makes a
 * series, and readingsOf() turns the tail of one into rows, where a point's docID decides whether
 * the row looks like a document's or a phone's. events() is independent of both and shares only
 * the day arithmetic, which counts back from an end date.
 */
#include "Zeltara/Views/SampleCharts.hpp"

#include <cmath>

#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zeltara::samples {
namespace {

// Takes fractions of a day: 0.5 becomes 43,200,000,000 microseconds.
zelt::Date minusDays(zelt::Date end, double days) { return end - std::chrono::microseconds(static_cast<long long>(days * 86'400e6)); }

}  // namespace

ChartSeries daily(std::size_t days, zelt::Date end, double centre, Color color, const char* name, bool withPause) {
    ChartSeries series{name, color, {}, "readings", {}};
    series.points.reserve(days);
    for (std::size_t i = 0; i < days; ++i) {
        const double t = static_cast<double>(i);
        // Both bounds are exclusive. With 365 days the half is 182, so indexes 183 to 271 are left
        // out, 89 points in all.
        if (withPause && i > days / 2 && i < days / 2 + 90) continue;
        ChartPoint p;
        // Oldest first: the last index is zero days back and lands on `end` itself.
        p.date = minusDays(end, static_cast<double>(days - 1 - i));
        // The three waves add up to at most 19 per cent either side of the centre, so the flag
        // below, set above 15 per cent, appears only near the peaks.
        p.value = centre * (1 + 0.12 * std::sin(t / 23.0) + 0.05 * std::sin(t * 1.7) + 0.02 * std::cos(t * 0.37));
        p.value = zelt::numbers::roundHalfAway(p.value, 1);
        p.unit = "mmol/L";
        p.source = i % 3 == 0 ? std::optional<std::string>("Lab report") : std::nullopt;
        if (i % 3 == 0) p.docID = "doc-" + zelt::numbers::integer(static_cast<std::int64_t>(i));
        if (p.value > centre * 1.15) p.flag = "high";
        p.refRange = "4.0–6.0";
        series.points.push_back(std::move(p));
    }
    return series;
}

std::vector<ChartAnnotation> events(std::size_t count, zelt::Date end, double spanDays) {
    static const char* labels[] = {"Metformin started", "Dose raised", "CT scan", "Dose lowered", "Holiday"};
    static const char* icons[] = {"pills", "pills", "xray", "pills", "calendar"};
    std::vector<ChartAnnotation> out;
    for (std::size_t i = 0; i < count; ++i) {
        // Five events over 100 days fall on days 5, 23, 41, 59 and 77.
        const double at = spanDays * (0.05 + 0.9 * static_cast<double>(i) / static_cast<double>(std::max<std::size_t>(count, 1)));
        out.push_back({"ev-" + zelt::numbers::integer(static_cast<std::int64_t>(i)), minusDays(end, spanDays - at),
                       labels[i % 5], icons[i % 5], std::nullopt, std::nullopt, std::nullopt});
    }
    return out;
}

std::vector<Reading> readingsOf(const ChartSeries& series, std::size_t limit) {
    std::vector<Reading> out;
    // Keeps the newest points: 500 with a limit of 200 start at 300. The comparison stops the
    // unsigned subtraction from wrapping when the series is shorter than the limit.
    const std::size_t first = series.points.size() > limit ? series.points.size() - limit : 0;
    for (std::size_t i = first; i < series.points.size(); ++i) {
        const ChartPoint& p = series.points[i];
        Reading r;
        // The index in the full series, so a point has the same id whatever the limit.
        r.id = static_cast<std::int64_t>(i);
        r.date = p.date;
        r.dateText = Fmt::date(zelt::calendar::isoDay(p.date));
        r.iso = zelt::calendar::isoDay(p.date);
        r.timeText = i % 2 ? "08:15" : "";
        r.value = p.value;
        r.valueText = Fmt::number(p.value);
        r.unit = p.unit;
        r.series = p.docID ? "Document" : "Apple Health";
        r.source = p.source.value_or("Phone");
        if (p.docID) r.links.push_back({"Lab report " + zelt::calendar::isoDay(p.date), *p.docID, 2});
        // Document rows at odd indexes get a second link, so rows with none, one and two can all
        // occur.
        if (p.docID && i % 2) r.links.push_back({"Discharge letter", "doc-x", std::nullopt});
        r.context = i % 4 == 0 ? "fasting" : "";
        r.flag = p.flag;
        r.refRange = i % 3 == 0 ? "4.0–6.0" : "";
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace zeltara::samples
