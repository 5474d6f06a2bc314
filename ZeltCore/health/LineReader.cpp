/*
 * Reads a health export line by line and fills the import's state with samples, workouts, day
 * totals and the profile. `processLine` picks a handler by the tag that starts the line; records
 * then split into categories and quantities, which meet again in `appendSample` and
 * `addToAggregate`. Nested elements find their parent through `currentRecord` and
 * `currentWorkout`, so lines must come in file order. Records and workouts that start before
 * `readFrom` are left out, and a finished sample may leave for the hand-off while the reading goes
 * on.
 */
#include "ZeltCore/health/LineReader.hpp"

#include <cmath>
#include <iterator>
#include <vector>

#include "ZeltCore/health/Catalogue.hpp"
#include "ZeltCore/health/ExportText.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::health {
namespace {

// The space that ends each opening tag is part of the match: without it "<Workout" would also take
// "<WorkoutStatistics" lines, and "<Me" would take "<MetadataEntry".
constexpr std::string_view tRecord = "<Record ";
constexpr std::string_view tMetadata = "<MetadataEntry ";
constexpr std::string_view tRecordEnd = "</Record>";
constexpr std::string_view tWorkout = "<Workout ";
constexpr std::string_view tWorkoutStats = "<WorkoutStatistics ";
constexpr std::string_view tWorkoutEnd = "</Workout>";
constexpr std::string_view tExportDate = "<ExportDate ";
constexpr std::string_view tMe = "<Me ";

constexpr std::string_view categoryPrefix = "HKCategoryTypeIdentifier";

// The day of a date text such as "2024-03-09 23:10:00 +0100" is "2024-03-09", in the text's own
// time zone; a shorter text comes back whole.
std::string_view firstTen(std::string_view text) { return text.substr(0, 10); }

std::string removeAll(std::string_view text, std::string_view part) {
    return text::replaceAll(std::string(text), part, "");
}

// "nan" and "inf" read as numbers but would poison every mean and chart they reach.
std::optional<double> finiteNumber(std::string_view text) {
    const auto number = numbers::parseDouble(text);
    if (number && std::isfinite(*number)) return number;
    return std::nullopt;
}

std::optional<double> readDouble(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return finiteNumber(*text);
}

// A finite reading can convert to a value no double holds (1e308 hours in minutes): that
// value is as unknown as one the export does not give.
std::optional<double> finiteOrNone(double value) {
    if (std::isfinite(value)) return value;
    return std::nullopt;
}

double hoursBetween(std::string_view start, std::string_view end) {
    const double hours = (ISO::epochSeconds(end).value_or(0) - ISO::epochSeconds(start).value_or(0)) / 3600;
    // An end before the start counts as no time, so it cannot lower a day's total.
    return hours > 0 ? hours : 0;  // also drops NaN
}

}  // namespace

void LineReader::processLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Only an element that starts the line is read; blank lines and plain text end here.
    if (i >= line.size() || line[i] != '<') return;
    const std::string_view element = line.substr(i);

    if (element.starts_with(tRecord)) {
        attributes(element, scratch_);
        handleRecord(scratch_, isSelfClosing(element));
    } else if (element.starts_with(tMetadata)) {
        // Entries outside an open, stored record are passed over, among them those of a record
        // that was left out.
        if (!state_.currentRecord) return;
        attributes(element, scratch_);
        handleMetadata(scratch_);
    } else if (element.starts_with(tRecordEnd)) {
        state_.currentRecord.reset();
    } else if (element.starts_with(tWorkout)) {
        attributes(element, scratch_);
        handleWorkout(scratch_, isSelfClosing(element));
    } else if (element.starts_with(tWorkoutStats)) {
        if (!state_.currentWorkout) return;
        attributes(element, scratch_);
        handleStatistics(scratch_);
    } else if (element.starts_with(tWorkoutEnd)) {
        state_.currentWorkout.reset();
    } else if (element.starts_with(tExportDate)) {
        attributes(element, scratch_);
        handleExportDate(scratch_);
    } else if (element.starts_with(tMe)) {
        attributes(element, scratch_);
        handleMe(scratch_);
    }
}

void LineReader::handleRecord(const Attributes& attributes, bool selfClosing) {
    // Cleared before any return below, so that metadata of a record left out does not attach to
    // the sample before it.
    state_.currentRecord.reset();
    const auto type = attributes.get("type");
    const auto start = attributes.get("startDate");
    if (!type || !start) return;
    // Counted before the day is tested, so the figure includes records a delta import leaves out.
    ++state_.result.recordsSeen;
    // Days written as "yyyy-MM-dd" sort as text in the order of time: with `readFrom`
    // "2024-03-09", a start on "2024-03-08" is left out and one on "2024-03-09" is kept.
    if (state_.readFrom && firstTen(*start) < std::string_view(*state_.readFrom)) return;

    const std::string_view source = attributes.get("sourceName").value_or("");
    const std::string_view end = attributes.get("endDate").value_or(*start);
    // Looked up by view first, so that a string is built only for a type not met before.
    if (state_.types.find(*type) == state_.types.end()) state_.types.emplace(*type);

    if (type->starts_with(categoryPrefix)) {
        handleCategory(attributes, *type, *start, end, source, selfClosing);
    } else {
        handleQuantity(attributes, *type, *start, end, source, selfClosing);
    }
}

void LineReader::handleCategory(const Attributes& attributes, std::string_view type, std::string_view start,
                                std::string_view end, std::string_view source, bool selfClosing) {
    const std::string_view value = attributes.get("value").value_or("");
    // A record met twice in one export counts once, in the day's totals as in the samples.
    const std::int64_t key = fingerprint({type, source, start, end, value});
    if (!state_.seenKeys.insert(key)) return;

    // "HKCategoryValueSleepAnalysisAsleepCore" becomes "SleepAnalysisAsleepCore"; the type's own
    // part is taken off only when the row's text is made.
    const std::string category = removeAll(value, "HKCategoryValue");
    if (type == "HKCategoryTypeIdentifierSleepAnalysis") {
        const double hours = hoursBetween(start, end);
        const std::string_view day = firstTen(end);  // sleep counts for the day it ends
        // Time asleep and time in bed are separate totals. Matching a part of the name takes in
        // every value that contains "Asleep", such as "AsleepCore" and "AsleepDeep".
        if (text::contains(category, "Asleep")) {
            addToAggregate(day, "SleepAsleep", hours, "h", source);
            state_.types.emplace("SleepAsleep");
        }
        if (text::contains(category, "InBed")) {
            addToAggregate(day, "SleepInBed", hours, "h", source);
            state_.types.emplace("SleepInBed");
        }
    } else if (type == "HKCategoryTypeIdentifierAppleStandHour") {
        if (text::contains(category, "Stood")) {
            addToAggregate(firstTen(start), "StandHours", 1, "h", source);
            state_.types.emplace("StandHours");
        }
        return;  // stand hours are only counted, never stored one by one
    } else if (type == "HKCategoryTypeIdentifierMindfulSession") {
        addToAggregate(firstTen(start), "MindfulMinutes", hoursBetween(start, end) * 60, "min", source);
        state_.types.emplace("MindfulMinutes");
    }

    SampleRow row;
    row.key = key;
    row.type = state_.intern(type);
    row.source = state_.intern(source);
    row.start = isoString(start);
    row.end = isoString(end);
    // For the sleep type the part removed is "SleepAnalysis", the type without its prefix, which
    // leaves "AsleepCore" of the example above.
    row.text = state_.intern(removeAll(category, type.substr(categoryPrefix.size())));
    appendSample(std::move(row), selfClosing);
}

void LineReader::handleQuantity(const Attributes& attributes, std::string_view type, std::string_view start,
                                std::string_view end, std::string_view source, bool selfClosing) {
    const std::string_view valueText = attributes.get("value").value_or("");
    const auto number = finiteNumber(valueText);
    // A quantity without a usable number gives neither a sample nor a day total, though its type
    // is already noted.
    if (!number) return;
    Normalized normalized = normalize(type, *number, attributes.get("unit").value_or(""));
    if (!std::isfinite(normalized.value)) return;  // a unit conversion can overflow

    if (typeInfo(type).raw) {
        // The key is made from the value's text as exported, not from the converted number, so it
        // does not depend on how units are normalized.
        const std::int64_t key = fingerprint({type, source, start, end, valueText});
        // Returns before the day total as well, so a repeated record of a raw type changes
        // neither. Types that are not raw skip this block and only feed the totals.
        if (!state_.seenKeys.insert(key)) return;
        SampleRow row;
        row.key = key;
        row.type = state_.intern(type);
        row.source = state_.intern(source);
        row.start = isoString(start);
        row.end = isoString(end);
        row.value = normalized.value;
        row.unit = state_.intern(normalized.unit);
        appendSample(std::move(row), selfClosing);
    }
    addToAggregate(firstTen(start), type, normalized.value, normalized.unit, source);
}

void LineReader::appendSample(SampleRow row, bool selfClosing) {
    state_.samples.push_back(std::move(row));
    // Only the newest row can still take metadata, so the older ones may be handed off.
    if (state_.handOff && state_.samples.size() > state_.handOffAbove) {
        // With `handOffAbove` at 2048, the 2049th row sends the 2048 before it away and stays
        // behind as row 0. The rows are moved out, then their emptied places erased.
        std::vector<SampleRow> batch(std::make_move_iterator(state_.samples.begin()),
                                     std::make_move_iterator(std::prev(state_.samples.end())));
        state_.samples.erase(state_.samples.begin(), std::prev(state_.samples.end()));
        state_.handOff(std::move(batch));
    }
    if (!selfClosing) {
        // Taken after the hand-off, which shifts the newest row's index. A self-closing record has
        // no entries to come, so it sets none.
        state_.currentRecord = state_.samples.size() - 1;
        metadataBytes_ = 0;
    }
}

const TypeInfo& LineReader::typeInfo(std::string_view type) {
    auto found = types_.find(type);
    // `info` is asked once for each type; later records of the type use the stored answer.
    if (found == types_.end()) found = types_.emplace(std::string(type), info(type)).first;
    return found->second;
}

void LineReader::addToAggregate(std::string_view day, std::string_view type, double value, std::string_view unit,
                                std::string_view source) {
    // The key looks like "2024-03-09|SleepAsleep". It is built in a member whose memory is reused,
    // so a day and type already present usually need no allocation.
    key_.assign(day).append("|").append(type);
    auto found = state_.aggregates.find(key_);
    if (found == state_.aggregates.end()) found = state_.aggregates.emplace(key_, Agg{}).first;
    found->second.add(value, unit, source);
}

void LineReader::handleMetadata(const Attributes& attributes) {
    const auto key = attributes.get("key");
    const auto value = attributes.get("value");
    if (!key || !value) return;
    // These two describe syncing rather than the reading, so they are neither stored nor counted
    // towards the size limit.
    if (key->starts_with("HKMetadataKeySyncIdentifier") || key->starts_with("HKMetadataKeySyncVersion")) return;
    std::map<std::string, std::string>& metadata = state_.samples[*state_.currentRecord].metadata;
    const auto found = metadata.find(std::string(*key));
    const std::size_t replaced = found == metadata.end() ? 0 : found->first.size() + found->second.size();
    // The total after this entry, with the one it replaces taken off first. If "a" held "10" and
    // now gets "2000", a total of 3 becomes 3 - 3 + 5 = 5. The subtraction cannot go below zero,
    // because the old entry was counted when it was stored.
    const std::size_t bytes = metadataBytes_ - replaced + key->size() + value->size();
    // An entry that would pass the limit is dropped alone: an earlier value of its key stays, and
    // a smaller entry that follows can still fit.
    if (bytes > maxMetadataBytes) return;
    metadataBytes_ = bytes;
    if (found != metadata.end()) found->second = std::string(*value);
    else metadata.emplace(std::string(*key), std::string(*value));
}

void LineReader::handleWorkout(const Attributes& attributes, bool selfClosing) {
    const auto start = attributes.get("startDate");
    const auto end = attributes.get("endDate");
    if (!start || !end) return;
    if (state_.readFrom && firstTen(*start) < std::string_view(*state_.readFrom)) {
        // Otherwise the statistics of this workout, which is left out, would be written to the one
        // before it.
        state_.currentWorkout.reset();
        return;
    }
    const std::string activity = removeAll(attributes.get("workoutActivityType").value_or(""), "HKWorkoutActivityType");
    const std::string_view source = attributes.get("sourceName").value_or("");

    WorkoutRow row;
    row.minutes = readDouble(attributes.get("duration"));
    const std::string_view unit = attributes.get("durationUnit").value_or("");
    // 1800 s and 0.5 hr both give 30 minutes; any other unit is taken as minutes already. Only the
    // multiplication can leave the range of a double, so only it is checked again.
    if (row.minutes && unit == "s") row.minutes = *row.minutes / 60;
    if (row.minutes && unit == "hr") row.minutes = finiteOrNone(*row.minutes * 60);
    row.key = fingerprint({"Workout", source, *start, *end, activity});
    row.activity = activity;
    row.start = isoString(*start);
    row.end = isoString(*end);
    row.source = source;
    state_.workouts.push_back(std::move(row));
    if (selfClosing) {
        state_.currentWorkout.reset();
    } else {
        // An index, not a pointer, since the vector may move its rows as it grows.
        state_.currentWorkout = state_.workouts.size() - 1;
    }
}

void LineReader::handleStatistics(const Attributes& attributes) {
    WorkoutRow& workout = state_.workouts[*state_.currentWorkout];
    const std::string_view type = attributes.get("type").value_or("");
    const std::string_view unit = attributes.get("unit").value_or("");
    const auto sum = readDouble(attributes.get("sum"));
    if (type.ends_with("ActiveEnergyBurned") && sum) {
        // One kcal is 4.184 kJ, so 418.4 kJ is stored as 100; other units are kept as kcal.
        workout.kcal = unit == "kJ" ? *sum / 4.184 : *sum;
    } else if (text::contains(type, "Distance") && sum) {
        // 5 mi gives 8.04672 and 5000 m gives 5; any other unit is taken as km. Miles can
        // overflow, in which case the distance stays unknown.
        workout.km = finiteOrNone(unit == "mi" ? *sum * 1.609344 : unit == "m" ? *sum / 1000 : *sum);
    } else if (type.ends_with("HeartRate")) {
        // Heart rate comes as an average and a maximum, so this branch does not ask for a sum; a
        // missing figure leaves its field without a value.
        workout.avgHR = readDouble(attributes.get("average"));
        workout.maxHR = readDouble(attributes.get("maximum"));
    }
}

void LineReader::handleExportDate(const Attributes& attributes) {
    state_.rawExportDate = std::string(attributes.get("value").value_or(""));
    // Applies only to a delta import that has an earlier date to compare with; a full import reads
    // on whatever the date. Here `stop` is only set, and the caller of `processLine` has to look
    // at it.
    if (state_.lastExportDate && !state_.full && !isNewer(state_.rawExportDate, *state_.lastExportDate)) {
        state_.stop = true;
    }
}

void LineReader::handleMe(const Attributes& attributes) {
    for (const auto& [name, value] : attributes.pairs()) {
        if (value.empty()) continue;
        std::string cleaned = removeAll(value, "HKBiologicalSex");
        cleaned = text::replaceAll(std::move(cleaned), "HKBloodType", "");
        // An attribute "HKCharacteristicTypeIdentifierBloodType" with "HKBloodTypeAPositive" is
        // kept as "BloodType" with "APositive". Empty values make no entry, and a name met again
        // takes the later value.
        state_.profile[removeAll(name, "HKCharacteristicTypeIdentifier")] = std::move(cleaned);
    }
}

}  // namespace zelt::health
