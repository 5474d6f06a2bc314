#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "tests/app/DamagedWindow.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

// A way the library's database leaves its place while Zelt runs.
struct Away {
    const char* name;
    std::function<void(const fs::path& database)> away;
};

// Removed and moved; and, with `replaced`, replaced by a copy of itself (a new file in its place).
std::vector<Away> waysAway(bool replaced) {
    std::vector<Away> ways{
        {"removed", [](const fs::path& database) { fs::remove(database); }},
        {"moved", [](const fs::path& database) { fs::rename(database, database.parent_path() / "elsewhere.sqlite"); }},
    };
    if (replaced) {
        ways.push_back({"replaced by a copy", [](const fs::path& database) {
                            fs::copy_file(database, database.parent_path() / "copy.sqlite");
                            fs::rename(database.parent_path() / "copy.sqlite", database);
                        }});
    }
    return ways;
}

// A database file removed, moved away or replaced while Zelt runs is not told as "read-only" in
// the log: the note the user saves meanwhile (kept in its record) and a refresh lead to the error
// page with what happened, and its rebuild brings the library back with the note.
TEST(DamagedDatabaseWindow, ADatabaseMovedOrDeletedWhileZeltRunsShowsTheErrorPage) {
    for (const Away& c : waysAway(true)) {
        SCOPED_TRACE(c.name);
        DamagedWindow d(
            indexedLibrary,
            true, Arguments{{"document", "report.txt"}, {"documentTab", "details"}});
        ASSERT_EQ(d.model->loadError(), std::nullopt);
        // The Details tab's notes field and its Save button, known by their tooltips.
        const auto notesField = [&]() -> QPlainTextEdit* {
            for (QPlainTextEdit* field : d.window->findChildren<QPlainTextEdit*>())
                if (field->toolTip() == QStringLiteral("Your notes on this document")) return field;
            return nullptr;
        };
        ASSERT_TRUE(waitUntil([&] { return notesField() && notesField()->isVisible(); }));
        c.away(zelt::LibraryPaths(d.harness.root).databasePath());

        QPlainTextEdit* notes = notesField();
        QTest::mouseClick(notes->viewport(), Qt::LeftButton);
        QTest::keyClicks(notes, QStringLiteral("Taken after the fast"));
        QPushButton* save = nullptr;
        for (QPushButton* button : d.window->findChildren<QPushButton*>())
            if (button->toolTip() == QStringLiteral("Save your edits (Ctrl+S)") && button->isVisible()) save = button;
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::keyClick(d.window.get(), Qt::Key_R, Qt::ControlModifier);

        ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); })) << testing::PrintToString(d.model->log());
        EXPECT_EQ(d.model->loadError(), "The library's database was moved or deleted.");
        EXPECT_FALSE(d.window->screenHost().isVisible());
        EXPECT_FALSE(logHas(*d.model, "read-only")) << testing::PrintToString(d.model->log());

        d.rebuild();
        ASSERT_TRUE(waitUntil([&] { return d.reopened(); }))
            << d.model->loadError().value_or("no error") << "\n" << testing::PrintToString(d.model->log());
        EXPECT_TRUE(d.window->screenHost().isVisible());
        std::optional<std::string> noted;
        for (const std::string& id : d.model->library()->allRecordIDs()) {
            const std::optional<zelt::RecordFile> record = d.model->library()->loadRecord(id);
            if (record && record->path == "report.txt") noted = record->user.notes;
        }
        EXPECT_EQ(noted, "Taken after the fast");
        const std::optional<std::string> indexed = [&]() -> std::optional<std::string> {
            for (const zelt::Row& row : d.model->library()->db().query("SELECT notes FROM documents", {}))
                if (row.string("notes")) return row.string("notes");
            return std::nullopt;
        }();
        // A copy put in its place opens as it is: its index is the copy's, and the log file says
        // so once.
        if (std::string(c.name) != "replaced by a copy") {
            EXPECT_EQ(indexed, "Taken after the fast");
            continue;
        }
        ASSERT_TRUE(logFileHas(*d.model, "The library's database can be read again; nothing was set aside."));
        const std::string logged = zelt::readFile(d.model->logFile()).value_or("");
        std::size_t saidSo = 0;
        for (std::size_t at = logged.find("set aside"); at != std::string::npos; at = logged.find("set aside", at + 1))
            ++saidSo;
        EXPECT_EQ(saidSo, 1U) << logged;
    }
}

// A database moved or deleted under Zelt is not called damaged: the visit summary's sheet and the
// rebuild's confirmation say what happened, and the confirmation promises no damaged file kept
// where there is none, and says that one put back first is opened as it is.
TEST(DamagedDatabaseWindow, ADatabaseMovedOrDeletedIsNotCalledDamaged) {
    for (const Away& c : waysAway(false)) {
        SCOPED_TRACE(c.name);
        DamagedWindow d(
            indexedLibrary,
            true);
        ASSERT_EQ(d.model->loadError(), std::nullopt);
        c.away(zelt::LibraryPaths(d.harness.root).databasePath());
        // A new file gives the scan something to write.
        d.harness.put("new.txt", "a new file");
        QTest::keyClick(d.window.get(), Qt::Key_R, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); })) << testing::PrintToString(d.model->log());
        ASSERT_EQ(d.model->loadError(), "The library's database was moved or deleted.");

        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
        QTest::keyClick(d.window.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(waitUntil([&] { return d.window->sheets().sheet("visitSummary") != nullptr; }));
        QDialog* sheet = d.window->sheets().sheet("visitSummary");
        auto* why = sheet->findChild<EmptyStateView*>(QStringLiteral("summaryUnavailable"));
        ASSERT_NE(why, nullptr);
        ASSERT_TRUE(waitUntil([&] { return why->isVisible(); }));
        const std::string said = why->description().toStdString();
        EXPECT_NE(said.find("The library's database was moved or deleted."), std::string::npos) << said;
        EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        QTest::keyClick(sheet, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return d.window->sheets().sheet("visitSummary") == nullptr; }));

        d.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &d.action(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return d.confirmation() != nullptr; }));
        const std::string explained = d.confirmation()->informativeText().toStdString();
        for (const char* meant : {"it was moved or deleted", "put it back there as “health.sqlite” before you rebuild",
                                  "opens it as it is", "record files", "Apple Health data"})
            EXPECT_NE(explained.find(meant), std::string::npos) << meant << ": " << explained;
        EXPECT_EQ(explained.find("damaged"), std::string::npos) << explained;
        QTest::keyClick(d.confirmation(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return d.confirmation() == nullptr; }));
    }
}

}  // namespace
}  // namespace zeltara::test
