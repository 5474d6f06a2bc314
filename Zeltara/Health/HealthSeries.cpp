/*
 * Turns stored health rows into chart series and table rows. readSeries goes through the requested
 * types in order, hands each to readSamples for single readings or readDays for daily aggregates,
 * and lets them all append to one shared HealthRows while each fills its own ChartSeries.
 * Blood-pressure rows are paired only after both members are read, because the pairing needs the
 * points of the second series. The small caches live for one type's query and spare repeated
 * formatting and local-time conversion.
 */
#include "Zeltara/Health/HealthSeries.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <unordered_map>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "Zeltara/Health/HealthValues.hpp"
#include "Zeltara/Health/SampleChart.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"

namespace zeltara::activity {
namespace {

// The size test must come first: the sizes are unsigned, so a shorter text would wrap the
// subtraction around and make substr throw.
bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Nineteen characters is the length of a date with a time to the second, such as
// "2024-05-01T08:30:00". Shorter or unparsable text falls back to its first ten characters, read
// as a day.
std::optional<zelt::Date> sampleDate(std::string_view start) {
    if (start.size() >= 19) {
        if (const auto instant = zelt::ISO::parseDateTime(start)) return zelt::calendar::dateOf(*instant);
    }
    return Fmt::chartDate(std::string(start.substr(0, 10)));
}

// Units repeat on every row: keep the display text of each stored unit once.
class UnitCache {
public:
    // Keeps only a view of the type, so the string passed in must outlive the cache; here it is
    // the readers' own parameter.
    explicit UnitCache(std::string_view type) : type_(type) {}
    const std::string& operator()(const std::optional<std::string>& unit) {
        // A missing unit gets a key of its own, so it does not share an entry with a unit stored
        // as empty text. Returned references stay valid while more units are added, as std::map
        // does not move its entries.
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
    // The returned reference holds only until the next call, which may empty the cache;
    // readSamples is done with a row's context before it asks for another.
    const std::optional<std::string>& operator()(const std::optional<std::string>& metadata) {
        static const std::optional<std::string> none;
        if (!metadata) return none;
        auto found = read_.find(*metadata);
        if (found == read_.end()) {
            if (read_.size() > 4096) read_.clear();  // bounded: untrusted metadata may all differ
            found = read_.emplace(*metadata, Fmt::healthContext(metadata)).first;
        }
        return found->second;
    }

private:
    std::unordered_map<std::string, std::optional<std::string>> read_;
};

// The local midnights of the stored days ("YYYY-MM-DD") in date order, as Fmt::chartDate gives
// them. A day mostly has the UTC offset of the one before, so its midnight is taken from that
// offset and checked with one local-time conversion, rather than searched for by mktime.
class DailyMidnights {
public:
    // For example, at UTC+2 the first day is looked up by Fmt::chartDate and leaves an offset of
    // two hours. The next day's guess is its UTC midnight minus two hours, accepted if local time
    // then reads 00:00:00 on that very day. After a clock change the guess reads 01:00 or 23:00,
    // so the day is looked up again and the offset renewed.
    std::optional<zelt::Date> operator()(const std::optional<std::string>& day) {
        const auto civil = civilDay(day);
        if (!civil) return Fmt::chartDate(day);
        const std::chrono::sys_seconds utcMidnight{std::chrono::sys_days(*civil)};
        if (offset_) {
            const std::time_t guess = (utcMidnight - *offset_).time_since_epoch().count();
            std::tm tm{};
            if (localtime_r(&guess, &tm) && tm.tm_year == int(civil->year()) - 1900 &&
                tm.tm_mon == int(unsigned(civil->month())) - 1 && tm.tm_mday == int(unsigned(civil->day())) &&
                tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0) {
                return zelt::Date(std::chrono::seconds(guess));
            }
        }
        // Reached for the first day and whenever the remembered offset misses. Only a successful
        // look-up replaces the offset.
        const auto found = Fmt::chartDate(day);
        if (found) offset_ = utcMidnight - std::chrono::time_point_cast<std::chrono::seconds>(*found);
        return found;
    }

private:
    // Accepts just ten characters of digits with dashes at positions 4 and 7, and returns nothing
    // otherwise, in which case the caller leaves the text to Fmt::chartDate.
    static std::optional<std::chrono::year_month_day> civilDay(const std::optional<std::string>& day) {
        if (!day || day->size() != 10 || (*day)[4] != '-' || (*day)[7] != '-') return std::nullopt;
        int fields[3] = {0, 0, 0};
        const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
        for (int f = 0; f < 3; ++f) {
            for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
                const char c = (*day)[i];
                if (c < '0' || c > '9') return std::nullopt;
                fields[f] = fields[f] * 10 + (c - '0');
            }
        }
        const std::chrono::year_month_day ymd{std::chrono::year(fields[0]), std::chrono::month(unsigned(fields[1])),
                                              std::chrono::day(unsigned(fields[2]))};
        // Digits alone do not make a date: "2024-02-30" gets this far and is turned away here.
        if (!ymd.ok()) return std::nullopt;
        return ymd;
    }

    std::optional<std::chrono::seconds> offset_;
};

// The series with its day ranges; without a second full copy of its points when they are in
// time order, as they are read.
void addDayRanges(ChartSeries& series) {
    // A strict comparison, so readings of the same instant still count as sorted and take the
    // cheaper path.
    const auto earlier = [](const ChartPoint& a, const ChartPoint& b) { return a.date < b.date; };
    if (!std::is_sorted(series.points.begin(), series.points.end(), earlier)) {
        series = series.withDayRanges();
        return;
    }
    // Computes the ranges straight from the points through two accessors; this needs them in time
    // order, which the check above has established.
    series.ranges = dayRangesInOrder(
        series.points.size(), [&](std::size_t i) { return series.points[i].date; },
        [&](std::size_t i) { return series.points[i].value; });
}

// Appends one type's single readings to the shared rows and, unless compact, to the series as
// points as well. The day ranges are worked out last, once the query has ended or was stopped, so
// they cover whatever was read.
void readSamples(zelt::Database& db, const std::string& type, const SeriesRequest& request, ChartSeries& series,
                 HealthRows& readings, zelt::ReadFailures* failures, const std::stop_token& stop) {
    UnitCache units(type);
    ContextCache contexts;
    const bool several = request.types.size() > 1;
    // Compact is ignored for several types: pairing looks up diastolic values in the points of the
    // second series, and without points no systolic reading would find its partner.
    const bool compact = request.compact && !several;
    const std::string pointPrefix = "Apple Health \u00B7 ";
    // Sized once: a type can hold hundreds of thousands of readings, and growing by doubling
    // would copy them and keep up to twice the room.
    const auto count = static_cast<std::size_t>(zelt::readOrNothing(
        [&] {
            // Uses the same conditions as the reading query below, so the room fits the rows that
            // query returns. A failure here is not reported, as the count only sizes memory.
            return db.scalar("SELECT COUNT(*) FROM health_samples WHERE type = ? AND start_at >= ? AND start_at <= ? "
                             "AND value_num IS NOT NULL",
                             {type, request.bounds.start, request.bounds.end});
        },
        nullptr));
    // Adds to the present size because the second blood-pressure member appends to rows the first
    // has already filled.
    readings.reserve(readings.size() + count);
    if (!compact) series.points.reserve(count);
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
                    // A row without a usable date or value is skipped; it returns true just as a
                    // kept row does, so one bad row does not end the reading.
                    if (!date || !value) return true;
                    const std::string time = clockText(start);
                    const std::string& unit = units(row.string("unit"));
                    const std::optional<std::string>& context = contexts(row.string("metadata"));
                    const auto source = row.string("source");
                    const std::string_view shownSource = source ? std::string_view(*source) : "Apple Health";
                    // Added holds views, not copies. The texts it points to are named locals of
                    // this callback or cache entries, and must live until readings.add has stored
                    // them.
                    HealthRows::Added added;
                    added.date = *date;
                    added.value = *value;
                    added.day = std::string_view(start).substr(0, 10);
                    added.time = time;
                    added.unit = unit;
                    added.series = series.name;
                    // With several types the source names its member, as in "Systolic · Watch";
                    // pairedBloodPressure later strips that prefix. It is a named string because
                    // added.source only views it.
                    const std::string sourceText =
                        several ? series.name + " \u00B7 " + std::string(shownSource) : std::string();
                    added.source = several ? std::string_view(sourceText) : shownSource;
                    if (context) added.context = *context;
                    // The chart's source line always starts with the prefix, followed by nothing
                    // when no source is stored, whereas the table shows plain "Apple Health" in
                    // that case.
                    const std::string pointSource = pointPrefix + source.value_or("");
                    added.pointSource = pointSource;
                    added.hasContext = context.has_value();
                    readings.add(added);
                    // In compact mode the row is complete here, which avoids holding every reading
                    // twice.
                    if (compact) return true;

                    ChartPoint point;
                    point.date = *date;
                    point.value = *value;
                    point.unit = unit;
                    point.source = pointPrefix + source.value_or("");
                    if (!time.empty()) point.time = time;
                    point.context = context;
                    series.points.push_back(std::move(point));
                    return true;
                },
                [&] { return stop.stop_requested(); });
            return 0;
        },
        failures);
    series.countNoun = "readings";
    if (!compact) {
        addDayRanges(series);
    } else if (inTimeOrder(readings)) {
        // Same result as for points, but read from the rows by position. That is right only
        // because compact implies a single type, so the table holds no other member's rows.
        series.ranges = dayRangesInOrder(
            readings.size(), [&](std::size_t i) { return readings.date(i); }, [&](std::size_t i) { return readings.value(i); });
    } else {
        // The query sorts by the stored start, which need not be the order of instants, for
        // example if texts carry different UTC offsets. Points are then made for a moment to work
        // out the ranges, and only the ranges are kept.
        series.ranges = everyReading(readings, series).withDayRanges().ranges;
    }
}

// Appends one type's daily aggregates as both rows and points; compact plays no part here. Rows
// get no time or context, so those fields stay empty in the table.
void readDays(zelt::Database& db, const std::string& type, const SeriesRequest& request, ChartSeries& series,
              HealthRows& readings, zelt::ReadFailures* failures, const std::stop_token& stop) {
    UnitCache units(type);
    // Remembers the offset from one day to the next, which pays off because the query returns days
    // in date order.
    DailyMidnights midnights;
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
                    const auto date = midnights(day);
                    const auto value = row.real("value");
                    if (!date || !value) return true;
                    const std::string& unit = units(row.string("unit"));
                    HealthRows::Added added;
                    added.date = *date;
                    added.value = *value;
                    added.day = *day;
                    added.unit = unit;
                    added.series = series.name;
                    added.source = "Apple Health";
                    // Lowest and highest values are kept for averaged types only; a daily total
                    // leaves them as NaN, which the table takes as absent. A missing minimum or
                    // maximum ends up the same way.
                    if (!request.cumulative) {
                        added.low = row.real("min").value_or(HealthRows::none);
                        added.high = row.real("max").value_or(HealthRows::none);
                    }
                    // A negative count is how HealthRows marks "no count", so a stored zero
                    // remains a real zero.
                    added.count = row.integer("count").value_or(-1);
                    readings.add(added);

                    ChartPoint point;
                    point.date = *date;
                    point.value = *value;
                    point.unit = unit;
                    point.source = pointSource;
                    // Marks the point as standing for a whole day rather than an instant.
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

SeriesResult readSeries(zelt::Database& db, const SeriesRequest& request, zelt::ReadFailures* failures,
                        std::stop_token stop) {
    SeriesResult result;
    // The flag is "daily", the opposite of sample, and decides how the table formats its values.
    auto rows = std::make_shared<HealthRows>(!request.sample);
    for (const std::string& type : request.types) {
        ChartSeries series;
        // The member is recognised by the end of its type key. The name "Systolic" matters beyond
        // display: pairedBloodPressure picks its rows by exactly that series name, so both places
        // must change together.
        series.name = endsWith(type, "Systolic") ? "Systolic" : endsWith(type, "Diastolic") ? "Diastolic" : request.title;
        series.color = endsWith(type, "Diastolic") ? SeriesColor::secondary : SeriesColor::appleHealth;
        // A stop skips the query but still adds the series below, so the result keeps one series
        // per requested type, possibly empty.
        if (!stop.stop_requested()) {
            if (request.sample) readSamples(db, type, request, series, *rows, failures, stop);
            else readDays(db, type, request, series, *rows, failures, stop);
        }
        result.series.push_back(std::move(series));
    }
    // Takes the second series as the diastolic one, so the request must list systolic first. The
    // paired table replaces the shared one, and diastolic rows are dropped from it.
    if (request.types.size() > 1 && result.series.size() == 2) rows = rows->pairedBloodPressure(result.series[1]);
    result.readings = std::move(rows);
    return result;
}

}  // namespace zeltara::activity
