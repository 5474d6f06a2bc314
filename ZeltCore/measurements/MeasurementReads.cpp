/*
 * Runs SELECT statements over the measurements view and the Apple Health tables and turns their
 * rows into plain structs. listRowOf fills the fields a list needs; fullRowOf calls it and adds
 * the rest. The daily averages come from another table, so their statement pads its columns to the
 * view's shape and the same converters serve both. The two summaries at the end count in SQL
 * instead of loading the records.
 */
#include "ZeltCore/measurements/MeasurementReads.hpp"

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/store/Database.hpp"

namespace zelt::MeasurementReads {
namespace {

// Ends in "FROM " so that a view's name or a subquery in parentheses can follow. Each column that
// listRowOf reads must be named here.
constexpr std::string_view listColumns =
    "SELECT name, date, at, value, value_text, unit, source, flag, detail, metadata FROM ";

// The daily averages in the shape of the measurements view; arguments: display name, type.
constexpr std::string_view dailySQL =
    "SELECT date, ? AS name, value, unit, 'apple_health_daily' AS source, 'daily average' AS detail, NULL AS doc_id, "
    "NULL AS page,\n"
    "       NULL AS flag, NULL AS value_text, NULL AS ref_range, NULL AS at, NULL AS metadata, NULL AS unit_original,\n"
    "       NULL AS value_original, NULL AS doc_date\n"
    "  FROM health_daily WHERE type = ? AND value IS NOT NULL";

MeasurementRow listRowOf(const Row& row) {
    MeasurementRow out;
    out.name = row.string("name");
    out.date = row.string("date");
    out.at = row.string("at");
    out.value = row.real("value");
    out.valueText = row.string("value_text");
    out.unit = row.string("unit");
    out.source = row.string("source");
    out.flag = row.string("flag");
    out.detail = row.string("detail");
    out.metadata = row.string("metadata");
    return out;
}

// Reads six columns more than listRowOf, so it fits "SELECT *" on the view and dailySQL, but not a
// statement built from listColumns.
MeasurementRow fullRowOf(const Row& row) {
    MeasurementRow out = listRowOf(row);
    out.docID = row.string("doc_id");
    out.page = row.integer("page");
    out.refRange = row.string("ref_range");
    out.unitOriginal = row.string("unit_original");
    out.valueOriginal = row.real("value_original");
    out.docDate = row.string("doc_date");
    return out;
}

template <typename Convert>
std::vector<MeasurementRow> rowsOf(const std::vector<Row>& rows, Convert convert) {
    std::vector<MeasurementRow> out;
    out.reserve(rows.size());
    for (const Row& row : rows) out.push_back(convert(row));
    return out;
}

}  // namespace

std::vector<MeasurementRow> listRows(Database& db) {
    // Streamed: with a sensor's readings the view has hundreds of thousands of rows, and a
    // generic row of each beside its converted one would double what the read holds.
    std::vector<MeasurementRow> out;
    db.each(std::string(listColumns) + "measurements", {}, [&](const std::vector<std::string>&, const Row& row) {
        out.push_back(listRowOf(row));
        return true;
    });
    return out;
}

std::vector<MeasurementRow> dailyListRows(Database& db, std::string_view name, std::string_view type) {
    const std::string sql = std::string(listColumns) + "(" + std::string(dailySQL) + ")";
    // The arguments follow the placeholders in dailySQL: name is only the label put on each row,
    // type picks the rows. Both are string views, so swapping them would still compile.
    return rowsOf(db.query(sql, {name, type}), listRowOf);
}

std::vector<MeasurementRow> rowsNamed(Database& db, const std::vector<std::string>& names) {
    if (names.empty()) return {};
    std::string sql = "SELECT * FROM measurements WHERE name IN (";
    Database::Arguments arguments;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names give "IN (?,?,?)" with three bound arguments, so a quote or comma in a name
        // cannot change the statement.
        sql += i == 0 ? "?" : ",?";
        arguments.emplace_back(names[i]);
    }
    sql += ") ORDER BY ";
    sql += Clinical::newestFirst;
    return rowsOf(db.query(sql, arguments), fullRowOf);
}

std::vector<MeasurementRow> dailyRows(Database& db, std::string_view name, std::string_view type) {
    // dailySQL has no ORDER BY, so a caller that needs the rows in some order must sort them.
    return rowsOf(db.query(dailySQL, {name, type}), fullRowOf);
}

std::vector<std::string> namesLikeGlucose(Database& db) {
    std::vector<std::string> names;
    for (const Row& row : db.query("SELECT DISTINCT name FROM measurements WHERE name LIKE '%glucose%'", {})) {
        if (auto name = row.string("name")) names.push_back(std::move(*name));
    }
    return names;
}

HealthRecordSummary ecgRecordings(Database& db) {
    // An aggregate without GROUP BY gives one row even for an empty table: count 0, no time, no
    // classification. The subquery takes the newest recording's classification as it is, so a NULL
    // there leaves the field absent even when an older recording has one.
    const std::vector<Row> rows = db.query(
        "SELECT COUNT(*) AS n, MAX(recorded_at) AS last, (SELECT classification FROM health_ecg ORDER BY recorded_at "
        "DESC LIMIT 1) AS c FROM health_ecg",
        {});
    if (rows.empty()) return {};
    return {rows.front().integer("n").value_or(0), rows.front().string("last"), rows.front().string("c")};
}

HealthRecordSummary heartNotifications(Database& db) {
    // The identifiers are matched exactly, so a further kind of notification counts only once it
    // is listed here. MAX runs over the listed kinds together.
    const std::vector<Row> rows = db.query(
        "SELECT COUNT(*) AS n, MAX(start_at) AS last FROM health_samples\n"
        " WHERE type IN ('HKCategoryTypeIdentifierIrregularHeartRhythmEvent','HKCategoryTypeIdentifierHighHeartRateEvent',\n"
        "                'HKCategoryTypeIdentifierLowHeartRateEvent','HKCategoryTypeIdentifierLowCardioFitnessEvent')",
        {});
    if (rows.empty()) return {};
    return {rows.front().integer("n").value_or(0), rows.front().string("last"), std::nullopt};
}

}  // namespace zelt::MeasurementReads
