/*
 * Reads the timeline in one query and passes its rows on to be folded, so sorting and leaving out
 * happen in SQL while merging happens in foldTimeline.
 */
#include "Zeltara/Timeline/TimelineQuery.hpp"

#include "ZeltCore/store/ReadOrNothing.hpp"

namespace zeltara::timeline {

// The IS NULL test keeps timeline rows that have no document: after the LEFT JOIN their status is
// null, and the inequality alone would drop them.
const std::string_view timelineSQL =
    "SELECT date, kind, title, summary, doc_id, page, path, doc_title FROM (\n"
    "  -- E-mails are correspondence: what they report (an exchange, a notification) is a \"message\", not a visit.\n"
    "  SELECT t.date, CASE WHEN t.path LIKE 'Mail/%' AND lower(t.path) LIKE '%.txt' AND t.kind = 'event' THEN "
    "'message' ELSE t.kind END AS kind,\n"
    "         t.title, t.summary, t.doc_id, t.page, t.path, d.title AS doc_title\n"
    "    FROM timeline t LEFT JOIN documents d ON d.id = t.doc_id\n"
    "   WHERE d.status IS NULL OR d.status <> 'missing'\n"
    "  UNION ALL\n"
    "  SELECT doc_date, CASE WHEN path LIKE 'Mail/%' AND lower(path) LIKE '%.txt' THEN 'message' ELSE 'document' END, "
    "title, summary_en, id, NULL, path, title FROM documents\n"
    "   WHERE doc_date IS NOT NULL AND status NOT IN ('missing', 'ignored', 'duplicate') AND about_other IS NULL AND "
    "id NOT IN (SELECT doc_id FROM events)\n"
    ") WHERE date IS NOT NULL ORDER BY date DESC";

TimelineEntries loadTimeline(zelt::Database& db, std::string_view today, zelt::ReadFailures* failures) {
    const auto rows = zelt::readOrNothing(db, timelineSQL, {}, failures);
    std::vector<DatedRow> dated;
    dated.reserve(rows.size());
    for (const auto& row : rows) dated.push_back(DatedRow::from(row));
    // The second argument is the number of rows before folding, taken here because the folded
    // entries may be fewer.
    return TimelineEntries::of(foldTimeline(dated, today), dated.size());
}

}  // namespace zeltara::timeline
