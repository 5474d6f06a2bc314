#include <exception>

#include "ZeltCore/store/Database.hpp"
#include "Zeltara/Measurements/MetricFamily.hpp"

namespace zeltara::MetricFamily {

std::vector<std::string> members(std::string_view name, zelt::Database& db) {
    if (name != glucose) return {std::string(name)};
    std::vector<std::string> names;
    try {
        for (const zelt::Row& row : db.query("SELECT DISTINCT name FROM measurements WHERE name LIKE '%glucose%'", {})) {
            const auto found = row.string("name");
            if (found && of(*found)) names.push_back(*found);
        }
    } catch (const std::exception&) {
        return {};
    }
    return names;
}

}  // namespace zeltara::MetricFamily
