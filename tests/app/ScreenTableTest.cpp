/*
 * Pins the table of screens against a second copy written out by hand, then the orders and periods
 * that the model is given. A screen that is added, moved or renamed therefore has to be changed
 * here as well. The first test compares row by row in table order and checks the lookup by item;
 * the second checks the navigation order, the build order and which screens have a period.
 */
#include <gtest/gtest.h>

#include <set>

#include "Zeltara/Shell/ScreenTable.hpp"

namespace {

using zeltara::SidebarItem;
using zeltara::SidebarSection;
using zeltara::ToolbarContent;

TEST(ScreenTable, OneRowPerScreenWithItsTitleIconAndPlace) {
    struct Expected {
        SidebarItem item;
        const char* title;
        const char* icon;
        SidebarSection section;
        ToolbarContent toolbar;
        // Null for a screen without a period. The key is spelled out because it need not follow
        // the item's name: activity uses "range.health" and clinical "range.meds".
        const char* periodKey;  // and its default
        const char* periodDefault;
        bool findField;
    };
    using enum SidebarItem;
    using enum SidebarSection;
    using enum ToolbarContent;
    // In navigation order: the menu's digits and the palette follow it.
    const Expected expected[]{
        {dashboard, "Dashboard", "square.grid.2x2", health, visitSummary, "range.dashboard", "5Y", false},
        {ask, "Ask", "bubble.left.and.text.bubble.right", health, conversationControls, nullptr, nullptr, false},
        {timeline, "Timeline", "calendar.day.timeline.left", health, nothing, nullptr, nullptr, true},
        {labs, "Labs & Vitals", "chart.xyaxis.line", health, periodPicker, "range.labs", "All", true},
        {activity, "Activity", "figure.walk", health, periodPicker, "range.health", "1Y", true},
        {clinical, "Conditions & Meds", "cross.case", health, nothing, "range.meds", "All", true},
        {documents, "Documents", "doc.text", records, nothing, nullptr, nullptr, true},
        {search, "Search", "magnifyingglass", records, nothing, nullptr, nullptr, true},
        {imaging, "Imaging", "rotate.3d", records, nothing, nullptr, nullptr, false},
        {processing, "Inbox & Processing", "tray.and.arrow.down", records, nothing, nullptr, nullptr, false},
    };
    const auto rows = zeltara::screenTable();
    // Must stop the test on a mismatch, since the loop runs to the table's size and would read
    // past the end of the expected rows if the table were longer.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const zeltara::ScreenRow& row = rows[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.title);
        EXPECT_EQ(row.item, want.item);
        // Compares addresses, not values: the lookup has to return the table's own row, so a copy,
        // or another row with the same item, fails.
        EXPECT_EQ(&zeltara::screenRow(want.item), &row);
        EXPECT_EQ(row.title, want.title);
        EXPECT_EQ(row.icon, want.icon);
        EXPECT_EQ(row.section, want.section);
        EXPECT_EQ(row.toolbar, want.toolbar);
        EXPECT_EQ(row.findField, want.findField);
        // Ends the test before the texts are compared, because a row with an unexpected period
        // would have only a null key to compare with. Timeline expects none, labs expects one.
        ASSERT_EQ(row.period.has_value(), want.periodKey != nullptr);
        if (row.period) {
            EXPECT_EQ(row.period->name, want.periodKey);
            EXPECT_EQ(row.period->fallback, want.periodDefault);
        }
        // A toolbar period picker needs a stored period to show.
        if (row.toolbar == periodPicker) {
            // The rule holds in one direction only: dashboard and clinical have a period without
            // showing the picker in the toolbar.
            EXPECT_TRUE(row.period);
        }
    }
}

TEST(ScreenTable, TheModelLearnsTheOrdersAndPeriods) {
    using enum SidebarItem;
    const zeltara::ScreenFacts facts = zeltara::screenFacts();
    EXPECT_EQ(facts.navigation, (std::vector<SidebarItem>{dashboard, ask, timeline, labs, activity, clinical, documents,
                                                          search, imaging, processing}));
    // The screens people open most are built first after the library opens.
    EXPECT_EQ(facts.prewarm, (std::vector<SidebarItem>{labs, activity, documents, timeline, clinical, search, ask,
                                                       imaging, processing, dashboard}));
    // Collected into a set because the order of the periods does not matter here; the result must
    // be the four screens whose rows above have a period key.
    std::set<SidebarItem> withPeriod;
    for (const auto& [screen, key] : facts.periods) withPeriod.insert(screen);
    EXPECT_EQ(withPeriod, (std::set<SidebarItem>{dashboard, labs, activity, clinical}));
}

}  // namespace
