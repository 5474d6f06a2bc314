/*
 * Reads the stored values of each requested type into two parallel results: chart points kept per
 * type, and one flat list of readings. readSeries chooses between single samples and daily rows,
 * and both readers append to the same readings vector, whose size supplies the next id. When two
 * types are requested, pairedBloodPressure then merges the readings into one row per systolic
 * value, while the two chart series stay separate. The small caches avoid formatting units,
 * metadata and days again for each row. The stop token is checked before each type and handed to
 * each query.
 */
#include "Zeltara/Activity/HealthSeries.hpp"

#include <cmath>
#include <map>
#include <unordered_map>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "Zeltara/Activity/ActivityOverview.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"

namespace zeltara::activity {
namespace {

// The size comparison must come first: for a shorter text the subtraction would wrap around and
// substr would throw.
bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Nineteen characters are the length of a date and time down to the second. Shorter texts, and
// longer ones that fail to parse, fall back to the day in the first ten characters; substr simply
// returns less if there are fewer.
std::optional<zelt::Date> sampleDate(std::string_view start) {
    if (start.size() >= 19) {
        if (const auto instant = zelt::ISO::parseDateTime(start)) return zelt::calendar::dateOf(*instant);
    }
    return Fmt::chartDate(std::string(start.substr(0, 10)));
}

// Units repeat on every row: keep the display text of each stored unit once.
class UnitCache {
public:
    // Keeps only a view of the type, so the caller's string must outlive the cache.
    explicit UnitCache(std::string_view type) : type_(type) {}
    const std::string& operator()(const std::optional<std::string>& unit) {
        // A missing unit gets a key of its own, which keeps it apart from a stored empty unit.
        // References into a std::map stay valid when more units are added.
        const std::string key = unit.value_or("\x01");
        auto found = shown_.find(key);
        if (found == shown_.end()) found = shown_.emplace(key, Fmt::unit(unit, type_)).first;
        return found->second;
    }

private:
    std::string_view type_;
    std::map<std::string, std::string> shown_;
};

// The same metadata repeats on many readings (a motion context, a device's note): read each
// text once.
class ContextCache {
public:
    const std::optional<std::string>& operator()(const std::optional<std::string>& metadata) {
        // Static so that a reference can be returned for missing metadata as well.
        static const std::optional<std::string> none;
        if (!metadata) return none;
        auto found = read_.find(*metadata);
        if (found == read_.end()) {
            // Clearing before the insertion keeps the reference returned below valid, but ends
            // those from earlier calls. Callers must be done with a result before they ask for the
            // next one.
            if (read_.size() > 4096) read_.clear();  // bounded: untrusted metadata may all differ
            found = read_.emplace(*metadata, Fmt::healthContext(metadata)).first;
        }
        return found->second;
    }

private:
    std::unordered_map<std::string, std::optional<std::string>> read_;
};

// Fmt::date of a day repeats for every reading of that day.
class DayTexts {
public:
    // Remembers only the latest day, which is enough because the samples are read in order of
    // start_at and readings of one day follow each other. The returned text is overwritten when
    // the day changes, so callers copy it.
    const std::string& operator()(const std::string& day) {
        if (day != last_) {
            last_ = day;
            text_ = Fmt::date(day);
        }
        return text_;
    }

private:
    // Differs from any real day and from an empty text, so the first call always formats.
    std::string last_ = "\x01";
    std::string text_;
};

// Adds one reading and one chart point for each usable sample, with both bounds included. Both go
// straight into the caller's objects, so rows gathered before a failure or a stop are not taken
// back here.
void readSamples(zelt::Database& db, const std::string& type, const SeriesRequest& request, ChartSeries& series,
                 std::vector<Reading>& readings, zelt::ReadFailures* failures, const std::stop_token& stop) {
    UnitCache units(type);
    DayTexts days;
    ContextCache contexts;
    const bool several = request.types.size() > 1;
    const std::string pointPrefix = "Apple Health \u00B7 ";
    zelt::readOrNothing(
        [&] {
            db.each(
                "SELECT start_at, value_num, unit, source, metadata FROM health_samples WHERE type = ? AND start_at >= "
                "? AND start_at <= ? AND value_num IS NOT NULL ORDER BY start_at",
                {type, request.bounds.start, request.bounds.end},
                [&](const std::vector<std::string>&, const zelt::Row& row) {
                    const std::string start = row.string("start_at").value_or("");
                    const auto date = sampleDate(start);
                    const auto value = row.real("value_num");
                    // Returning true as after a good row, an unusable row is left out without
                    // ending the read.
                    if (!date || !value) return true;
                    const std::string time = clockText(start);
                    const std::string& unit = units(row.string("unit"));
                    const std::optional<std::string>& context = contexts(row.string("metadata"));
                    const auto source = row.string("source");
                    Reading reading;
                    // The vector is shared by all requested types, so ids run on: after 40
                    // readings of the first type the second starts at 40.
                    reading.id = static_cast<std::int64_t>(readings.size());
                    reading.date = *date;
                    reading.iso = start.substr(0, 10);
                    reading.dateText = days(reading.iso);
                    reading.timeText = time;
                    reading.value = *value;
                    // Only the text is rounded to two decimals: 72.456 shows as 72.46, while value
                    // keeps the full number for calculations.
                    reading.valueText = Fmt::number(std::round(*value * 100) / 100);
                    reading.unit = unit;
                    reading.series = series.name;
                    // With several types the series name is put in front, as in "Systolic · Apple
                    // Health"; pairedBloodPressure removes that label again.
                    reading.source = (several ? series.name + " \u00B7 " : std::string()) + source.value_or("Apple Health");
                    reading.context = context.value_or("");
                    readings.push_back(std::move(reading));

                    ChartPoint point;
                    point.date = *date;
                    point.value = *value;
                    point.unit = unit;
                    point.source = pointPrefix + source.value_or("");
                    // Left unset when the start has no clock time, whereas the reading keeps an
                    // empty text.
                    if (!time.empty()) point.time = time;
                    point.context = context;
                    series.points.push_back(std::move(point));
                    return true;
                },
                [&] { return stop.stop_requested(); });
            // The number carries no information; the results are already in series and readings.
            return 0;
        },
        failures);
    series.countNoun = "readings";
    series = series.withDayRanges();
}

// Works like readSamples but on one stored row per day, so its readings have no clock time and its
// points are marked as day buckets.
void readDays(zelt::Database& db, const std::string& type, const SeriesRequest& request, ChartSeries& series,
              std::vector<Reading>& readings, zelt::ReadFailures* failures, const std::stop_token& stop) {
    UnitCache units(type);
    const std::string pointSource =
        std::string("Apple Health \u00B7 ") + (request.cumulative ? "daily total" : "daily average");
    zelt::readOrNothing(
        [&] {
            db.each(
                "SELECT date, value, min, max, count, unit FROM health_daily WHERE type = ? AND date >= ? AND date <= "
                "? ORDER BY date",
                {type, request.bounds.start, request.bounds.end},
                [&](const std::vector<std::string>&, const zelt::Row& row) {
                    const auto day = row.string("date");
                    const auto date = Fmt::chartDate(day);
                    const auto value = row.real("value");
                    if (!date || !value) return true;
                    const std::string& unit = units(row.string("unit"));
                    Reading reading;
                    reading.id = static_cast<std::int64_t>(readings.size());
                    reading.date = *date;
                    reading.dateText = Fmt::date(day);
                    // Relies on chartDate giving no date for a missing day; the check above has
                    // then already skipped the row.
                    reading.iso = *day;
                    reading.value = *value;
                    reading.valueText = Fmt::number(displayRounded(*value));
                    reading.unit = unit;
                    reading.series = series.name;
                    reading.source = "Apple Health";
                    // A daily total has no range of single values to show, so low and high are
                    // filled for averages only.
                    if (!request.cumulative) {
                        reading.low = row.real("min");
                        reading.high = row.real("max");
                    }
                    reading.count = row.integer("count");
                    readings.push_back(std::move(reading));

                    ChartPoint point;
                    point.date = *date;
                    point.value = *value;
                    point.unit = unit;
                    point.source = pointSource;
                    point.bucket = zelt::CalendarComponent::day;
                    series.points.push_back(std::move(point));
                    return true;
                },
                [&] { return stop.stop_requested(); });
            return 0;
        },
        failures);
    series.countNoun = "days";
}

}  // namespace

// Returns one series per requested type in the order of the request, and stays complete in that
// respect even when stopped or when a type has no rows.
SeriesResult readSeries(zelt::Database& db, const SeriesRequest& request, zelt::ReadFailures* failures,
                        std::stop_token stop) {
    SeriesResult result;
    for (const std::string& type : request.types) {
        ChartSeries series;
        series.name = endsWith(type, "Systolic") ? "Systolic" : endsWith(type, "Diastolic") ? "Diastolic" : request.title;
        series.color = endsWith(type, "Diastolic") ? SeriesColor::secondary : SeriesColor::appleHealth;
        if (!stop.stop_requested()) {
            if (request.sample) readSamples(db, type, request, series, result.readings, failures, stop);
            else readDays(db, type, request, series, result.readings, failures, stop);
        }
        // Added even if nothing was read, so that the index in result.series matches the index in
        // request.types.
        result.series.push_back(std::move(series));
    }
    // Pairing takes the second series as the diastolic one, so the systolic type must come first
    // in the request.
    if (request.types.size() > 1 && result.series.size() == 2) {
        result.readings = pairedBloodPressure(result.readings, result.series[1]);
    }
    return result;
}

// Matches by exactly equal date: 120 and 80 at the same instant become "120/80", with 120 left in
// value and 80 in secondary. Of several diastolic points at one instant the last wins. A diastolic
// reading without a systolic partner gets no row.
std::vector<Reading> pairedBloodPressure(const std::vector<Reading>& readings, const ChartSeries& diastolic) {
    std::map<zelt::Date, double> partner;
    for (const ChartPoint& point : diastolic.points) partner[point.date] = point.value;
    std::vector<Reading> out;
    for (const Reading& reading : readings) {
        if (reading.series != "Systolic") continue;
        Reading paired = reading;
        // Numbered afresh because the diastolic readings drop out and would leave gaps.
        paired.id = static_cast<std::int64_t>(out.size());
        paired.series = "Blood pressure";
        // Each pass removes one label and shortens the text, so the loop ends once none is left.
        for (std::size_t at; (at = paired.source.find("Systolic \u00B7 ")) != std::string::npos;) {
            paired.source.erase(at, std::string("Systolic \u00B7 ").size());
        }
        if (const auto found = partner.find(reading.date); found != partner.end()) {
            paired.valueText.append("/").append(Fmt::number(found->second));
            paired.secondary = found->second;
        } else {
            // The separator is added only behind existing context, so a row without any shows just
            // the note.
            if (!paired.context.empty()) paired.context.append(" \u00B7 ");
            paired.context.append("no diastolic value");
        }
        out.push_back(std::move(paired));
    }
    return out;
}

}  // namespace zeltara::activity
