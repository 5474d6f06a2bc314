#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Backup/BackupView.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Shell/Sidebar.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"
#include "tests/app/BackupHeldAsItIs.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/Immutable.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

const std::string damagedBytes(8192, 'x');

// A library Zelt indexed, with the user's own title on one of its documents; then its database
// is overwritten with bytes that are no database.
void damagedLibrary(Harness& harness) {
    harness.put("report.txt", "a report");
    harness.put("letter.txt", "a letter");
    harness.index();
    {
        zelt::Library library(zelt::LibraryPaths(harness.root), false);
        for (const std::string& id : library.allRecordIDs()) {
            zelt::RecordFile record = *library.loadRecord(id);
            if (record.path != "report.txt") continue;
            record.user.title = "My own title";
            library.saveRecord(record);
        }
    }
    zelt::writeFileAtomically(zelt::LibraryPaths(harness.root).databasePath(), damagedBytes);
}

// The files of the data folder whose names begin with "health".
std::vector<std::string> databaseFiles(const Harness& harness) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(zelt::LibraryPaths(harness.root).dataDir()))
        if (entry.path().filename().string().starts_with("health")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct DamagedWindow {
    Harness harness;
    AppModel* model = nullptr;
    std::unique_ptr<MainWindow> window;

    // `opens`: the library opens (and is damaged only later), rather than failing to, with
    // `documents` documents, or with some where none is said.
    explicit DamagedWindow(const std::function<void(Harness&)>& library = damagedLibrary, bool opens = false,
                           Arguments arguments = {}, std::optional<std::size_t> documents = 2)
        : harness(std::move(arguments)) {
        library(harness);
        model = &harness.start();
        window = std::make_unique<MainWindow>(*model, *harness.defaults);
        window->resize(1366, 768);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (opens) {
            EXPECT_TRUE(waitUntil([&] {
                const std::size_t shown = model->documents().size();
                return !model->isOpening() && (documents ? shown == *documents : shown > 0) && !model->isScanning() &&
                       !model->isReloading();
            }));
        } else {
            EXPECT_TRUE(waitUntil([&] { return !model->isOpening() && model->loadError(); }));
        }
    }

    QPushButton& action() const { return *window->findChild<QPushButton*>(QStringLiteral("rebuildDamagedIndex")); }
    QLabel& failure() const { return *window->findChild<QLabel*>(QStringLiteral("setAsideFailure")); }
    // Until the library is open again on a database that lists both documents, and settled.
    bool reopened() const {
        return !model->isOpening() && !model->loadError() && model->documents().size() == 2 && !model->isScanning() &&
               !model->isReloading();
    }
    QMessageBox* confirmation() const {
        auto* box = window->findChild<QMessageBox*>(QStringLiteral("rebuildConfirmation"));
        return box && box->isVisible() ? box : nullptr;
    }
    // Presses the action with Return, where the window's focus is, and confirms.
    void rebuild() const {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(QApplication::focusWidget(), &action());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return confirmation() != nullptr; }));
        QMessageBox* box = confirmation();
        QPushButton* confirm = nullptr;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Rebuild the Index")) confirm = qobject_cast<QPushButton*>(button);
        ASSERT_NE(confirm, nullptr);
        QTest::mouseClick(confirm, Qt::LeftButton);
    }
};

// Settings → "Back Up Now…" → "Choose Location & Back Up…" without a password → `backup`, then
// waits for the result and what the backup lacks, which the pane then shows and which must be
// the damaged database's words. The pane; none (and a failure added) where a step fails.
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
    EXPECT_FALSE(pane.encrypt().isChecked());

    // The save panel runs a loop of its own once the button is clicked: the path is chosen there.
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<QFileDialog*>(top);
            if (!panel || !panel->isVisible()) continue;
            answer.stop();
            answered = true;
            panel->selectFile(QString::fromStdString(backup.string()));
            QMetaObject::invokeMethod(panel, "accept");
            return;
        }
    });
    answer.start(10);
    QTest::mouseClick(&pane.backUpButton(), Qt::LeftButton);
    answer.stop();
    if (!answered) {
        ADD_FAILURE() << "no save panel was shown";
        return nullptr;
    }

    auto* lacking = pane.findChild<QWidget*>(QStringLiteral("leftOut"));
    auto* result = pane.findChild<QWidget*>(QStringLiteral("result"));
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

// The error page's way forward, as the user takes it: the focus is on the action, the
// confirmation says what happens and what a rebuild cannot bring back; then the damaged file is
// kept and the screens show the documents of the record files again, with the user's title.
TEST(DamagedDatabaseWindow, TheErrorPageRebuildsTheIndexAndKeepsTheDamagedFile) {
    DamagedWindow d;
    ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
    EXPECT_EQ(QApplication::focusWidget(), &d.action());
    EXPECT_EQ(d.action().text(), QStringLiteral("Rebuild the Index…"));

    QTest::keyClick(&d.action(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return d.confirmation() != nullptr; }));
    // A title short enough for the title bar; the question is in the text.
    EXPECT_EQ(d.confirmation()->windowTitle(), QStringLiteral("Rebuild the Index"));
    EXPECT_EQ(d.confirmation()->text(), QStringLiteral("Rebuild the index from the record files?"));
    const QString explained = d.confirmation()->informativeText();
    for (const char* said : {"kept in the folder Zelt/Data", "nothing is deleted", "record files",
                             "Apple Health data (import the export again)",
                             "readings imported from measurement logs (import each log again)"})
        EXPECT_TRUE(explained.contains(QString::fromUtf8(said))) << said;
    // Cancelled, nothing happens.
    QTest::keyClick(d.confirmation(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return d.confirmation() == nullptr; }));
    EXPECT_EQ(databaseFiles(d.harness), std::vector<std::string>{"health.sqlite"});

    d.rebuild();
    ASSERT_TRUE(waitUntil([&] {
        return !d.model->isOpening() && !d.model->loadError() && d.model->documents().size() == 2 &&
               !d.model->isScanning() && !d.model->isReloading();
    })) << d.model->loadError().value_or("no error") << ", " << d.model->documents().size() << " documents, opening "
        << d.model->isOpening() << "\n" << testing::PrintToString(d.model->log());
    EXPECT_TRUE(d.window->screenHost().isVisible());
    EXPECT_FALSE(d.action().isVisible());
    std::vector<std::string> shown;
    for (const DocRow& row : d.model->documents()) shown.push_back(row.title + " " + std::string(toString(row.status)));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"My own title new", "letter.txt new"}));

    const std::vector<std::string> files = databaseFiles(d.harness);
    ASSERT_EQ(files.size(), 2U) << testing::PrintToString(files);
    const std::string kept = files[0];
    EXPECT_TRUE(kept.starts_with("health.damaged-") && kept.ends_with(".sqlite")) << kept;
    EXPECT_EQ(files[1], "health.sqlite");
    EXPECT_EQ(zelt::readFile(zelt::LibraryPaths(d.harness.root).dataDir() / kept), damagedBytes);
    EXPECT_TRUE(logHas(*d.model, "The damaged database is kept as Zelt/Data/" + kept + "."));
}

// Setting the file aside can fail: the page says why in words, keeps the file where it is and
// the action ready; once the cause has gone, the action works.
TEST(DamagedDatabaseWindow, AFailureToSetTheFileAsideIsToldOnThePage) {
    struct Case {
        const char* name;
        // Makes the set-aside fail; returns what ends the cause, or none where it cannot be made.
        std::function<std::function<void()>(const zelt::LibraryPaths&)> refuse;
        std::function<std::string(const zelt::LibraryPaths&)> words;
    };
    const std::vector<Case> cases{
        {"another Zelt run has the library open",
         [](const zelt::LibraryPaths& paths) -> std::function<void()> {
             auto otherRun = std::make_shared<std::optional<zelt::LibraryLock>>(zelt::LibraryLock::open(paths));
             (*otherRun)->share();
             return [otherRun] { otherRun->reset(); };
         },
         [](const zelt::LibraryPaths&) {
             return std::string("The damaged database stays where it is: another Zelt run has this library open. Try "
                                "again once it has ended.");
         }},
        // The folder on a line of its own, never broken after its first "/".
        {"a data folder that cannot be written",
         [](const zelt::LibraryPaths& paths) -> std::function<void()> {
             if (!zelt::test::setImmutable(paths.dataDir(), true)) return {};
             return [folder = paths.dataDir()] { zelt::test::setImmutable(folder, false); };
         },
         [](const zelt::LibraryPaths& paths) {
             return "The damaged database stays where it is: Zelt is not allowed to rename files in the folder\n" +
                    paths.dataDir().string() + ".";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::function<void()> endCause;
        DamagedWindow d([&](Harness& harness) {
            damagedLibrary(harness);
            endCause = c.refuse(zelt::LibraryPaths(harness.root));
        });
        if (!endCause) {
            std::cout << "skipped (" << c.name << "): cannot make a folder immutable here\n";
            continue;
        }
        // Also when an assertion ends the case early: the temporary folder must be removable.
        const std::shared_ptr<void> ended(nullptr, [&](void*) {
            if (endCause) std::exchange(endCause, nullptr)();
        });
        ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
        d.rebuild();
        ASSERT_TRUE(waitUntil([&] { return d.failure().isVisible(); }));
        EXPECT_EQ(d.failure().text().toStdString(), c.words(zelt::LibraryPaths(d.harness.root)));
        // Whole: as high as its lines at the width it has.
        EXPECT_TRUE(waitUntil([&] { return d.failure().height() >= d.failure().heightForWidth(d.failure().width()); }))
            << d.failure().width() << " × " << d.failure().height() << ", "
            << d.failure().heightForWidth(d.failure().width()) << " needed";
        EXPECT_EQ(databaseFiles(d.harness), std::vector<std::string>{"health.sqlite"});
        EXPECT_TRUE(d.action().isEnabled());
        // The focus the window gives back when it is active again, once the confirmation has gone.
        EXPECT_EQ(d.window->focusWidget(), &d.action());

        std::exchange(endCause, nullptr)();
        d.rebuild();
        ASSERT_TRUE(waitUntil([&] { return !d.model->isOpening() && d.model->documents().size() == 2; }));
        EXPECT_FALSE(d.failure().isVisible());
    }
}

// A failure that a new database would not get past is told without the action.
TEST(DamagedDatabaseWindow, OtherFailuresOfTheOpenOfferNoAction) {
    DamagedWindow d([](Harness& harness) {
        harness.put("a.txt", "alpha");
        // Something that is no file where the database belongs.
        fs::create_directories(zelt::LibraryPaths(harness.root).databasePath());
    });
    EXPECT_EQ(d.model->loadError(), "The library's database could not be opened.");
    EXPECT_FALSE(d.model->databaseDamaged());
    EXPECT_FALSE(d.action().isVisible());
}

// Doctor Visit Summary (Ctrl+Shift+D) beside the error page: the sheet says that the summary
// is built from the index and points to the rebuild, with Done to close it, rather than
// preparing for ever; once the index is rebuilt the summary is prepared.
TEST(DamagedDatabaseWindow, TheVisitSummarySaysItNeedsTheIndexAndPointsToTheRebuild) {
    DamagedWindow d;
    ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
    const auto openSummary = [&]() -> visitsummary::VisitSummarySheet* {
        d.window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
        QTest::keyClick(d.window.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        waitUntil([&] { return d.window->sheets().sheet("visitSummary") != nullptr; });
        return dynamic_cast<visitsummary::VisitSummarySheet*>(d.window->sheets().sheet("visitSummary"));
    };
    visitsummary::VisitSummarySheet* sheet = openSummary();
    ASSERT_NE(sheet, nullptr);
    auto* why = sheet->findChild<EmptyStateView*>(QStringLiteral("summaryUnavailable"));
    ASSERT_NE(why, nullptr);
    ASSERT_TRUE(waitUntil([&] { return why->isVisible(); }));
    EXPECT_EQ(why->title(), QStringLiteral("The Summary Needs the Library's Index"));
    for (const char* said : {"built from the library's index", "database is damaged", "“Rebuild the Index…”"})
        EXPECT_TRUE(why->description().contains(QString::fromUtf8(said))) << said << ": " << why->description().toStdString();
    QPushButton* done = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Done")) {
            done = button;
        } else if (button->isVisible()) {
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        }
    }
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->isEnabled());
    // The sheet's keyboard goes to Done: Return closes it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == done; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return d.window->sheets().sheet("visitSummary") == nullptr; }));
    EXPECT_FALSE(d.model->showVisitSummary());

    d.rebuild();
    ASSERT_TRUE(waitUntil([&] { return d.reopened(); })) << testing::PrintToString(d.model->log());
    sheet = openSummary();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->summary().has_value(); }));
    EXPECT_FALSE(sheet->findChild<EmptyStateView*>(QStringLiteral("summaryUnavailable"))->isVisible());
    sheet->reject();
}

// A database damaged while Zelt runs (overwritten in place, as "head -c … > health.sqlite"
// does) is not shown as an empty library: the first read or write that finds it so, a screen's
// load or the scan, shows the error page with its way forward, as an open does, and the rebuild
// then works, the library closed first letting go of the files.
TEST(DamagedDatabaseWindow, ADatabaseDamagedWhileZeltRunsShowsTheErrorPage) {
    struct Case {
        const char* name;
        Qt::Key key;  // with Ctrl
    };
    for (const Case c : {Case{"the scan, Ctrl+R", Qt::Key_R}, Case{"another screen, Ctrl+7 (Documents)", Qt::Key_7}}) {
        SCOPED_TRACE(c.name);
        DamagedWindow d(
            [](Harness& harness) {
                harness.put("report.txt", "a report");
                harness.put("letter.txt", "a letter");
                harness.put("Phone/export.zip", "PK");  // an Apple Health export to import
                harness.index();
            },
            true);
        ASSERT_EQ(d.model->loadError(), std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return d.window->sidebar().inboxBadge() == QStringLiteral("3"); }))
            << d.window->sidebar().inboxBadge().toStdString();
        const fs::path database = zelt::LibraryPaths(d.harness.root).databasePath();
        std::string noise(300000, '\0');
        std::mt19937 random(87);
        for (char& byte : noise) byte = static_cast<char>(random());
        std::ofstream(database, std::ios::binary | std::ios::trunc) << noise;

        QTest::keyClick(d.window.get(), c.key, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); })) << testing::PrintToString(d.model->log());
        EXPECT_EQ(d.model->loadError(), "The library's database is damaged or not a database.");
        EXPECT_FALSE(d.window->screenHost().isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &d.action());
        EXPECT_EQ(d.window->sidebar().inboxBadge(), QString()) << "no library open, nothing waits in it";

        d.rebuild();
        ASSERT_TRUE(waitUntil([&] { return d.reopened(); }))
            << d.model->loadError().value_or("no error") << "\n" << testing::PrintToString(d.model->log());
        EXPECT_TRUE(d.window->screenHost().isVisible());
        EXPECT_TRUE(waitUntil([&] { return d.window->sidebar().inboxBadge() == QStringLiteral("3"); }))
            << d.window->sidebar().inboxBadge().toStdString();
        const std::vector<std::string> files = databaseFiles(d.harness);
        ASSERT_EQ(files.size(), 2U) << testing::PrintToString(files);
        EXPECT_EQ(zelt::readFile(database.parent_path() / files[0]), noise);

        // What the failed read and the set-aside's check of the file found is told on screen in
        // words; SQLite's message and the statement are in the log file alone.
        EXPECT_TRUE(logHas(*d.model, "The damaged database is still damaged: The library's database is damaged or not "
                                     "a database."))
            << testing::PrintToString(d.model->log());
        for (const char* library : {"SQLite", "SELECT", "PRAGMA"})
            EXPECT_FALSE(logHas(*d.model, library)) << library << "\n" << testing::PrintToString(d.model->log());
        EXPECT_TRUE(logFileHas(*d.model, "The damaged database is still damaged: SQLite "));
    }
}

// Another Zelt run rebuilt the index (or the file was mended) between the page and the user's
// confirmation, and may have been killed in a write, leaving a journal that only a writing open
// plays back: the database that opens now, looked at as Zelt's open looks at it, is opened as it
// is, with what lives only in it, never set aside.
TEST(DamagedDatabaseWindow, ADatabaseMendedBeforeTheConfirmationIsOpenedAsItIs) {
    struct Case {
        const char* name;
        bool killedInAWrite;
    };
    for (const Case c : {Case{"mended", false}, Case{"mended, then its writer killed in a write", true}}) {
        SCOPED_TRACE(c.name);
        std::string sound;
        DamagedWindow d([&](Harness& harness) {
            harness.put("report.txt", "a report");
            harness.put("letter.txt", "a letter");
            harness.index();
            {
                // What only the database holds: a health type of an import.
                zelt::Library library(zelt::LibraryPaths(harness.root), false);
                library.db().run("INSERT INTO health_types(type, name) VALUES ('HKQuantityTypeIdentifierStepCount', "
                                 "'Steps')",
                                 {});
            }
            sound = *zelt::readFile(zelt::LibraryPaths(harness.root).databasePath());
            zelt::writeFileAtomically(zelt::LibraryPaths(harness.root).databasePath(), damagedBytes);
        });
        ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
        zelt::writeFileAtomically(zelt::LibraryPaths(d.harness.root).databasePath(), sound);
        if (c.killedInAWrite) zelt::test::leftByACrash(d.harness.root);

        d.rebuild();
        ASSERT_TRUE(waitUntil([&] { return d.reopened(); }))
            << d.model->loadError().value_or("no error") << "\n" << testing::PrintToString(d.model->log());
        EXPECT_EQ(databaseFiles(d.harness), std::vector<std::string>{"health.sqlite"});
        EXPECT_TRUE(logHas(*d.model, "The library's database can be read again; nothing was set aside."));
        EXPECT_EQ(d.model->library()->db().scalar("SELECT COUNT(*) FROM health_types", {}), 1);
    }
}

// A writer killed in a transaction left a journal whose body a failing disk then damaged: played
// back, it would damage the database deep in the file while its schema still reads. The open
// plays nothing back and deletes nothing: it shows the error page, and the page's rebuild keeps
// the database and its journal together, byte for byte, and opens the library made anew from
// the record files.
TEST(DamagedDatabaseWindow, AJournalThatWouldDamageTheDatabaseIsKeptWithItByTheRebuild) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    std::int64_t indexed = 0;
    std::map<std::string, std::string> before;
    DamagedWindow d([&](Harness& harness) {
        fs::copy(ZELT_SAMPLE_LIBRARY, harness.root, fs::copy_options::recursive);
        const zelt::LibraryPaths paths(harness.root);
        indexed = zelt::Database(paths.databasePath(), true).scalar("SELECT COUNT(*) FROM documents", {});
        zelt::test::leftByACrashWithADamagedJournal(harness.root);
        for (const char* suffix : {"", "-journal"})
            before[suffix] = zelt::test::fileDigest(paths.databasePath().string() + suffix);
    });
    const fs::path data = zelt::LibraryPaths(d.harness.root).dataDir();
    ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
    EXPECT_EQ(d.model->loadError(), "The library's database is damaged or not a database.");
    EXPECT_EQ(databaseFiles(d.harness), (std::vector<std::string>{"health.sqlite", "health.sqlite-journal"}));
    for (const auto& [suffix, digest] : before)
        EXPECT_EQ(zelt::test::fileDigest(data / ("health.sqlite" + suffix)), digest) << suffix;

    d.rebuild();
    ASSERT_TRUE(waitUntil([&] {
        return !d.model->isOpening() && !d.model->loadError() &&
               static_cast<std::int64_t>(d.model->documents().size()) == indexed && !d.model->isScanning() &&
               !d.model->isReloading();
    })) << d.model->loadError().value_or("no error") << ", " << d.model->documents().size() << " documents\n"
        << testing::PrintToString(d.model->log());
    const std::vector<std::string> files = databaseFiles(d.harness);
    ASSERT_EQ(files.size(), 3U) << testing::PrintToString(files);
    const std::string kept = files[0];
    EXPECT_TRUE(kept.starts_with("health.damaged-") && kept.ends_with(".sqlite")) << kept;
    EXPECT_EQ(files[1], kept + "-journal");
    EXPECT_EQ(files[2], "health.sqlite");
    for (const auto& [suffix, digest] : before) EXPECT_EQ(zelt::test::fileDigest(data / (kept + suffix)), digest) << suffix;
#endif
}

// A database file removed, moved away or replaced while Zelt runs is not told as "read-only" in
// the log: the note the user saves meanwhile (kept in its record) and a refresh lead to the error
// page with what happened, and its rebuild brings the library back with the note.
TEST(DamagedDatabaseWindow, ADatabaseMovedOrDeletedWhileZeltRunsShowsTheErrorPage) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& database)> away;
    };
    const std::vector<Case> cases{
        {"removed", [](const fs::path& database) { fs::remove(database); }},
        {"moved", [](const fs::path& database) { fs::rename(database, database.parent_path() / "elsewhere.sqlite"); }},
        {"replaced by a copy",
         [](const fs::path& database) {
             fs::copy_file(database, database.parent_path() / "copy.sqlite");
             fs::rename(database.parent_path() / "copy.sqlite", database);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedWindow d(
            [](Harness& harness) {
                harness.put("report.txt", "a report");
                harness.put("letter.txt", "a letter");
                harness.index();
            },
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

// The moment before a repair is when a backup of what is there matters most. On the error page,
// Settings → "Back Up Now…" → "Choose Location & Back Up…" → a path backs up the library whose
// database is no database: the window says it was made with the damaged database as it was, and
// the backup holds that file byte for byte, and its journal, which the open left where it was.
TEST(DamagedDatabaseWindow, ALibraryWhoseDatabaseIsDamagedIsBackedUpFromTheWindow) {
    const std::string journal = "its journal";
    DamagedWindow d([&](Harness& harness) {
        damagedLibrary(harness);
        zelt::writeFileAtomically(zelt::LibraryPaths(harness.root).databasePath().string() + "-journal", journal);
    });
    ASSERT_TRUE(d.model->databaseDamaged());
    const fs::path backup = d.harness.dir / "out" / "damaged.zeltbackup";
    fs::create_directories(backup.parent_path());

    backup::BackupPane* pane = backedUpFromTheWindow(d, backup);
    ASSERT_NE(pane, nullptr);
    // The history counts it as incomplete, as the window's "Last backup" says.
    auto* last = pane->findChild<QLabel*>(QStringLiteral("lastBackup"));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(waitUntil([&] { return last->text().endsWith(QStringLiteral(" · incomplete (damaged database)")); }))
        << last->text().toStdString();

    const auto [manifest, report] = zelt::Backup::verify(backup, std::nullopt, {});
    EXPECT_TRUE(report.failedFiles.empty());
    EXPECT_EQ(manifest.damagedDatabase, std::optional(true)) << "the restore pane says so";
    const auto held = zelt::Backup::withMounted(backup, std::nullopt, [](const fs::path& root) {
        return std::make_pair(zelt::readFile(root / "Medical/Zelt/Data/health.sqlite"),
                              zelt::readFile(root / "Medical/Zelt/Data/health.sqlite-journal"));
    });
    EXPECT_EQ(held.first, damagedBytes);
    EXPECT_EQ(held.second, journal);
}

// A database damaged in its middle, where the open does not look, as the sample library's can
// be: random bytes that make SQLite's copy fail with "database or disk is full" on a disk with
// room to spare. Zelt opens the library and shows its screens; a backup from the window is made
// of everything all the same, the database as it is, and says that the database is damaged,
// not that the disk is full.
TEST(DamagedDatabaseWindow, ADatabaseDamagedInItsMiddleIsBackedUpAsItIsFromTheWindow) {
    bool copied = false;
    bool damaged = false;
    DamagedWindow d(
        [&](Harness& harness) {
            copied = copyTheSampleLibrary(harness.root);
            damaged = copied && zelt::test::damagedInItsMiddle(harness.root).has_value();
        },
        true, {}, std::nullopt);
    if (!copied) GTEST_SKIP() << "built without the sample library";
    ASSERT_TRUE(damaged) << "no place in the sample library's database gives that damage";
    ASSERT_EQ(d.model->loadError(), std::nullopt);
    EXPECT_TRUE(d.window->screenHost().isVisible());
    const fs::path backup = d.harness.dir / "out" / "damaged.zeltbackup";
    fs::create_directories(backup.parent_path());

    ASSERT_NE(backedUpFromTheWindow(d, backup), nullptr);
    const auto [manifest, report] = zelt::Backup::verify(backup, std::nullopt, {});
    EXPECT_TRUE(report.failedFiles.empty());
    EXPECT_EQ(manifest.damagedDatabase, std::optional(true));
    EXPECT_EQ(notHeldAsTheyAre(backup, d.harness.root), std::vector<std::string>{});
}

// The keyboard stays with the error page whatever screen key the user presses: the screen chosen
// cannot show, and none hidden behind the page takes the focus (Ask gives its field the focus
// whenever it is chosen). What is typed then lands in no field, and Return still asks for the
// rebuild.
TEST(DamagedDatabaseWindow, ScreenKeysLeaveTheKeyboardWithTheErrorPage) {
    DamagedWindow d;
    ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
    // Ask first, then every other screen, each with Ctrl and its digit; twice, as the second
    // time each screen is there already (made on its first choice, as in a session that showed it).
    std::vector<Qt::Key> keys{Qt::Key_2, Qt::Key_1, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                              Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    keys.insert(keys.end(), keys.begin(), keys.end());
    for (const Qt::Key key : keys) {
        SCOPED_TRACE("Ctrl+" + QKeySequence(key).toString().toStdString());
        // Active again once the confirmation before has gone, as a window manager makes it.
        d.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &d.action(); }));
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), &d.action()) << QApplication::focusWidget()->metaObject()->className();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("knee"));
        for (QLineEdit* field : d.window->findChildren<QLineEdit*>())
            EXPECT_FALSE(field->text().contains(QStringLiteral("knee"))) << field->objectName().toStdString();
        for (QPlainTextEdit* field : d.window->findChildren<QPlainTextEdit*>())
            EXPECT_FALSE(field->toPlainText().contains(QStringLiteral("knee"))) << field->objectName().toStdString();
        for (QTextEdit* field : d.window->findChildren<QTextEdit*>())
            EXPECT_FALSE(field->toPlainText().contains(QStringLiteral("knee"))) << field->objectName().toStdString();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return d.confirmation() != nullptr; }));
        QTest::keyClick(d.confirmation(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return d.confirmation() == nullptr; }));
    }
    EXPECT_FALSE(d.window->screenHost().isVisible());
    EXPECT_EQ(databaseFiles(d.harness), std::vector<std::string>{"health.sqlite"});
}

// A database moved or deleted under Zelt is not called damaged: the visit summary's sheet and the
// rebuild's confirmation say what happened, and the confirmation promises no damaged file kept
// where there is none, and says that one put back first is opened as it is.
TEST(DamagedDatabaseWindow, ADatabaseMovedOrDeletedIsNotCalledDamaged) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& database)> away;
    };
    const std::vector<Case> cases{
        {"removed", [](const fs::path& database) { fs::remove(database); }},
        {"moved", [](const fs::path& database) { fs::rename(database, database.parent_path() / "elsewhere.sqlite"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedWindow d(
            [](Harness& harness) {
                harness.put("report.txt", "a report");
                harness.put("letter.txt", "a letter");
                harness.index();
            },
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
        EXPECT_NE(said.find("the library's database was moved or deleted"), std::string::npos) << said;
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
