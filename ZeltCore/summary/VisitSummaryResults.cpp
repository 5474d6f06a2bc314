// The key results: the newest value of each measurement with the value before it.

#include <cmath>
#include <filesystem>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt {
namespace {

// A caller asks for the combined pair under this name. latestResults compares against it, and the
// rows themselves are stored under separate systolic and diastolic names.
constexpr std::string_view bloodPressure = "Blood pressure";
// An upper bound on the rows measurementResult searches for a previous value. If all the older
// rows among these twelve are skipped, the result carries no previous value.
constexpr std::int64_t rowsPerResult = 12;

// Rows of one name with a value and a date, newest first; `also` narrows them further.
std::string newestFirstQuery(std::string_view name, std::string_view also, std::int64_t limit) {
    // `name` goes in as an SQL expression, either a quoted literal or "?", and `also` must begin
    // with " AND". Placeholders are bound in text order, so a "?" for the name comes before those
    // in `also`.
    return "SELECT * FROM measurements WHERE name = " + std::string(name) +
           " AND value IS NOT NULL AND date IS NOT NULL" + std::string(also) + " ORDER BY " +
           std::string(Clinical::newestFirst) + " LIMIT " + numbers::integer(limit);
}

// Two decimals at most; whole numbers below a million without a fraction.
std::string number(double value) {
    // For example 5.678 becomes 568 / 100 = 5.68, and 7.004 becomes 7, which then prints without a
    // fraction.
    const double rounded = std::round(value * 100) / 100;
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 1'000'000) {
        return numbers::integer(static_cast<std::int64_t>(rounded));
    }
    std::string text = numbers::fixed(rounded, 2);
    // Zeros are stripped only behind a decimal point: "5.50" becomes "5.5", while a text such as
    // "1200000" without a point must keep its zeros.
    if (text.find('.') != std::string::npos) {
        while (text.ends_with('0')) text.pop_back();
        if (text.ends_with('.')) text.pop_back();
    }
    return text;
}

// The `source` column picks the form of the title. Anything other than "document" or "manual_log",
// a null included, falls through to Apple Health.
Clinical::Source sourceOf(const Row& row) {
    const std::optional<std::string> kind = row.string("source");
    const std::optional<std::string> detail = row.string("detail");
    if (kind == "document") {
        return Clinical::Source{.title = detail.value_or("Document"),
                                .docID = row.string("doc_id"),
                                .page = row.integer("page")};
    }
    // Here `detail` holds a path: "logs/weight.csv" gives a title ending in "weight.csv", and the
    // full path stays in `path`.
    if (kind == "manual_log") {
        const std::string path = detail.value_or("");
        return Clinical::Source{.title = "Manual log \u00B7 " + std::filesystem::path(path).filename().string(),
                                .path = path};
    }
    // "daily average" says how the value was formed, not where it came from, so it is left out of
    // the title just like a missing detail.
    if (!detail || detail->empty() || *detail == "daily average") return Clinical::Source{.title = "Apple Health"};
    return Clinical::Source{.title = "Apple Health \u00B7 " + *detail};
}

// The diastolic reading that belongs to a systolic one: same day and source, then the same
// moment, document and page preferred.
std::optional<double> diastolicOf(Database& db, const Row& systolic, ReadFailures* failures) {
    // Each bracketed comparison yields 1 or 0, so DESC puts matches first, with the moment
    // outranking the document and the document outranking the page. These are preferences only: a
    // reading of the same day and source is still taken when none of them match. COALESCE lets two
    // missing values count as equal, where a plain comparison with NULL would give NULL.
    static constexpr std::string_view sql =
        "SELECT value FROM measurements WHERE name = 'Blood pressure diastolic' AND date = ? AND source = ? AND value "
        "IS NOT NULL\n"
        " ORDER BY (COALESCE(at, '') = ?) DESC, (COALESCE(doc_id, '') = ?) DESC, (COALESCE(page, -1) = ?) DESC LIMIT 1";
    // The values follow the order of the placeholders, and the fallbacks "" and -1 must stay the
    // same as those in the COALESCE calls.
    const auto rows =
        readOrNothing(db, sql,
                      {systolic.string("date"), systolic.string("source"), systolic.string("at").value_or(""),
                       systolic.string("doc_id").value_or(""), systolic.integer("page").value_or(-1)},
                      failures);
    if (rows.empty()) return std::nullopt;
    return rows.front().real("value");
}

// Gives "120/80", or just "120" when no diastolic reading is found.
std::string pressureText(Database& db, const Row& systolic, double value, ReadFailures* failures) {
    std::string text = number(value);
    if (const auto diastolic = diastolicOf(db, systolic, failures)) text += "/" + number(*diastolic);
    return text;
}

// The newest systolic row supplies the date, unit, flag and source of the whole result; the
// diastolic reading only adds to the text.
std::optional<VisitSummary::Result> bloodPressureResult(Database& db, ReadFailures* failures) {
    const auto latest = readOrNothing(db, newestFirstQuery("'Blood pressure systolic'", "", 1), {}, failures);
    if (latest.empty()) return std::nullopt;
    const Row& row = latest.front();
    const auto date = row.string("date");
    const auto value = row.real("value");
    if (!date || !value) return std::nullopt;

    VisitSummary::Result result{.name = std::string(bloodPressure),
                                .value = pressureText(db, row, *value, failures),
                                .unit = row.string("unit").value_or("mmHg"),
                                .date = date,
                                .flag = row.string("flag"),
                                .source = sourceOf(row)};
    // The strict comparison passes over other readings of the same day, so the previous value
    // comes from an earlier date. One row is enough because SQL does the filtering.
    const auto earlier =
        readOrNothing(db, newestFirstQuery("'Blood pressure systolic'", " AND date < ?", 1), {*date}, failures);
    if (!earlier.empty()) {
        const auto earlierDate = earlier.front().string("date");
        const auto earlierValue = earlier.front().real("value");
        if (earlierDate && earlierValue) {
            // The earlier row looks up its own diastolic partner, so both halves of the previous
            // text share a day and source.
            result.previous = pressureText(db, earlier.front(), *earlierValue, failures);
            result.previousDate = earlierDate;
        }
    }
    return result;
}

// One date is a coarser form of the other ("2024-05" and "2024-05-14").
bool prefixes(const std::string& a, const std::string& b) { return a.starts_with(b) || b.starts_with(a); }

// Takes the newest row as the result, then walks back through the older ones to the first that is
// comparable and really earlier.
std::optional<VisitSummary::Result> measurementResult(Database& db, const std::string& name, ReadFailures* failures) {
    const auto rows = readOrNothing(db, newestFirstQuery("?", "", rowsPerResult), {name}, failures);
    if (rows.empty()) return std::nullopt;
    const Row& latest = rows.front();
    const auto value = latest.real("value");
    if (!value) return std::nullopt;
    const std::string date = latest.string("date").value_or("");
    // Units are compared by key instead of by their spelling in the row.
    const std::string unitKey = UnitKey::of(latest.string("unit"));

    const Row* previous = nullptr;
    for (std::size_t i = 1; i < rows.size() && !previous; ++i) {
        const Row& row = rows[i];
        const std::string rowDate = row.string("date").value_or("");
        // With the latest row 5.4 on 2024-05-14, a following 5.4 dated "2024-05" is skipped by the
        // next check and 5.9 on 2024-02-01 becomes the previous value. A 5.6 dated "2024-05" would
        // be accepted, since its value differs.
        if (UnitKey::of(row.string("unit")) != unitKey || rowDate == date) continue;
        // A later letter repeating the same result under a partial date is no earlier value.
        if (prefixes(rowDate, date) && row.real("value") == value) continue;
        // Points into `rows`, which must stay alive and unchanged until the result is filled in
        // below.
        previous = &row;
    }

    VisitSummary::Result result{.name = name,
                                .value = number(*value),
                                .unit = latest.string("unit").value_or(""),
                                .date = latest.string("date"),
                                .flag = latest.string("flag"),
                                .refRange = latest.string("ref_range"),
                                .source = sourceOf(latest)};
    if (previous) {
        if (const auto previousValue = previous->real("value")) result.previous = number(*previousValue);
        result.previousDate = previous->string("date");
    }
    return result;
}

}  // namespace

// Results keep the order of `names`, but a name without a usable row is left out. The list can
// therefore be shorter than `names` and must be matched by name, not by index.
std::vector<VisitSummary::Result> VisitSummary::latestResults(Database& db, const std::vector<std::string>& names,
                                                              ReadFailures* failures) {
    std::vector<Result> results;
    for (const auto& name : names) {
        auto result = name == bloodPressure ? bloodPressureResult(db, failures) : measurementResult(db, name, failures);
        if (result) results.push_back(std::move(*result));
    }
    return results;
}

}  // namespace zelt
