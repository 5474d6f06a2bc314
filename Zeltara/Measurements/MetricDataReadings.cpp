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

MealTime mealOf(const Row& row) {
    return MealTime::of(row.name.value_or(""), row.source, row.metadata);
}

// The reading's instant: its full time when `at` holds one, else its (possibly partial) day.
std::optional<zelt::Date> readingInstant(const ReadingGroup& group) {
    const auto at = ResultGrouping::at(group);
    if (at && zelt::text::graphemeCount(*at) > 18) {
        if (const auto instant = zelt::ISO::parseDateTime(*at)) return zelt::calendar::dateOf(*instant);
    }
    return Fmt::chartDate(group.front().date);
}

std::optional<std::string> clockTime(const std::optional<std::string>& at) {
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

std::vector<ChartPoint> sortedByDate(std::vector<ChartPoint> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint& a, const ChartPoint& b) { return a.date < b.date; });
    return points;
}

}  // namespace

bool MetricData::isCharted(const ReadingGroup& group) const {
    if (group.empty()) return false;
    const Row& first = group.front();
    return first.value && first.date && zelt::UnitKey::of(first.unit) == unitKey;
}

std::vector<ReadingGroup> MetricData::visibleGroups(TimeRange range, const PeriodContext& context) const {
    const auto start = range.start(context);
    if (!start) return groups;
    const std::string firstDay = zelt::calendar::isoDay(*start);
    std::optional<std::string> lastDay;
    if (range == TimeRange::custom) lastDay = zelt::calendar::isoDay(TimeRange::customDays(context).to) + "T99";

    std::vector<ReadingGroup> visible;
    for (const ReadingGroup& group : groups) {
        const std::string date = group.empty() ? std::string() : group.front().date.value_or("");
        if (date < firstDay) continue;
        if (lastDay && date > *lastDay) continue;
        visible.push_back(group);
    }
    return visible;
}

MetricData MetricData::scoped(TimeRange range, const PeriodContext& context) const {
    if (range != TimeRange::custom) return *this;
    MetricData copy = *this;
    copy.groups = visibleGroups(range, context);
    return copy;
}

MetricData MetricData::filtered(const std::set<MealTime>& meals) const {
    if (!isFamily || meals.empty()) return *this;
    MetricData copy = *this;
    copy.groups.clear();
    for (const ReadingGroup& group : groups) {
        if (!group.empty() && meals.contains(mealOf(group.front()))) copy.groups.push_back(group);
    }
    copy.shownMeals = meals;
    return copy;
}

std::map<MealTime, std::int64_t> MetricData::mealCounts() const {
    std::map<MealTime, std::int64_t> counts;
    if (!isFamily) return counts;
    for (const ReadingGroup& group : groups) {
        if (!group.empty()) ++counts[mealOf(group.front())];
    }
    return counts;
}

bool MetricData::oneMealGroup() const {
    if (!isFamily) return true;
    std::set<MealTime> meals = shownMeals;
    if (meals.empty()) {
        for (const ReadingGroup& group : groups) {
            if (!group.empty()) meals.insert(mealOf(group.front()));
        }
    }
    std::set<MealGroup> mealGroups;
    for (MealTime meal : meals) mealGroups.insert(meal.group());
    return mealGroups.size() == 1;
}

std::optional<ChartPoint> MetricData::point(const ReadingGroup& group) const {
    if (!isCharted(group)) return std::nullopt;
    const auto instant = readingInstant(group);
    if (!instant) return std::nullopt;
    const Row& row = group.front();

    ChartPoint point;
    point.date = *instant;
    point.value = *row.value;
    point.count = 1;
    point.unit = row.unit.value_or("");
    point.flag = row.flag;
    const auto source = row.source;
    point.source = source == "document" ? row.detail.value_or("")
                                        : sourceLabel(source, row.detail.value_or(""));
    point.docID = row.docID;
    point.page = row.page;
    point.refRange = row.refRange;
    if (printedDiffers(row)) point.original = row.valueText;
    point.time = clockTime(ResultGrouping::at(group));
    point.context = zelt::text::nilIfBlank(contextText(group, true));
    return point;
}

std::string MetricData::contextText(const ReadingGroup& group, bool includeMeal) const {
    if (group.empty()) return {};
    const Row& first = group.front();
    std::vector<std::string> parts;
    if (includeMeal && isFamily) parts.emplace_back(mealOf(first).rawValue());
    if (ResultGrouping::isDocument(first)) {
        if (hasAppleHealthRow(group)) parts.emplace_back("also in Apple Health (entered by hand)");
    } else if (auto health = Fmt::healthContext(first.metadata)) {
        std::string text = *health;
        if (isFamily) {
            // The meal is already the first part.
            for (std::string_view meal : {"Before meal \u00B7 ", "After meal \u00B7 ", "Before meal", "After meal"}) {
                text = zelt::text::replaceAll(std::move(text), meal, "");
            }
        }
        text = trimmedOfSpacesAndDots(text);
        if (!text.empty()) parts.push_back(zelt::text::upperFirst(text));
    }
    return joined(parts);
}

std::vector<Reading> MetricData::readings(TimeRange range, const PeriodContext& context) const {
    const std::vector<ReadingGroup> visible = visibleGroups(range, context);
    std::vector<Reading> out;
    for (std::size_t position = 0; position < visible.size(); ++position) {
        const ReadingGroup& group = visible[position];
        if (group.empty()) continue;
        const Row& row = group.front();
        const bool fromDocumentOrLog = ResultGrouping::isDocument(row);
        const auto source = row.source;

        Reading reading;
        reading.id = static_cast<std::int64_t>(position);
        reading.date = readingInstant(group).value_or(zelt::calendar::distantPast());
        reading.dateText = Fmt::date(row.date);
        reading.iso = row.date.value_or("");
        reading.timeText = clockTime(ResultGrouping::at(group)).value_or("");
        reading.value = row.value;
        reading.valueText = reading.value ? Fmt::number(zelt::numbers::roundHalfAway(*reading.value, 2))
                                          : row.valueText.value_or("");
        reading.unit = row.unit.value_or("");
        reading.series = fromDocumentOrLog ? "Documents" : "Apple Health";
        reading.source = source == "document" ? row.detail.value_or("")
                                              : sourceLabel(source, row.detail.value_or(""));
        if (fromDocumentOrLog) {
            const auto health = std::find_if(group.begin(), group.end(),
                                             [](const Row& r) { return r.source == "apple_health"; });
            if (health != group.end()) {
                reading.source += " \u00B7 Apple Health (" + health->detail.value_or("Health") + ")";
            }
        }
        for (const Row& member : group) {
            if (const auto docID = member.docID) {
                reading.links.push_back({member.detail.value_or(""), *docID, member.page});
            }
        }

        std::vector<std::string> notes;
        const std::string readingContext = contextText(group, true);
        if (zelt::text::nilIfBlank(readingContext)) notes.push_back(readingContext);
        if (fromDocumentOrLog && reading.value && printedDiffers(row)) {
            notes.push_back("printed as " + row.valueText.value_or(""));
        }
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

std::vector<ChartSeries> MetricData::series(TimeRange range, ColorBy colorBy, const PeriodContext& context) const {
    const std::vector<ReadingGroup> visible = visibleGroups(range, context);
    std::vector<ChartSeries> out;

    if (isFamily && colorBy == ColorBy::meal) {
        std::map<MealGroup, std::vector<ChartPoint>> byMeal;
        for (const ReadingGroup& group : visible) {
            if (group.empty()) continue;
            if (auto p = point(group)) byMeal[mealOf(group.front()).group()].push_back(std::move(*p));
        }
        for (MealGroup meal : MealGroup::allCases()) {
            auto found = byMeal.find(meal);
            if (found == byMeal.end() || found->second.empty()) continue;
            out.push_back({std::string(meal.rawValue()), meal.color(), sortedByDate(std::move(found->second)),
                           "readings", {}});
        }
        return out;
    }

    std::vector<ChartPoint> documents;
    std::vector<ChartPoint> health;
    for (const ReadingGroup& group : visible) {
        if (group.empty()) continue;
        if (auto p = point(group)) {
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
        if (row.date != newest->date) return row;
        const auto at = row.at;
        if (at && at != newest->at) return row;
    }
    return std::nullopt;
}

}  // namespace zeltara
