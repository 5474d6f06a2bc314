/*
 * Turns a chart request into series of dated points, and gathers beside them the count of dropped
 * non-finite values and the messages of failed reads. makeChart walks the requested entries and
 * hands an entry either to measurementSeries, which reads stored measurements and may add up to
 * three series, or to querySeries, which runs the SELECT given in the entry and returns one
 * series. Both apply the same date bounds and write into the same ChartResult. Points leave here
 * in date order, which the summary lines built in run depend on.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ToolText.hpp"
#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

// Counts entries looked at, not series made: an entry with neither a metric nor a query still uses
// up a place.
constexpr std::size_t maximumSeries = 6;
constexpr std::size_t maximumQueryRows = 5000;

bool isNonEmptyText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

}  // namespace

// The chart's date range as plain text bounds; `to` takes in everything that begins with it.
struct ChatTools::DateBounds {
    std::optional<std::string> from;
    std::optional<std::string> to;

    // Compares dates as text, which follows time order for ISO dates. The appended "~" sorts after
    // digits, "-" and "T", so with `to` = "2024-03" the date "2024-03-31" stays and "2024-04-01"
    // goes. The lower bound is not widened: with `from` = "2024-03-05" a date of just "2024-03"
    // sorts before it and is dropped.
    bool keeps(const std::string& date) const {
        if (from && date < *from) return false;
        if (to && date > *to + "~") return false;
        return true;
    }
};

ChatTools::ChartResult ChatTools::makeChart(const nlohmann::json& request, std::stop_token stop) {
    ChartResult result;
    result.chart.title = toolText::textArgument(request, "title").value_or("Chart");
    result.chart.kind = toolText::textArgument(request, "kind").value_or("line");
    const DateBounds bounds{toolText::textArgument(request, "from"), toolText::textArgument(request, "to")};

    const auto entries = request.is_object() ? request.find("series") : request.end();
    // Without a "series" array the chart has a title and a kind but no series and no failure,
    // which run reports as no data.
    if (!request.is_object() || entries == request.end() || !entries->is_array()) return result;
    std::size_t used = 0;
    for (const nlohmann::json& entry : *entries) {
        if (used++ == maximumSeries) break;
        const std::string label = toolText::textArgument(entry, "label").value_or("Series");
        // The metric wins when an entry carries both; its query is then not run.
        if (const std::optional<std::string> metric = toolText::textArgument(entry, "metric"); isNonEmptyText(metric)) {
            measurementSeries(label, *metric, bounds, result);
        } else if (isNonEmptyText(toolText::textArgument(entry, "sql"))) {
            result.chart.series.push_back(querySeries(label, entry, bounds, result, stop));
        }
    }
    return result;
}

void ChatTools::measurementSeries(const std::string& label, const std::string& metric, const DateBounds& bounds,
                                  ChartResult& result) {
    std::vector<Row> rows = readOrNothing(
        [&] {
            return db_->query(
                "SELECT date, value, unit, source, detail, doc_id, page FROM measurements WHERE name = ? COLLATE NOCASE "
                "AND value IS NOT NULL AND date IS NOT NULL ORDER BY " + std::string(Clinical::oldestFirst),
                {metric});
        },
        &result.failures);
    // The range is applied before the unit is picked, so the unit comes from the newest reading
    // inside the range, not the newest one stored.
    std::erase_if(rows, [&](const Row& row) { return !bounds.keeps(row.string("date").value_or("")); });

    // Only readings in the unit of the newest one, so one series never mixes mmol/L and mg/dL.
    const std::string unit = rows.empty() ? std::string() : rows.back().string("unit").value_or("");
    const std::string unitKey = UnitKey::of(unit);

    // The values index both arrays below, so a further group needs both arrays enlarged.
    enum Group { documents, manualLog, appleHealth };
    std::array<std::vector<ChatChart::Point>, 3> groups;
    // One set per group: a document and an Apple Health reading with the same date and value both
    // stay, each in its own series.
    std::array<std::set<std::string>, 3> seen;
    for (const Row& row : rows) {
        if (UnitKey::of(row.string("unit").value_or("")) != unitKey) continue;
        const std::string source = row.string("source").value_or("");
        Group group;
        if (source == "document") {
            group = documents;
        } else if (source == "manual_log") {
            group = manualLog;
        } else if (source.starts_with("apple_health")) {
            group = appleHealth;
        } else {
            continue;
        }
        const std::optional<std::string> date = row.string("date");
        const std::optional<double> value = numberOf(row["value"]);
        if (!date || !value) continue;
        // Tested after the unit and source filters but before the duplicate test, so repeated
        // copies of a non-finite reading are counted one by one.
        if (!std::isfinite(*value)) {
            ++result.nonFiniteDropped;
            continue;
        }
        // The first reading of each date and value wins; copies from other documents are dropped.
        if (!seen[group].insert(*date + "|" + numbers::shortest(*value)).second) continue;
        groups[group].push_back({*date, *value, row.string("detail"), row.string("doc_id"), row.integer("page")});
    }

    // Counted before the moves below empty the groups. With "Weight" in documents and Apple Health
    // the labels become "Weight · documents" and "Weight · Apple Health"; documents alone keep
    // plain "Weight", while a manual log alone is still marked as one.
    const auto filled = std::count_if(groups.begin(), groups.end(), [](const auto& points) { return !points.empty(); });
    const bool suffixed = filled >= 2;
    std::vector<ChatChart::Series>& out = result.chart.series;
    if (!groups[documents].empty())
        out.push_back({suffixed ? label + " · documents" : label, unit, "document", std::move(groups[documents])});
    if (!groups[manualLog].empty())
        out.push_back({suffixed ? label + " · manual log" : label + " (manual log)", unit, "document",
                       std::move(groups[manualLog])});
    if (!groups[appleHealth].empty())
        out.push_back({suffixed ? label + " · Apple Health" : label, unit, "apple_health", std::move(groups[appleHealth])});
    // The empty series keeps the label in the result, so run can name it as having no data.
    if (filled == 0) out.push_back({label, unit, "document", {}});
}

ChatChart::Series ChatTools::querySeries(const std::string& label, const nlohmann::json& entry,
                                         const DateBounds& bounds, ChartResult& out, std::stop_token stop) {
    std::int64_t& nonFinite = out.nonFiniteDropped;
    ChatChart::Series series{label, toolText::textArgument(entry, "unit").value_or(""), "query", {}};
    const std::optional<std::string> sql = toolText::selectStatement(toolText::textArgument(entry, "sql").value_or(""));
    if (!sql) return series;

    std::vector<ChatChart::Point> points;
    std::size_t read = 0;
    try {
        db_->each(
            *sql, {},
            [&](const std::vector<std::string>&, const Row& row) {
                // Counts rows read, skipped ones included. Row 5001 ends the read, and the points
                // gathered until then are kept.
                if (read++ == maximumQueryRows) return false;
                // Columns by name, ordered by position: two columns of one name count as one.
                std::vector<std::size_t> positions;
                for (const auto& [name, position] : *row.index) positions.push_back(position);
                // Restores the SELECT's column order, whatever order the index lists the names in:
                // for "SELECT day, amount" the positions are 0 and 1, so day is the date and
                // amount the value. Later columns are ignored.
                std::sort(positions.begin(), positions.end());
                if (positions.size() < 2) return true;
                const std::optional<std::string> date = textOf(row.values[positions[0]]);
                const std::optional<double> value = numberOf(row.values[positions[1]]);
                if (!date || !value || !bounds.keeps(*date)) return true;
                if (!std::isfinite(*value)) {
                    ++nonFinite;
                    return true;
                }
                points.push_back({*date, *value, std::nullopt, std::nullopt, std::nullopt});
                return true;
            },
            deadline(stop));
    } catch (const DatabaseError& error) {
        // A failing query, or one ended by the time limit, gives no points, and no chart.
        points.clear();
        out.failures.emplace_back(error.what());
    }
    // The SELECT may return its rows in any order. A stable sort keeps rows of one date in the
    // order the query gave them.
    std::stable_sort(points.begin(), points.end(),
                     [](const ChatChart::Point& a, const ChatChart::Point& b) { return a.date < b.date; });
    series.points = std::move(points);
    return series;
}

}  // namespace zelt
