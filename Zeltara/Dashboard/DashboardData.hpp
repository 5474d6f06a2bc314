#pragma once

// What one background load of the dashboard reads, handed to the main thread in one piece.

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Dashboard/ActivityAverages.hpp"
#include "Zeltara/Dashboard/UpcomingEntry.hpp"
#include "Zeltara/Measurements/MetricData.hpp"

namespace zelt {
class Database;
}

namespace zeltara::dashboard {

struct DashboardData {
    std::vector<UpcomingEntry> upcoming;  // at most eight, from today on, by date
    std::int64_t labs = 0;
    std::int64_t pages = 0;
    std::vector<MetricData> metrics;  // the pinned names that have readings, in pin order
    std::vector<ActivityRecord> activity;

    // Reads everything off the GUI thread. Each read fails on its own (an empty list or 0,
    // its message in `failures`); a requested stop ends the metric loads early.
    static DashboardData load(zelt::Database& db, const std::vector<std::string>& pinned, zelt::Date now,
                              zelt::ReadFailures* failures, std::stop_token stop = {});

    // Planned entries of present documents only: a deleted document's appointment would open
    // a document the Documents screen does not list.
    static std::vector<UpcomingEntry> loadUpcoming(zelt::Database& db, const std::string& today,
                                                   zelt::ReadFailures* failures);
};

}  // namespace zeltara::dashboard
