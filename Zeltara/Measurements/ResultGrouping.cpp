/*
 * Gathers measurement rows that report the same result into readings. Rows are first bucketed by a
 * text key, then document readings with partial dates are merged into fuller ones, and finally
 * hand-entered Apple Health copies join the document or log reading they repeat. Each merge
 * appends to the target, so its front row stays the one that speaks for the reading. The work is
 * done on row positions, and group() copies the rows only at the end.
 */
#include "Zeltara/Measurements/ResultGrouping.hpp"

#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "ZeltCore/library/UnitKey.hpp"
#include "Zeltara/Measurements/MealTime.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::ResultGrouping {
namespace {

using Row = zelt::MeasurementRow;

// printf("%.2f") without the locale.
std::string twoDecimals(double value) {
    // Fixed notation of the largest double needs 309 digits before the point, plus a sign, the
    // point and two decimals, so 400 characters always suffice.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

// Counts the bytes that are not UTF-8 continuation bytes, which have the form 10xxxxxx.
std::size_t codePoints(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// The parts are date, value, unit, origin and, if asked for, meal. Values equal to two decimals
// share a key, so 5.4 and 5.401 both become "5.40"; a row without a value uses its printed text.
std::string keyOf(const Row& row, bool withMeals) {
    std::string key = row.date.value_or("");
    key += '|';
    if (const auto value = row.value) {
        key += twoDecimals(*value);
    } else {
        key += row.valueText.value_or("");
    }
    key += '|';
    key += zelt::UnitKey::of(row.unit);
    key += '|';
    // Documents share one mark, so the same result in two documents becomes one reading. Other
    // rows, manual logs included, keep detail and time, so equal values taken at different times
    // stay apart.
    if (row.source == "document") {
        key += 'd';
    } else {
        key += row.detail.value_or("");
        key += '@';
        key += row.at.value_or("");
    }
    if (withMeals) {
        key += '|';
        key += mealOf(row).rawValue();
    }
    return key;
}

using Positions = std::vector<std::size_t>;

// Merges each document key dated with a year or a year and month into the first key of the
// same value, unit (and meal) whose full date lies within that period.
void mergeLessPreciseDates(const std::vector<std::string>& order, std::unordered_map<std::string, Positions>& rows,
                           std::unordered_set<std::string>& dropped) {
    // Only keys with a part "d" take part (document keys; both sides need one), so only
    // they are split: a measurement holds up to hundreds of thousands of sensor keys.
    std::vector<std::vector<std::string>> parts(order.size());
    std::vector<std::size_t> documents;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].find("|d") == std::string::npos) continue;
        // Empty parts are kept so that each part stays at its index. The search above may also hit
        // "|d" in a value or detail, hence the exact test of the fourth part.
        parts[i] = zelt::text::splitKeepingEmpty(order[i], '|');
        if (parts[i].size() > 3 && parts[i][3] == "d") documents.push_back(i);
    }

    for (const std::size_t i : documents) {
        const auto& mine = parts[i];
        const std::size_t dateLength = codePoints(mine[0]);
        // "2024" with 4 characters and "2024-03" with 7 can be merged; a full date has 10, and an
        // undated key has none to match.
        if (dateLength < 1 || dateLength > 9) continue;
        for (const std::size_t j : documents) {
            const auto& other = parts[j];
            // A key merged away no longer holds rows; its rows went to a full date already.
            if (dropped.contains(order[j])) continue;
            if (other.size() != mine.size()) continue;
            // The target must be more precise and begin with this date, as "2024-03-05" does for
            // "2024-03". "2024" may first go into "2024-03"; its rows then move along if that key
            // is merged later.
            if (codePoints(other[0]) <= dateLength || !std::string_view(other[0]).starts_with(mine[0])) continue;
            if (other[1] != mine[1] || other[2] != mine[2]) continue;
            if (mine.size() > 4 && other[4] != mine[4]) continue;
            Positions& target = rows[order[j]];
            Positions& source = rows[order[i]];
            // Appending keeps the row with the fuller date at the front. Source and target are
            // never the same list, since their dates differ in length.
            target.insert(target.end(), source.begin(), source.end());
            rows.erase(order[i]);
            // groupPositions skips dropped keys; looking up an erased one there would create an
            // empty reading.
            dropped.insert(order[i]);
            break;
        }
    }
}

// A general Apple Health meal may match a more specific target, but not the reverse: "after meal"
// fits after lunch, while after lunch does not fit "after meal". An entry without a meal fits any
// target.
bool takesHandEntry(MealTime health, MealTime target) {
    if (health == MealTime::notStated || health == target) return true;
    if (health == MealTime::afterMeal) {
        return target == MealTime::afterBreakfast || target == MealTime::afterLunch ||
               target == MealTime::afterDinner || target == MealTime::afterMeal;
    }
    return health == MealTime::beforeMeal && target == MealTime::fasting;
}

// Leaves out the origin, unlike keyOf, so that Apple Health rows and document rows can meet under
// one key.
std::string shortKey(const Row& row, double value) {
    return row.date.value_or("") + "|" + twoDecimals(value) + "|" + zelt::UnitKey::of(row.unit);
}

// Appends each value entered by hand into Apple Health to the document or log reading of the
// same day, value and unit that it copies; the Apple Health reading then goes.
void joinHandEntries(const std::vector<const Row*>& rows, std::vector<Positions>& readings, bool withMeals) {
    const auto first = [&](std::size_t reading) -> const Row& { return *rows[readings[reading].front()]; };
    std::unordered_map<std::string, std::vector<std::size_t>> index;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Row& row = first(i);
        const auto& value = row.value;
        const auto& date = row.date;
        // Only full dates are indexed, because a partial one cannot show that both were on the
        // same day.
        if (isDocument(row) && value && date && codePoints(*date) == 10) index[shortKey(row, *value)].push_back(i);
    }
    if (index.empty()) return;

    // Each target takes one entry at most. Two equal hand entries on a day with one matching
    // document leave the second as a reading of its own.
    std::vector<bool> tookEntry(readings.size(), false);
    std::vector<bool> removed(readings.size(), false);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Row& row = first(i);
        if (row.source != "apple_health") continue;
        const auto& value = row.value;
        const auto& metadata = row.metadata;
        // Only rows flagged as typed in by the user can be copies; a device measurement stays
        // separate even when its value is equal.
        if (!value || !row.date || !metadata || !zelt::text::contains(*metadata, R"("HKWasUserEntered":"1")")) {
            continue;
        }
        const auto found = index.find(shortKey(row, *value));
        if (found == index.end()) continue;
        for (std::size_t target : found->second) {
            if (tookEntry[target]) continue;
            if (withMeals && !takesHandEntry(mealOf(row), mealOf(first(target)))) continue;
            readings[target].insert(readings[target].end(), readings[i].begin(), readings[i].end());
            tookEntry[target] = true;
            removed[i] = true;
            break;
        }
    }
    // Removal waits until here because index, tookEntry and removed all refer to positions in
    // readings, which erasing earlier would shift.
    std::vector<Positions> kept;
    kept.reserve(readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (!removed[i]) kept.push_back(std::move(readings[i]));
    }
    readings = std::move(kept);
}

}  // namespace

// The pointers must not be null. Readings come out in the order in which their keys first appear,
// which order records because the hash map has none. Partial dates are merged before hand entries
// are joined, so that step sees the finished document readings.
std::vector<std::vector<std::size_t>> groupPositions(const std::vector<const zelt::MeasurementRow*>& rows,
                                                     bool withMeals) {
    std::vector<std::string> order;
    std::unordered_map<std::string, Positions> byKey;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string key = keyOf(*rows[i], withMeals);
        auto [it, inserted] = byKey.try_emplace(key);
        if (inserted) order.push_back(std::move(key));
        it->second.push_back(i);
    }

    std::unordered_set<std::string> dropped;
    mergeLessPreciseDates(order, byKey, dropped);

    std::vector<Positions> readings;
    readings.reserve(order.size() - dropped.size());
    for (const std::string& key : order) {
        if (!dropped.contains(key)) readings.push_back(std::move(byKey[key]));
    }
    joinHandEntries(rows, readings, withMeals);
    return readings;
}

std::vector<ReadingGroup> group(const std::vector<zelt::MeasurementRow>& rows, bool withMeals) {
    std::vector<const Row*> pointers;
    pointers.reserve(rows.size());
    for (const Row& row : rows) pointers.push_back(&row);
    std::vector<ReadingGroup> readings;
    for (const Positions& positions : groupPositions(pointers, withMeals)) {
        ReadingGroup& reading = readings.emplace_back();
        reading.reserve(positions.size());
        for (const std::size_t position : positions) reading.push_back(rows[position]);
    }
    return readings;
}

// Logged values count as documents here, although keyOf gives only "document" rows the shared
// mark.
bool isDocument(const zelt::MeasurementRow& row) {
    const auto source = row.source;
    return source == "document" || source == "manual_log";
}

// Takes the first time found in any row, so a document reading without one can get it from a
// joined Apple Health entry.
std::optional<std::string> at(const ReadingGroup& group) {
    for (const zelt::MeasurementRow& row : group) {
        if (auto value = row.at) return value;
    }
    return std::nullopt;
}

MealTime mealOf(const zelt::MeasurementRow& row) {
    return MealTime::of(row.name.value_or(""), row.source, row.metadata);
}

}  // namespace zeltara::ResultGrouping
