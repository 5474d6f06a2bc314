/*
 * Turns the entries of a medication's dose history into row texts, a status chip and the choice of
 * dividers. `productLine` puts `repeatText` between the product and the source title. That piece
 * brings its own leading separator and is empty for an unrepeated entry, so no check is needed.
 */
#include "Zeltara/Clinical/DoseHistoryTexts.hpp"

#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::clinical {

using zelt::Clinical::DoseEntry;

bool showsDoseHistory(const zelt::Clinical::Medication& medication) { return medication.doseHistory.size() > 1; }

std::string doseText(const DoseEntry& entry) { return entry.dose.empty() ? "dose not stated" : entry.dose; }

std::optional<StatusChipLook> doseStatusChip(const DoseEntry& entry) {
    if (entry.status == "current" || entry.status == "unknown") return std::nullopt;
    // Accent stays for statuses not named below, such as "changed" or "started".
    SystemColor color = SystemColor::accent;
    if (entry.status == "stopped" || entry.status == "historical") color = SystemColor::secondaryText;
    if (entry.status == "recommended") color = SystemColor::orange;
    return StatusChipLook{entry.status, color};
}

std::string repeatText(const DoseEntry& entry) {
    if (entry.repeats < 2) return {};
    const std::string count = std::to_string(entry.repeats);
    // Without an end date, or with one equal to the start, there is no span to name. An end date
    // without a start date takes the other wording.
    if (!entry.until || (entry.date && *entry.date == *entry.until)) return " · stated " + count + " times that day";
    return " · repeated " + count + " times until " + Fmt::date(entry.until);
}

std::string productLine(const DoseEntry& entry) {
    return entry.product + repeatText(entry) + " · " + entry.source.title;
}

std::string doseAccessibility(const DoseEntry& entry) {
    return Fmt::date(entry.date) + ": " + doseText(entry) + ", " + entry.status + ", " + entry.product;
}

bool dividerAfter(const std::vector<DoseEntry>& history, std::size_t index) {
    // The index test comes first, so an empty history never reaches `back()`.
    return index < history.size() && history[index].id != history.back().id;
}

}  // namespace zeltara::clinical
