#pragma once

// The data behind the Activity list: the type catalogue, the last real import, the number of
// workouts and, per type key, the latest value with its day and a sparkline of the last 90
// days. One read on a connection, off the GUI thread; a plain value.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/store/Row.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Activity/ActivityGroups.hpp"

namespace zelt {
class Database;
}

namespace zeltara::activity {

struct RecentValue {
    std::string latest;  // value and display unit
    std::string date;    // "yyyy-MM-dd"
    std::vector<double> spark;
    bool operator==(const RecentValue&) const = default;
};

struct ActivityOverview {
    std::vector<zelt::Row> types;
    std::optional<zelt::Row> lastImport;
    std::int64_t workouts = 0;
    std::map<std::string, RecentValue, std::less<>> recent;
};

// Whole above 100 in magnitude, else one decimal, halves away from zero.
double displayRounded(double value);
// "1,234 steps": the rounded value and the display unit of the stored unit; with `singular`,
// a value of exactly 1 makes "steps" and "flights" singular.
std::string latestValueText(double value, const std::optional<std::string>& unit, std::string_view type,
                            bool singular);

// Never fails: a failed statement leaves its part empty and adds its message to `failures`.
ActivityOverview readOverview(zelt::Database& db, zelt::Date now, zelt::ReadFailures* failures);

// The selection after a load: step counts when `selected` is in no group, or is neither
// "workouts" nor a catalogued type. Unchanged while the catalogue is empty.
std::string settledSelection(const std::string& selected, const std::vector<zelt::Row>& types);

// The list's groups with the keys that have a row: catalogued (or "workouts") and, with a
// filter, whose display name contains it in any case. Groups without rows are left out.
std::vector<TypeGroup> listedGroups(const TypeInfo& info, std::string_view filter);

// The caption under a row's name: "latest …" or "until …"; and its text for assistive technologies.
std::string rowCaption(std::string_view key, const RecentValue* recent, const TypeInfo& info);
std::string rowAccessibility(std::string_view key, const RecentValue* recent, const TypeInfo& info);

}  // namespace zeltara::activity
