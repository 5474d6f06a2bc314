/*
 * Builds the findings of the data-quality review by running SQL over the index and wording the
 * rows as text for display. The checks do not call each other and share only the database and the
 * optional failure list, so their order does not matter. SQL does the coarse selection; C++ then
 * settles what SQL text comparison cannot, such as partial dates, and builds the wording. Every
 * check puts its own prefix before the finding's id, which keeps ids from different checks apart
 * in one report.
 */
#include "ZeltCore/clinical/DataQualityChecks.hpp"

#include <map>
#include <set>

#include "ZeltCore/clinical/ClinicalText.hpp"
#include "ZeltCore/clinical/DataQuality.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ImportedLogs.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt::DataQuality::detail {
namespace {

constexpr std::string_view dot = " \u00B7 ";
constexpr std::string_view dash = " \u2014 ";

// A null column reads as "" here, so code that must tell null from empty calls row.string itself.
std::string text(const Row& row, std::string_view column) { return row.string(column).value_or(""); }
// Used for the numeric part of finding ids; a null column gives "0".
std::string number(const Row& row, std::string_view column) {
    return numbers::integer(row.integer(column).value_or(0));
}

// The document's title, else its file name.
std::string titleOrFilename(const Row& row) {
    // An empty title counts as no title. When the file name is null too, the result is "".
    const auto title = row.string("title");
    return title && !title->empty() ? *title : text(row, "filename");
}

// Null and empty units are treated alike, so the wording never ends in a blank where a unit
// belongs.
std::string unitOr(const Row& row, std::string_view column, std::string_view none) {
    const auto unit = row.string(column);
    return unit && !unit->empty() ? *unit : std::string(none);
}

// The first ten characters when they are a full day ("yyyy-MM-dd").
std::optional<std::string> fullDay(const std::optional<std::string>& value) {
    // The length is checked first because the loop below indexes ten characters without further
    // bounds checks.
    if (!value || value->size() < 10) return std::nullopt;
    for (std::size_t i = 0; i < 10; ++i) {
        const char c = (*value)[i];
        // Positions 4 and 7 must hold the dashes and the other eight must be digits, so
        // "2024-03-05T10:00" passes as "2024-03-05" while "05.03.2024" is refused. This tests the
        // shape, not the calendar.
        const bool ok = (i == 4 || i == 7) ? c == '-' : (c >= '0' && c <= '9');
        if (!ok) return std::nullopt;
    }
    return value->substr(0, 10);
}

// The days a stored date covers, as "yyyy-MM-dd" texts that compare in date order: a full day
// (anything after it ignored) covers itself, a month and a year every day of theirs. A last
// day of "31" compares correctly for every month. Nothing for any other text.
std::optional<std::pair<std::string, std::string>> daysCovered(const std::optional<std::string>& value) {
    if (auto day = fullDay(value)) return std::pair{*day, *day};
    // Anchored at both ends, so only a bare year or year and month match; "2019-5" gives nothing.
    static const text::Regex partial(R"(^(\d{4})(?:-(\d{2}))?$)");
    const auto match = value ? partial.firstMatch(*value) : std::nullopt;
    if (!match) return std::nullopt;
    const std::string year = match->group(1);
    const std::string month = match->group(2);
    // "2021-02" becomes "2021-02-01" to "2021-02-31". The last day need not exist, because the
    // pair is only compared as text and must not be parsed as a date.
    if (!month.empty()) return std::pair{year + "-" + month + "-01", year + "-" + month + "-31"};
    return std::pair{year + "-01-01", year + "-12-31"};
}

// Only a date all of whose days lie before `day` (after it) is before (after) it.
bool whollyBefore(const std::optional<std::string>& value, const std::string& day) {
    const auto days = daysCovered(value);
    // Compares the last covered day. Against "1980-06-15", "1980-05" lies before, but "1980-06"
    // and "1980" do not, since they may mean a later day.
    return days && days->second < day;
}

bool whollyAfter(const std::optional<std::string>& value, const std::string& day) {
    const auto days = daysCovered(value);
    // Compares the first covered day. Against "2024-03-10", "2024-04" lies after, but "2024-03"
    // and "2024" do not.
    return days && days->first > day;
}

// Builds a finding about a document as a whole, so page and metric stay empty. The id column is
// read straight from the row, which keeps a null as no document rather than an empty id.
Finding documentFinding(std::string id, std::string title, std::string detail, const Row& row,
                        std::string_view idColumn) {
    return Finding{std::move(id), std::move(title), std::move(detail), row.string(idColumn), std::nullopt,
                   std::nullopt};
}

}  // namespace

// Lists documents marked as being about someone else, whatever the mark says; it becomes the start
// of the detail. Documents with status 'missing' or 'ignored' are left out.
std::vector<Finding> otherPersonsDocuments(Database& db, ReadFailures* failures) {
    std::vector<Finding> findings;
    for (const Row& row : readOrNothing(db,
                                        "SELECT id, filename, title, about_other FROM documents WHERE about_other IS "
                                        "NOT NULL AND status NOT IN ('missing', 'ignored')",
                                        {}, failures)) {
        findings.push_back(documentFinding("other-" + text(row, "id"), titleOrFilename(row),
                                           text(row, "about_other") + std::string(dash) + text(row, "filename"), row,
                                           "id"));
    }
    return findings;
}

// Runs one query per entry of plausible(), comparing the normalised value and falling back to the
// printed one when there is none. The limits themselves are allowed: with a range of 2 to 10, a
// value of 10 passes and 10.1 is reported.
std::vector<Finding> implausibleValues(Database& db, ReadFailures* failures) {
    static constexpr std::string_view sql =
        "SELECT o.id, o.date, o.value_num, o.unit, COALESCE(o.value_norm, o.value_num) v, COALESCE(o.unit_norm, "
        "o.unit) u, o.doc_id, o.page, d.title\n"
        "  FROM observations o JOIN documents d ON d.id = o.doc_id WHERE o.name = ? AND o.value_num IS NOT NULL AND "
        "(COALESCE(o.value_norm, o.value_num) < ? OR COALESCE(o.value_norm, o.value_num) > ?)";
    std::vector<Finding> findings;
    for (const auto& [name, range] : plausible()) {
        // The three parameters fill the question marks in order: name, lowest, highest. Swapping
        // the limits would report nearly every result.
        for (const Row& row : readOrNothing(db, sql, {name, range.lowest, range.highest}, failures)) {
            // The title shows the value that was compared, the detail the value and unit as
            // printed, so a reader can tell a conversion problem from a misread number.
            findings.push_back(Finding{
                "imp-" + number(row, "id"),
                name + " " + fmt(row.real("v")) + " " + text(row, "u"),
                row.string("date").value_or("undated") + std::string(dot) + "printed as " +
                    fmt(row.real("value_num")) + " " + unitOr(row, "unit", "(no unit)") + std::string(dot) +
                    text(row, "title"),
                row.string("doc_id"),
                row.integer("page"),
                name,
            });
        }
    }
    return findings;
}

// Finds results whose unit differs from the most frequent one for the same name. The first
// subquery counts results per name and unit, the second keeps the unit with the highest count,
// which relies on u coming from the row that holds MAX(n). With five results in one unit and one
// in another, the single one is reported. Names with fewer than three numeric results are skipped,
// as one against one shows no usual unit.
std::vector<Finding> otherUnits(Database& db, ReadFailures* failures) {
    // Null and empty units both become '∅', so results without a unit form a group of their own.
    // Without the marker, comparing a null unit with <> would yield null and silently drop the
    // row.
    static constexpr std::string_view sql =
        "WITH main AS (\n"
        "  SELECT name, COALESCE(NULLIF(COALESCE(unit_norm, unit), ''), '∅') u, COUNT(*) n FROM observations WHERE "
        "value_num IS NOT NULL GROUP BY name, u\n"
        "), top AS (SELECT name, u, MAX(n) FROM main GROUP BY name)\n"
        "SELECT o.id, o.name, o.date, o.value_num, o.unit, top.u AS main_unit, o.doc_id, o.page, d.title\n"
        "  FROM observations o JOIN top ON top.name = o.name JOIN documents d ON d.id = o.doc_id\n"
        " WHERE o.value_num IS NOT NULL AND COALESCE(NULLIF(COALESCE(o.unit_norm, o.unit), ''), '∅') <> top.u\n"
        "   AND (SELECT COUNT(*) FROM observations x WHERE x.name = o.name AND x.value_num IS NOT NULL) >= 3\n"
        " ORDER BY o.name, o.date";
    std::vector<Finding> findings;
    for (const Row& row : readOrNothing(db, sql, {}, failures)) {
        // Must be tested against the same '∅' marker the SQL puts in; it is worded as "no unit"
        // below.
        const std::string mainUnit = text(row, "main_unit");
        findings.push_back(Finding{
            "unit-" + number(row, "id"),
            text(row, "name") + " " + fmt(row.real("value_num")) + " " + unitOr(row, "unit", "(no unit)"),
            row.string("date").value_or("undated") + std::string(dot) + "the other results are in " +
                (mainUnit == "∅" ? std::string("no unit") : mainUnit) + std::string(dot) + text(row, "title"),
            row.string("doc_id"),
            row.integer("page"),
            text(row, "name"),
        });
    }
    return findings;
}

// Reports lab results of the same name and day that differ between documents. Values are rounded
// to two decimals first, so 5.101 and 5.10 agree while 5.1 and 5.4 conflict. Only dates of length
// 10 take part, since two results from the same month or year need not be from the same day. The
// newest 60 are kept.
std::vector<Finding> conflictingResults(Database& db, ReadFailures* failures) {
    static constexpr std::string_view sql =
        "SELECT o.name, o.date, COUNT(DISTINCT ROUND(COALESCE(o.value_norm, o.value_num), 2)) k, "
        "GROUP_CONCAT(DISTINCT ROUND(COALESCE(o.value_norm, o.value_num), 2)) vals,\n"
        "       COUNT(DISTINCT o.doc_id) docs, MIN(o.doc_id) doc_id, MIN(o.page) page\n"
        "  FROM observations o WHERE o.value_num IS NOT NULL AND length(o.date) = 10 AND o.category = 'lab'\n"
        " GROUP BY o.name, o.date HAVING k > 1 AND docs > 1 ORDER BY o.date DESC LIMIT 60";
    std::vector<Finding> findings;
    for (const Row& row : readOrNothing(db, sql, {}, failures)) {
        const std::string name = text(row, "name");
        const std::string date = text(row, "date");
        // Name and date together are the grouping key, so they also make the id unique.
        // GROUP_CONCAT separates values with commas, which are replaced for display: "5.1,5.4"
        // becomes "5.1 · 5.4".
        findings.push_back(Finding{
            "conf-" + name + "-" + date,
            name + " on " + date,
            text::counted(row.integer("docs").value_or(0), "document") + " give different values: " +
                Clinical::detail::replaceAll(text(row, "vals"), ",", dot),
            row.string("doc_id"),
            row.integer("page"),
            name,
        });
    }
    return findings;
}

// Collects dates before birth, birth dates that disagree with the profile, and results and events
// after today. The last two need no date of birth and always run.
std::vector<Finding> impossibleDates(Database& db, const std::string& today, ReadFailures* failures) {
    std::vector<Finding> findings;
    const auto profile = readOrNothing(db, "SELECT value FROM health_profile WHERE key = 'DateOfBirth'", {}, failures);
    // Both birth checks need a full day to compare with. A missing row, or a value such as "1980",
    // leaves this empty and skips them.
    const auto birth = profile.empty() ? std::nullopt : fullDay(profile.front().string("value"));
    if (birth) {
        // The SQL comparison is only a first filter on text. It lets through every date that is
        // wholly before birth, but also partial ones that are not. Birth entries are excluded
        // because the next query handles them.
        for (const Row& row :
             readOrNothing(db,
                           "SELECT dt.id, dt.date, dt.kind, dt.description, dt.doc_id, dt.page, d.title "
                           "FROM dates dt JOIN documents d ON d.id = dt.doc_id WHERE dt.date < ? AND "
                           "dt.kind <> 'birth'",
                           {*birth}, failures)) {
            // With birth on "1980-06-15", the text "1980" sorts lower and passes the SQL, yet it
            // covers days up to "1980-12-31" and is dropped here; "1979" stays.
            if (!whollyBefore(row.string("date"), *birth)) continue;
            findings.push_back(Finding{
                "date-" + number(row, "id"),
                text(row, "date") + std::string(dash) + "before your date of birth",
                text(row, "description") + std::string(dot) + text(row, "title"),
                row.string("doc_id"),
                row.integer("page"),
                std::nullopt,
            });
        }
        // Gives one finding per differing birth date, with the number of documents that state it.
        // Documents about other people are excluded, as their birth dates are expected to differ.
        for (const Row& row :
             readOrNothing(db,
                           "SELECT dt.date, COUNT(DISTINCT dt.doc_id) n, MIN(dt.doc_id) doc_id, MIN(dt.page) page FROM "
                           "dates dt JOIN documents d ON d.id = dt.doc_id WHERE dt.kind = 'birth' AND d.about_other IS "
                           "NULL AND length(dt.date) = 10 AND dt.date <> ? GROUP BY dt.date",
                           {*birth}, failures)) {
            const auto date = fullDay(row.string("date"));
            // The SQL already requires ten characters and a different text; this drops
            // ten-character values that are not days in year-month-day form, such as "12.03.1980".
            if (!date || *date == *birth) continue;
            findings.push_back(Finding{
                "birth-" + text(row, "date"),
                "Date of birth given as " + text(row, "date"),
                text::counted(row.integer("n").value_or(0), "document") + "; Apple Health has " + *birth + ".",
                row.string("doc_id"),
                row.integer("page"),
                std::nullopt,
            });
        }
    }
    for (const Row& row :
         readOrNothing(db,
                       "SELECT o.id, o.date, o.name, o.doc_id, o.page, d.title FROM observations o JOIN "
                       "documents d ON d.id = o.doc_id WHERE o.date > ?",
                       {today}, failures)) {
        // With today "2024-03-10", the text "2024-03-10T08:00" sorts higher and passes the SQL,
        // but it covers today itself and is dropped here.
        if (!whollyAfter(row.string("date"), today)) continue;
        findings.push_back(Finding{
            "future-" + number(row, "id"),
            text(row, "name") + " dated " + text(row, "date") + std::string(dash) + "in the future",
            text(row, "title"),
            row.string("doc_id"),
            row.integer("page"),
            std::nullopt,
        });
    }
    // Both tables have a title, so the event's is selected as t and "title" remains the
    // document's.
    for (const Row& row :
         readOrNothing(db,
                       "SELECT e.id, e.date, e.title AS t, e.doc_id, e.page_start, d.title FROM events e "
                       "JOIN documents d ON d.id = e.doc_id WHERE e.date > ?",
                       {today}, failures)) {
        if (!whollyAfter(row.string("date"), today)) continue;
        findings.push_back(Finding{
            "fevent-" + number(row, "id"),
            "\u201C" + text(row, "t") + "\u201D dated " + text(row, "date") + std::string(dash) +
                "a visit in the future",
            text(row, "title"),
            row.string("doc_id"),
            row.integer("page_start"),
            std::nullopt,
        });
    }
    return findings;
}

// Ranks pages by how many characters the markers "[illegible" and "[?]" take up, measured as the
// length lost when both are removed. Pages of documents about other people are left out.
std::vector<Finding> hardToReadPages(Database& db, ReadFailures* failures) {
    static constexpr std::string_view sql =
        "SELECT p.doc_id, p.page, d.title, d.filename,\n"
        "       (length(p.text_original) - length(replace(replace(p.text_original, '[illegible', ''), '[?]', ''))) "
        "AS marks, length(p.text_original) AS len\n"
        "  FROM pages p JOIN documents d ON d.id = p.doc_id\n"
        " WHERE d.about_other IS NULL AND (p.text_original LIKE '%[illegible%' OR p.text_original LIKE '%[?]%') "
        "ORDER BY marks DESC LIMIT 200";
    // Caps the findings after filtering; the query reads up to 200 rows so that rejected pages do
    // not use up the places. As rows come with the most marked first, the cap drops the least
    // marked.
    constexpr std::size_t maxPages = 40;
    std::vector<Finding> findings;
    for (const Row& row : readOrNothing(db, sql, {}, failures)) {
        if (findings.size() == maxPages) break;
        // Each "[illegible" takes 10 characters and each "[?]" 3: about five per place.
        const std::int64_t marks = row.integer("marks").value_or(0);
        // One "[?]" gives 3 characters and still counts as 1 place; 30 characters give 6.
        const std::int64_t places = marks < 5 ? 1 : marks / 5;
        const auto len = row.integer("len");
        // Kept at 1 or more so that the division below is defined when the length is absent or
        // zero.
        const std::int64_t length = !len || *len < 2 ? 1 : *len;
        // A page is kept with more than five places, or when markers exceed 2% of its text. With
        // 20 marker characters (4 places), a page of 800 is kept at 2.5%, and one of 2000 is
        // dropped at 1%.
        if (!(places > 5 || static_cast<double>(marks) / static_cast<double>(length) > 0.02)) continue;
        const auto page = row.integer("page");
        findings.push_back(Finding{
            "hard-" + text(row, "doc_id") + "-" + numbers::integer(page.value_or(0)),
            titleOrFilename(row) + std::string(dash) + "page " + numbers::integer(page.value_or(1)),
            "about " + text::counted(places, "place") + " marked illegible or uncertain",
            row.string("doc_id"),
            page,
            std::nullopt,
        });
    }
    return findings;
}

// Looks only at documents with status 'processed'; those still locked, failed, unsupported or new
// are reported by unreadFiles instead.
std::vector<Finding> undatedDocuments(Database& db, ReadFailures* failures) {
    std::vector<Finding> findings;
    for (const Row& row : readOrNothing(db,
                                        "SELECT id, filename, title FROM documents WHERE doc_date IS NULL AND status "
                                        "= 'processed' AND about_other IS NULL ORDER BY filename",
                                        {}, failures)) {
        findings.push_back(
            documentFinding("undated-" + text(row, "id"), titleOrFilename(row), text(row, "filename"), row, "id"));
    }
    return findings;
}

std::vector<Finding> unreadFiles(Database& db, ReadFailures* failures) {
    // A spreadsheet imported as a measurement log has been read, though its type is not one
    // the processing reads.
    const std::set<std::string> importedLogs = readOrNothing([&] { return importedLogDocuments(db); }, failures);
    std::vector<Finding> findings;
    for (const Row& row : readOrNothing(db,
                                        "SELECT id, filename, status, status_detail FROM documents WHERE status IN "
                                        "('locked', 'failed', 'unsupported', 'new') ORDER BY status, filename",
                                        {}, failures)) {
        // Must come before any wording: these documents match the status filter, but their content
        // is already in the index.
        if (importedLogs.contains(text(row, "id"))) continue;
        const std::string status = text(row, "status");
        const auto statusDetail = row.string("status_detail");
        // Locked and unsupported files get fixed wording even when a status detail is stored.
        // Others show their stored detail, or the bare status when it is null or empty, so a "new"
        // file without detail shows "new".
        std::string detail = status == "locked"        ? "needs its password"
                             : status == "unsupported" ? "this file type is not read"
                             : statusDetail && !statusDetail->empty() ? *statusDetail
                                                                      : status;
        findings.push_back(
            documentFinding("unread-" + text(row, "id"), text(row, "filename"), std::move(detail), row, "id"));
    }
    return findings;
}

// Words groups of document ids that the caller has already matched. The first id of a group is the
// document the finding opens; the others are listed by name in the detail.
std::vector<Finding> duplicates(Database& db, const std::vector<std::vector<std::string>>& groups,
                                ReadFailures* failures) {
    // Loaded once for all groups, which avoids a query for each id.
    std::map<std::string, std::string> names;
    for (const Row& row : readOrNothing(db, "SELECT id, title, filename FROM documents", {}, failures)) {
        names.try_emplace(text(row, "id"), titleOrFilename(row));
    }
    std::vector<Finding> findings;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        // Guards the front() calls below. The id uses the group's position, so a skipped group
        // leaves a gap and reordering the groups changes the ids.
        if (group.empty()) continue;
        const auto first = names.find(group.front());
        std::vector<std::string> others;
        for (std::size_t j = 1; j < group.size(); ++j) {
            // Ids without a document row are left out of the list. When the first id has none, the
            // finding is still added, with an empty title.
            if (auto name = names.find(group[j]); name != names.end()) others.push_back(name->second);
        }
        findings.push_back(Finding{
            "dup-" + numbers::integer(static_cast<std::int64_t>(i)),
            first != names.end() ? first->second : std::string(),
            Clinical::detail::join(others, dot),
            group.front(),
            std::nullopt,
            std::nullopt,
        });
    }
    return findings;
}

}  // namespace zelt::DataQuality::detail
