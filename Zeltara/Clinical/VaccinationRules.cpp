/*
 * Reads the vaccination data from the database and shapes it into family groups and display texts.
 * `loadVaccinations` is the one function that touches the database; the others work on the items
 * it returns. `families` stores pointers to those items instead of copies, so its result must not
 * outlive the vector or a change to it.
 */
#include "Zeltara/Clinical/VaccinationRules.hpp"

#include <algorithm>

#include "ZeltCore/clinical/VaccinationList.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::clinical {

using zelt::Clinical::Vaccination;

namespace {

// Counts locked documents under Mail/ on either of two signs: "uvci" in the file name in any case,
// or the same first ten characters as the file name of a known vaccination document. A locked
// "abcdefghij-1.pdf" thus counts beside a vaccination "abcdefghij-2.pdf".
constexpr std::string_view lockedCertificatesSQL =
    "SELECT COUNT(*) FROM documents WHERE status = 'locked' AND path LIKE 'Mail/%' AND (lower(filename) LIKE "
    "'%uvci%' OR substr(filename, 1, 10) IN (SELECT substr(filename, 1, 10) FROM documents WHERE document_type = "
    "'vaccination'))";

}  // namespace

VaccinationsData loadVaccinations(zelt::Database& db, zelt::ReadFailures* failures) {
    VaccinationsData data;
    try {
        data.lockedCertificates = db.scalar(lockedCertificatesSQL, {});
    } catch (const std::exception& error) {
        // The error is noted and not passed on, so the list below is still read when the count
        // fails.
        if (failures) failures->push_back(error.what());
    }
    data.items = zelt::Clinical::vaccinations(db, failures);
    return data;
}

std::vector<VaccineFamily> families(const std::vector<Vaccination>& items) {
    std::vector<VaccineFamily> result;
    for (const Vaccination& entry : items) {
        auto found = std::find_if(result.begin(), result.end(),
                                  [&](const VaccineFamily& family) { return family.family == entry.family; });
        if (found == result.end()) {
            result.push_back({entry.family, {}, entry.date});
            // Appending may move the vector's storage and invalidate `found`, so it is set anew to
            // the family just added.
            found = std::prev(result.end());
        }
        found->entries.push_back(&entry);
        // Dates are compared as text, which matches time order for year-first forms such as
        // 2021-05-03.
        found->latest = std::max(found->latest, entry.date);
    }
    // Ties by name, so that families with the same latest date keep one order across loads.
    std::stable_sort(result.begin(), result.end(), [](const VaccineFamily& a, const VaccineFamily& b) {
        if (a.latest != b.latest) return a.latest > b.latest;
        return a.family < b.family;
    });
    return result;
}

std::string vaccinationCounts(const std::vector<Vaccination>& items) {
    const auto given = std::count_if(items.begin(), items.end(), [](const Vaccination& v) { return v.given; });
    // Whatever is not given counts as planned, so the two numbers add up to the list's size; an
    // empty list gives 0 and 0.
    const auto planned = static_cast<std::ptrdiff_t>(items.size()) - given;
    return std::to_string(given) + " recorded as given · " + std::to_string(planned) +
           " planned or due, with no record of the dose";
}

std::optional<std::string> lockedNotice(std::int64_t count) {
    if (count < 1) return std::nullopt;
    // One flag switches noun, verb and pronoun together: "1 password-protected PDF … has … in it",
    // but "3 password-protected PDFs … have … in them".
    const bool one = count == 1;
    return std::to_string(count) + " password-protected PDF" + (one ? "" : "s") +
           " from vaccination or test e-mails " + (one ? "has" : "have") + " not been read yet — earlier doses may be in " +
           (one ? "it" : "them") + ". Enter the password under Documents ▸ Needs attention.";
}

std::string familyGivenText(const VaccineFamily& family) {
    const auto given =
        std::count_if(family.entries.begin(), family.entries.end(), [](const Vaccination* v) { return v->given; });
    return std::to_string(given) + " given";
}

std::string sourceTitles(const Vaccination& entry) {
    std::vector<std::string> titles;
    for (const auto& source : entry.sources) {
        // Compares titles, not documents: sources titled A, B, A give "A · B", even if the two A
        // are different documents.
        if (std::find(titles.begin(), titles.end(), source.title) == titles.end()) titles.push_back(source.title);
    }
    return zelt::text::join(titles, " · ");
}

std::string vaccinationAccessibility(const Vaccination& entry) {
    return entry.family + ", " + Fmt::date(entry.date) + ", " +
           (entry.given ? "given" : "planned or due, no record of the dose") + ": " + entry.detail;
}

}  // namespace zeltara::clinical
