/*
 * Builds the MetricData of one measurement from the database. Rows are read, joined by daily
 * averages where the measurement has them, and merged into groups. Meal times, the charted unit
 * and the counts of other units are then taken from the first row of each group, so grouping has
 * to come before them.
 */
#include <algorithm>
#include <map>

#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/measurements/MeasurementReads.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/MetricData.hpp"
#include "Zeltara/Measurements/MetricFamily.hpp"

namespace zeltara {
namespace {

using Row = zelt::MeasurementRow;


}  // namespace

MetricData MetricData::load(zelt::Database& db, std::string_view name, zelt::ReadFailures* failures) {
    namespace reads = zelt::MeasurementReads;
    MetricData data;
    data.name = std::string(name);
    data.isFamily = name == MetricFamily::glucose;

    // What can be read is shown: each failing read adds no rows (its message goes to `failures`).
    const std::vector<std::string> names = MetricFamily::members(name, db, failures);
    std::vector<Row> rows = zelt::readOrNothing([&] { return reads::rowsNamed(db, names); }, failures);

    const auto& extras = Analyte::dailyExtras();
    if (const auto extra = extras.find(name); extra != extras.end()) {
        std::vector<Row> daily =
            zelt::readOrNothing([&] { return reads::dailyRows(db, extra->first, extra->second); }, failures);
        rows.insert(rows.end(), std::make_move_iterator(daily.begin()), std::make_move_iterator(daily.end()));
        // The averages were appended at the end, so the joined list is sorted again. Reversing
        // puts the newest first and also flips ties: an average comes ahead of a stored row that
        // compares equal.
        std::stable_sort(rows.begin(), rows.end(), Analyte::oldestFirst);
        std::reverse(rows.begin(), rows.end());
    }

    data.groups = ResultGrouping::group(rows, data.isFamily);
    if (data.isFamily) {
        data.meals.reserve(data.groups.size());
        for (const ReadingGroup& group : data.groups) {
            // An empty group still takes a slot, since meals is matched to groups by position.
            data.meals.push_back(group.empty() ? MealTime::notStated
                                               : MealTime::of(group.front().name.value_or(""), group.front().source,
                                                              group.front().metadata));
        }
    }

    // These pointers reach into data.groups, which must not change while they are in use.
    std::vector<const Row*> valued;
    for (const ReadingGroup& group : data.groups) {
        if (group.empty()) continue;
        const Row& first = group.front();
        if (first.value && first.date) valued.push_back(&first);
    }
    if (!valued.empty()) {
        // The first reading with a unit key sets the charted unit. If the newest has no unit and
        // the next has "mmol/L", the chart uses "mmol/L" and the newest is counted under "no
        // unit".
        const auto keyed = std::find_if(valued.begin(), valued.end(),
                                        [](const Row* row) { return !zelt::UnitKey::of(row->unit).empty(); });
        const Row* representative = keyed != valued.end() ? *keyed : valued.front();
        data.unit = representative->unit.value_or("");
        data.unitKey = zelt::UnitKey::of(data.unit);
    }

    std::map<std::string, std::int64_t> others;
    std::vector<std::string> firstSeen;
    for (const Row* row : valued) {
        const auto unit = row->unit;
        if (zelt::UnitKey::of(unit) == data.unitKey) continue;
        // Counted by the unit as written, so two spellings that share a key get separate entries.
        const std::string label = unit && !unit->empty() ? *unit : "no unit";
        if (others[label]++ == 0) firstSeen.push_back(label);
    }
    // The map is ordered by label, so firstSeen restores the order of the readings; the stable
    // sort then keeps it among units of equal count.
    for (const std::string& label : firstSeen) data.otherUnits.push_back({label, others[label]});
    std::stable_sort(data.otherUnits.begin(), data.otherUnits.end(),
                     [](const UnitCount& a, const UnitCount& b) { return a.count > b.count; });
    return data;
}

}  // namespace zeltara
