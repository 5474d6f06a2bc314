/*
 * Turns conditions and medications into uniform rows, then filters and groups them and settles
 * which one is selected. The rows are owned by the vector that items returns; visibleItems and
 * groups pass on pointers into such a vector, so it must stay alive and unchanged while their
 * results are in use. Nothing is remembered between calls. Group titles double as sort keys,
 * because their opening word decides which groups come first.
 */
#include "Zeltara/Clinical/ClinicalItems.hpp"

#include <algorithm>

#include "Zeltara/Clinical/FilterText.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::clinical {

using zelt::Clinical::Condition;
using zelt::Clinical::Medication;
using zelt::Clinical::MedicationKind;

ClinicalItem conditionItem(const Condition& condition) {
    ClinicalItem item;
    item.id = condition.id;
    item.name = condition.name;
    item.icd10 = condition.icd10;
    item.status = condition.status;
    item.mentions = condition.mentions;
    item.names = condition.names;
    item.onset = condition.onset;
    // The first mention is preferred, and firstDate fills in only when there is none.
    item.first = condition.firstMentioned ? condition.firstMentioned : condition.firstDate;
    item.last = condition.lastDate;
    item.active = condition.isActive;
    // Tested before the plain active case, which would otherwise take these conditions too. This
    // title starts with neither "Active" nor "Current", so groups does not move it to the front.
    if (condition.isActive && condition.messagesOnly) {
        item.group = "Raised in messages only · not a diagnosis in a clinical document";
    } else if (condition.isActive) {
        item.group = "Active or suspected · mentioned in the past 3 years";
    } else {
        item.group = "Earlier, historical or resolved";
    }
    // Independent of the active state: an inactive condition known only from messages is listed
    // under the earlier ones and still carries this note.
    if (condition.messagesOnly) {
        item.note = "Mentioned only in e-mails (by you or a clinician), with no diagnosis code — a reported symptom or "
                    "question rather than a diagnosis. It is left out of the conditions on the visit summary.";
    }
    item.isCondition = true;
    return item;
}

std::string medicationGroup(const Medication& medication) {
    // Activity outranks kind, so a supplement in current use is listed as current and not under
    // "Food supplements".
    if (medication.isActive) return "Current at the latest mention · past 2 years";
    switch (medication.kind) {
        case MedicationKind::supplement: return "Food supplements";
        case MedicationKind::vaccine: return "Vaccines";
        case MedicationKind::supply: return "Supplies and devices";
        case MedicationKind::medication:
        case MedicationKind::unspecified: break;
    }
    return "Earlier, finished or stopped";
}

std::optional<std::string> medicationNote(const Medication& medication) {
    std::string note;
    const auto append = [&note](const std::string& sentence) { note = note.empty() ? sentence : note + " " + sentence; };
    if (medication.detailDate) {
        note = "Dose as written on " + Fmt::date(medication.detailDate) + "; the latest mention gives none.";
    }
    if (medication.courseEnds) append("Stated course ends " + Fmt::date(medication.courseEnds) + ".");
    if (medication.detail.empty() && medication.isActive) note = "No dose is stated where this medication is mentioned.";
    if (medication.kind == MedicationKind::medication) {
        const auto& taken = medication.takenFrom;
        const auto& first = medication.firstDate;
        // The dates are compared as text, which works for year-first dates. First "2021-01-10" and
        // taken "2021-03-15" add the sentence; first "2021-03" is also smaller, but the taken date
        // starts with it, so nothing is added.
        if (!taken) append("The documents only ask about, offer or name it — none records it as taken.");
        // A first date naming only the month of the taken date adds nothing.
        if (taken && first && *first < *taken && !taken->starts_with(*first)) {
            append("First asked about or offered on " + Fmt::date(first) + "; first recorded as taken on " +
                   Fmt::date(taken) + ".");
        }
        if (medication.status == "stopped") {
            const std::string greatest = medication.dates.empty()
                                             ? std::string()
                                             : *std::max_element(medication.dates.begin(), medication.dates.end());
            // With a last date of "2022-04-01" and a greatest date of "2022-09-10" the sentence
            // names the September mention. Equal dates add nothing, and neither does an empty list
            // of dates.
            if (medication.lastDate.value_or("") < greatest) {
                append("It is named again after the stop (" + Fmt::date(greatest) +
                       "), but no later document says it was taken again.");
            }
        }
    }
    if (note.empty()) return std::nullopt;
    return note;
}

ClinicalItem medicationItem(const Medication& medication) {
    ClinicalItem item;
    item.id = medication.id;
    item.name = medication.name;
    item.detail = medication.detail;
    item.status = medication.status;
    item.mentions = medication.mentions;
    item.names = medication.names;
    // Being recorded as taken counts as the start, even if the medication was named earlier;
    // firstDate is used only when no such record exists.
    item.first = medication.takenFrom ? medication.takenFrom : medication.firstDate;
    item.last = medication.lastDate;
    item.active = medication.isActive;
    item.group = medicationGroup(medication);
    item.note = medicationNote(medication);
    return item;
}

// Procedures arrive as finished rows and are copied through, while the other tabs convert their
// records on each call, keeping the input order.
std::vector<ClinicalItem> items(ClinicalTab tab, const std::vector<Condition>& conditions,
                                const std::vector<Medication>& medications, const std::vector<ClinicalItem>& procedures) {
    std::vector<ClinicalItem> result;
    if (tab == ClinicalTab::procedures) return procedures;
    if (tab == ClinicalTab::medications) {
        result.reserve(medications.size());
        for (const Medication& medication : medications) result.push_back(medicationItem(medication));
        return result;
    }
    result.reserve(conditions.size());
    for (const Condition& condition : conditions) result.push_back(conditionItem(condition));
    return result;
}

namespace {

// The needle must already be folded, since only the item's texts are folded here. Searching the
// wordings too lets "aspirin" find a row named "ASA" that has "Aspirin" among its names.
bool itemMatches(const ClinicalItem& item, const std::string& needle) {
    const auto has = [&needle](std::string_view text) { return folded(text).find(needle) != std::string::npos; };
    if (has(item.name) || has(item.detail) || has(item.icd10.value_or(""))) return true;
    return std::any_of(item.names.begin(), item.names.end(), has);
}

}  // namespace

std::vector<const ClinicalItem*> visibleItems(const std::vector<ClinicalItem>& items, std::string_view filter,
                                              std::string_view scope, ClinicalTab tab) {
    // Taken as typed, blanks included; case is ignored, accents are not.
    const std::string needle = filter.empty() ? std::string() : folded(filter);
    // Any scope other than "all" means active rows only. The procedures tab ignores the scope, so
    // its rows are never dropped for being inactive.
    const bool everyScope = scope == "all" || tab == ClinicalTab::procedures;
    std::vector<const ClinicalItem*> visible;
    for (const ClinicalItem& item : items) {
        if (!everyScope && !item.active) continue;
        if (!needle.empty() && !itemMatches(item, needle)) continue;
        visible.push_back(&item);
    }
    return visible;
}

std::vector<ItemGroup> groups(const std::vector<const ClinicalItem*>& visible) {
    std::vector<ItemGroup> result;
    for (const ClinicalItem* item : visible) {
        auto found = std::find_if(result.begin(), result.end(), [item](const ItemGroup& g) { return g.first == item->group; });
        if (found == result.end()) {
            result.push_back({item->group, {}});
            // push_back may move the vector's storage, so the iterator is taken afresh. Each group
            // receives its item right away, so no group is ever empty.
            found = std::prev(result.end());
        }
        found->second.push_back(item);
    }
    const auto leads = [](const std::string& title) { return title.starts_with("Current") || title.starts_with("Active"); };
    // Leading groups move to the front and the stable sort leaves the rest in order of first
    // appearance: "Vaccines", "Current…", "Earlier…" becomes "Current…", "Vaccines", "Earlier…".
    std::stable_sort(result.begin(), result.end(),
                     [&](const ItemGroup& a, const ItemGroup& b) { return leads(a.first) && !leads(b.first); });
    return result;
}

// The result points into the given vector, and is null for no id or an unknown one.
const ClinicalItem* findItem(const std::vector<ClinicalItem>& items, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    const auto found = std::find_if(items.begin(), items.end(), [&](const ClinicalItem& item) { return item.id == *id; });
    return found == items.end() ? nullptr : &*found;
}

std::optional<std::string> keptSelection(const std::vector<ClinicalItem>& items,
                                         const std::vector<const ClinicalItem*>& visible,
                                         const std::optional<std::string>& selected) {
    // Looks through all items, not just the visible ones, so a filter that hides the selected row
    // does not change the selection.
    if (findItem(items, selected)) return selected;
    // The first row as the list shows it: the current or active group leads.
    const std::vector<ItemGroup> shown = groups(visible);
    if (shown.empty()) return std::nullopt;
    // Taking the front row is sound because groups returns no empty group.
    return shown.front().second.front()->id;
}

}  // namespace zeltara::clinical
