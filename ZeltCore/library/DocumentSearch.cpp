/*
 * Turns typed text into ranked full-text hits, then filters or groups them in memory. The text
 * becomes a match expression bound to the statement's one parameter, and the rows arrive in rank
 * order. The filter and the grouping walk the hits front to back, so they keep that order without
 * sorting.
 */
#include "ZeltCore/library/DocumentSearch.hpp"

#include <unordered_map>

#include "ZeltCore/library/SearchQuery.hpp"
#include "ZeltCore/store/Database.hpp"

namespace zelt::DocumentSearch {

// The markers and the row limit are literals here and must change together with openMarker,
// closeMarker and limit. FTS5 gives better matches a lower rank, so ascending order puts the best
// first.
const std::string_view statement =
    "SELECT s.doc_id, s.page, s.lang, d.title, d.filename, d.doc_date, d.language AS doc_lang,\n"
    "       snippet(search, 3, '\uE000', '\uE001', '\u2026', 18) AS snip\n"
    "  FROM search s JOIN documents d ON d.id = s.doc_id\n"
    " WHERE search MATCH ? AND d.status NOT IN ('ignored', 'duplicate', 'missing') ORDER BY rank LIMIT 200";

std::vector<Hit> hits(Database& db, std::string_view typed) {
    const std::string expression = SearchQuery::fts(typed);
    if (expression.empty()) return {};
    const std::vector<Row> rows = db.query(statement, {expression});
    std::vector<Hit> out;
    out.reserve(rows.size());
    for (const Row& row : rows) {
        out.push_back({row.string("doc_id"), row.integer("page").value_or(0), row.string("lang").value_or(""),
                       row.string("title"), row.string("filename"), row.string("doc_date"), row.string("doc_lang"),
                       row.string("snip").value_or("")});
    }
    return out;
}

std::vector<Hit> shown(const std::vector<Hit>& hits, std::string_view language) {
    if (language == "all") return hits;
    std::vector<Hit> out;
    for (const Hit& hit : hits) {
        const bool english = hit.lang == "en";
        // With "de" chosen, an "en" hit stays only when docLang is "en"; a missing docLang drops
        // it.
        const bool keep = language == "en" ? english : !english || hit.docLang.value_or("") == "en";
        if (keep) out.push_back(hit);
    }
    return out;
}

std::vector<Group> group(const std::vector<Hit>& hits) {
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> place;
    for (const Hit& hit : hits) {
        if (!hit.docId) continue;
        // An index, unlike a pointer, survives the reallocation of groups.
        auto [found, added] = place.try_emplace(*hit.docId, groups.size());
        if (added) {
            groups.push_back({*hit.docId, hit.title.value_or(""), hit.docDate, hit.filename.value_or(""), {}});
        }
        groups[found->second].hits.push_back(hit);
    }
    return groups;
}

}  // namespace zelt::DocumentSearch
