/*
 * Two separate reads feed the card: one lists the visit days, the other gathers for a single day
 * the changed results, the health averages and the newer documents. Rows are only unpacked here;
 * whether two values make a line is decided by resultChange and healthChange. Nothing is kept
 * between calls, and each query reports to the `failures` the caller passes in.
 */
#include "Zeltara/Dashboard/SinceVisitData.hpp"

#include <chrono>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/store/Row.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "Zeltara/Dashboard/FlaggedResults.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::dashboard {
namespace {

// Clinical visits only: e-mails are correspondence, and other people's records are not the
// owner's visits. The fullest title of the day names it, as in the visit summary.
constexpr std::string_view visitsSQL =
    "SELECT e.date, (SELECT x.title FROM events x JOIN documents dx ON dx.id = x.doc_id\n"
    "                 WHERE x.date = e.date AND dx.about_other IS NULL AND dx.status NOT IN ('missing', 'ignored', 'duplicate')\n"
    "                   AND NOT (dx.path LIKE 'Mail/%' AND lower(dx.path) LIKE '%.txt')\n"
    "                 ORDER BY length(x.title) DESC, x.title LIMIT 1) AS title, e.doc_id,\n"
    "       GROUP_CONCAT(e.title, ' ') AS about,\n"
    "       (SELECT COUNT(*) FROM observations o WHERE o.category = 'lab' AND length(o.date) = 10\n"
    "          AND o.date BETWEEN date(e.date, '-14 day') AND date(e.date, '+3 day')) AS labs\n"
    "  FROM events e JOIN documents d ON d.id = e.doc_id\n"
    " WHERE length(e.date) = 10 AND e.date <= ? AND d.about_other IS NULL AND d.status NOT IN ('missing', 'ignored', 'duplicate')\n"
    "   AND NOT (d.path LIKE 'Mail/%' AND lower(d.path) LIKE '%.txt')\n"
    "   AND COALESCE(d.document_type, '') NOT IN ('other', 'questionnaire', 'insurance_admin', 'prescription')\n"
    " GROUP BY e.date ORDER BY e.date DESC LIMIT 12";

// AVG without GROUP BY returns one row even when nothing matches, its value NULL. The empty check
// therefore covers a read that gave no row at all. The statement must name its column `v`.
std::optional<double> average(zelt::Database& db, std::string_view sql, const zelt::Database::Arguments& arguments,
                              zelt::ReadFailures* failures) {
    const std::vector<zelt::Row> rows = zelt::readOrNothing(db, sql, arguments, failures);
    if (rows.empty()) return std::nullopt;
    return rows.front().real("v");
}

}  // namespace

// `today` is compared as text with ten-character dates, so it has to be yyyy-MM-dd as well.
// Grouping by date makes several events of one day a single visit.
std::vector<VisitRow> loadVisits(zelt::Database& db, const std::string& today, zelt::ReadFailures* failures) {
    std::vector<VisitRow> visits;
    for (const zelt::Row& row : zelt::readOrNothing(db, visitsSQL, {today}, failures))
        visits.push_back(VisitRow::fromRow(row));
    return visits;
}

SinceVisitComputed computeSinceVisit(zelt::Database& db, const std::string& visitDay, zelt::Date now,
                                     zelt::ReadFailures* failures) {
    SinceVisitComputed computed;
    for (const std::string& name : sinceVisitResultNames()) {
        std::vector<ResultReading> readings;
        for (const zelt::Row& row : zelt::readOrNothing(
                 db,
                 "SELECT date, value, unit FROM measurements WHERE name = ? AND value IS NOT NULL AND date IS NOT NULL "
                 "AND source = 'document' ORDER BY date DESC",
                 {name}, failures))
            readings.push_back({row.string("date"), row.real("value"), row.string("unit")});
        // The descending order of the query matters: resultChange takes the first reading as the
        // newest and stops at the first match not after the visit.
        if (auto change = resultChange(name, readings, visitDay)) computed.results.push_back(std::move(*change));
    }

    const auto visitStart = Fmt::chartDate(visitDay);
    const std::string recentFrom = dayBefore(now, thirtyDays);
    // The strict comparison keeps the two averages apart. With now at 31 March 2026, `recentFrom`
    // is 1 March: a visit on 28 February averages 29 January to 28 February against 1 March
    // onwards, while a visit on 1 March gets no health lines. A day that can't be parsed skips
    // only this part.
    if (visitStart && visitDay < recentFrom) {
        const std::string beforeFrom = dayBefore(*visitStart, thirtyDays);
        for (const HealthComparison& row : healthComparisons()) {
            const std::string type(row.type);
            const auto before = average(db, "SELECT AVG(value) v FROM health_daily WHERE type = ? AND date >= ? AND date <= ?",
                                        {type, beforeFrom, visitDay}, failures);
            const auto recent =
                average(db, "SELECT AVG(value) v FROM health_daily WHERE type = ? AND date >= ?", {type, recentFrom}, failures);
            if (auto change = healthChange(row, before, recent)) computed.health.push_back(std::move(*change));
        }
    }

    // Dates compare as text and a NULL date never matches. All rows are read, without a limit,
    // because the view shows their full count beside a shortened list.
    for (const zelt::Row& row : zelt::readOrNothing(
             db,
             "SELECT id, doc_date, title FROM documents WHERE doc_date > ? AND status NOT IN ('missing','ignored','duplicate') "
             "AND about_other IS NULL ORDER BY doc_date DESC",
             {visitDay}, failures))
        computed.newDocs.push_back({row.string("id"), row.string("doc_date"), row.string("title")});
    return computed;
}

}  // namespace zeltara::dashboard
