#pragma once

// The data-quality review: read-only checks over the index for what the reading of
// scans, photos and e-mails most likely got wrong or missed.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/clinical/DataQualitySection.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::DataQuality {

struct PlausibleRange {
    double lowest = 0;
    double highest = 0;

    bool operator==(const PlausibleRange&) const = default;
};

// Measurement name to the closed range of values that can be real, in the normalised unit.
const std::map<std::string, PlausibleRange>& plausible();

// The nine review sections, always all of them and in their fixed order. Never fails: a
// failing query contributes no findings, and its message goes to `failures` when the caller
// keeps them. `duplicateGroups` are the library's duplicate candidates (groups of document
// ids, the first one named and opened); `now` gives today.
std::vector<Section> report(Database& db, const std::vector<std::vector<std::string>>& duplicateGroups, Date now,
                            ReadFailures* failures = nullptr);

// The review as Markdown, at most 40 findings per section.
std::string markdown(const std::vector<Section>& sections);

// Numbers in titles and details: whole numbers without a fraction, others to two decimals.
std::string fmt(const std::optional<double>& value);

}  // namespace zelt::DataQuality
