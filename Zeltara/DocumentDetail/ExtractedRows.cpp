/*
 * Maps an extraction to display-ready sections. extractedSections calls addSection for each kind
 * of item in display order, and a lambda per kind turns one item into the texts and page of a row.
 * Absent optional texts are dropped or become empty strings here. No state is kept between calls.
 */
#include "Zeltara/DocumentDetail/ExtractedRows.hpp"

#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara {
namespace {

// Absent parts leave no separator behind: "5 mg", none, "oral" gives "5 mg · oral". With nothing
// present the result is empty.
std::string joinPresent(std::initializer_list<std::optional<std::string>> parts) {
    std::string out;
    for (const auto& part : parts) {
        if (!part) continue;
        if (!out.empty()) out += " · ";
        out += *part;
    }
    return out;
}

// The match is exact and case-sensitive, so "High" does not count, though the flag's own text
// still shows on the right.
bool isFlag(const std::optional<std::string>& flag) {
    return flag && (*flag == "high" || *flag == "low" || *flag == "abnormal");
}

template <class Item, class Make>
void addSection(std::vector<ExtractedSection>& out, const char* header, const std::vector<Item>& items, Make make) {
    // Returning before the section is made keeps a bare header out of the result.
    if (items.empty()) return;
    ExtractedSection section{header, {}};
    for (const Item& item : items) section.rows.push_back(make(item));
    out.push_back(std::move(section));
}

}  // namespace

std::vector<ExtractedSection> extractedSections(const zelt::Extraction& e) {
    std::vector<ExtractedSection> out;
    addSection(out, "Dates", e.dates, [](const zelt::ExtractedDate& d) {
        return ExtractedRow{Fmt::date(d.date), d.description, zelt::text::replaceAll(d.kind, "_", " "), d.page};
    });
    addSection(out, "Results & measurements", e.observations, [](const zelt::ExtractedObservation& o) {
        // For example "5.4", "mmol/L" and "3.9-5.5" give "5.4 mmol/L  (ref 3.9-5.5)".
        std::string middle = o.valueText + " " + o.unit.value_or("");
        if (o.refRange) middle += "  (ref " + *o.refRange + ")";
        return ExtractedRow{o.name, middle, o.flag.value_or(""), o.page, isFlag(o.flag)};
    });
    addSection(out, "Conditions", e.conditions, [](const zelt::ExtractedCondition& c) {
        return ExtractedRow{c.name, joinPresent({c.icd10, c.nameOriginal}), c.status, c.page};
    });
    addSection(out, "Medications", e.medications, [](const zelt::ExtractedMedication& m) {
        return ExtractedRow{m.name, joinPresent({m.dose, m.frequency, m.route}), m.status, m.page};
    });
    addSection(out, "Procedures", e.procedures, [](const zelt::ExtractedProcedure& p) {
        return ExtractedRow{p.name, Fmt::date(p.date), "", p.page};
    });
    addSection(out, "Encounters in this file", e.events, [](const zelt::ExtractedEvent& event) {
        // The false only holds the place of flagged, so that the true reaches encounter.
        return ExtractedRow{Fmt::date(event.date), event.title, event.summary, event.pageStart, false, true};
    });
    return out;
}

}  // namespace zeltara
