#include <algorithm>
#include <exception>
#include <unordered_map>

#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/Fmt.hpp"
#include "Zeltara/Measurements/MetricFamily.hpp"
#include "Zeltara/Measurements/ResultGrouping.hpp"
#include "Zeltara/Measurements/Sparkline.hpp"
#include "Zeltara/Measurements/Strings.hpp"

namespace zeltara {
namespace {

using zelt::Row;

constexpr std::string_view columns = "SELECT name, date, at, value, value_text, unit, source, flag, detail, metadata FROM ";

std::vector<Row> queryOrNothing(zelt::Database& db, std::string_view sql, const zelt::Database::Arguments& arguments) {
    try {
        return db.query(sql, arguments);
    } catch (const std::exception&) {
        return {};
    }
}

Analyte analyteOf(const std::string& key, std::vector<Row> rows) {
    Analyte analyte;
    analyte.name = key;
    std::stable_sort(rows.begin(), rows.end(), Analyte::oldestFirst);
    std::reverse(rows.begin(), rows.end());
    const std::vector<ReadingGroup> readings = ResultGrouping::group(rows, key == MetricFamily::glucose);
    analyte.count = static_cast<std::int64_t>(readings.size());

    for (const Row& row : rows) {
        if (ResultGrouping::isDocument(row)) {
            analyte.hasDocs = true;
        } else {
            analyte.hasHealth = true;
        }
    }

    // The sparkline follows the unit of the newest numeric reading.
    std::vector<std::pair<double, std::string>> numeric;
    for (auto reading = readings.rbegin(); reading != readings.rend(); ++reading) {
        const Row& first = reading->front();
        const auto value = first.real("value");
        if (value && first.string("date")) numeric.emplace_back(*value, zelt::UnitKey::of(first.string("unit")));
    }
    if (!numeric.empty()) {
        const std::string unitKey = numeric.back().second;
        std::vector<double> values;
        for (const auto& [value, key] : numeric) {
            if (key == unitKey) values.push_back(value);
        }
        analyte.numericCount = static_cast<std::int64_t>(values.size());
        analyte.spark = Sparkline::condense(values, 28);
    }

    for (const ReadingGroup& reading : readings) {
        const Row& first = reading.front();
        const auto date = first.string("date");
        if (!date) continue;
        analyte.last = date;
        if (const auto value = first.real("value")) {
            analyte.latestText = strings::trimSpacesAndTabs(Fmt::number(zelt::numbers::roundHalfAway(*value, 2)) + " " +
                                                            first.string("unit").value_or(""));
        } else {
            analyte.latestText = first.string("value_text").value_or("");
        }
        if (ResultGrouping::isDocument(first)) analyte.latestFlag = first.string("flag");
        break;
    }
    analyte.category = LabCategory::of(key);
    return analyte;
}

Analyte appleHealthRow(std::string name, std::int64_t count, const std::optional<std::string>& last,
                       std::string latestText, std::string record) {
    Analyte analyte;
    analyte.name = std::move(name);
    analyte.count = count;
    if (last) analyte.last = strings::characters(*last, 0, 10);
    analyte.latestText = std::move(latestText);
    analyte.hasHealth = true;
    analyte.category = LabCategory::heart;
    analyte.record = std::move(record);
    return analyte;
}

}  // namespace

std::vector<Analyte> Analyte::loadAll(zelt::Database& db) {
    std::vector<Row> rows = queryOrNothing(db, std::string(columns) + "measurements", {});
    for (const auto& [name, type] : dailyExtras()) {
        std::vector<Row> daily = queryOrNothing(db, std::string(columns) + "(" + dailyExtrasSQL() + ")", {name, type});
        rows.insert(rows.end(), std::make_move_iterator(daily.begin()), std::make_move_iterator(daily.end()));
    }

    std::unordered_map<std::string, std::vector<Row>> byKey;
    for (Row& row : rows) {
        std::string key = row.string("name").value_or("");
        if (MetricFamily::of(key)) key = std::string(MetricFamily::glucose);
        byKey[key].push_back(std::move(row));
    }

    std::vector<Analyte> analytes;
    analytes.reserve(byKey.size() + 2);
    for (auto& [key, members] : byKey) analytes.push_back(analyteOf(key, std::move(members)));

    const std::vector<Row> ecg = queryOrNothing(
        db,
        "SELECT COUNT(*) AS n, MAX(recorded_at) AS last, (SELECT classification FROM health_ecg ORDER BY recorded_at "
        "DESC LIMIT 1) AS c FROM health_ecg",
        {});
    if (!ecg.empty() && ecg.front().integer("n").value_or(0) >= 1) {
        analytes.push_back(appleHealthRow("ECG recordings", *ecg.front().integer("n"), ecg.front().string("last"),
                                          ecg.front().string("c").value_or(""), "ecg"));
    }

    const std::vector<Row> events = queryOrNothing(
        db,
        "SELECT COUNT(*) AS n, MAX(start_at) AS last FROM health_samples\n"
        " WHERE type IN ('HKCategoryTypeIdentifierIrregularHeartRhythmEvent','HKCategoryTypeIdentifierHighHeartRateEvent',\n"
        "                'HKCategoryTypeIdentifierLowHeartRateEvent','HKCategoryTypeIdentifierLowCardioFitnessEvent')",
        {});
    if (!events.empty() && events.front().integer("n").value_or(0) >= 1) {
        const std::int64_t n = *events.front().integer("n");
        analytes.push_back(
            appleHealthRow("Heart notifications", n, events.front().string("last"), zelt::numbers::integer(n), "events"));
    }

    std::stable_sort(analytes.begin(), analytes.end(), [](const Analyte& a, const Analyte& b) {
        return zelt::text::compareCodePoints(a.name, b.name) < 0;
    });
    return analytes;
}

}  // namespace zeltara
