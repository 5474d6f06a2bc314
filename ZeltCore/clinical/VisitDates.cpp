/*
 * Finds the event date that applies to a page of a document. load reads the dated page ranges once
 * into byDoc, and date searches only that map, so its answers reflect the database as it was at
 * loading.
 */
#include "ZeltCore/clinical/VisitDates.hpp"

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"

namespace zelt::Clinical {

VisitDates VisitDates::load(Database& db, ReadFailures* failures) {
    VisitDates result;
    const auto rows = readOrNothing(
        db, "SELECT doc_id, date, page_start, page_end FROM events WHERE date IS NOT NULL AND page_start IS NOT NULL",
        {}, failures);
    for (const Row& row : rows) {
        const auto docID = row.string("doc_id");
        const auto date = row.string("date");
        const auto start = row.integer("page_start");
        if (!docID || !date || !start) continue;
        auto end = row.integer("page_end");
        // A missing or reversed end makes the event a single page: start 5 with end 3 becomes 5 to
        // 5. The width calculation in date relies on this.
        if (!end || *end < *start) end = start;
        result.byDoc[*docID].push_back(Entry{*start, *end, *date});
    }
    return result;
}

std::optional<std::string> VisitDates::date(const std::optional<std::string>& docID,
                                            const std::optional<std::int64_t>& page) const {
    if (!docID || !page) return std::nullopt;
    const auto found = byDoc.find(*docID);
    if (found == byDoc.end()) return std::nullopt;
    // end >= start, so the width fits unsigned even for extreme page numbers.
    auto width = [](const Entry& entry) {
        return static_cast<std::uint64_t>(entry.end) - static_cast<std::uint64_t>(entry.start);
    };
    const Entry* best = nullptr;
    for (const Entry& entry : found->second) {
        // Both ends belong to the range. For page 4, the ranges 1 to 10 and 3 to 5 both match, and
        // the second wins with width 2 against 9.
        if (entry.start > *page || *page > entry.end) continue;
        // The narrowest range wins, then the earlier start, then the first listed.
        if (!best || width(entry) < width(*best) || (width(entry) == width(*best) && entry.start < best->start)) {
            best = &entry;
        }
    }
    if (!best) return std::nullopt;
    return best->date;
}

}  // namespace zelt::Clinical
