/*
 * Checks how the timeline is narrowed down and described in its filter bar. A saved category
 * choice is turned into a set of enabled names, that set goes with the upcoming switch, the search
 * text and today's date into filteredEntries, and yearGroups then arranges the resulting indexes
 * under year headers. The tests share one hand-made list of seven entries, built afresh on each
 * call, so no test depends on another. The last two tests pin the wording of counts, tool tips,
 * accessible labels and empty states.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zeltara/Timeline/TimelineFilters.hpp"
#include "tests/timeline/TimelineRows.hpp"

namespace zeltara::timeline::test {
namespace {

// With both flags false, messages and checkups count as enabled although the stored list doesn't
// name them; the list alone would give five categories, enabledCategories gives seven.
const CategoryChoice initial{"encounters,imaging,procedures,plans,health", false, false};

TEST(CategoryChoice, InitialSettingsAddMessagesAndCheckups) {
    EXPECT_EQ(enabledCategories(initial), (std::set<std::string>{"encounters", "messages", "imaging", "procedures",
                                                                 "plans", "checkups", "health"}));
    // pieces are not trimmed
    EXPECT_FALSE(enabledCategories({"encounters, labs", true, true}).count("labs"));
    // Empty pieces between commas are skipped, so stray separators don't hide the name between
    // them.
    EXPECT_TRUE(enabledCategories({",,labs,", true, true}).count("labs"));
}

TEST(CategoryChoice, ToggleWritesChipOrderAndIntroducesBothFlags) {
    struct Case {
        CategoryChoice from;
        TimelineCategory chip;
        std::string stored;
    };
    // The stored text is rebuilt in chip order rather than appended to: "health,encounters" plus
    // imaging becomes "encounters,imaging,health". Unknown names such as "bogus" are lost on the
    // way, so switching off other leaves an empty string. The first two cases start with the flags
    // false, so the implied messages and checkups are written out unless the toggled chip is one
    // of them.
    const std::vector<Case> cases{
        {initial, TimelineCategory::labs, "encounters,messages,imaging,procedures,plans,checkups,labs,health"},
        {initial, TimelineCategory::messages, "encounters,imaging,procedures,plans,checkups,health"},
        {{"bogus,other", true, true}, TimelineCategory::other, ""},
        {{"health,encounters", true, true}, TimelineCategory::imaging, "encounters,imaging,health"},
    };
    for (const auto& c : cases) {
        const CategoryChoice after = toggled(c.from, c.chip);
        EXPECT_EQ(after, (CategoryChoice{c.stored, true, true})) << c.stored;
    }
    // once introduced, messages stays off
    EXPECT_FALSE(enabledCategories(toggled(initial, TimelineCategory::messages)).count("messages"));
}

// Ids equal positions, so the expected numbers below can be looked up straight in this list, which
// runs from newest to oldest. The 9 is the raw row count before folding, larger than the seven
// entries.
TimelineEntries sample() {
    std::vector<TimelineItem> items{
        {0, dated("2027-02-01", "follow_up_planned", "Control"), {}},
        {1, dated("2026-11-20", "referral", "Dermatology"), {}},
        {2, dated("2026-11", "follow_up_planned", "Month only"), {}},
        {3, dated("2026-05-01", "checkup_due", "Skin check"), {}},
        {4, dated("2025-03-05", "event", "Cardiology", "d1"), {{"result: MRI contrast", "d1", 2}}},
        {5, dated("2025-01-02", "result", "Cholesterol", "d2"), {}},
        {6, dated("2024-06-01", "event", "Knee mri", "d3"), {}},
    };
    return TimelineEntries::of(std::move(items), 9);
}

std::vector<std::size_t> shown(bool upcoming, std::string search, std::set<std::string> enabled = {}) {
    // An empty set stands for the initial choice here, so a test that wants nothing enabled has to
    // pass a name no category has, such as "none".
    if (enabled.empty()) enabled = enabledCategories(initial);
    return filteredEntries(sample(), {std::move(enabled), upcoming, std::move(search), "2026-11-20"});
}

TEST(Filtering, CategoryUpcomingAndText) {
    EXPECT_EQ(shown(false, ""), (std::vector<std::size_t>{0, 1, 2, 3, 4, 6}));  // labs are off
    // upcoming: today stays, a month that has begun is past, overdue check-ups stay
    EXPECT_EQ(shown(true, ""), (std::vector<std::size_t>{0, 1, 3}));
    // a title in another case, and an extra's label
    EXPECT_EQ(shown(false, "MRI"), (std::vector<std::size_t>{4, 6}));
    // The trailing space has to match too: "result: MRI contrast" contains "mri ", while "Knee
    // mri" ends right after the word and drops out.
    EXPECT_EQ(shown(false, "mri "), (std::vector<std::size_t>{4}));  // used as typed, not trimmed
    EXPECT_TRUE(shown(false, "nothing like it").empty());
    EXPECT_TRUE(shown(false, "", {"none"}).empty());
}

TEST(Filtering, YearGroupsNewestFirstOrSoonestFirst) {
    const auto entries = sample();
    const std::vector<std::size_t> all{0, 1, 2, 3, 4, 5, 6};
    // Groups hold indexes into the items, not copies. Newest first keeps the given order; soonest
    // first turns both levels round, so 2026 comes before 2027 and, inside 2026, the May entry 3
    // comes before the November entry 1.
    const auto newest = yearGroups(entries.items, all, false);
    EXPECT_EQ(newest, (std::vector<YearGroup>{{"2027", {0}}, {"2026", {1, 2, 3}}, {"2025", {4, 5}}, {"2024", {6}}}));
    const auto soonest = yearGroups(entries.items, {0, 1, 3}, true);
    EXPECT_EQ(soonest, (std::vector<YearGroup>{{"2026", {3, 1}}, {"2027", {0}}}));
}

TEST(FilterBar, CountsAndTexts) {
    // Categories without entries are present with 0, so at() works for messages. An entry counts
    // once under its own kind: the two follow-ups and the referral make 3 plans, and the "result"
    // extra on entry 4 doesn't raise labs above 1.
    const auto counts = categoryCounts(sample().items);
    EXPECT_EQ(counts.size(), 10U);
    EXPECT_EQ(counts.at("plans"), 3U);
    EXPECT_EQ(counts.at("labs"), 1U);
    EXPECT_EQ(counts.at("messages"), 0U);
    EXPECT_EQ(countText(7, 7), "7 of 7 entries");
    EXPECT_EQ(foldingToolTip(9, 7),
              "9 dated mentions in the documents were folded into 7 entries: everything a document says about one "
              "visit or study on one day is shown together.");
    EXPECT_EQ(chipAccessibleText(TimelineCategory::labs, 1), "Lab dates, 1 item");
    EXPECT_EQ(yearHeaderAccessibleText("2024", 1), "2024, 1 item");
    EXPECT_EQ(yearHeaderAccessibleText("2024", 2), "2024, 2 items");
}

TEST(FilterBar, EmptyStates) {
    // Having no entries at all takes precedence over the search: "x" is ignored here, while with
    // entries present it adds the hint about clearing the search.
    EXPECT_EQ(emptyTexts(true, "x"),
              (EmptyTexts{"No dated items yet", "Process documents to extract visit, lab and follow-up dates."}));
    EXPECT_EQ(emptyTexts(false, ""), (EmptyTexts{"Nothing matches these filters", "Turn on more kinds above."}));
    EXPECT_EQ(emptyTexts(false, "x").description, "Turn on more kinds above or clear the search.");
}

}  // namespace
}  // namespace zeltara::timeline::test
