#include "ZeltCore/measurements/MeasurementReads.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "Zeltara/Measurements/MetricFamily.hpp"

namespace zeltara::MetricFamily {

std::vector<std::string> members(std::string_view name, zelt::Database& db, zelt::ReadFailures* failures) {
    if (name != glucose) return {std::string(name)};
    std::vector<std::string> names;
    // A failing read gives no names (its message goes to `failures`).
    for (std::string& found : zelt::readOrNothing([&] { return zelt::MeasurementReads::namesLikeGlucose(db); }, failures)) {
        if (of(found)) names.push_back(std::move(found));
    }
    return names;
}

}  // namespace zeltara::MetricFamily
