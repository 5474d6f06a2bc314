#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zeltara::MetricFamily {

inline constexpr std::string_view glucose = "Glucose";

// "Glucose" for every blood glucose wording (not urine glucose); none otherwise.
std::optional<std::string> of(std::string_view name);

// The measurement names to load for `name`: every glucose-family name the index holds for
// "Glucose", else just `name`. A failing query gives no names and adds its message to `failures`.
std::vector<std::string> members(std::string_view name, zelt::Database& db, zelt::ReadFailures* failures = nullptr);

}  // namespace zeltara::MetricFamily
