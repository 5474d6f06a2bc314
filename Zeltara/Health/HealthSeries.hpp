#pragma once

// Reads the stored Apple Health data of one type, or of the two blood-pressure members, over
// one period into chart series and readings-table rows. A pure read on a connection; off the
// GUI thread.

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"
#include "Zeltara/Health/HealthRows.hpp"
#include "Zeltara/Health/PeriodBounds.hpp"
#include "Zeltara/Measurements/ChartSeries.hpp"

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
    // Single readings of one type kept as rows only: the series has its day ranges but no
    // points, which smoothSamples makes from the rows.
    bool compact = false;
    bool operator==(const SeriesRequest&) const = default;
};

struct SeriesResult {
    std::vector<ChartSeries> series;  // one per member, in member order
    // The table's rows; the blood-pressure members paired into one row each. Never null.
    std::shared_ptr<const HealthRows> readings;
};

// Never fails: a failed query gives its member an empty series (its message goes to
// `failures`). Stops early, with what it has, when `stop` is requested.
SeriesResult readSeries(zelt::Database& db, const SeriesRequest& request, zelt::ReadFailures* failures,
                        std::stop_token stop = {});

}  // namespace zeltara::activity
