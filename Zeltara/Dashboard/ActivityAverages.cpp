/*
 * Averages daily health values over the last 30 days and sets them against the 30 days before.
 * `loadActivity` builds one query from the `healthAverages` table, and `activityRecords` pairs the
 * returned rows by type and formats them. The table decides both what is read and the order shown,
 * so a new entry there needs no change to the query.
 */
#include "Zeltara/Dashboard/ActivityAverages.hpp"

#include <cmath>
#include <map>
#include <utility>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/store/Row.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Dashboard/FlaggedResults.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::dashboard {
namespace {

constexpr std::string_view minusSign = "\u2212";

}  // namespace

const std::vector<HealthAverage>& healthAverages() {
    static const std::vector<HealthAverage> table{
        {"Steps / day", "HKQuantityTypeIdentifierStepCount", 0},
        {"Exercise min / day", "HKQuantityTypeIdentifierAppleExerciseTime", 0},
        {"Sleep / night (h)", "SleepAsleep", 1},
        {"Resting heart rate (bpm)", "HKQuantityTypeIdentifierRestingHeartRate", 0},
        {"HRV (ms)", "HKQuantityTypeIdentifierHeartRateVariabilitySDNN", 0},
    };
    return table;
}

std::string groupedFixed(double value, int decimals) { return Fmt::grouped(zelt::numbers::fixed(value, decimals)); }

std::string signedDifference(double difference, int decimals) {
    // Rounds before choosing the sign, so that it fits the digits shown: with no decimals −0.4
    // becomes "+0" and −12.6 becomes "−13".
    const double rounded = zelt::numbers::roundHalfAway(difference, decimals);
    return std::string(rounded < 0 ? minusSign : "+") + groupedFixed(std::fabs(rounded), decimals);
}

std::vector<ActivityRecord> activityRecords(const std::vector<zelt::Row>& rows) {
    std::map<std::string, double, std::less<>> recent;
    std::map<std::string, double, std::less<>> prior;
    for (const zelt::Row& row : rows) {
        const auto type = row.string("type");
        const auto value = row.real("v");
        // A type without an average is left out, so a missing value is not taken for zero.
        if (!type || !value) continue;
        (row.integer("recent") == 1 ? recent : prior)[*type] = *value;
    }
    std::vector<ActivityRecord> records;
    for (const HealthAverage& average : healthAverages()) {
        const auto now = recent.find(average.type);
        // A type with no recent average gets no record, even if it has an earlier one. With only
        // the earlier one missing, the record stays and its change text is empty.
        if (now == recent.end()) continue;
        const auto before = prior.find(average.type);
        std::string change;
        // Subtracts the unrounded averages, so the change can differ from that of the figures
        // shown: 7.44 and 7.36 both display as 7.4 at one decimal, yet the change is "+0.1".
        if (before != prior.end())
            change = signedDifference(now->second - before->second, average.decimals) + " vs previous 30 days";
        records.push_back({std::string(average.label), groupedFixed(now->second, average.decimals), std::move(change),
                           std::string(average.type)});
    }
    return records;
}

std::vector<ActivityRecord> loadActivity(zelt::Database& db, zelt::Date now, zelt::ReadFailures* failures) {
    // The arguments are bound by position and must follow the question marks in the SQL: the
    // recent boundary, the five types, then the oldest day, seven in all.
    zelt::Database::Arguments arguments{dayBefore(now, thirtyDays)};
    std::string placeholders;
    for (const HealthAverage& average : healthAverages()) {
        placeholders += placeholders.empty() ? "?" : ",?";
        arguments.emplace_back(std::string(average.type));
    }
    arguments.emplace_back(dayBefore(now, 2 * thirtyDays));
    // Grouping by the comparison's result yields up to two rows per type, 1 for recent and 0 for
    // earlier. A day equal to the boundary counts as recent.
    const std::string sql = "SELECT type, date >= ? AS recent, AVG(value) v FROM health_daily WHERE type IN (" +
                            placeholders + ") AND date >= ? GROUP BY type, recent";
    return activityRecords(zelt::readOrNothing(db, sql, arguments, failures));
}

}  // namespace zeltara::dashboard
