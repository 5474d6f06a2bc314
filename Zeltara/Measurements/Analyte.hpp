#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/Row.hpp"
#include "Zeltara/Measurements/LabCategory.hpp"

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

    // Every analyte of the index, sorted by name. Never fails: a failing query adds nothing.
    static std::vector<Analyte> loadAll(zelt::Database& db);

    // Chronological order of two rows of the measurements view.
    static bool oldestFirst(const zelt::Row& a, const zelt::Row& b);

    // The Apple Health daily series that count as measurements: name → type identifier.
    static const std::map<std::string, std::string, std::less<>>& dailyExtras();

    // The statement that reads one daily series in the shape of the measurements view; its
    // arguments are the display name and the type identifier.
    static const std::string& dailyExtrasSQL();

    bool operator==(const Analyte&) const = default;
};

}  // namespace zeltara
