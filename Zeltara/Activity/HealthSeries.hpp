#pragma once

// Reads the stored Apple Health data of one type, or of the two blood-pressure members, over
// one period into chart series and readings-table rows. A pure read on a connection; off the
// GUI thread.

#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"
#include "Zeltara/Activity/PeriodBounds.hpp"
#include "Zeltara/Measurements/ChartSeries.hpp"
#include "Zeltara/Measurements/Reading.hpp"

namespace zelt {
class Database;
}

namespace zeltara::activity {

struct SeriesRequest {
    std::vector<std::string> types;  // one type, or the systolic then the diastolic member
    std::string title;               // the series name of a single type
    bool sample = false;             // single readings instead of daily aggregates
    bool cumulative = false;
    PeriodBounds bounds;
    bool operator==(const SeriesRequest&) const = default;
};

struct SeriesResult {
    std::vector<ChartSeries> series;  // one per member, in member order
    std::vector<Reading> readings;
};

// Never fails: a failed query gives its member an empty series (its message goes to
// `failures`). Stops early, with what it has, when `stop` is requested.
SeriesResult readSeries(zelt::Database& db, const SeriesRequest& request, zelt::ReadFailures* failures,
                        std::stop_token stop = {});

// The blood-pressure rows: each systolic reading with its diastolic partner of the same instant
// in one row, or marked "no diastolic value"; the diastolic readings are not listed alone.
std::vector<Reading> pairedBloodPressure(const std::vector<Reading>& readings, const ChartSeries& diastolic);

}  // namespace zeltara::activity
