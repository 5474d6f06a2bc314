#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Search/SearchScreen.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "tests/app/DamagedWindow.hpp"
#include "tests/support/DamagedPages.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

// Two documents, one of them about hemoglobin.
void twoDocumentLibrary(Harness& harness) {
    harness.put("hemoglobin report.txt", "a report");
    harness.put("letter.txt", "a letter");
    harness.index();
}

// The sample library, whose search index fills many leaves of its table.
void searchedSampleLibrary(Harness& harness) {
#ifdef ZELT_SAMPLE_LIBRARY
    fs::copy(ZELT_SAMPLE_LIBRARY, harness.root, fs::copy_options::recursive);
#else
    (void)harness;
#endif
}

std::int64_t samplesOf(const Harness& harness) {
    return zelt::Database(zelt::LibraryPaths(harness.root).databasePath(), true)
        .scalar("SELECT COUNT(*) FROM health_samples", {});
}

// What SQLite's own checks say of the library's database (zelt::test::sqliteChecksOf).
std::vector<std::string> sqliteChecksOf(const Harness& harness) {
    return zelt::test::sqliteChecksOf(zelt::LibraryPaths(harness.root).databasePath(), harness.dir / "checked.sqlite");
}

const std::vector<std::string> sqliteSaysSound{"ok", "ok"};

// Ctrl+8, the query typed as the user types it.
SearchScreen* searchedFor(const DamagedWindow& d, const QString& query) {
    d.window->activateWindow();
    if (!QTest::qWaitForWindowActive(d.window.get())) ADD_FAILURE() << "the window is not active";
    QTest::keyClick(d.window.get(), Qt::Key_8, Qt::ControlModifier);
    auto* screen = d.window->findChild<SearchScreen*>();
    if (!screen || !waitUntil([&] { return QApplication::focusWidget() == screen->field()->lineEdit(); })) {
        ADD_FAILURE() << "no search field with the focus";
        return nullptr;
    }
    QTest::keyClicks(QApplication::focusWidget(), query);
    return screen;
}

// What Ask's search tool finds for "hemoglobin", every hit: one line each, in plain text order
// (hits of equal rank come in the order of the index's rows, which a rebuild renumbers).
std::vector<std::string> askedFor(const DamagedWindow& d) {
    if (!d.model->library()) return {"no library open"};
    std::istringstream found(zelt::ChatTools(*d.model->library()).search("hemoglobin", 1000));
    std::vector<std::string> hits;
    for (std::string line; std::getline(found, line);) hits.push_back(line);
    std::sort(hits.begin(), hits.end());
    return hits;
}

// The search screen lists what it finds for "hemoglobin", and Ask's search tool finds `asked`.
void hitsFound(const DamagedWindow& d, SearchScreen& screen, const std::vector<std::string>& asked) {
    EXPECT_TRUE(waitUntil([&] { return !screen.isSearching() && !screen.groups().empty(); }))
        << screen.query() << " " << screen.results().size();
    EXPECT_EQ(screen.query(), "hemoglobin");
    EXPECT_EQ(askedFor(d), asked);
}

struct DamagedSearchPlacement {
    const char* name;
    std::function<void(Harness&)> library;
    std::function<void(const fs::path& database)> damage;
    // SQLite's own check of every page passes over it and only FTS5's finds it: the index is
    // made anew in place and the rest of the database stays. Otherwise the database is set
    // aside and made anew from the record files.
    bool inTheIndexAlone;
};

const std::vector<DamagedSearchPlacement> damagedSearchPlacements{
    {"every page of the index's data", twoDocumentLibrary,
     [](const fs::path& database) { zelt::test::damagePages(database, zelt::test::pagesOf(database, "search_data")); },
     false},
    {"the end of a leaf of the index's data", searchedSampleLibrary, zelt::test::damageInsideTheSearchIndex, true},
};

// Damage found while Zelt runs where only the search reads, the full-text index's data: Ctrl+8
// and a query typed as the user types it lead to the error page with its rebuild, never to "No
// matches". After the rebuild (Return on the page, confirmed) the search screen searches the
// query again and lists what the index finds, as Ask's search tool does. Damage inside the
// index's rows alone, which SQLite's integrity check does not read, is mended in place: the
// Apple Health samples stay, and the hits are those of the library before the damage.
TEST(DamagedSearchWindow, ASearchOfADamagedIndexLeadsToTheErrorPageAndTheRebuildSearchesAgain) {
    for (const DamagedSearchPlacement& placement : damagedSearchPlacements) {
        SCOPED_TRACE(placement.name);
#ifndef ZELT_SAMPLE_LIBRARY
        if (placement.inTheIndexAlone) continue;
#endif
        DamagedWindow d(placement.library, true, {}, std::nullopt);
        ASSERT_EQ(d.model->loadError(), std::nullopt);
        const fs::path database = zelt::LibraryPaths(d.harness.root).databasePath();
        const std::int64_t samples = samplesOf(d.harness);
        const std::vector<std::string> asked = askedFor(d);
        ASSERT_TRUE(!asked.empty() && asked.back().starts_with("doc_id=")) << testing::PrintToString(asked);
        placement.damage(database);
        if (placement.inTheIndexAlone) {
            const std::vector<std::string> checks = sqliteChecksOf(d.harness);
            ASSERT_EQ(checks.size(), 2U);
            ASSERT_EQ(checks[0], "ok");
            ASSERT_NE(checks[1], "ok");
        }

        SearchScreen* screen = searchedFor(d, QStringLiteral("hemoglobin"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); })) << testing::PrintToString(d.model->log());
        EXPECT_EQ(d.model->loadError(), "The library's database is damaged or not a database.");
        EXPECT_FALSE(d.window->screenHost().isVisible());

        d.rebuild();
        ASSERT_TRUE(waitUntil([&] { return d.openAndSettled(std::nullopt); }))
            << d.model->loadError().value_or("no error") << "\n"
            << testing::PrintToString(d.model->log());
        EXPECT_TRUE(d.window->screenHost().isVisible());
        screen = d.window->findChild<SearchScreen*>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(sqliteChecksOf(d.harness), sqliteSaysSound);
        if (placement.inTheIndexAlone) {
            hitsFound(d, *screen, asked);
            EXPECT_EQ(samplesOf(d.harness), samples);
            EXPECT_EQ(databaseFiles(d.harness), std::vector<std::string>{"health.sqlite"});
        } else {
            hitsFound(d, *screen, asked);
            EXPECT_EQ(databaseFiles(d.harness).size(), 2U) << "the damaged database kept beside the new one";
        }
    }
}

// Settings → "Rebuild index from sidecars" on a library whose search index is damaged inside its
// rows empties the index without reading it, and makes it anew: the search finds what it found
// before the damage, and the Apple Health samples stay.
TEST(DamagedSearchWindow, SettingsRebuildMakesADamagedSearchIndexAnew) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    DamagedWindow d(searchedSampleLibrary, true, {}, std::nullopt);
    ASSERT_EQ(d.model->loadError(), std::nullopt);
    const std::int64_t samples = samplesOf(d.harness);
    const std::vector<std::string> asked = askedFor(d);
    zelt::test::damageInsideTheSearchIndex(zelt::LibraryPaths(d.harness.root).databasePath());
    ASSERT_NE(sqliteChecksOf(d.harness), sqliteSaysSound);

    QTest::keyClick(d.window.get(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return d.window->sheets().sheet("settings") != nullptr; }));
    QDialog* settings = d.window->sheets().sheet("settings");
    auto* rebuild = settings->findChild<QPushButton*>(QStringLiteral("rebuildIndex"));
    auto* status = settings->findChild<QLabel*>(QStringLiteral("rebuildStatus"));
    ASSERT_NE(rebuild, nullptr);
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rebuild->isVisible() && rebuild->isEnabled(); }));
    QTest::mouseClick(rebuild, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return status->text().startsWith(QStringLiteral("Index rebuilt")) ||
               status->text().startsWith(QStringLiteral("Rebuild failed"));
    }));
    EXPECT_EQ(status->text().toStdString(), "Index rebuilt.") << testing::PrintToString(d.model->log());
    ASSERT_TRUE(waitUntil([&] { return d.openAndSettled(std::nullopt); })) << d.model->loadError().value_or("no error");
    settings->reject();

    EXPECT_EQ(sqliteChecksOf(d.harness), sqliteSaysSound);
    EXPECT_EQ(samplesOf(d.harness), samples);
    SearchScreen* screen = searchedFor(d, QStringLiteral("hemoglobin"));
    ASSERT_NE(screen, nullptr);
    hitsFound(d, *screen, asked);
    EXPECT_EQ(d.model->loadError(), std::nullopt);
#endif
}

}  // namespace
}  // namespace zeltara::test
