/*
 * Turns stored workout rows into records and derives from them what a table and a chart show.
 * workoutOf replaces NULLs, and the later steps read a number that is not above 0 as missing:
 * cellText writes a dash, the accessibility text says so, and the chart gets no point.
 * keptWorkouts filters and sorts. The width class picks the columns and also changes the
 * heart-rate wording, so workoutColumns and cellText need the same class. No state is kept between
 * calls.
 */
#include "Zeltara/Activity/Workouts.hpp"

#include <algorithm>
#include <cmath>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"

namespace zeltara::activity {
namespace {

std::string whole(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

// A text longer than 18 characters, such as "2026-05-19T07:36:00+02:00", is tried as a full date
// and time first; a shorter or unparsable one falls back to its first ten characters, the day.
std::optional<zelt::Date> workoutDate(const std::string& start) {
    if (start.size() > 18) {
        if (const auto instant = zelt::ISO::parseDateTime(start)) return zelt::calendar::dateOf(*instant);
    }
    return Fmt::chartDate(start.substr(0, std::min<std::size_t>(10, start.size())));
}

template <class Key>
void sortBy(std::vector<Workout>& rows, bool ascending, Key key) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Workout& a, const Workout& b) {
        // Descending swaps the operands instead of negating the result, which would call equal
        // keys less than each other and break the strict ordering std::stable_sort requires. Equal
        // keys keep their list order in both directions.
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

}  // namespace

Workout workoutOf(const zelt::Row& row, std::int64_t id) {
    // The values are matched to the fields of Workout by position, so both orders must change
    // together.
    return {id,
            row.string("start_at").value_or(""),
            row.string("activity").value_or(""),
            row.real("duration_min").value_or(0),
            row.real("distance_km").value_or(0),
            row.real("energy_kcal").value_or(0),
            row.real("avg_hr").value_or(0),
            row.real("max_hr").value_or(0),
            row.string("source").value_or("")};
}

std::vector<Workout> keptWorkouts(const std::vector<Workout>& workouts, const PeriodBounds& bounds, WorkoutSort sort) {
    std::vector<Workout> kept;
    for (const Workout& workout : workouts) {
        if (bounds.keeps(workout.start)) kept.push_back(workout);
    }
    switch (sort.column) {
        case WorkoutColumn::date: sortBy(kept, sort.ascending, [](const Workout& w) { return w.start; }); break;
        case WorkoutColumn::activity: sortBy(kept, sort.ascending, [](const Workout& w) { return w.activity; }); break;
        case WorkoutColumn::duration: sortBy(kept, sort.ascending, [](const Workout& w) { return w.minutes; }); break;
        case WorkoutColumn::distance: sortBy(kept, sort.ascending, [](const Workout& w) { return w.km; }); break;
        case WorkoutColumn::energy: sortBy(kept, sort.ascending, [](const Workout& w) { return w.kcal; }); break;
        // Only the average decides; a workout without one has 0 and comes before the recorded ones
        // when ascending.
        case WorkoutColumn::heartRate: sortBy(kept, sort.ascending, [](const Workout& w) { return w.avgHR; }); break;
        case WorkoutColumn::source: sortBy(kept, sort.ascending, [](const Workout& w) { return w.source; }); break;
    }
    return kept;
}

int widthClass(double width) {
    if (width < 620) return 0;
    if (width < 700) return 1;
    if (width < 820) return 2;
    return 3;
}

std::vector<ColumnSpec> workoutColumns(int widthClass) {
    // Keeps the index within the four widths of each array below; a class such as the pane's
    // initial -1 would otherwise read outside them.
    const int c = std::clamp(widthClass, 0, 3);
    const auto ideal = [c](std::array<int, 4> values) { return values[static_cast<std::size_t>(c)]; };
    std::vector<ColumnSpec> columns{{WorkoutColumn::date, "Date", 124, ideal({134, 134, 142, 142})},
                                    {WorkoutColumn::activity, "Activity", 60, ideal({78, 84, 112, 100})},
                                    {WorkoutColumn::duration, "Duration", 54, ideal({58, 58, 66, 62})},
                                    {WorkoutColumn::distance, "Distance", 52, ideal({56, 56, 66, 62})}};
    if (c >= 1) columns.push_back({WorkoutColumn::energy, "Energy", 62, ideal({0, 66, 74, 70})});
    columns.push_back({WorkoutColumn::heartRate, c >= 2 ? "Heart rate (avg \u00B7 max)" : "Heart rate", 72,
                       ideal({80, 112, 138, 132})});
    if (c == 3) columns.push_back({WorkoutColumn::source, "Source", 90, 130});
    return columns;
}

std::string cellText(const Workout& w, WorkoutColumn column, int widthClass) {
    switch (column) {
        case WorkoutColumn::date: {
            const std::string time = clockText(w.start);
            const std::string day = Fmt::date(w.start.substr(0, std::min<std::size_t>(10, w.start.size())));
            return time.empty() ? day : day + "  " + time;
        }
        case WorkoutColumn::activity: return w.activity;
        // The test comes before the fraction is cut off, so half a minute reads "0 min" and only a
        // value not above 0 gives the dash.
        case WorkoutColumn::duration: return w.minutes > 0 ? whole(w.minutes) + " min" : "\u2014";
        case WorkoutColumn::distance: return w.km > 0 ? zelt::numbers::fixed(w.km, 1) + " km" : "\u2014";
        case WorkoutColumn::energy: return w.kcal > 0 ? Fmt::grouped(whole(w.kcal)) + " kcal" : "\u2014";
        case WorkoutColumn::heartRate: {
            // Written as a negation so that a NaN also counts as missing; without an average the
            // maximum is not shown either.
            if (!(w.avgHR > 0)) return "\u2014";
            std::string text = whole(w.avgHR);
            if (w.maxHR > 0) text += " \u00B7 " + whole(w.maxHR);
            return widthClass == 0 ? text : text + " bpm";
        }
        case WorkoutColumn::source: return w.source;
    }
    return {};
}

std::string heartRateAccessibility(const Workout& w) {
    if (!(w.avgHR > 0)) return "no heart rate";
    std::string text = "average " + whole(w.avgHR);
    if (w.maxHR > 0) text += ", maximum " + whole(w.maxHR);
    return text + " beats per minute";
}

std::vector<ChartSeries> workoutHeartSeries(const std::vector<Workout>& workouts) {
    std::vector<ChartPoint> average;
    std::vector<ChartPoint> highest;
    for (const Workout& w : workouts) {
        const auto date = workoutDate(w.start);
        // A workout whose start gives no date has no place on the time axis, so it is left out of
        // both series.
        if (!date) continue;
        std::string source = w.activity + " \u00B7 " + whole(w.minutes) + " min";
        if (w.km > 0) source += " \u00B7 " + zelt::numbers::fixed(w.km, 1) + " km";
        const std::string time = clockText(w.start);
        const auto point = [&](double value, const char* context) {
            ChartPoint p;
            p.date = *date;
            p.value = value;
            p.unit = "bpm";
            p.source = source;
            if (!time.empty()) p.time = time;
            p.context = context;
            return p;
        };
        // The two values are judged apart, so the series can differ in length and their points
        // must not be paired by index.
        if (w.avgHR > 0) average.push_back(point(w.avgHR, "Average during the workout"));
        if (w.maxHR > 0) highest.push_back(point(w.maxHR, "Highest during the workout"));
    }
    // The workouts can come in any order, such as by distance, so the points are put in time order
    // here; points of equal date keep the list's order.
    const auto byDate = [](const ChartPoint& a, const ChartPoint& b) { return a.date < b.date; };
    std::stable_sort(average.begin(), average.end(), byDate);
    std::stable_sort(highest.begin(), highest.end(), byDate);
    std::vector<ChartSeries> series;
    if (!average.empty()) series.push_back({"Average heart rate", SeriesColor::appleHealth, std::move(average), "workouts", {}});
    if (!highest.empty()) series.push_back({"Highest heart rate", SeriesColor::secondary, std::move(highest), "workouts", {}});
    return series;
}

std::string countHeader(std::size_t kept, std::size_t loaded, const std::string& phrase) {
    return std::to_string(kept) + " of " + std::to_string(loaded) + ", " + phrase;
}

}  // namespace zeltara::activity
