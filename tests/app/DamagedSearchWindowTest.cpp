#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Search/SearchScreen.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "tests/app/DamagedWindow.hpp"
#include "tests/support/DamagedPages.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

// Damage found while Zelt runs where only the search reads, the full-text index's data (SQLite
// says "vtable constructor failed" for it): Ctrl+8 and a query typed as the user types it lead
// to the error page with its rebuild, never to "No matches". After the rebuild the search
// screen searches the query again and lists what the new index finds.
TEST(DamagedSearchWindow, ASearchOfADamagedIndexLeadsToTheErrorPageAndTheRebuildSearchesAgain) {
    DamagedWindow d(
        [](Harness& harness) {
            harness.put("hemoglobin report.txt", "a report");
            harness.put("letter.txt", "a letter");
            harness.index();
        },
        true);
    ASSERT_EQ(d.model->loadError(), std::nullopt);
    const fs::path database = zelt::LibraryPaths(d.harness.root).databasePath();
    zelt::test::damagePages(database, zelt::test::pagesOf(database, "search_data"));

    QTest::keyClick(d.window.get(), Qt::Key_8, Qt::ControlModifier);
    auto* screen = d.window->findChild<SearchScreen*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->field()->lineEdit(); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hemoglobin"));
    ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); })) << testing::PrintToString(d.model->log());
    EXPECT_EQ(d.model->loadError(), "The library's database is damaged or not a database.");
    EXPECT_FALSE(d.window->screenHost().isVisible());

    d.rebuild();
    ASSERT_TRUE(waitUntil([&] { return d.reopened(); }))
        << d.model->loadError().value_or("no error") << "\n" << testing::PrintToString(d.model->log());
    EXPECT_TRUE(d.window->screenHost().isVisible());
    screen = d.window->findChild<SearchScreen*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !screen->isSearching() && screen->groups().size() == 1; }))
        << screen->query() << " " << screen->results().size();
    EXPECT_EQ(screen->query(), "hemoglobin");
}

}  // namespace
}  // namespace zeltara::test
