#pragma once

// How the data-quality sheet presents the review: plain functions, no widgets.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZeltCore/clinical/DataQualitySection.hpp"

namespace zeltara::documents {

enum class QualityTone { green, orange, secondary };

// Green without findings; orange for the sections that matter most; else secondary.
QualityTone chipTone(const zelt::DataQuality::Section& section);
// "3 · Dates that cannot be right".
std::string chipText(const zelt::DataQuality::Section& section);

// Sections with one to six findings start open; a launch argument of at least two characters
// opens only the section it names.
std::set<std::string> initialExpanded(const std::vector<zelt::DataQuality::Section>& sections,
                                      const std::optional<std::string>& requested);

// At most 60 rows are listed; the rest are counted in one line.
constexpr std::size_t maxFindingRows = 60;
std::size_t shownFindingRows(std::size_t findings);
// "and 15 more", or none when every finding is listed.
std::optional<std::string> moreFindingsText(std::size_t findings);

// The header's count: the number, or "nothing found".
std::string findingCountText(std::size_t findings);
std::string sectionAccessibilityLabel(const zelt::DataQuality::Section& section);
std::string sectionAccessibilityHint(const zelt::DataQuality::Section& section, bool expanded);

// "Open the document" (" at page n") for a finding with a document; none otherwise.
std::optional<std::string> findingTooltip(const zelt::DataQuality::Finding& finding);
// A finding leads somewhere (a chevron and an action) when it names a document or a measurement.
bool findingLeadsSomewhere(const zelt::DataQuality::Finding& finding);

}  // namespace zeltara::documents
