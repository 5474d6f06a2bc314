/*
 * Builds the points, series and period context that the chart tests share. The series helpers
 * differ in what they promise: one generates evenly spaced readings with predictable values, the
 * other keeps the caller's points exactly as given.
 */
#pragma once

#include <string>
#include <vector>

#include "Zeltara/Measurements/ChartSeries.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"
#include "tests/shared/TestDates.hpp"

namespace zeltara::test {

inline ChartPoint point(zelt::Date date, double value, std::string unit = "mmol/L") {
    ChartPoint p;
    p.date = date;
    p.value = value;
    p.unit = std::move(unit);
    return p;
}

// A day here is a fixed 86,400 seconds, so the local hour can shift across a clock change.
// Negative and fractional counts work; anything below a microsecond is cut off.
inline zelt::Date days(zelt::Date from, double count) {
    return from + std::chrono::microseconds(static_cast<long long>(count * 86'400e6));
}

// `count` daily readings from 1 January 2024 with values 1, 2, 3, …
inline ChartSeries dailySeries(std::size_t count, std::string name = "Glucose", zelt::Date start = local(2024, 1, 1, 8)) {
    ChartSeries s{name, SeriesColor::documents, {}, "readings", {}};
    // The point at index i has the value i + 1, which the tests rely on when they look up a mark
    // by its value.
    for (std::size_t i = 0; i < count; ++i) s.points.push_back(point(days(start, static_cast<double>(i)), double(i + 1)));
    return s;
}

inline ChartSeries seriesOf(std::vector<ChartPoint> points, std::string name = "Glucose") {
    return ChartSeries{std::move(name), SeriesColor::documents, std::move(points), "readings", {}};
}

// A period context whose "now" is fixed and whose custom period is empty unless set.
struct Period {
    InMemoryUserDefaults defaults;
    zelt::Date now = local(2024, 6, 15, 12);
    PeriodContext context() const { return {defaults, now}; }
};

}  // namespace zeltara::test
