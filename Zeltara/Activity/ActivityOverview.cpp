/*
 * Builds the Activity list's data in one pass over the database and derives from it what the rows
 * show and which entry is selected. `readOverview` fills the latest values in three stages whose
 * order matters: daily values of the last 90 days, then the newest older day for types still
 * lacking one, then the newest single sample for sample-type measurements, which overrides the
 * text and day of the first two. The remaining functions work on the finished data without
 * touching the database, so they can run again whenever the filter or the selection changes.
 */
#include "Zeltara/Activity/ActivityOverview.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Measurements/Sparkline.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::activity {
namespace {

struct DayValue {
    std::string date;
    double value;
    std::optional<std::string> unit;
};

// Strips spaces and tabs at both ends. The back is cut first, so a text of blanks is already empty
// when the front is scanned, and `substr(0)` on it is valid.
std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    return text.substr(first);
}

}  // namespace

double displayRounded(double value) {
    return std::fabs(value) >= 100 ? std::round(value) : std::round(value * 10) / 10;
}

std::string latestValueText(double value, const std::optional<std::string>& unit, std::string_view type,
                            bool singular) {
    // The singular test uses the rounded value, so 1.04 becomes 1 and "steps" loses its last
    // letter.
    const double rounded = displayRounded(value);
    std::string shown = Fmt::unit(unit, type);
    if (singular && rounded == 1 && (shown == "steps" || shown == "flights")) shown.pop_back();
    // With an empty unit the join leaves a space at the end, which `trimmed` removes.
    return trimmed(Fmt::number(rounded) + " " + shown);
}

ActivityOverview readOverview(zelt::Database& db, zelt::Date now, zelt::ReadFailures* failures) {
    ActivityOverview out;
    out.types = zelt::readOrNothing(db, "SELECT * FROM health_types", {}, failures);
    // Skipped imports don't count as the last import. When two share an export date, the higher id
    // wins.
    const auto imports = zelt::readOrNothing(
        db, "SELECT * FROM health_imports WHERE mode <> 'skipped' ORDER BY export_date DESC, id DESC LIMIT 1", {},
        failures);
    if (!imports.empty()) out.lastImport = imports.front();
    out.workouts = zelt::readOrNothing([&] { return db.scalar("SELECT COUNT(*) FROM health_workouts", {}); }, failures);

    // 7,776,000 seconds are 90 days of 86,400. The query compares days as text, which matches
    // calendar order for ISO dates, and `>=` includes the boundary day.
    const std::string since = zelt::calendar::isoDay(now - std::chrono::seconds(7'776'000));
    std::map<std::string, std::vector<DayValue>, std::less<>> window;
    for (const zelt::Row& row : zelt::readOrNothing(
             db, "SELECT type, date, value, unit FROM health_daily WHERE date >= ? ORDER BY type, date", {since},
             failures)) {
        auto type = row.string("type");
        auto date = row.string("date");
        const auto value = row.real("value");
        // A row without a type, date or value is dropped, so a type whose rows all lack something
        // gets no window and is left to the later stages.
        if (!type || !date || !value) continue;
        window[*type].push_back({std::move(*date), *value, row.string("unit")});
    }
    for (const auto& [type, entries] : window) {
        // Each list has at least one entry, since a key is created only together with its first
        // value. The query's order by date makes the last entry the newest.
        const DayValue& last = entries.back();
        std::vector<double> values;
        values.reserve(entries.size());
        for (const DayValue& entry : entries) values.push_back(entry.value);
        out.recent[type] = {latestValueText(last.value, last.unit, type, true), last.date,
                            Sparkline::condense(values, 28)};
    }
    for (const zelt::Row& row : zelt::readOrNothing(
             db,
             "SELECT type, date, value, unit FROM health_daily WHERE (type, date) IN (SELECT type, MAX(date) FROM "
             "health_daily GROUP BY type)",
             {}, failures)) {
        const auto type = row.string("type");
        const auto date = row.string("date");
        const auto value = row.real("value");
        // A type with a value from the window keeps it. The others get their newest day, however
        // old, with no sparkline.
        if (!type || !date || !value || out.recent.contains(*type)) continue;
        out.recent[*type] = {latestValueText(*value, row.string("unit"), *type, false), *date, {}};
    }
    for (const zelt::Row& row : zelt::readOrNothing(
             db,
             "SELECT s.type, s.start_at, s.value_num, s.unit FROM health_samples s JOIN health_types t ON t.type = "
             "s.type\n WHERE t.measurement = 'sample' AND s.value_num IS NOT NULL\n   AND (s.type, s.start_at) IN "
             "(SELECT type, MAX(start_at) FROM health_samples WHERE value_num IS NOT NULL GROUP BY type)",
             {}, failures)) {
        const auto type = row.string("type");
        const auto start = row.string("start_at");
        const auto value = row.real("value_num");
        if (!type || !start || !value) continue;
        // `operator[]` keeps the sparkline of an existing entry and creates one without a
        // sparkline for a type seen only in samples. Only the text and the day are replaced.
        RecentValue& entry = out.recent[*type];
        entry.latest = latestValueText(*value, row.string("unit"), *type, false);
        // The first ten characters of the start time are its "yyyy-MM-dd" day.
        entry.date = start->substr(0, 10);
    }
    return out;
}

std::string settledSelection(const std::string& selected, const std::vector<zelt::Row>& types) {
    // An empty catalogue can also come from a failed read, so the selection is kept rather than
    // reset.
    if (types.empty()) return selected;
    const TypeInfo info = typeInfo(types);
    const auto& all = allTypes();
    const bool grouped = std::find(all.begin(), all.end(), selected) != all.end();
    // "workouts" is exempt from the catalogue check because its row shows a count of its own
    // table, but it must still belong to a group.
    if (!grouped || (selected != "workouts" && !info.contains(selected))) return std::string(stepCount);
    return selected;
}

// The filter and each display name go through the same `fold` call, so they compare on equal
// terms. Groups and keys keep the order of `groups()`, and an empty filter lets all available keys
// through.
std::vector<TypeGroup> listedGroups(const TypeInfo& info, std::string_view filter) {
    const std::string folded = filter.empty() ? std::string() : zelt::text::fold(filter, true, false);
    std::vector<TypeGroup> out;
    for (const TypeGroup& group : groups()) {
        TypeGroup kept{group.title, {}};
        for (const std::string& key : group.keys) {
            if (key != "workouts" && !info.contains(key)) continue;
            if (!folded.empty() &&
                zelt::text::fold(displayName(key, info), true, false).find(folded) == std::string::npos) {
                continue;
            }
            kept.keys.push_back(key);
        }
        if (!kept.keys.empty()) out.push_back(std::move(kept));
    }
    return out;
}

std::string rowCaption(std::string_view key, const RecentValue* recent, const TypeInfo& info) {
    if (recent) return "latest " + Fmt::date(recent->date);
    const auto found = info.find(key);
    // Without a recent value the caption falls back to the catalogue's last date; a key missing
    // from the catalogue passes no date to `Fmt::date`.
    return "until " + Fmt::date(found == info.end() ? std::nullopt : found->second.string("last_date"));
}

std::string rowAccessibility(std::string_view key, const RecentValue* recent, const TypeInfo& info) {
    const std::string name = displayName(key, info) + ", ";
    if (!recent) return name + "no recent data";
    return name + "latest " + recent->latest + " on " + Fmt::date(recent->date);
}

}  // namespace zeltara::activity
