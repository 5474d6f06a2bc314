#include <algorithm>
#include <exception>
#include <map>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/store/Database.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/MetricData.hpp"
#include "Zeltara/Measurements/MetricFamily.hpp"

namespace zeltara {
namespace {

using zelt::Row;

std::vector<Row> queryOrNothing(zelt::Database& db, std::string_view sql, const zelt::Database::Arguments& arguments) {
    try {
        return db.query(sql, arguments);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

MetricData MetricData::load(zelt::Database& db, std::string_view name) {
    MetricData data;
    data.name = std::string(name);
    data.isFamily = name == MetricFamily::glucose;

    const std::vector<std::string> names = MetricFamily::members(name, db);
    std::vector<Row> rows;
    if (!names.empty()) {
        std::string sql = "SELECT * FROM measurements WHERE name IN (";
        zelt::Database::Arguments arguments;
        for (std::size_t i = 0; i < names.size(); ++i) {
            sql += i == 0 ? "?" : ",?";
            arguments.emplace_back(names[i]);
        }
        sql += ") ORDER BY ";
        sql += zelt::Clinical::newestFirst;
        rows = queryOrNothing(db, sql, arguments);
    }

    const auto& extras = Analyte::dailyExtras();
    if (const auto extra = extras.find(name); extra != extras.end()) {
        std::vector<Row> daily = queryOrNothing(db, Analyte::dailyExtrasSQL(), {extra->first, extra->second});
        rows.insert(rows.end(), std::make_move_iterator(daily.begin()), std::make_move_iterator(daily.end()));
        std::stable_sort(rows.begin(), rows.end(), Analyte::oldestFirst);
        std::reverse(rows.begin(), rows.end());
    }

    data.groups = ResultGrouping::group(rows, data.isFamily);

    std::vector<const Row*> valued;
    for (const ReadingGroup& group : data.groups) {
        if (group.empty()) continue;
        const Row& first = group.front();
        if (first.real("value") && first.string("date")) valued.push_back(&first);
    }
    if (!valued.empty()) {
        const auto keyed = std::find_if(valued.begin(), valued.end(),
                                        [](const Row* row) { return !zelt::UnitKey::of(row->string("unit")).empty(); });
        const Row* representative = keyed != valued.end() ? *keyed : valued.front();
        data.unit = representative->string("unit").value_or("");
        data.unitKey = zelt::UnitKey::of(data.unit);
    }

    std::map<std::string, std::int64_t> others;
    std::vector<std::string> firstSeen;
    for (const Row* row : valued) {
        const auto unit = row->string("unit");
        if (zelt::UnitKey::of(unit) == data.unitKey) continue;
        const std::string label = unit && !unit->empty() ? *unit : "no unit";
        if (others[label]++ == 0) firstSeen.push_back(label);
    }
    for (const std::string& label : firstSeen) data.otherUnits.push_back({label, others[label]});
    std::stable_sort(data.otherUnits.begin(), data.otherUnits.end(),
                     [](const UnitCount& a, const UnitCount& b) { return a.count > b.count; });
    return data;
}

}  // namespace zeltara
