#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/DoseEntry.hpp"
#include "ZeltCore/clinical/Mark.hpp"
#include "ZeltCore/clinical/MedicationKind.hpp"
#include "ZeltCore/clinical/Source.hpp"

namespace zelt::Clinical {

// All mentions of one drug across documents, wordings, brands and strengths.
struct Medication {
    std::string id;  // the group key
    std::string name;
    std::vector<std::string> names;  // distinct raw names, newest mention first
    std::string detail;  // dose and frequency joined by " · "
    std::optional<std::string> detailDate;  // when the detail was borrowed from an older mention
    std::string status;
    std::optional<std::string> firstDate;
    std::optional<std::string> lastDate;
    std::int64_t mentions = 0;
    std::vector<std::string> dates;  // newest first, repeats kept
    Source source;
    Source firstSource;
    MedicationKind kind = MedicationKind::medication;
    std::optional<std::string> courseEnds;
    bool isActive = false;
    std::vector<DoseEntry> doseHistory;  // oldest first
    std::vector<Mark> marks;  // oldest first
    std::optional<std::string> takenFrom;
    bool startStated = false;
    std::optional<Source> takenSource;

    bool operator==(const Medication&) const = default;
};

}  // namespace zelt::Clinical
