/*
 * Turns stored measurement rows into the sorted list of analytes. loadAll gathers the listed rows
 * and the daily series in one vector, groups their positions by key and has analyteOf reduce each
 * group to a count, a sparkline and a latest reading. Two summary rows for ECGs and heart
 * notifications are added before the final sort. The groups hold positions and analyteOf takes
 * pointers, so the vector must not change once grouping has begun.
 */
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

// `members` are the positions in `all` of the measurement's rows. A sensor brings hundreds of
// thousands of them: they are sorted and grouped by reference, never copied.
Analyte analyteOf(const std::string& key, const std::vector<Row>& all, const std::vector<std::size_t>& members) {
    Analyte analyte;
    analyte.name = key;
    std::vector<const Row*> rows;
    rows.reserve(members.size());
    for (const std::size_t member : members) rows.push_back(&all[member]);
    // Sorted oldest first and then reversed, so the newest row leads. Among rows that tie on
    // everything else, a document now comes ahead of other sources.
    std::stable_sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return Analyte::oldestFirst(*a, *b); });
    std::reverse(rows.begin(), rows.end());
    const std::vector<std::vector<std::size_t>> readings =
        ResultGrouping::groupPositions(rows, key == MetricFamily::glucose);
    // A reading is a list of positions in `rows`, and its front row stands for all of it below;
    // this needs each group to be non-empty.
    const auto first = [&](const std::vector<std::size_t>& reading) -> const Row& { return *rows[reading.front()]; };
    analyte.count = static_cast<std::int64_t>(readings.size());

    // Looks at every row, not only the front ones, so a source hidden behind another in the same
    // reading still counts.
    for (const Row* const row : rows) {
        if (ResultGrouping::isDocument(*row)) {
            analyte.hasDocs = true;
        } else {
            analyte.hasHealth = true;
        }
    }

    // The sparkline follows the unit of the newest numeric reading.
    std::vector<std::pair<double, std::string>> numeric;
    // Walks from the oldest reading to the newest, which puts the values in time order and the
    // newest numeric reading's unit at the back.
    for (auto reading = readings.rbegin(); reading != readings.rend(); ++reading) {
        const Row& row = first(*reading);
        if (row.value && row.date) numeric.emplace_back(*row.value, zelt::UnitKey::of(row.unit));
    }
    if (!numeric.empty()) {
        const std::string unitKey = numeric.back().second;
        std::vector<double> values;
        // Values in other units are dropped, not converted. If two older readings are in mg/dL and
        // the newest is in mmol/L, with different unit keys, only the newest is kept and
        // numericCount is 1, while count is still 3.
        for (const auto& [value, key] : numeric) {
            if (key == unitKey) values.push_back(value);
        }
        analyte.numericCount = static_cast<std::int64_t>(values.size());
        analyte.spark = Sparkline::condense(values, 28);
    }

    // Takes the first reading with a date, newest first, whether or not it is numeric. If none has
    // a date, `last` stays unset and the text empty.
    for (const std::vector<std::size_t>& reading : readings) {
        const Row& row = first(reading);
        const auto date = row.date;
        if (!date) continue;
        analyte.last = date;
        if (const auto value = row.value) {
            // Without a unit, the joining space would be left at the end, so the text is trimmed.
            analyte.latestText =
                zelt::text::trimSpacesAndTabs(Fmt::measured(*value, row.unit.value_or("")) + " " + row.unit.value_or(""));
        } else {
            analyte.latestText = row.valueText.value_or("");
        }
        // Only a document's flag is taken over; for other sources latestFlag stays unset.
        if (ResultGrouping::isDocument(row)) analyte.latestFlag = row.flag;
        break;
    }
    analyte.category = LabCategory::of(key);
    return analyte;
}

// Builds a row from a summary alone, so numericCount stays 0 and the sparkline empty. The first 10
// characters of `last` keep the day: "2024-03-01T08:15:00" becomes "2024-03-01".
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
        // The daily rows are moved in, so their strings aren't copied; `daily` isn't used
        // afterwards.
        rows.insert(rows.end(), std::make_move_iterator(daily.begin()), std::make_move_iterator(daily.end()));
    }

    // Rows are grouped by position; a name's key is worked out once, not once a row.
    std::unordered_map<std::string, std::vector<std::size_t>> byKey;
    std::unordered_map<std::string, std::string> keyOfName;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows without a name share the empty key and so form one analyte.
        const std::string name = rows[i].name.value_or("");
        auto known = keyOfName.find(name);
        if (known == keyOfName.end()) {
            // Every name that MetricFamily::of recognises gets the one glucose key, so differently
            // named glucose rows become a single analyte; any other name is its own key.
            known = keyOfName.emplace(name, MetricFamily::of(name) ? std::string(MetricFamily::glucose) : name).first;
        }
        byKey[known->second].push_back(i);
    }

    std::vector<Analyte> analytes;
    // Two places more than the groups, for the two Apple Health rows below.
    analytes.reserve(byKey.size() + 2);
    for (const auto& [key, members] : byKey) analytes.push_back(analyteOf(key, rows, members));

    const zelt::HealthRecordSummary ecg = zelt::readOrNothing([&] { return reads::ecgRecordings(db); }, failures);
    // No recordings, or a failed read, means no row at all instead of one with a count of 0.
    if (ecg.count >= 1) {
        analytes.push_back(appleHealthRow("ECG recordings", ecg.count, ecg.last, ecg.classification.value_or(""), "ecg"));
    }

    const zelt::HealthRecordSummary events =
        zelt::readOrNothing([&] { return reads::heartNotifications(db); }, failures);
    if (events.count >= 1) {
        // Notifications have no measured value, so the count itself is the latest text.
        analytes.push_back(appleHealthRow("Heart notifications", events.count, events.last,
                                          zelt::numbers::integer(events.count), "events"));
    }

    // The hash map yields its groups in no fixed order; this sort makes the list's order
    // dependable.
    std::stable_sort(analytes.begin(), analytes.end(), [](const Analyte& a, const Analyte& b) {
        return zelt::text::compareCodePoints(a.name, b.name) < 0;
    });
    return analytes;
}

}  // namespace zeltara
