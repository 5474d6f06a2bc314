/*
 * Builds a summary of a person's health records as of a given day: profile, imaging, visits,
 * planned dates, medications, conditions and latest results. build reads through one Database and
 * collects read failures in the summary itself. Medications and conditions are fetched as whole
 * lists and then split by small filters, which the single-list methods share, so both ways select
 * alike. Visits take a longer path: rows become dated entries, repeats are dropped, and the rest
 * is cut to a limit. Cutoffs are compared as text, which relies on year-first, zero-padded dates.
 */
#include "ZeltCore/summary/VisitSummary.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "ZeltCore/clinical/ConditionList.hpp"
#include "ZeltCore/clinical/MedicationList.hpp"
#include "ZeltCore/imaging/ImagingReads.hpp"
#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

using Clinical::Condition;
using Clinical::Medication;
using Clinical::MedicationKind;

constexpr std::size_t imagingLimit = 4;
constexpr std::size_t encounterLimit = 6;

// The two parameters are the first and last day, both included. COALESCE keeps documents without a
// type, since NULL NOT IN (...) is not true and would drop the row. The line breaks after the SQL
// comments must stay, or each comment would swallow the conditions that follow it. More rows are
// read than are shown because withoutRepeats may drop several.
constexpr std::string_view encountersSQL =
    "SELECT e.date, e.title, e.doc_id, e.page_start AS page, d.title AS doc_title, d.path FROM events e JOIN "
    "documents d ON d.id = e.doc_id\n"
    " WHERE e.date >= ? AND e.date <= ? AND d.status NOT IN ('missing', 'ignored', 'duplicate')\n"
    "   AND NOT (d.path LIKE 'Mail/%' AND lower(d.path) LIKE '%.txt')        -- e-mails are correspondence, not visits\n"
    "   AND d.about_other IS NULL\n"
    "   AND COALESCE(d.document_type, '') NOT IN ('other', 'questionnaire', 'insurance_admin', 'prescription')   -- a "
    "photographed home log is not a visit\n"
    " ORDER BY e.date DESC, length(e.title) DESC LIMIT 30";

// The grouping lists a date with the same description once even if several documents name it; the
// document and page then come from one row of the group, chosen by SQLite. Today itself counts as
// planned.
constexpr std::string_view plannedSQL =
    "SELECT dt.date, dt.description AS title, dt.doc_id, dt.page, d.title AS doc_title, d.path FROM dates dt JOIN "
    "documents d ON d.id = dt.doc_id\n"
    " WHERE dt.date >= ? AND dt.kind IN ('follow_up_planned','visit','procedure','imaging','referral')\n"
    " GROUP BY dt.date, dt.description ORDER BY dt.date LIMIT 6";

// An absent date sorts before every date.
bool onOrAfter(const std::optional<std::string>& date, const std::string& cutoff) {
    // Text order is date order here: 2024-03-09 comes before 2024-03-10. A bare 2024 is shorter
    // than 2024-01-01 and sorts before it, so it misses that cutoff.
    return date.value_or("") >= cutoff;
}

std::vector<Medication> current(const std::vector<Medication>& all) {
    std::vector<Medication> kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept), [](const Medication& m) { return m.isActive; });
    return kept;
}

// Supplies stay for 24 months whatever their status, supplements for 12 and only while current.
// With today in June 2025, a supply last dated 2023-09-01 is kept and a supplement of that date is
// not. Undated items are dropped in both cases.
std::vector<Medication> suppliesOf(const std::vector<Medication>& all, Date today) {
    const std::string c24 = calendar::monthsBefore(24, today);
    const std::string c12 = calendar::monthsBefore(12, today);
    std::vector<Medication> kept;
    for (const auto& m : all) {
        const bool supply = m.kind == MedicationKind::supply && onOrAfter(m.lastDate, c24);
        const bool supplement =
            m.kind == MedicationKind::supplement && m.status == "current" && onOrAfter(m.lastDate, c12);
        if (supply || supplement) kept.push_back(m);
    }
    return kept;
}

// An undated stop is left out, as nothing shows that it falls after the cutoff.
std::vector<Medication> stoppedOf(const std::vector<Medication>& all, const std::string& s12) {
    std::vector<Medication> kept;
    for (const auto& m : all) {
        if (m.kind == MedicationKind::medication && m.status == "stopped" && onOrAfter(m.lastDate, s12)) {
            kept.push_back(m);
        }
    }
    return kept;
}

std::vector<Condition> active(const std::vector<Condition>& all) {
    std::vector<Condition> kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept),
                 [](const Condition& c) { return c.isActive && !c.messagesOnly; });
    return kept;
}

// The counterpart of active: the same isActive conditions, but those with messagesOnly set, so no
// condition is in both lists. Age matters only here; active keeps its conditions whatever their
// date.
std::vector<Condition> raisedOf(const std::vector<Condition>& all, const std::string& c12) {
    std::vector<Condition> kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept),
                 [&](const Condition& c) { return c.isActive && c.messagesOnly && onOrAfter(c.lastDate, c12); });
    return kept;
}

std::vector<std::string> profileOf(Database& db, ReadFailures* failures) {
    std::map<std::string, std::string> values;
    for (const Row& row : readOrNothing(db, "SELECT key, value FROM health_profile", {}, failures)) {
        // The first row of a repeated key wins. A NULL value becomes an empty string, which the
        // checks below treat as missing.
        values.try_emplace(row.string("key").value_or(""), row.string("value").value_or(""));
    }
    auto value = [&](const std::string& key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    std::vector<std::string> entries;
    if (const std::string born = value("DateOfBirth"); !born.empty()) entries.push_back("Born " + born);
    if (const std::string sex = value("BiologicalSex"); !sex.empty() && sex != "NotSet") entries.push_back(sex);
    if (std::string blood = value("BloodType"); !blood.empty() && blood != "NotSet") {
        // APositive becomes A+, and ABNegative becomes AB with a true minus sign (U+2212) rather
        // than a hyphen.
        blood = text::replaceAll(text::replaceAll(std::move(blood), "Positive", "+"), "Negative", "\u2212");
        entries.push_back("Blood type " + blood);
    }
    return entries;
}

std::vector<VisitSummary::Imaging> imagingOf(Database& db, ReadFailures* failures) {
    std::vector<VisitSummary::Imaging> list;
    for (const ImagingStudy& study : readOrNothing([&] { return ImagingReads::studies(db, failures); }, failures)) {
        // Checked before any work on the study, so at most four studies cost a document query.
        if (list.size() == imagingLimit) break;
        // Report ids go first, so that front() below is a report whenever the study has one, and a
        // related document only otherwise.
        std::vector<std::string> documents = study.reportDocumentIds;
        if (study.relatedDocumentIds) {
            documents.insert(documents.end(), study.relatedDocumentIds->begin(), study.relatedDocumentIds->end());
        }
        VisitSummary::Imaging item{.id = study.id, .title = study.displayTitle(), .date = study.studyDate};
        if (!documents.empty()) {
            const auto rows = readOrNothing(db, "SELECT id, title, summary_en, path FROM documents WHERE id = ?",
                                            {documents.front()}, failures);
            // Without a row the study is still listed, with its title and date but no detail or
            // source filled in.
            if (!rows.empty()) {
                const Row& row = rows.front();
                item.detail = row.string("summary_en");
                item.source = Clinical::Source{.title = row.string("title").value_or(""),
                                               .docID = row.string("id"),
                                               .path = row.string("path")};
            }
        }
        // Goes by the report ids, not by the source found above, so a study described by a related
        // document does not count as a report.
        item.isReport = !study.reportDocumentIds.empty();
        item.keywords = VisitSummary::Imaging::keywordsFor(study.modalityName());
        list.push_back(std::move(item));
    }
    return list;
}

// Query rows as dated entries; rows without a date are skipped.
std::vector<VisitSummary::Dated> dated(const std::vector<Row>& rows) {
    std::vector<VisitSummary::Dated> list;
    for (const Row& row : rows) {
        auto date = row.string("date");
        if (!date) continue;
        list.push_back(VisitSummary::Dated{
            .date = std::move(*date),
            .title = row.string("title").value_or(""),
            .source = Clinical::Source{.title = row.string("doc_title").value_or(""),
                                       .docID = row.string("doc_id"),
                                       .page = row.integer("page"),
                                       .path = row.string("path")},
        });
    }
    return list;
}

// The distinct lower-case words of at least three characters: "MRI of the knee, MRI L5" gives
// knee, mri and the, while "of" and "L5" are too short.
std::set<std::string> words(std::string_view title) {
    std::set<std::string> set;
    const auto isWordCharacter = [](char32_t c) { return text::isLetter(c) || text::isNumber(c); };
    for (auto& word : text::splitRuns(text::lower(title), isWordCharacter)) {
        if (text::graphemeCount(word) >= 3) set.insert(std::move(word));
    }
    return set;
}

// Tells whether two entries describe one visit, first by their pages and then by the words of
// their titles. It does not look at the dates; the caller must have matched them.
bool sameVisit(const VisitSummary::Dated& candidate, const VisitSummary::Dated& kept) {
    const auto& a = candidate.source;
    const auto& b = kept.source;
    if (a.docID && a.page && b.docID && b.page) {
        // Neighbouring pages of one document describe one visit.
        // The distance is taken unsigned: stored page numbers may lie anywhere in the 64-bit range.
        const auto [low, high] = std::minmax(*a.page, *b.page);
        // Pages 3 and 4 of one document match at once, whatever their titles; pages 3 and 5 are
        // left to the title comparison.
        if (*a.docID == *b.docID && static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) <= 1) return true;
    }
    const auto mine = words(candidate.title);
    const auto theirs = words(kept.title);
    // Without this check an empty set would share 0 words, equal to the smaller size of 0, and so
    // match every title.
    if (mine.empty() || theirs.empty()) return false;
    std::size_t shared = 0;
    for (const auto& word : mine) shared += theirs.contains(word) ? 1 : 0;
    const std::size_t unionSize = mine.size() + theirs.size() - shared;
    // A title whose words all occur in the other matches: "Cardiology visit" and "Cardiology visit
    // with ECG". Otherwise the shared part of all distinct words decides: 4 shared of 5 and 5
    // words is 4/6, about 0.67, and matches; 3 shared of 4 and 5 is 3/6 and does not.
    return shared == std::min(mine.size(), theirs.size()) ||
           static_cast<double>(shared) / static_cast<double>(unionSize) >= 0.6;
}

// The query puts each day's longest title first, so the most detailed title of a visit stays.
std::vector<VisitSummary::Dated> withoutRepeats(const std::vector<VisitSummary::Dated>& candidates) {
    // Candidates are compared with kept entries only, so a chain is not followed: of unlike titles
    // on pages 1, 2 and 3 of one document, page 2 is dropped as a neighbour of 1, and page 3
    // stays.
    std::vector<VisitSummary::Dated> kept;
    for (const auto& candidate : candidates) {
        const bool repeat = std::any_of(kept.begin(), kept.end(), [&](const VisitSummary::Dated& entry) {
            return entry.date == candidate.date && sameVisit(candidate, entry);
        });
        if (!repeat) kept.push_back(candidate);
    }
    return kept;
}

}  // namespace

// The size is part of the return type. Removing a name without lowering it would leave an empty
// name at the end, which build would then ask for.
const std::array<std::string_view, 14>& VisitSummary::keyResults() {
    static constexpr std::array<std::string_view, 14> names{
        "HbA1c",      "Glucose (fasting)", "Total cholesterol", "LDL cholesterol", "HDL cholesterol",
        "Triglycerides", "Creatinine",     "eGFR",              "ALT",             "GGT",
        "Uric acid",  "Blood pressure",    "Weight",            "BMI",
    };
    return names;
}

std::vector<Medication> VisitSummary::currentMedications(Database& db, Date today, ReadFailures* failures) {
    return current(Clinical::medications(db, today, failures));
}

std::vector<Medication> VisitSummary::suppliesAndSupplements(Database& db, Date today, ReadFailures* failures) {
    return suppliesOf(Clinical::medications(db, today, failures), today);
}

std::vector<Condition> VisitSummary::activeConditions(Database& db, Date today, ReadFailures* failures) {
    return active(Clinical::conditions(db, today, failures));
}

std::vector<Condition> VisitSummary::raisedInMessages(Database& db, Date today, ReadFailures* failures) {
    return raisedOf(Clinical::conditions(db, today, failures), calendar::monthsBefore(12, today));
}

VisitSummary VisitSummary::build(Library& library, Date today) {
    Database& db = library.db();
    VisitSummary summary;
    // Points into the summary being built, so it must not be used after the return, when the
    // object may have moved.
    ReadFailures* failures = &summary.failures;
    summary.generatedOn = ISO::day(today);
    const std::string s12 = calendar::monthsBefore(12, today);

    summary.profile = profileOf(db, failures);
    summary.imaging = imagingOf(db, failures);

    summary.encounters = withoutRepeats(dated(readOrNothing(db, encountersSQL, {s12, summary.generatedOn}, failures)));
    // Cut only after repeats are gone; the other way round, two rows of one visit would take two
    // of the six places.
    if (summary.encounters.size() > encounterLimit) summary.encounters.resize(encounterLimit);
    summary.upcoming = dated(readOrNothing(db, plannedSQL, {summary.generatedOn}, failures));

    // The clinical lists are grouped once and filtered by each rule.
    const auto medications = Clinical::medications(db, today, failures);
    const auto conditions = Clinical::conditions(db, today, failures);
    summary.medications = current(medications);
    summary.supplies = suppliesOf(medications, today);
    summary.conditions = active(conditions);
    const auto& names = keyResults();
    summary.results = latestResults(db, std::vector<std::string>(names.begin(), names.end()), failures);
    summary.raised = raisedOf(conditions, s12);
    summary.stopped = stoppedOf(medications, s12);
    summary.noneProcessed =
        readOrNothing(
            [&] {
                // Gives 1 only when there are documents and none has been processed; an empty
                // library and a partly processed one both give 0.
                return db.scalar("SELECT EXISTS (SELECT 1 FROM documents) AND NOT EXISTS (SELECT 1 FROM documents "
                                 "WHERE processed_at IS NOT NULL)",
                                 {});
            },
            failures) != 0;
    return summary;
}

// One profile entry is enough. Failing that, one result will do whose source title begins with
// exactly this text, case included.
bool VisitSummary::fromAppleHealth() const {
    if (!profile.empty()) return true;
    return std::any_of(results.begin(), results.end(),
                       [](const Result& result) { return result.source.title.starts_with("Apple Health"); });
}

}  // namespace zelt
