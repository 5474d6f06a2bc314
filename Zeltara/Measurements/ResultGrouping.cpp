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
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

std::size_t codePoints(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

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

// Merges each document key dated with a year or a year and month into the first key of the
// same value, unit (and meal) whose full date lies within that period.
void mergeLessPreciseDates(const std::vector<std::string>& order, std::unordered_map<std::string, ReadingGroup>& rows,
                           std::unordered_set<std::string>& dropped) {
    std::vector<std::vector<std::string>> parts;
    parts.reserve(order.size());
    for (const std::string& key : order) parts.push_back(zelt::text::splitKeepingEmpty(key, '|'));

    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& mine = parts[i];
        if (mine.size() <= 3 || mine[3] != "d") continue;
        const std::size_t dateLength = codePoints(mine[0]);
        if (dateLength < 1 || dateLength > 9) continue;
        for (std::size_t j = 0; j < order.size(); ++j) {
            const auto& other = parts[j];
            // A key merged away no longer holds rows; its rows went to a full date already.
            if (dropped.contains(order[j])) continue;
            if (other.size() != mine.size() || other[3] != "d") continue;
            if (codePoints(other[0]) <= dateLength || !std::string_view(other[0]).starts_with(mine[0])) continue;
            if (other[1] != mine[1] || other[2] != mine[2]) continue;
            if (mine.size() > 4 && other[4] != mine[4]) continue;
            ReadingGroup& target = rows[order[j]];
            ReadingGroup& source = rows[order[i]];
            target.insert(target.end(), source.begin(), source.end());
            rows.erase(order[i]);
            dropped.insert(order[i]);
            break;
        }
    }
}

bool takesHandEntry(MealTime health, MealTime target) {
    if (health == MealTime::notStated || health == target) return true;
    if (health == MealTime::afterMeal) {
        return target == MealTime::afterBreakfast || target == MealTime::afterLunch ||
               target == MealTime::afterDinner || target == MealTime::afterMeal;
    }
    return health == MealTime::beforeMeal && target == MealTime::fasting;
}

std::string shortKey(const Row& row, double value) {
    return row.date.value_or("") + "|" + twoDecimals(value) + "|" + zelt::UnitKey::of(row.unit);
}

// Appends each value entered by hand into Apple Health to the document or log reading of the
// same day, value and unit that it copies; the Apple Health reading then goes.
void joinHandEntries(std::vector<ReadingGroup>& readings, bool withMeals) {
    std::unordered_map<std::string, std::vector<std::size_t>> index;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Row& first = readings[i].front();
        const auto value = first.value;
        const auto date = first.date;
        if (isDocument(first) && value && date && codePoints(*date) == 10) index[shortKey(first, *value)].push_back(i);
    }
    if (index.empty()) return;

    std::vector<bool> tookEntry(readings.size(), false);
    std::vector<bool> removed(readings.size(), false);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Row& first = readings[i].front();
        if (first.source != "apple_health") continue;
        const auto value = first.value;
        const auto metadata = first.metadata;
        if (!value || !first.date || !metadata ||
            !zelt::text::contains(*metadata, R"("HKWasUserEntered":"1")")) {
            continue;
        }
        const auto found = index.find(shortKey(first, *value));
        if (found == index.end()) continue;
        for (std::size_t target : found->second) {
            if (tookEntry[target]) continue;
            if (withMeals && !takesHandEntry(mealOf(first), mealOf(readings[target].front()))) continue;
            readings[target].insert(readings[target].end(), readings[i].begin(), readings[i].end());
            tookEntry[target] = true;
            removed[i] = true;
            break;
        }
    }
    std::vector<ReadingGroup> kept;
    kept.reserve(readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (!removed[i]) kept.push_back(std::move(readings[i]));
    }
    readings = std::move(kept);
}

}  // namespace

std::vector<ReadingGroup> group(const std::vector<zelt::MeasurementRow>& rows, bool withMeals) {
    std::vector<std::string> order;
    std::unordered_map<std::string, ReadingGroup> byKey;
    for (const Row& row : rows) {
        std::string key = keyOf(row, withMeals);
        auto [it, inserted] = byKey.try_emplace(key);
        if (inserted) order.push_back(std::move(key));
        it->second.push_back(row);
    }

    std::unordered_set<std::string> dropped;
    mergeLessPreciseDates(order, byKey, dropped);

    std::vector<ReadingGroup> readings;
    readings.reserve(order.size() - dropped.size());
    for (const std::string& key : order) {
        if (!dropped.contains(key)) readings.push_back(std::move(byKey[key]));
    }
    joinHandEntries(readings, withMeals);
    return readings;
}

bool isDocument(const zelt::MeasurementRow& row) {
    const auto source = row.source;
    return source == "document" || source == "manual_log";
}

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
