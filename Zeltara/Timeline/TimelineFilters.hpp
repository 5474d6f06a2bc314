#pragma once

// What the timeline shows of its entries: the categories in force, the filters, the year
// groups, and the texts of the filter bar and the empty state. Plain functions; any thread.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Zeltara/Timeline/TimelineCategory.hpp"
#include "Zeltara/Timeline/TimelineItem.hpp"

namespace zeltara::timeline {

// The stored category choice and the two flags that, while false, keep messages and check-ups
// on (they came after the choice was first stored).
struct CategoryChoice {
    std::string enabledRaw;
    bool messagesIntroduced = false;
    bool checkupsIntroduced = false;

    bool operator==(const CategoryChoice&) const = default;
};

// The raw values in force: the stored list split at commas (pieces are not trimmed), plus
// messages and check-ups while their flags are false.
std::set<std::string> enabledCategories(const CategoryChoice& choice);

// A chip click on `category`: the new stored list in chip order (unknown pieces dropped) and
// both flags set.
CategoryChoice toggled(const CategoryChoice& choice, TimelineCategory category);

// The entries with their texts folded once per load for the filter text, so that a keystroke
// is a plain pass over them.
struct TimelineEntries {
    std::vector<TimelineItem> items;
    std::vector<std::vector<std::string>> searchTexts;  // folded title, summary, document title, extra labels
    std::size_t rawCount = 0;                           // the query's rows before folding

    static TimelineEntries of(std::vector<TimelineItem> items, std::size_t rawCount);
};

struct TimelineFilter {
    std::set<std::string> enabled;
    bool upcomingOnly = false;
    std::string search;  // as typed
    std::string today;   // "yyyy-MM-dd"
};

// The positions in `entries.items` that pass the category, upcoming and text tests, in order.
std::vector<std::size_t> filteredEntries(const TimelineEntries& entries, const TimelineFilter& filter);

struct YearGroup {
    std::string year;
    std::vector<std::size_t> entries;  // positions in the items
    bool operator==(const YearGroup&) const = default;
};

// The filtered entries by the first four characters of their date, newest year first; when
// upcoming only, oldest first and the soonest first within a year.
std::vector<YearGroup> yearGroups(const std::vector<TimelineItem>& items, const std::vector<std::size_t>& filtered,
                                  bool upcomingOnly);

// Entries per category raw value over all loaded entries; every category is present.
std::map<std::string, std::size_t> categoryCounts(const std::vector<TimelineItem>& items);

// "12 of 40 entries" and its tooltip.
std::string countText(std::size_t shown, std::size_t total);
std::string foldingToolTip(std::size_t rawCount, std::size_t total);
// "Lab dates, 3 items"
std::string chipAccessibleText(TimelineCategory category, std::size_t count);
// "2024, 1 item"
std::string yearHeaderAccessibleText(std::string_view year, std::size_t count);

struct EmptyTexts {
    std::string title;
    std::string description;
    bool operator==(const EmptyTexts&) const = default;
};
// The empty state when nothing is shown: nothing loaded, or nothing passing the filters.
EmptyTexts emptyTexts(bool nothingLoaded, std::string_view search);

}  // namespace zeltara::timeline
