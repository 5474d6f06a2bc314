/*
 * Turns sections and findings of the data-quality review into tones, texts and limits for the
 * sheet. The functions keep no state; the two that deal with long lists share maxFindingRows, so
 * the rows listed and the rest counted add up.
 */
#include "Zeltara/Documents/DataQualityRules.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::documents {
namespace {

std::string countText(std::size_t n) { return zelt::numbers::integer(static_cast<std::int64_t>(n)); }

}  // namespace

QualityTone chipTone(const zelt::DataQuality::Section& section) {
    // Comes first, so a section such as "dates" is green when nothing was found in it.
    if (section.findings.empty()) return QualityTone::green;
    if (section.id == "impossible" || section.id == "other" || section.id == "dates") return QualityTone::orange;
    return QualityTone::secondary;
}

std::string chipText(const zelt::DataQuality::Section& section) {
    return countText(section.findings.size()) + " \u00B7 " + section.title;
}

std::set<std::string> initialExpanded(const std::vector<zelt::DataQuality::Section>& sections,
                                      const std::optional<std::string>& requested) {
    // The requested name is not checked against the sections: one that matches none leaves them
    // all closed.
    if (requested && requested->size() >= 2) return {*requested};
    std::set<std::string> open;
    for (const auto& section : sections) {
        // A section with 6 findings opens, while one with 7 or with none stays closed.
        if (!section.findings.empty() && section.findings.size() <= 6) open.insert(section.id);
    }
    return open;
}

std::size_t shownFindingRows(std::size_t findings) { return std::min(findings, maxFindingRows); }

std::optional<std::string> moreFindingsText(std::size_t findings) {
    // With 60 findings there is no line; with 61 it reads "and 1 more".
    if (findings <= maxFindingRows) return std::nullopt;
    return "and " + countText(findings - maxFindingRows) + " more";
}

std::string findingCountText(std::size_t findings) { return findings == 0 ? "nothing found" : countText(findings); }

std::string sectionAccessibilityLabel(const zelt::DataQuality::Section& section) {
    const std::size_t n = section.findings.size();
    return section.title + ", " + zelt::text::counted(static_cast<std::int64_t>(n), "item");
}

std::string sectionAccessibilityHint(const zelt::DataQuality::Section& section, bool expanded) {
    // The header of an empty section cannot be clicked, so there is no action to describe.
    if (section.findings.empty()) return "";
    return expanded ? "Collapses the list" : "Shows the list";
}

std::optional<std::string> findingTooltip(const zelt::DataQuality::Finding& finding) {
    // A finding with only a measurement leads somewhere but gets no tooltip.
    if (!finding.docID) return std::nullopt;
    std::string text = "Open the document";
    if (finding.page) text += " at page " + zelt::numbers::integer(*finding.page);
    return text;
}

bool findingLeadsSomewhere(const zelt::DataQuality::Finding& finding) {
    return finding.docID.has_value() || finding.metric.has_value();
}

}  // namespace zeltara::documents
