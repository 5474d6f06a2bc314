/*
 * Builds the vaccination list from dated entries and procedures, which one query brings into the
 * same columns. vaccinations assigns each row a family through vaccineFamily, decides whether it
 * was given or planned, and merges it into one of two lists. Planned entries are weighed against
 * given ones only after all rows are read, because the matching given one may come later. What
 * remains is joined and sorted newest first.
 */
#include "ZeltCore/clinical/VaccinationList.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/clinical/ClinicalText.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Clinical {
namespace {

// The result takes its column names from the first SELECT, so procedures are also read through
// "kind" and "text". A procedure without a date takes its document's date. Ascending order brings
// "2021" before "2021-03", so the shorter date is met first.
constexpr std::string_view vaccinationsSQL =
    "SELECT dt.date, dt.kind, dt.description AS text, dt.doc_id, dt.page, d.title, d.path FROM dates dt JOIN "
    "documents d ON d.id = dt.doc_id\n"
    " WHERE d.about_other IS NULL AND (dt.kind = 'vaccination' OR (dt.kind = 'follow_up_planned' AND "
    "(lower(dt.description) LIKE '%vaccin%' OR lower(dt.description) LIKE '%očkov%')))\n"
    "UNION ALL\n"
    "SELECT COALESCE(p.date, d.doc_date), 'procedure', p.name, p.doc_id, p.page, d.title, d.path FROM procedures p "
    "JOIN documents d ON d.id = p.doc_id\n"
    " WHERE d.about_other IS NULL AND (lower(p.name) LIKE '%vaccin%' OR lower(p.name) LIKE '%immuniz%' OR "
    "lower(p.name) LIKE '%očkov%')\n"
    "ORDER BY 1";

// A planned vaccination is done once a given one of its family lies this close.
constexpr double weekSeconds = 604800;

// Searched from the top, and the first family with a matching keyword wins: a text naming both
// covid and influenza is COVID-19. Keywords must be lower case, since the text is lowered before
// the search.
const std::vector<std::pair<std::string, std::vector<std::string>>>& families() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> table{
        {"COVID-19",
         {"covid", "comirnaty", "pfizer", "biontech", "astrazeneca", "vaxzevria", "moderna", "spikevax", "janssen",
          "sars"}},
        {"Influenza", {"influenza", "flu ", "flu-", "influvac", "vaxigrip", "fluarix", "chrípk"}},
        {"Tetanus / diphtheria", {"tetan", " td ", "tdap", "td vacc", "boostrix", "diphther"}},
        {"Hepatitis", {"hepatit", "twinrix", "engerix", "havrix"}},
        {"Tick-borne encephalitis", {"tick", "kliešť", "fsme", "encepur"}},
        {"Pneumococcal", {"pneumo", "prevenar"}},
        {"MMR", {"measles", "mumps", "rubella", "mmr"}},
    };
    return table;
}

// A year, a month of that year and a day of that month are the same vaccination.
bool sameOccasion(const std::string& a, const std::string& b) { return a.starts_with(b) || b.starts_with(a); }

}  // namespace

std::optional<std::string> vaccineFamily(std::string_view value) {
    // The added spaces let keywords such as " td " and "flu " match at the start or end of the
    // text, so "Td" alone is found.
    const std::string padded = " " + text::nfc(text::lower(value)) + " ";
    for (const auto& [family, keywords] : families()) {
        for (const auto& keyword : keywords) {
            if (detail::contains(padded, keyword)) return family;
        }
    }
    return std::nullopt;
}

std::vector<Vaccination> vaccinations(Database& db, ReadFailures* failures) {
    std::vector<Vaccination> given;
    std::vector<Vaccination> planned;
    for (const Row& row : readOrNothing(db, vaccinationsSQL, {}, failures)) {
        const auto date = row.string("date");
        const auto description = row.string("text");
        if (!date || !description) continue;
        const std::string dateText = text::nfc(*date);
        // The description decides first; the document title helps only when it names no family.
        // "Second dose" in a document titled "Comirnaty" becomes COVID-19.
        auto named = vaccineFamily(*description);
        if (!named) named = vaccineFamily(row.string("title").value_or(""));
        const std::string family = named.value_or("Other");
        const std::string lowered = text::lower(*description);
        // The wording can overrule the kind: a procedure described as "scheduled" counts as
        // planned.
        const bool isPlanned = row.string("kind") == "follow_up_planned" || detail::contains(lowered, "scheduled") ||
                               detail::contains(lowered, "appointment") ||
                               detail::contains(lowered, "not documented");
        Vaccination entry{dateText, family, *description, !isPlanned, {Source::fromRow(row)}};

        if (!isPlanned) {
            // The entry keeps the date it was first stored with, and later rows of the same
            // occasion add their source. Rows of family "Other" merge in the same way.
            auto found = std::find_if(given.begin(), given.end(), [&](const Vaccination& existing) {
                return existing.family == family && sameOccasion(existing.date, dateText);
            });
            if (found == given.end()) {
                given.push_back(std::move(entry));
                continue;
            }
            found->sources.push_back(Source::fromRow(row));
            // A longer description says more, unless it only restates "vaccination against ...".
            if (text::graphemeCount(found->detail) < text::graphemeCount(*description) &&
                !lowered.starts_with("vaccin")) {
                found->detail = *description;
            }
        } else {
            // Plans merge only on an identical date, and the first description stays.
            auto found = std::find_if(planned.begin(), planned.end(), [&](const Vaccination& existing) {
                return existing.family == family && existing.date == dateText;
            });
            if (found == planned.end()) {
                planned.push_back(std::move(entry));
            } else {
                found->sources.push_back(Source::fromRow(row));
            }
        }
    }

    // The given date may lie before or after the planned one, and a gap of exactly 604800 seconds
    // still removes the plan. A plan whose date gives no day is kept.
    std::erase_if(planned, [&](const Vaccination& plan) {
        const auto planDay = day(plan.date);
        if (!planDay) return false;
        return std::any_of(given.begin(), given.end(), [&](const Vaccination& done) {
            if (done.family != plan.family) return false;
            const auto doneDay = day(done.date);
            if (!doneDay) return false;  // the distant past
            const double apart = std::chrono::duration<double>(*planDay - *doneDay).count();
            return std::fabs(apart) <= weekSeconds;
        });
    });

    std::vector<Vaccination> result = std::move(given);
    // Given entries go in front, and the stable sort keeps them ahead of a plan with the same date
    // and family.
    result.insert(result.end(), std::make_move_iterator(planned.begin()), std::make_move_iterator(planned.end()));
    std::stable_sort(result.begin(), result.end(), [](const Vaccination& a, const Vaccination& b) {
        // Dates compare as text, so in descending order "2021-03-05" precedes "2021-03", which
        // precedes "2021". Equal dates fall back to the family name, also descending.
        if (a.date != b.date) return a.date > b.date;
        return a.family > b.family;
    });
    return result;
}

}  // namespace zelt::Clinical
