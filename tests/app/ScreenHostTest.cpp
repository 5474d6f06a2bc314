/*
 * Drives the screen host and the command palette by assigning fields of an AppModel, then reads
 * the result from the widgets, the palette and the model. The host tests share a fixture whose
 * factory counts builds per screen. Most effects are checked right after the assignment, with no
 * event loop run in between; only the hiding of background screens is waited for, as it comes from
 * a timer.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>

#include <map>

#include "Zeltara/Shell/CommandPalette.hpp"
#include "Zeltara/Shell/PlaceholderScreen.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "tests/app/ShellHarness.hpp"
#include "tests/support/WaitUntil.hpp"

namespace {

using zeltara::SidebarItem;

// The order of the members matters: the host is built from the harness's model and its factory
// writes to the counts, so both must exist before it and outlive it.
struct CountingHost {
    zeltara::test::ShellHarness harness;
    std::map<SidebarItem, int> builds;
    zeltara::ScreenHost host{*harness.model, [this](SidebarItem screen, zeltara::AppModel&) -> QWidget* {
                                 ++builds[screen];
                                 auto* view = new QWidget;
                                 new QLineEdit(view);
                                 return view;
                             }};

    // A child counts as visible only while its ancestors are shown, so the isVisible() checks need
    // the host itself on screen.
    CountingHost() {
        host.resize(1100, 700);
        host.show();
    }
};

TEST(ScreenHost, BuildsEachScreenOnceAndKeepsIt) {
    CountingHost fixture;
    zeltara::AppModel& model = *fixture.harness.model;
    // With nothing selected the host falls back to the dashboard. That first build is counted, so
    // choosing the dashboard explicitly further down must leave its count at 1.
    model.selection = std::nullopt;
    EXPECT_EQ(fixture.host.shown(), SidebarItem::dashboard);
    QWidget* dashboard = fixture.host.screenView(SidebarItem::dashboard);
    ASSERT_NE(dashboard, nullptr);

    model.selection = SidebarItem::labs;
    QWidget* labs = fixture.host.screenView(SidebarItem::labs);
    ASSERT_NE(labs, nullptr);
    EXPECT_TRUE(labs->isVisible());
    EXPECT_TRUE(dashboard->isHidden());
    // The text stands for what a user has typed: a rebuilt view would start with an empty field,
    // so finding it again proves that the widget was kept.
    labs->findChild<QLineEdit*>()->setText("kept");

    model.selection = SidebarItem::dashboard;
    model.selection = SidebarItem::labs;
    EXPECT_EQ(fixture.host.screenView(SidebarItem::labs), labs);
    EXPECT_EQ(labs->findChild<QLineEdit*>()->text(), QStringLiteral("kept"));
    EXPECT_EQ(fixture.builds[SidebarItem::labs], 1);
    EXPECT_EQ(fixture.builds[SidebarItem::dashboard], 1);
    // A widget nested in a screen's view resolves to that screen, while the host, which lies
    // outside them all, resolves to none.
    EXPECT_EQ(zeltara::ScreenHost::screenOf(labs->findChild<QLineEdit*>()), SidebarItem::labs);
    EXPECT_EQ(zeltara::ScreenHost::screenOf(&fixture.host), std::nullopt);
}

TEST(ScreenHost, BackgroundScreensAreBuiltThenHidden) {
    CountingHost fixture;
    zeltara::AppModel& model = *fixture.harness.model;
    model.selection = SidebarItem::dashboard;
    // Both views must exist as soon as modify returns, although neither screen is selected.
    model.mounted.modify([](std::set<SidebarItem>& set) { set.insert({SidebarItem::search, SidebarItem::imaging}); });
    QWidget* search = fixture.host.screenView(SidebarItem::search);
    QWidget* imaging = fixture.host.screenView(SidebarItem::imaging);
    ASSERT_TRUE(search && imaging);
    EXPECT_FALSE(search->isHidden());  // one layout pass first
    model.selection = SidebarItem::imaging;  // chosen before its background step
    // Started after the host's background steps, so it fires after them.
    bool stepped = false;
    QTimer::singleShot(zeltara::ScreenHost::backgroundStepMs, [&stepped] { stepped = true; });
    ASSERT_TRUE(zelt::test::waitUntil([&stepped] { return stepped; }));
    // The background step hides search, which nobody chose, but must leave imaging alone because
    // it has become the current screen meanwhile.
    EXPECT_TRUE(search->isHidden());
    EXPECT_TRUE(imaging->isVisible());
    EXPECT_EQ(fixture.builds[SidebarItem::search], 1);
    EXPECT_EQ(fixture.builds[SidebarItem::imaging], 1);

    // Leaving the mounted set changes nothing.
    model.mounted = std::set<SidebarItem>{};
    EXPECT_EQ(fixture.host.screenView(SidebarItem::search), search);
    EXPECT_TRUE(imaging->isVisible());
}

TEST(ScreenHost, TheDefaultTableHasAViewForEveryScreen) {
    zeltara::test::ShellHarness harness;
    for (const SidebarItem screen : zeltara::allSidebarItems) {
        // The view is owned inside the loop, so it is destroyed before the next one is built and
        // before the harness whose model it was given.
        std::unique_ptr<QWidget> view(zeltara::buildScreen(screen, *harness.model));
        EXPECT_NE(view, nullptr);
    }
}

TEST(CommandPalette, HighlightFollowsAShrinkingList) {
    zeltara::test::ShellHarness harness;
    zeltara::AppModel& model = *harness.model;
    model.availableSheets = std::set<std::string>{"visitSummary", "mailImport"};
    std::vector<zeltara::DocRow> documents;
    for (int i = 0; i < 60; ++i) {
        zeltara::DocRow doc;
        doc.id = "d" + std::to_string(i);
        doc.title = "Report " + std::to_string(i);
        doc.filename = "r.pdf";
        doc.status = zelt::IndexStatus::processed;
        documents.push_back(doc);
    }
    model.documents = documents;
    zeltara::CommandPalette palette(model);
    palette.setQuery(QStringLiteral("report"));
    // 10 documents and the search entry.
    ASSERT_EQ(palette.items().size(), 11u);
    // Twenty steps are more than the list has: the highlight stops at index 10, the last of 11
    // rows, and does not wrap to the top.
    for (int i = 0; i < 20; ++i) palette.moveDown();
    EXPECT_EQ(palette.highlighted(), 10u);

    documents.resize(2);
    model.documents = documents;
    // Two documents and the search entry remain, so a highlight at 10 has to be pulled back to 2,
    // the new last row, without a new query or a key press.
    ASSERT_EQ(palette.items().size(), 3u);
    EXPECT_EQ(palette.highlighted(), 2u);
    palette.moveUp();
    EXPECT_EQ(palette.highlighted(), 1u);

    // Never past the drawn rows.
    palette.setQuery(QString());
    for (int i = 0; i < 50; ++i) palette.moveDown();
    // Index 14 is the fifteenth row, where the highlight stays however many of the 50 steps are
    // left.
    EXPECT_EQ(palette.highlighted(), 14u);
}

TEST(CommandPalette, ReturnClosesThenRuns) {
    zeltara::test::ShellHarness harness;
    zeltara::AppModel& model = *harness.model;
    // Set first, so that finding it false afterwards shows that running the entry closed the
    // palette.
    model.showPalette = true;
    zeltara::CommandPalette palette(model);
    palette.setQuery(QStringLiteral("labs vit"));
    palette.runHighlighted();
    EXPECT_FALSE(model.showPalette());
    EXPECT_EQ(model.selection(), SidebarItem::labs);

    model.showPalette = true;
    // No screen answers to this text, so the highlighted entry is the search: the query is handed
    // to the model as typed and the search screen replaces labs.
    palette.setQuery(QStringLiteral("zzqq"));
    palette.runHighlighted();
    EXPECT_EQ(model.searchRequest(), "zzqq");
    EXPECT_EQ(model.selection(), SidebarItem::search);
}

}  // namespace
