#pragma once

// The dashboard's Apple Health averages: each type's mean of the last 30 days beside the 30
// days before, as texts.

#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Calendar.hpp"

namespace zelt {
class Database;
struct Row;
}  // namespace zelt

namespace zeltara::dashboard {

struct ActivityRecord {
    std::string label;
    std::string value;
    std::string change;  // empty when there is nothing to compare with
    std::string type;    // the Apple Health type identifier

    bool operator==(const ActivityRecord&) const = default;
};

struct HealthAverage {
    std::string_view label;
    std::string_view type;
    int decimals;
};

// Steps, exercise minutes, sleep, resting heart rate and heart-rate variability, in that order.
const std::vector<HealthAverage>& healthAverages();

// A difference at `decimals` places behind "+" or "−": the sign is that of the rounded value,
// so a difference that rounds to zero reads "+0".
std::string signedDifference(double difference, int decimals);

// A number at `decimals` places with its integer digits grouped.
std::string groupedFixed(double value, int decimals);

// The records from rows of the columns type, recent (1 for the last 30 days) and v.
std::vector<ActivityRecord> activityRecords(const std::vector<zelt::Row>& rows);

// Reads and builds the records as of `now`; a failed query gives none.
std::vector<ActivityRecord> loadActivity(zelt::Database& db, zelt::Date now, zelt::ReadFailures* failures);

}  // namespace zeltara::dashboard
