/*
 * Filters the model's lists for the dashboard cards and words their short texts. The filters copy
 * the matching entries in the order given and never sort, so the caller's order decides what a
 * card shows first.
 */
#include "Zeltara/Dashboard/CardRules.hpp"

namespace zeltara::dashboard {

std::vector<zelt::DocRow> recentDocuments(const std::vector<zelt::DocRow>& active) {
    std::vector<zelt::DocRow> recent;
    for (const zelt::DocRow& document : active) {
        // Undated documents are skipped without counting: of eight entries with two undated, the
        // six dated ones are returned.
        if (recent.size() == 6) break;
        if (document.docDate) recent.push_back(document);
    }
    return recent;
}

std::vector<zelt::Clinical::Condition> activeConditions(const std::vector<zelt::Clinical::Condition>& conditions) {
    std::vector<zelt::Clinical::Condition> kept;
    for (const auto& condition : conditions)
        if (condition.isActive && !condition.messagesOnly) kept.push_back(condition);
    return kept;
}

std::vector<zelt::Clinical::Medication> activeMedications(const std::vector<zelt::Clinical::Medication>& medications) {
    std::vector<zelt::Clinical::Medication> kept;
    for (const auto& medication : medications)
        if (medication.isActive) kept.push_back(medication);
    return kept;
}

std::string conditionsEmptyText(bool loaded) {
    return loaded ? "No active conditions mentioned in the past three years." : "Loading\u2026";
}

std::string medicationsEmptyText(bool loaded) {
    return loaded ? "No current medications mentioned in the past two years." : "Loading\u2026";
}

std::optional<std::string> moreConditionsText(std::size_t count) {
    // Ten is also the number of lines conditionsContent shows, so the two must change together: 14
    // conditions give "+ 4 more".
    if (count <= 10) return std::nullopt;
    return "+ " + std::to_string(count - 10) + " more";
}

std::string medicationDetail(const zelt::Clinical::Medication& medication) {
    return medication.detail.empty() ? "dose not stated" : medication.detail;
}

std::optional<std::string> medicationChip(const zelt::Clinical::Medication& medication) {
    // A current medication needs no chip; another status is returned unchanged.
    if (medication.status == "current") return std::nullopt;
    return medication.status;
}

}  // namespace zeltara::dashboard
