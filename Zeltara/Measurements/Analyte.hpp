#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/measurements/MeasurementRow.hpp"
#include "Zeltara/Measurements/LabCategory.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zeltara {

// One row of the Labs & Vitals list: a measured quantity with its newest reading and a
// sparkline, or one of the two Apple Health rows ("ECG recordings", "Heart notifications").
struct Analyte {
    std::string name;
    std::int64_t count = 0;
    std::int64_t numericCount = 0;
    std::optional<std::string> last;
    std::string latestText;
    std::optional<std::string> latestFlag;
    bool hasHealth = false;
    bool hasDocs = false;
    std::vector<double> spark;
    LabCategory category = LabCategory::other;
    std::optional<std::string> record;  // "ecg" or "events" for the Apple Health rows

    const std::string& id() const { return name; }

    // Every analyte of the index, sorted by name. Never fails: a failing query adds nothing, and
    // its message is added to `failures` when given.
    static std::vector<Analyte> loadAll(zelt::Database& db, zelt::ReadFailures* failures = nullptr);

    // Chronological order of two rows of the measurements view.
    static bool oldestFirst(const zelt::MeasurementRow& a, const zelt::MeasurementRow& b);

    // The Apple Health daily series that count as measurements: name → type identifier.
    static const std::map<std::string, std::string, std::less<>>& dailyExtras();

    bool operator==(const Analyte&) const = default;
};

}  // namespace zeltara
