#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZeltCore/clinical/Source.hpp"

namespace zelt::Clinical {

// One mention of a condition in one document, listed under its condition.
struct Mention {
    std::int64_t id = 0;  // position in the condition's list, newest first
    std::string name;
    std::optional<std::string> original;
    std::string status;
    std::optional<std::string> visitDate;
    std::optional<std::string> onset;
    Source source;

    bool operator==(const Mention&) const = default;
};

}  // namespace zelt::Clinical
