/*
 * Sets up libraries with sound or ruined databases, shows the main window on them, and steps
 * through the error page, the rebuild, the visit summary and the backup with key presses and
 * clicks. The window acts asynchronously, so the steps wait on what the model or the widgets show
 * before they go on. A test builds a DamagedWindow, presses its rebuild, waits until the library
 * is open and settled, and then compares the files in the data folder. Helpers that return a
 * pointer or a name give null or an empty name when a step they depend on fails.
 */
#include "tests/app/DamagedWindow.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Backup/BackupView.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/SavePanel.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

// A SQLite database begins with the text "SQLite format 3", so a file starting with x is refused
// at its header, before any page is read.
const std::string damagedBytes(8192, 'x');

void indexedLibrary(Harness& harness) {
    harness.put("report.txt", "a report");
    harness.put("letter.txt", "a letter");
    harness.index();
}

// The index comes first because it makes the records that the title is then written to. The title
// is saved through the library before the database is overwritten, so a test can look for it after
// a rebuild.
void damagedLibrary(Harness& harness) {
    indexedLibrary(harness);
    {
        // The inner scope closes this library before the database file is replaced below.
        zelt::Library library(zelt::LibraryPaths(harness.root), false);
        for (const std::string& id : library.allRecordIDs()) {
            zelt::RecordFile record = *library.loadRecord(id);
            // The ids are not known here, so the document is found by its path.
            if (record.path != "report.txt") continue;
            record.user.title = "My own title";
            library.saveRecord(record);
        }
    }
    zelt::writeFileAtomically(zelt::LibraryPaths(harness.root).databasePath(), damagedBytes);
}

std::vector<std::string> databaseFiles(const Harness& harness) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(zelt::LibraryPaths(harness.root).dataDir()))
        if (entry.path().filename().string().starts_with("health")) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, and rebuiltKeeping relies on the sorted one:
    // "health.damaged-" comes before "health.sqlite" because d sorts before s.
    std::sort(names.begin(), names.end());
    return names;
}

DamagedWindow::DamagedWindow(const std::function<void(Harness&)>& library, bool opens, Arguments arguments,
                             std::optional<std::size_t> documents)
    : harness(std::move(arguments)) {
    // The library's files must be in place before the harness starts the model on them.
    library(harness);
    model = &harness.start();
    window = std::make_unique<MainWindow>(*model, *harness.defaults);
    window->resize(1366, 768);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    if (opens) {
        EXPECT_TRUE(waitUntil([&] { return openAndSettled(documents); }));
    } else {
        // A library that is still opening may have no error yet, so both the end of the opening
        // and the error are awaited.
        EXPECT_TRUE(waitUntil([&] { return !model->isOpening() && model->loadError(); }));
    }
}

// The button must exist, shown or not, since the result is dereferenced; callers ask isVisible()
// to learn whether the error page offers it.
QPushButton& DamagedWindow::action() const {
    return *window->findChild<QPushButton*>(QStringLiteral("rebuildDamagedIndex"));
}

QLabel& DamagedWindow::failure() const { return *window->findChild<QLabel*>(QStringLiteral("setAsideFailure")); }

bool DamagedWindow::openAndSettled(std::optional<std::size_t> documents) const {
    const std::size_t shown = model->documents().size();
    // With 3 documents shown, a wanted count of 2 fails and no count passes. An empty library
    // never counts as settled when no count is given.
    return !model->isOpening() && !model->loadError() && (documents ? shown == *documents : shown > 0) &&
           !model->isScanning() && !model->isReloading();
}

QMessageBox* DamagedWindow::confirmation() const {
    auto* box = window->findChild<QMessageBox*>(QStringLiteral("rebuildConfirmation"));
    // findChild also finds hidden boxes, so only one on screen counts.
    return box && box->isVisible() ? box : nullptr;
}

void DamagedWindow::rebuild() const {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The focus must already be on the action; it is not set here, so this also checks that the
    // keyboard alone reaches it.
    ASSERT_EQ(QApplication::focusWidget(), &action());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return confirmation() != nullptr; }));
    QMessageBox* box = confirmation();
    QPushButton* confirm = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Rebuild the Index")) confirm = qobject_cast<QPushButton*>(button);
    ASSERT_NE(confirm, nullptr);
    // This returns without waiting for the rebuild, so callers wait for openAndSettled themselves.
    QTest::mouseClick(confirm, Qt::LeftButton);
}

visitsummary::VisitSummarySheet* DamagedWindow::openSummary() const {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    waitUntil([&] { return window->sheets().sheet("visitSummary") != nullptr; });
    // The wait's result is not needed: a sheet that never came is null, and the cast of null is
    // null.
    return dynamic_cast<visitsummary::VisitSummarySheet*>(window->sheets().sheet("visitSummary"));
}

QPushButton* doneAlone(const QDialog& sheet) {
    QPushButton* done = nullptr;
    for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Done")) {
            done = button;
        } else if (button->isVisible()) {
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        }
    }
    return done;
}

std::string rebuiltKeeping(const DamagedWindow& d, std::size_t documents, const std::string& suffix,
                           const std::map<std::string, std::string>& before) {
    if (!waitUntil([&] { return d.openAndSettled(documents); })) {
        ADD_FAILURE() << "not open again: " << d.model->loadError().value_or("no error") << ", "
                      << d.model->documents().size() << " documents\n"
                      << testing::PrintToString(d.model->log());
        return {};
    }
    const std::vector<std::string> files = databaseFiles(d.harness);
    // The count is checked first because the three names are read by position below.
    if (files.size() != 3U) {
        ADD_FAILURE() << "not three database files: " << testing::PrintToString(files);
        return {};
    }
    const std::string kept = files[0];
    EXPECT_TRUE(kept.starts_with("health.damaged-") && kept.ends_with(".sqlite")) << kept;
    // A name sorts before the same name with a suffix, so the order is "health.damaged-….sqlite",
    // then that name with "-wal", then "health.sqlite".
    EXPECT_EQ(files[1], kept + suffix);
    EXPECT_EQ(files[2], "health.sqlite");
    const fs::path data = zelt::LibraryPaths(d.harness.root).dataDir();
    // Each key is appended to the kept name, so "-wal" is looked up as
    // "health.damaged-….sqlite-wal". A differing digest adds a failure, but the name is still
    // returned.
    for (const auto& [keptSuffix, digest] : before)
        EXPECT_EQ(zelt::test::fileDigest(data / (kept + keptSuffix)), digest) << keptSuffix;
    return kept;
}

backup::BackupPane* backedUpFromTheWindow(DamagedWindow& d, const fs::path& backup) {
    QTest::keyClick(d.window.get(), Qt::Key_Comma, Qt::ControlModifier);
    if (!waitUntil([&] { return d.window->sheets().sheet("settings") != nullptr; })) {
        ADD_FAILURE() << "no settings window";
        return nullptr;
    }
    auto* backUpNow = d.window->sheets().sheet("settings")->findChild<QPushButton*>(QStringLiteral("backUpNow"));
    if (!backUpNow || !waitUntil([&] { return backUpNow->isVisible() && backUpNow->isEnabled(); })) {
        ADD_FAILURE() << "no Back Up Now… to click";
        return nullptr;
    }
    QTest::mouseClick(backUpNow, Qt::LeftButton);
    if (!waitUntil([&] { return d.window->sheets().sheet("backup") != nullptr; })) {
        ADD_FAILURE() << "no backup window";
        return nullptr;
    }
    auto* view = qobject_cast<backup::BackupView*>(d.window->sheets().sheet("backup"));
    if (!view) {
        ADD_FAILURE() << "the backup window is no BackupView";
        return nullptr;
    }
    backup::BackupPane& pane = view->backupPane();
    if (!waitUntil([&] { return pane.encrypt().isVisible(); })) {
        ADD_FAILURE() << "no password box";
        return nullptr;
    }
    // On its box, at the left: the title alone does not take the click everywhere.
    if (pane.encrypt().isChecked())
        QTest::mouseClick(&pane.encrypt(), Qt::LeftButton, {}, QPoint(8, pane.encrypt().height() / 2));
    // The box is clicked only if it was checked, since a click on a clear one would turn the
    // password on.
    EXPECT_FALSE(pane.encrypt().isChecked());

    if (!zelt::test::clickAndChooseInTheSavePanel(pane.backUpButton(), backup)) {
        ADD_FAILURE() << "no save panel was shown";
        return nullptr;
    }

    auto* lacking = pane.findChild<QWidget*>(QStringLiteral("leftOut"));
    auto* result = pane.findChild<QWidget*>(QStringLiteral("result"));
    // The wait ends on success or on an error, so a failed backup is reported without running out
    // the time limit; the second test of the error then tells the two apart.
    if (!waitUntil([&] { return (lacking->isVisible() && result->isVisible()) || d.model->backup().error(); }) ||
        d.model->backup().error()) {
        ADD_FAILURE() << "no backup: " << d.model->backup().error().value_or("") << "\n"
                      << testing::PrintToString(d.model->log());
        return nullptr;
    }
    EXPECT_EQ(lacking->accessibleName().toStdString(), std::string(zelt::Backup::damagedDatabaseNote));
    EXPECT_TRUE(result->accessibleName().startsWith(QStringLiteral("Backed up ")) &&
                result->accessibleName().contains(QStringLiteral("with the damaged database as it was")))
        << result->accessibleName().toStdString();
    return &pane;
}

}  // namespace zeltara::test
