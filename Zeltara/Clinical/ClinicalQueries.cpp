/*
 * Runs the SQL behind the procedures list and the mention rows, and turns the results into
 * ClinicalItem and MentionRow values. A procedures read makes two queries, groups and spellings,
 * and joins them in memory by a folded name. The spellings kept in an item's `names` can then be
 * bound as the arguments of the mention query. Mention rows take their date from the first of
 * three sources that has one, before they are sorted.
 */
#include "Zeltara/Clinical/ClinicalQueries.hpp"

#include <algorithm>
#include <map>

#include "ZeltCore/clinical/VisitDates.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::clinical {

namespace {

// SQLite ranks NULL lowest, so groups without any date come last in the descending order. The bare
// `name` gives one spelling out of the group, which is why the other spellings need a query of
// their own.
constexpr std::string_view proceduresSQL =
    "SELECT name, COUNT(*) n, MIN(date) first, MAX(date) last FROM procedures GROUP BY name COLLATE NOCASE "
    "ORDER BY last DESC";
constexpr std::string_view spellingsSQL = "SELECT DISTINCT name FROM procedures WHERE name IS NOT NULL";

// The group key of SQLite's NOCASE: only A to Z are folded.
std::string nocaseKey(std::string_view name) { return zelt::text::asciiLower(name); }

}  // namespace

// Joins the two results by folded name. A group named "mri" with the spellings "mri", "MRI" and
// "Mri" gets the names "mri", "MRI", "Mri": its own first, then the rest in code point order.
std::vector<ClinicalItem> procedureItems(const std::vector<ProcedureGroup>& grouped,
                                         const std::vector<std::string>& spellings) {
    std::map<std::string, std::vector<std::string>> byKey;
    for (const std::string& spelling : spellings) byKey[nocaseKey(spelling)].push_back(spelling);
    for (auto& [key, names] : byKey) {
        // Sorting makes `names` independent of the order in which the query returned the
        // spellings.
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return zelt::text::compareCodePoints(a, b) < 0; });
    }
    std::vector<ClinicalItem> items;
    items.reserve(grouped.size());
    for (const ProcedureGroup& row : grouped) {
        ClinicalItem item;
        item.name = row.name.value_or("");
        item.id = item.name;
        item.first = row.first;
        item.last = row.last;
        item.mentions = row.count.value_or(1);
        item.names.push_back(item.name);
        if (const auto found = byKey.find(nocaseKey(item.name)); found != byKey.end()) {
            for (const std::string& spelling : found->second) {
                if (spelling != item.name) item.names.push_back(spelling);
            }
        }
        item.group = "Procedures";
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<ClinicalItem> procedureItems(zelt::Database& db, zelt::ReadFailures* failures) {
    try {
        std::vector<ProcedureGroup> grouped;
        for (const zelt::Row& row : db.query(proceduresSQL, {})) {
            grouped.push_back({row.string("name"), row.integer("n"), row.string("first"), row.string("last")});
        }
        std::vector<std::string> spellings;
        for (const zelt::Row& row : db.query(spellingsSQL, {})) {
            if (auto name = row.string("name")) spellings.push_back(std::move(*name));
        }
        // Both queries must succeed: if the second throws, the groups already read are dropped
        // too.
        return procedureItems(grouped, spellings);
    } catch (const std::exception& error) {
        if (failures) failures->push_back(error.what());
        return {};
    }
}

// The names are bound, while the table name is written into the text because a placeholder cannot
// stand for a table. A count of 3 ends the statement in "IN (?,?,?)".
std::string mentionStatement(ClinicalTab tab, std::size_t count) {
    const auto table = mentionTable(tab);
    if (!table) return {};
    // In SQL, joining text with NULL gives NULL, so without COALESCE one missing dose would blank
    // the whole line.
    const std::string info =
        tab == ClinicalTab::medications
            ? "TRIM(x.name || ' · ' || COALESCE(x.dose,'') || ' ' || COALESCE(x.frequency,'') || ' · ' || "
              "COALESCE(x.status,''))"
            : "x.name";
    std::string sql = "SELECT x.date, d.doc_date, x.doc_id, x.page, " + info + " AS info, d.title FROM " +
                      std::string(*table) + " x JOIN documents d ON d.id = x.doc_id\n WHERE x.name IN (";
    for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ",?";
    sql += ")";
    return sql;
}

void sortMentions(std::vector<MentionRow>& rows) {
    // The query has no order of its own, so equal dates are ordered by what the rows say.
    std::stable_sort(rows.begin(), rows.end(), [](const MentionRow& a, const MentionRow& b) {
        // The conditional yields a temporary string, kept alive by the const reference. An undated
        // row compares as "", which is less than any date text and so sorts last.
        const std::string& ad = a.date ? *a.date : std::string();
        const std::string& bd = b.date ? *b.date : std::string();
        if (ad != bd) return ad > bd;
        if (a.info != b.info) return a.info < b.info;
        return a.title < b.title;
    });
}

std::vector<MentionRow> queryMentions(zelt::Database& db, ClinicalTab tab, const std::vector<std::string>& names,
                                      zelt::ReadFailures* failures) {
    if (!mentionTable(tab) || names.empty()) return {};
    const zelt::Clinical::VisitDates visits = zelt::Clinical::VisitDates::load(db, failures);
    zelt::Database::Arguments arguments;
    arguments.reserve(names.size());
    for (const std::string& name : names) arguments.emplace_back(name);
    std::vector<MentionRow> rows;
    try {
        // Numbers the rows as they arrive. The sort comes later, so the ids are unique within the
        // result but do not follow the final order.
        std::int64_t position = 0;
        db.each(mentionStatement(tab, names.size()), arguments, [&](const std::vector<std::string>&, const zelt::Row& row) {
            MentionRow mention;
            mention.id = position++;
            mention.docID = row.string("doc_id");
            mention.page = row.integer("page");
            mention.date = row.string("date");
            // The row's own date wins, then the visit date for its document and page, then the
            // document's date.
            if (!mention.date) mention.date = visits.date(mention.docID, mention.page);
            if (!mention.date) mention.date = row.string("doc_date");
            mention.info = row.string("info").value_or("");
            mention.title = row.string("title").value_or("");
            rows.push_back(std::move(mention));
            return true;
        });
    } catch (const std::exception& error) {
        if (failures) failures->push_back(error.what());
        return {};
    }
    sortMentions(rows);
    return rows;
}

std::vector<MentionRow> conditionMentions(const zelt::Clinical::Condition& condition) {
    std::vector<MentionRow> rows;
    rows.reserve(condition.mentionList.size());
    for (const zelt::Clinical::Mention& mention : condition.mentionList) {
        std::vector<std::string> parts;
        // Blank parts are left out so that no separator stands alone: "Asthma", "" and "asthma
        // bronchiale" give "Asthma · asthma bronchiale".
        for (const std::string& part : {mention.name, mention.status, mention.original.value_or("")}) {
            if (auto trimmed = zelt::text::nilIfBlank(part)) parts.push_back(*trimmed);
        }
        rows.push_back({mention.id, mention.visitDate, zelt::text::join(parts, " · "), mention.onset,
                        mention.source.title, mention.source.docID, mention.source.page});
    }
    return rows;
}

}  // namespace zeltara::clinical
