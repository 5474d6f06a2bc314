#include <algorithm>
#include <unordered_map>

#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/measurements/MeasurementReads.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Measurements/MetricFamily.hpp"
#include "Zeltara/Measurements/ResultGrouping.hpp"
#include "Zeltara/Measurements/Sparkline.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zeltara {
namespace {

using Row = zelt::MeasurementRow;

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
        const auto value = first.value;
        if (value && first.date) numeric.emplace_back(*value, zelt::UnitKey::of(first.unit));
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
        const auto date = first.date;
        if (!date) continue;
        analyte.last = date;
        if (const auto value = first.value) {
            analyte.latestText = zelt::text::trimSpacesAndTabs(Fmt::number(zelt::numbers::roundHalfAway(*value, 2)) + " " +
                                                            first.unit.value_or(""));
        } else {
            analyte.latestText = first.valueText.value_or("");
        }
        if (ResultGrouping::isDocument(first)) analyte.latestFlag = first.flag;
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
    if (last) analyte.last = zelt::text::graphemeSlice(*last, 0, 10);
    analyte.latestText = std::move(latestText);
    analyte.hasHealth = true;
    analyte.category = LabCategory::heart;
    analyte.record = std::move(record);
    return analyte;
}

}  // namespace

std::vector<Analyte> Analyte::loadAll(zelt::Database& db, zelt::ReadFailures* failures) {
    namespace reads = zelt::MeasurementReads;
    // The list shows what it can: each failing read adds nothing (its message goes to `failures`).
    std::vector<Row> rows = zelt::readOrNothing([&] { return reads::listRows(db); }, failures);
    for (const auto& [name, type] : dailyExtras()) {
        std::vector<Row> daily = zelt::readOrNothing([&] { return reads::dailyListRows(db, name, type); }, failures);
        rows.insert(rows.end(), std::make_move_iterator(daily.begin()), std::make_move_iterator(daily.end()));
    }

    std::unordered_map<std::string, std::vector<Row>> byKey;
    for (Row& row : rows) {
        std::string key = row.name.value_or("");
        if (MetricFamily::of(key)) key = std::string(MetricFamily::glucose);
        byKey[key].push_back(std::move(row));
    }

    std::vector<Analyte> analytes;
    analytes.reserve(byKey.size() + 2);
    for (auto& [key, members] : byKey) analytes.push_back(analyteOf(key, std::move(members)));

    const zelt::HealthRecordSummary ecg = zelt::readOrNothing([&] { return reads::ecgRecordings(db); }, failures);
    if (ecg.count >= 1) {
        analytes.push_back(appleHealthRow("ECG recordings", ecg.count, ecg.last, ecg.classification.value_or(""), "ecg"));
    }

    const zelt::HealthRecordSummary events =
        zelt::readOrNothing([&] { return reads::heartNotifications(db); }, failures);
    if (events.count >= 1) {
        analytes.push_back(appleHealthRow("Heart notifications", events.count, events.last,
                                          zelt::numbers::integer(events.count), "events"));
    }

    std::stable_sort(analytes.begin(), analytes.end(), [](const Analyte& a, const Analyte& b) {
        return zelt::text::compareCodePoints(a.name, b.name) < 0;
    });
    return analytes;
}

}  // namespace zeltara
