/*
 * Turns the loaded timeline entries into what is shown of them. TimelineEntries::of prepares the
 * search texts once, filteredEntries picks entries by category, date and text, and yearGroups
 * arranges the picked ones under years. These steps hand on positions rather than copies, so the
 * positions are valid only for the items vector they were made from. The stored category choice is
 * read by enabledCategories and rewritten by toggled; the remaining functions count entries and
 * word the labels.
 */
#include "Zeltara/Timeline/TimelineFilters.hpp"

#include <algorithm>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::timeline {
namespace {

// Case-insensitive comparison form of the filter text and what it is looked for in.
std::string folded(std::string_view text) { return zelt::text::fold(text, true, false); }

std::string number(std::size_t n) { return std::to_string(n); }

}  // namespace

std::set<std::string> enabledCategories(const CategoryChoice& choice) {
    std::set<std::string> enabled;
    for (auto& piece : zelt::text::splitKeepingEmpty(choice.enabledRaw, ',')) {
        // Skips the gaps left by doubled or trailing commas. Pieces aren't checked against the
        // known categories, so an unknown one stays in the set, where it matches no entry.
        if (!piece.empty()) enabled.insert(std::move(piece));
    }
    if (!choice.messagesIntroduced) enabled.insert("messages");
    if (!choice.checkupsIntroduced) enabled.insert("checkups");
    return enabled;
}

CategoryChoice toggled(const CategoryChoice& choice, TimelineCategory category) {
    std::set<std::string> enabled = enabledCategories(choice);
    const std::string raw(rawValue(category));
    // erase returns the number of elements removed, so 0 means the category was off and is now
    // switched on.
    if (!enabled.erase(raw)) enabled.insert(raw);
    std::vector<std::string> pieces;
    for (TimelineCategory c : allCategories) {
        if (enabled.count(std::string(rawValue(c)))) pieces.emplace_back(rawValue(c));
    }
    // Both flags become true because the new list itself says whether messages and check-ups are
    // on. Were they left false, enabledCategories would add the two back and a click could not
    // switch them off.
    return {zelt::text::join(pieces, ","), true, true};
}

TimelineEntries TimelineEntries::of(std::vector<TimelineItem> items, std::size_t rawCount) {
    TimelineEntries entries;
    entries.searchTexts.reserve(items.size());
    for (const auto& item : items) {
        std::vector<std::string> texts;
        for (const auto* text : {&item.row.title, &item.row.summary, &item.row.docTitle}) {
            if (*text && !(*text)->empty()) texts.push_back(folded(**text));
        }
        for (const auto& extra : item.extras) texts.push_back(folded(extra.label));
        // Pushed for each item, even when it has no texts, so that searchTexts[i] always belongs
        // to items[i].
        entries.searchTexts.push_back(std::move(texts));
    }
    // The items may be moved only now, after the loop has read them.
    entries.items = std::move(items);
    entries.rawCount = rawCount;
    return entries;
}

std::vector<std::size_t> filteredEntries(const TimelineEntries& entries, const TimelineFilter& filter) {
    const std::string needle = filter.search.empty() ? std::string() : folded(filter.search);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < entries.items.size(); ++i) {
        const DatedRow& row = entries.items[i].row;
        if (!filter.enabled.count(std::string(rawValue(categoryOf(row.kindText()))))) continue;
        // Dates compare as text, and a partial date sorts before the full days it covers: with
        // today "2024-03-05", an entry dated "2024-03" counts as past. Check-ups pass whatever
        // their date, so an overdue one stays visible.
        if (filter.upcomingOnly && row.dateText() < filter.today && row.kindText() != "checkup_due") continue;
        if (!filter.search.empty()) {
            const auto& texts = entries.searchTexts[i];
            if (std::none_of(texts.begin(), texts.end(),
                             [&](const std::string& t) { return t.find(needle) != std::string::npos; }))
                continue;
        }
        shown.push_back(i);
    }
    return shown;
}

std::vector<YearGroup> yearGroups(const std::vector<TimelineItem>& items, const std::vector<std::size_t>& filtered,
                                  bool upcomingOnly) {
    std::map<std::string, std::vector<std::size_t>> byYear;
    for (std::size_t i : filtered) {
        const auto& date = items[i].row.date;
        // "?" sorts after the digits, so the undated group comes last in the map and first once
        // the groups are reversed.
        byYear[date ? date->substr(0, 4) : std::string("????")].push_back(i);
    }
    std::vector<YearGroup> groups;
    for (auto& [year, positions] : byYear) {
        // Relies on the positions running from newest to oldest; reversing them puts the soonest
        // first.
        if (upcomingOnly) std::reverse(positions.begin(), positions.end());
        groups.push_back({year, std::move(positions)});
    }
    if (!upcomingOnly) std::reverse(groups.begin(), groups.end());
    return groups;
}

std::map<std::string, std::size_t> categoryCounts(const std::vector<TimelineItem>& items) {
    std::map<std::string, std::size_t> counts;
    for (TimelineCategory c : allCategories) counts[std::string(rawValue(c))] = 0;
    for (const auto& item : items) ++counts[std::string(rawValue(categoryOf(item.row.kindText())))];
    return counts;
}

std::string countText(std::size_t shown, std::size_t total) {
    return number(shown) + " of " + zelt::text::counted(static_cast<std::int64_t>(total), "entry", "entries");
}

std::string foldingToolTip(std::size_t rawCount, std::size_t total) {
    return zelt::text::counted(static_cast<std::int64_t>(rawCount), "dated mention") +
           " in the documents were folded into " + zelt::text::counted(static_cast<std::int64_t>(total), "entry", "entries") +
           ": everything a document says about one visit or study on one day is shown together.";
}

std::string chipAccessibleText(TimelineCategory category, std::size_t count) {
    return std::string(title(category)) + ", " + zelt::text::counted(static_cast<std::int64_t>(count), "item");
}

std::string yearHeaderAccessibleText(std::string_view year, std::size_t count) {
    return std::string(year) + ", " + zelt::text::counted(static_cast<std::int64_t>(count), "item");
}

EmptyTexts emptyTexts(bool nothingLoaded, std::string_view search) {
    if (nothingLoaded) return {"No dated items yet", "Process documents to extract visit, lab and follow-up dates."};
    return {"Nothing matches these filters",
            std::string("Turn on more kinds above") + (search.empty() ? "" : " or clear the search") + "."};
}

}  // namespace zeltara::timeline
