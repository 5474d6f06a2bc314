/*
 * Turns one measurement's grouped rows into what a screen shows: table rows, chart series, the
 * latest and previous results, and copies narrowed by period or meal. The front row speaks for its
 * group, giving value, date and unit, while the other rows can add links, a clock time or a second
 * source. Period selections go through visibleIndices, which returns positions rather than groups
 * so that the parallel list of meals can still be consulted. The groups are expected newest first,
 * since latest and previous walk them in order without sorting.
 */
#include <algorithm>

#include "ZeltCore/library/UnitKey.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Measurements/MetricData.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zeltara {
namespace {

using Row = zelt::MeasurementRow;

// The reading's instant: its full time when `at` holds one, else its (possibly partial) day.
std::optional<zelt::Date> readingInstant(const ReadingGroup& group) {
    // More than 18 characters means that seconds are present, as in "2024-03-05T08:30:00" with 19.
    // A shorter or unreadable text falls back to the front row's day.
    const auto at = ResultGrouping::at(group);
    if (at && zelt::text::graphemeCount(*at) > 18) {
        if (const auto instant = zelt::ISO::parseDateTime(*at)) return zelt::calendar::dateOf(*instant);
    }
    return Fmt::chartDate(group.front().date);
}

std::optional<std::string> clockTime(const std::optional<std::string>& at) {
    // "2024-03-05T08:30" has 16 characters: position 10 holds the "T" and the five from position
    // 11 give "08:30". A bare day yields no time.
    if (at && zelt::text::graphemeCount(*at) > 15 && zelt::text::graphemeSlice(*at, 10, 1) == "T") {
        return zelt::text::graphemeSlice(*at, 11, 5);
    }
    return std::nullopt;
}

// A document or log row whose printed text says something other than its value ("<5" for 5).
bool printedDiffers(const Row& row) {
    const auto printed = row.valueText;
    const auto value = row.value;
    if (!ResultGrouping::isDocument(row) || !printed || !value) return false;
    // A decimal comma is read as a point, so "5,4" agrees with 5.4. The numeric comparison further
    // down also accepts "5.40", which differs from the formatted value only in spelling.
    const std::string text = zelt::text::replaceAll(*printed, ",", ".");
    if (text == Fmt::number(*value)) return false;
    const auto read = zelt::numbers::parseDouble(text);
    return !(read && *read == *value);
}

bool hasAppleHealthRow(const ReadingGroup& group) {
    return std::any_of(group.begin(), group.end(), [](const Row& row) { return row.source == "apple_health"; });
}

// Every part here is non-empty.
std::string joined(const std::vector<std::string>& parts) { return zelt::text::join(parts, " \u00B7 "); }

// Spaces and middle dots trimmed from both ends.
std::string trimmedOfSpacesAndDots(std::string_view text) {
    // The dot takes two bytes in UTF-8 and must be cut whole. The loop runs until neither end
    // matches, because spaces and dots may alternate.
    constexpr std::string_view dot = "\u00B7";
    for (;;) {
        if (text.starts_with(' ')) {
            text.remove_prefix(1);
        } else if (text.starts_with(dot)) {
            text.remove_prefix(dot.size());
        } else if (text.ends_with(' ')) {
            text.remove_suffix(1);
        } else if (text.ends_with(dot)) {
            text.remove_suffix(dot.size());
        } else {
            return std::string(text);
        }
    }
}

// The reading's context; `meal` (the family's readings only) leads it.
std::string contextOf(const MetricData& data, const ReadingGroup& group, std::optional<MealTime> meal) {
    if (group.empty()) return {};
    const Row& first = group.front();
    std::vector<std::string> parts;
    if (meal) parts.emplace_back(meal->rawValue());
    if (ResultGrouping::isDocument(first)) {
        if (hasAppleHealthRow(group)) parts.emplace_back("also in Apple Health (entered by hand)");
    } else if (auto health = Fmt::healthContext(first.metadata)) {
        std::string text = *health;
        // The forms with a separator are removed first: "Resting · Before meal · Seated" becomes
        // "Resting · Seated", where removing the bare words first would leave two dots in a row.
        if (data.isFamily) {
            // The meal is already the first part.
            for (std::string_view mealText : {"Before meal \u00B7 ", "After meal \u00B7 ", "Before meal", "After meal"}) {
                text = zelt::text::replaceAll(std::move(text), mealText, "");
            }
        }
        // Removing a meal from the end leaves its separator behind, as in "Resting · ". A text
        // that held nothing but the meal ends up empty and adds no part.
        text = trimmedOfSpacesAndDots(text);
        if (!text.empty()) parts.push_back(zelt::text::upperFirst(text));
    }
    return joined(parts);
}

// `meal` is the reading's meal time when the data are the family's.
std::optional<ChartPoint> pointOf(const MetricData& data, const ReadingGroup& group, std::optional<MealTime> meal) {
    // This test has to come first: it establishes the non-empty group and the value that the lines
    // below read without checking.
    if (!data.isCharted(group)) return std::nullopt;
    const auto instant = readingInstant(group);
    if (!instant) return std::nullopt;
    const Row& row = group.front();

    ChartPoint point;
    point.date = *instant;
    point.value = *row.value;
    point.count = 1;
    point.unit = row.unit.value_or("");
    point.flag = row.flag;
    // A document is named by its detail text alone; for other sources sourceLabel makes the name
    // from source and detail.
    const auto source = row.source;
    point.source = source == "document" ? row.detail.value_or("")
                                        : MetricData::sourceLabel(source, row.detail.value_or(""));
    point.docID = row.docID;
    point.page = row.page;
    point.refRange = row.refRange;
    if (printedDiffers(row)) point.original = row.valueText;
    point.time = clockTime(ResultGrouping::at(group));
    point.context = zelt::text::nilIfBlank(contextOf(data, group, meal));
    return point;
}

}  // namespace

// Only the front row is tested. A reading in another unit stays in groups and in the table but
// gives no chart point, since its number would not fit the axis.
bool MetricData::isCharted(const ReadingGroup& group) const {
    if (group.empty()) return false;
    const Row& first = group.front();
    return first.value && first.date && zelt::UnitKey::of(first.unit) == unitKey;
}

// Returns positions in groups, in the same order. ISO dates sort correctly as text, so none is
// parsed. A range without a start keeps everything, undated and empty groups included; with a
// start these compare as empty text and drop out.
std::vector<std::size_t> MetricData::visibleIndices(TimeRange range, const PeriodContext& context) const {
    std::vector<std::size_t> visible;
    const auto start = range.start(context);
    if (!start) {
        visible.resize(groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) visible[i] = i;
        return visible;
    }
    const std::string firstDay = zelt::calendar::isoDay(*start);
    std::optional<std::string> lastDay;
    // "T99" sorts after every clock time, so "2024-03-05T23:59" still belongs to a last day of
    // 2024-03-05 while "2024-03-06" does not. Only a custom range has an upper end.
    if (range == TimeRange::custom) lastDay = zelt::calendar::isoDay(TimeRange::customDays(context).to) + "T99";

    static const std::string noDate;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const ReadingGroup& group = groups[i];
        const std::string& date = group.empty() || !group.front().date ? noDate : *group.front().date;
        // A partial date sorts before the days it could stand for: with a first day of 2024-01-01,
        // "2024" is left out while "2024-03" stays.
        if (date < firstDay) continue;
        if (lastDay && date > *lastDay) continue;
        visible.push_back(i);
    }
    return visible;
}

std::vector<ReadingGroup> MetricData::visibleGroups(TimeRange range, const PeriodContext& context) const {
    std::vector<ReadingGroup> visible;
    for (std::size_t i : visibleIndices(range, context)) visible.push_back(groups[i]);
    return visible;
}

// Each index must be a valid position in groups; the order of the indices becomes the order of the
// copy.
MetricData MetricData::only(const std::vector<std::size_t>& indices) const {
    // Every field but the readings and their meals is copied as it is (a new field is added here).
    MetricData copy;
    copy.name = name;
    copy.unit = unit;
    copy.unitKey = unitKey;
    copy.otherUnits = otherUnits;
    copy.isFamily = isFamily;
    copy.shownMeals = shownMeals;
    // The meals are usable only when there is one for each group. Otherwise the copy's list stays
    // empty and mealAt works the meal out from the row.
    const bool knowsMeals = meals.size() == groups.size();
    copy.groups.reserve(indices.size());
    for (std::size_t i : indices) {
        copy.groups.push_back(groups[i]);
        if (knowsMeals) copy.meals.push_back(meals[i]);
    }
    return copy;
}

// Only a custom range cuts readings away. For other ranges latest() and reference() on the result
// still see readings outside the period.
MetricData MetricData::scoped(TimeRange range, const PeriodContext& context) const {
    if (range != TimeRange::custom) return *this;
    return only(visibleIndices(range, context));
}

// The stored meals are used only while they run parallel to groups; otherwise the front row
// decides. The index must be valid, as it isn't checked.
MealTime MetricData::mealAt(std::size_t index) const {
    if (meals.size() == groups.size()) return meals[index];
    const ReadingGroup& group = groups[index];
    return group.empty() ? MealTime::notStated : ResultGrouping::mealOf(group.front());
}

// An empty choice means no filter. The choice is recorded in shownMeals, so oneMealGroup later
// judges by what was chosen, even when some chosen meals have no reading.
MetricData MetricData::filtered(const std::set<MealTime>& chosen) const {
    if (!isFamily || chosen.empty()) return *this;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].empty() && chosen.contains(mealAt(i))) kept.push_back(i);
    }
    MetricData copy = only(kept);
    copy.shownMeals = chosen;
    return copy;
}

// Counts readings, not rows: a result found in three documents counts once. A meal without
// readings has no entry.
std::map<MealTime, std::int64_t> MetricData::mealCounts() const {
    std::map<MealTime, std::int64_t> counts;
    if (!isFamily) return counts;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].empty()) ++counts[mealAt(i)];
    }
    return counts;
}

// Chosen meals take precedence over those found in the readings. A family with neither gives an
// empty set and so false, which makes reference() return nothing.
bool MetricData::oneMealGroup() const {
    if (!isFamily) return true;
    std::set<MealGroup> mealGroups;
    if (!shownMeals.empty()) {
        for (MealTime meal : shownMeals) mealGroups.insert(meal.group());
    } else {
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (!groups[i].empty()) mealGroups.insert(mealAt(i).group());
        }
    }
    return mealGroups.size() == 1;
}

// Only the group is known here, not its position, so the meal is read from the front row instead
// of the stored meals.
std::optional<ChartPoint> MetricData::point(const ReadingGroup& group) const {
    if (!isFamily || group.empty()) return pointOf(*this, group, std::nullopt);
    return pointOf(*this, group, ResultGrouping::mealOf(group.front()));
}

// Leaving out the meal drops only the leading part; for a family, contextOf still strips meal
// words from the Apple Health text.
std::string MetricData::contextText(const ReadingGroup& group, bool includeMeal) const {
    if (!includeMeal || !isFamily || group.empty()) return contextOf(*this, group, std::nullopt);
    return contextOf(*this, group, ResultGrouping::mealOf(group.front()));
}

// Gives one table row for each visible, non-empty group, including those that cannot be charted.
std::vector<Reading> MetricData::readings(TimeRange range, const PeriodContext& context) const {
    const std::vector<std::size_t> visible = visibleIndices(range, context);
    std::vector<Reading> out;
    out.reserve(visible.size());
    for (std::size_t position = 0; position < visible.size(); ++position) {
        const std::size_t index = visible[position];
        const ReadingGroup& group = groups[index];
        if (group.empty()) continue;
        const Row& row = group.front();
        const bool fromDocumentOrLog = ResultGrouping::isDocument(row);
        const auto source = row.source;

        Reading reading;
        // The id is the position within this selection, so the same reading can have another id
        // under another range.
        reading.id = static_cast<std::int64_t>(position);
        // A reading without a usable date gets distantPast, which places it before the dated ones
        // when sorted by date.
        reading.date = readingInstant(group).value_or(zelt::calendar::distantPast());
        reading.dateText = Fmt::date(row.date);
        reading.iso = row.date.value_or("");
        reading.timeText = clockTime(ResultGrouping::at(group)).value_or("");
        reading.value = row.value;
        reading.valueText = reading.value ? Fmt::measured(*reading.value, row.unit.value_or(""))
                                          : row.valueText.value_or("");
        reading.unit = row.unit.value_or("");
        reading.series = fromDocumentOrLog ? "Documents" : "Apple Health";
        reading.source = source == "document" ? row.detail.value_or("")
                                              : sourceLabel(source, row.detail.value_or(""));
        if (fromDocumentOrLog) {
            // A document reading may have absorbed a hand-entered Apple Health row, which sits
            // behind the front row. The source then names both.
            const auto health = std::find_if(group.begin(), group.end(),
                                             [](const Row& r) { return r.source == "apple_health"; });
            if (health != group.end()) {
                reading.source += " \u00B7 Apple Health (" + health->detail.value_or("Health") + ")";
            }
        }
        // Every row of the group is visited, so a result reported by two documents links to both.
        for (const Row& member : group) {
            if (const auto docID = member.docID) {
                reading.links.push_back({member.detail.value_or(""), *docID, member.page});
            }
        }

        std::vector<std::string> notes;
        const std::string readingContext =
            contextOf(*this, group, isFamily ? std::optional<MealTime>(mealAt(index)) : std::nullopt);
        if (zelt::text::nilIfBlank(readingContext)) notes.push_back(readingContext);
        if (fromDocumentOrLog && reading.value && printedDiffers(row)) {
            notes.push_back("printed as " + row.valueText.value_or(""));
        }
        // For a row that has a value, this is exactly the case isCharted turns down, so the table
        // explains why the chart has no such point.
        if (reading.value && (!row.date || zelt::UnitKey::of(row.unit) != unitKey)) {
            notes.emplace_back("other unit, not charted");
        }
        reading.context = joined(notes);
        reading.flag = row.flag;
        reading.refRange = row.refRange.value_or("");
        out.push_back(std::move(reading));
    }
    return out;
}

// Colours either by meal group, for a family only, or by origin. Readings that give no point are
// left out, and a series without points is not returned.
std::vector<ChartSeries> MetricData::series(TimeRange range, ColorBy colorBy, const PeriodContext& context) const {
    const std::vector<std::size_t> visible = visibleIndices(range, context);
    std::vector<ChartSeries> out;

    if (isFamily && colorBy == ColorBy::meal) {
        std::map<MealGroup, std::vector<ChartPoint>> byMeal;
        for (std::size_t i : visible) {
            if (groups[i].empty()) continue;
            const MealTime meal = mealAt(i);
            if (auto p = pointOf(*this, groups[i], meal)) byMeal[meal.group()].push_back(std::move(*p));
        }
        // Walking allCases rather than the map gives the series the order that MealGroup lists.
        for (MealGroup meal : MealGroup::allCases()) {
            auto found = byMeal.find(meal);
            if (found == byMeal.end() || found->second.empty()) continue;
            out.push_back({std::string(meal.rawValue()), meal.color(), sortedByDate(std::move(found->second)),
                           "readings", {}});
        }
        return out;
    }

    // The front row picks the series, so a hand entry joined to a document is drawn once, under
    // Documents.
    std::vector<ChartPoint> documents;
    std::vector<ChartPoint> health;
    for (std::size_t i : visible) {
        const ReadingGroup& group = groups[i];
        if (group.empty()) continue;
        if (auto p = pointOf(*this, group, isFamily ? std::optional<MealTime>(mealAt(i)) : std::nullopt)) {
            (ResultGrouping::isDocument(group.front()) ? documents : health).push_back(std::move(*p));
        }
    }
    if (!documents.empty()) {
        out.push_back(ChartSeries{"Documents", SeriesColor::documents, sortedByDate(std::move(documents)), "readings", {}}
                          .withDayRanges());
    }
    if (!health.empty()) {
        out.push_back(ChartSeries{"Apple Health", SeriesColor::appleHealth, sortedByDate(std::move(health)), "readings", {}}
                          .withDayRanges());
    }
    return out;
}

// Prefers the first charted reading. When none can be charted, the first group's front row is
// returned even if its unit differs or its value is missing.
std::optional<Row> MetricData::latest() const {
    for (const ReadingGroup& group : groups) {
        if (isCharted(group)) return group.front();
    }
    if (!groups.empty() && !groups.front().empty()) return groups.front().front();
    return std::nullopt;
}

std::optional<Row> MetricData::previous() const {
    const Row* newest = nullptr;
    for (const ReadingGroup& group : groups) {
        if (!isCharted(group)) continue;
        const Row& row = group.front();
        if (!newest) {
            newest = &row;
            continue;
        }
        // Another day is enough to count as previous. On the same day the row needs a time of its
        // own that differs from the newest: 07:00 against 08:00 counts, while a second row without
        // a time is passed over.
        if (row.date != newest->date) return row;
        const auto at = row.at;
        if (at && at != newest->at) return row;
    }
    return std::nullopt;
}

}  // namespace zeltara
