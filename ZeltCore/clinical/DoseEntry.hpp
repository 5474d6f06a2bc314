#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZeltCore/clinical/Source.hpp"

namespace zelt::Clinical {

// One step of a medication's dose history: a dose, status and product over a span of mentions.
struct DoseEntry {
    std::int64_t id = 0;  // position in the history when added
    std::optional<std::string> date;
    std::string product;
    std::string dose;
    std::string status;
    Source source;
    std::optional<std::string> until;  // date of the latest mention merged into the entry
    std::int64_t repeats = 1;

    bool operator==(const DoseEntry&) const = default;
};

}  // namespace zelt::Clinical
