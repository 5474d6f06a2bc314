/*
 * Decides what the printed summary page says about conditions and which sources it cites, within
 * the limits of a chosen level of detail. conditionLines folds conditions of a crowded body region
 * into one line; printedSources walks the summary under a level's limits, using those lines, and
 * keeps each source once. A footnote number is simply a position in that list, so ref must be
 * given the list built for the level being printed. The methods share `summary`, `level` and `now`
 * and change none of them.
 */
#include "ZeltCore/summary/VisitSummaryPage.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt {
namespace {

using Clinical::Condition;
using Clinical::Source;

// These three limits are the same at every level; encounters and ordinary conditions take theirs
// from the level.
constexpr int printedMedications = 12;
constexpr std::size_t printedPlanned = 3;
constexpr int printedImaging = 3;
// About three years: older first mentions are dated by their year alone.
constexpr std::chrono::seconds yearOnlyAge{94'867'200};

std::optional<int> monthNumber(std::string_view text) {
    const auto value = numbers::parseInteger(text);
    // The range check comes before the narrowing cast and keeps months such as 0 or 13 away from
    // the abbreviation lookup.
    if (!value || *value < 1 || *value > 12) return std::nullopt;
    return static_cast<int>(*value);
}

// A stored date for display: "Apr 2019" for a month, "3 Apr 2019" for a day, anything else as it is.
std::string displayDate(const std::string& date) {
    if (date.empty()) return "Undated";
    // Without a 'T' the whole string is kept. "2019-04-03T10:00" is cut to "2019-04-03" and shown
    // as "3 Apr 2019"; "2019-04" becomes "Apr 2019".
    const std::string day = date.substr(0, date.find('T'));
    const std::vector<std::string> parts = text::split(day, "-");
    if (parts.size() < 2 || parts.size() > 3) return date;
    const auto month = monthNumber(parts[1]);
    if (!month) return date;
    const std::string monthYear = std::string(calendar::monthAbbreviation(*month)) + " " + parts[0];
    if (parts.size() == 2) return monthYear;
    return numbers::integer(numbers::parseInteger(parts[2]).value_or(0)) + " " + monthYear;
}

// "Mar 2024": the month and year of a stored date read as a calendar day.
std::optional<std::string> monthAndYear(const std::string& date) {
    const auto day = Clinical::day(date);
    if (!day) return std::nullopt;
    const calendar::LocalFields local = calendar::localFields(*day);
    return std::string(calendar::monthAbbreviation(local.month)) + " " + numbers::integer(local.year);
}

std::string lowerFirst(std::string_view text) {
    // Takes a whole user-perceived character, so an accented letter of several bytes is not split;
    // `first.size()` is its length in bytes.
    const std::string first = text::graphemePrefix(text, 1);
    return text::lower(first) + std::string(text.substr(first.size()));
}

// A finding of a region line: the name without the region's side, in lower case, marked
// suspected and coded.
std::string memberText(const Condition& condition, const std::string& region) {
    std::string name = condition.name;
    const std::string lowered = text::lower(region);
    const std::string side = lowered.starts_with("left") ? "left" : lowered.starts_with("right") ? "right" : "";
    if (!side.empty()) {
        // For the region "Left knee", "effusion of left knee" becomes "effusion of knee". The word
        // boundary and the required space leave "cleft" and "leftover" alone.
        const text::Regex sideWord("\\b" + side + "(-sided)?\\s+", true);
        name = sideWord.replaceAll(name, "");
    }
    // regionLine separates findings with "; ", so a semicolon within a name would look like a new
    // finding. "; " is replaced first, or its space would be doubled.
    name = text::replaceAll(text::replaceAll(std::move(name), "; ", " \u2014 "), ";", " \u2014 ");
    name = lowerFirst(name);
    const std::string folded = text::lower(name);
    const bool saysSo = text::contains(folded, "suspected") || text::contains(folded, "probable");
    if (condition.status == "suspected" && !saysSo) name += " (suspected)";
    if (condition.icd10) name += " [" + *condition.icd10 + "]";
    return name;
}

VisitSummaryPage::ConditionLine regionLine(const std::string& region, const std::vector<const Condition*>& members) {
    std::vector<std::string> texts;
    // Needs at least one member; conditionLines passes three or more.
    const Condition* newest = members.front();
    for (const Condition* member : members) {
        texts.push_back(memberText(*member, region));
        // Dates compare as text and a missing one sorts lowest. On a tie the earlier member stays,
        // and the winner gives the line its date and its only footnote.
        if (member->lastDate.value_or("") > newest->lastDate.value_or("")) newest = member;
    }
    return VisitSummaryPage::ConditionLine{
        .id = "region-" + region,
        .title = region + " \u2014 " + text::counted(static_cast<std::int64_t>(members.size()), "finding"),
        .detail = text::join(texts, "; "),
        .date = newest->lastDate,
        .source = newest->source,
    };
}

VisitSummaryPage::ConditionLine ordinaryLine(const Condition& condition, bool firstNoted, Date now) {
    std::vector<std::string> parts;
    if (condition.icd10) parts.push_back(*condition.icd10);
    if (condition.status == "suspected") parts.push_back("suspected");
    // The test relies on the wording of since(): a stated onset begins with "since" and is always
    // shown, while "first noted" needs `firstNoted`. Change the two together.
    if (const auto date = VisitSummaryPage::since(condition, now); date && (firstNoted || date->starts_with("since"))) {
        parts.push_back(*date);
    }
    return VisitSummaryPage::ConditionLine{.id = condition.id,
                                          .title = condition.name,
                                          .detail = text::join(parts, " \u00B7 "),
                                          .date = condition.lastDate,
                                          .source = condition.source};
}

// regionLine sets this prefix, so the id of an ordinary condition must not begin with it.
bool isRegionLine(const VisitSummaryPage::ConditionLine& line) { return line.id.starts_with("region-"); }

// What makes two cited sources one footnote: the document when there is one, else the title.
std::string sourceKey(const Source& source) {
    // The prefixes keep a document id from matching an equal title. Page numbers play no part, so
    // two pages of one document share a footnote.
    return source.docID ? "document:" + *source.docID : "title:" + source.title;
}

}  // namespace

const std::array<VisitSummaryPage::Level, 22>& VisitSummaryPage::levels() {
    // Entries are positional and run from roomy to tight, but not every value falls at each step:
    // the fifth goes back from 170 to 260 as it turns the first flag off.
    static const std::array<Level, 22> list{{
        {900, 40, 6, 10, true, true}, {520, 40, 6, 8, true, true},   {260, 40, 6, 5, true, true},
        {170, 40, 6, 5, true, true},  {260, 40, 6, 5, false, true},  {170, 40, 6, 5, false, true},
        {170, 40, 6, 3.5, false, true}, {170, 30, 6, 3.5, false, true}, {170, 24, 6, 3.5, false, true},
        {170, 20, 6, 3.5, false, true}, {170, 16, 6, 3.5, false, true}, {170, 13, 6, 3.5, false, true},
        {170, 10, 6, 3.5, false, true}, {170, 8, 6, 3.5, false, true},  {170, 13, 5, 3.5, false, true},
        {170, 10, 5, 3.5, false, true}, {170, 10, 4, 3.5, false, true}, {170, 8, 4, 3.5, false, true},
        {170, 6, 4, 3.5, false, true},  {170, 6, 3, 3.5, false, true},  {170, 8, 4, 3.5, false, false},
        {170, 6, 3, 3, false, false},
    }};
    return list;
}

const VisitSummaryPage::Level& VisitSummaryPage::currentLevel() const {
    const auto& list = levels();
    // Out-of-range levels land on the nearest end: -1 gives the first entry, 50 the last.
    return list[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(list.size()) - 1))];
}

std::optional<std::string> VisitSummaryPage::since(const Condition& condition, Date now) {
    if (condition.onset) return "since " + displayDate(*condition.onset);
    const auto& first = condition.firstMentioned;
    if (!first || !(*first < condition.lastDate.value_or(""))) return std::nullopt;
    const std::string year = text::graphemePrefix(*first, 4);
    // Only the years are compared. On 2025-06-15, 1098 days back is in 2022, so "2021-11-02" gives
    // "first noted 2021" but "2022-01-10" still gives "first noted Jan 2022".
    const std::string threshold = text::graphemePrefix(calendar::isoDay(now - yearOnlyAge), 4);
    if (year < threshold) return "first noted " + year;
    // Seven characters is the length of "2024-03". A bare year, or a date that cannot be read,
    // falls through to the year alone.
    if (text::graphemeCount(*first) >= 7) {
        if (const auto month = monthAndYear(*first)) return "first noted " + *month;
    }
    return "first noted " + year;
}

std::vector<VisitSummaryPage::ConditionLine> VisitSummaryPage::conditionLines(bool firstNoted) const {
    // The pointers refer into `summary.conditions`, which must not change while they are in use.
    std::map<std::string, std::vector<const Condition*>> regions;
    for (const auto& condition : summary.conditions) {
        if (condition.region) regions[*condition.region].push_back(&condition);
    }
    std::vector<ConditionLine> lines;
    std::set<std::string> used;
    for (const auto& condition : summary.conditions) {
        if (used.contains(condition.id)) continue;
        if (condition.region) {
            const auto& members = regions.at(*condition.region);
            // Three or more conditions of a region become one line at the place of the first;
            // marking them all as used skips the others later. Two stay ordinary lines.
            if (members.size() > 2) {
                lines.push_back(regionLine(*condition.region, members));
                for (const Condition* member : members) used.insert(member->id);
                continue;
            }
        }
        lines.push_back(ordinaryLine(condition, firstNoted, now));
        used.insert(condition.id);
    }
    return lines;
}

std::vector<Source> VisitSummaryPage::printedSources(const Level& at) const {
    std::vector<Source> cited;
    auto firstOf = [](const auto& items, int count) {
        // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
        // number and cite everything.
        return std::min(items.size(), static_cast<std::size_t>(std::max(count, 0)));
    };
    for (std::size_t i = 0; i < firstOf(summary.medications, printedMedications); ++i) {
        cited.push_back(summary.medications[i].source);
    }
    for (const auto& medication : summary.stopped) cited.push_back(medication.source);
    for (std::size_t i = 0; i < firstOf(summary.encounters, at.encounters); ++i) {
        cited.push_back(summary.encounters[i].source);
    }
    std::size_t planned = 0;
    for (const auto& item : summary.upcoming) {
        if (planned == printedPlanned) break;
        // Only full dates such as "2025-06-03" have 10 characters. A month such as "2025-06" is
        // passed over without using up one of the three places.
        if (item.date.size() != 10) continue;
        cited.push_back(item.source);
        ++planned;
    }
    const auto lines = conditionLines(at.firstNoted);
    std::size_t ordinary = 0;
    for (const auto& line : lines) {
        // Region lines do not count towards the limit. They are cited in the next loop, after the
        // ordinary ones and without a limit of their own.
        if (isRegionLine(line) || ordinary == static_cast<std::size_t>(std::max(at.conditions, 0))) continue;
        cited.push_back(line.source);
        ++ordinary;
    }
    for (const auto& line : lines) {
        if (isRegionLine(line)) cited.push_back(line.source);
    }
    for (const auto& result : summary.results) cited.push_back(result.source);
    for (std::size_t i = 0; i < firstOf(summary.imaging, printedImaging); ++i) {
        if (summary.imaging[i].source) cited.push_back(*summary.imaging[i].source);
    }

    std::vector<Source> printed;
    std::set<std::string> seen;
    for (auto& source : cited) {
        // The title is tested first, so an untitled source does not claim its key and a later
        // titled one from the same document is still printed.
        if (source.title.empty() || !seen.insert(sourceKey(source)).second) continue;
        printed.push_back(std::move(source));
    }
    return printed;
}

std::string VisitSummaryPage::ref(const std::optional<Source>& source, const std::vector<Source>& printed) {
    if (!source || source->title.empty()) return {};
    const std::string key = sourceKey(*source);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // Numbers start at 1. A source that the level left out is not found and gets no mark.
        if (sourceKey(printed[i]) == key) return "[" + numbers::integer(static_cast<std::int64_t>(i + 1)) + "]";
    }
    return {};
}

std::vector<std::string> VisitSummaryPage::printedDocumentIDs() const {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& source : printedSources(currentLevel())) {
        // Sources known only by title have no id and are dropped, so a position in this list need
        // not equal a footnote number.
        if (source.docID && seen.insert(*source.docID).second) ids.push_back(*source.docID);
    }
    return ids;
}

}  // namespace zelt
