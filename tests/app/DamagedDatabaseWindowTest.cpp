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
#include "tests/app/CommandsOnDamage.hpp"
#include "tests/app/DamagedWindow.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/Immutable.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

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

// A damaged database reached through a symbolic link: the rebuild sets the link aside, says
// where it leads, and leaves the file it leads to as it was; the library opens made anew.
TEST(DamagedDatabaseWindow, ADatabaseReachedThroughALinkIsSetAsideAsTheLinkAndWhatItLeadsToStays) {
    DamagedWindow d([](Harness& harness) {
        damagedLibrary(harness);
        zelt::test::reachedThroughALink(harness.root);
    });
    ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
    d.rebuild();
    ASSERT_TRUE(waitUntil([&] { return d.reopened(); }))
        << d.model->loadError().value_or("no error") << "\n" << testing::PrintToString(d.model->log());

    const fs::path data = zelt::LibraryPaths(d.harness.root).dataDir();
    const std::vector<std::string> files = databaseFiles(d.harness);
    ASSERT_EQ(files.size(), 2U) << testing::PrintToString(files);
    const std::string kept = files[0];
    EXPECT_TRUE(fs::is_symlink(data / kept)) << kept;
    EXPECT_FALSE(fs::is_symlink(data / "health.sqlite"));
    EXPECT_EQ(zelt::readFile(data / "kept.sqlite"), damagedBytes);
    EXPECT_TRUE(logHas(*d.model, "The damaged database is kept as Zelt/Data/" + kept +
                                     ", a link to Zelt/Data/kept.sqlite, which stays where it is."))
        << testing::PrintToString(d.model->log());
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
    visitsummary::VisitSummarySheet* sheet = d.openSummary();
    ASSERT_NE(sheet, nullptr);
    auto* why = sheet->findChild<EmptyStateView*>(QStringLiteral("summaryUnavailable"));
    ASSERT_NE(why, nullptr);
    ASSERT_TRUE(waitUntil([&] { return why->isVisible(); }));
    EXPECT_EQ(why->title(), QStringLiteral("The Summary Needs the Library's Index"));
    for (const char* said : {"built from the library's index", "database is damaged", "“Rebuild the Index…”"})
        EXPECT_TRUE(why->description().contains(QString::fromUtf8(said))) << said << ": " << why->description().toStdString();
    QPushButton* done = doneAlone(*sheet);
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
    sheet = d.openSummary();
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
    std::size_t indexed = 0;
    std::map<std::string, std::string> before;
    DamagedWindow d([&](Harness& harness) {
        fs::copy(ZELT_SAMPLE_LIBRARY, harness.root, fs::copy_options::recursive);
        const zelt::LibraryPaths paths(harness.root);
        indexed = static_cast<std::size_t>(
            zelt::Database(paths.databasePath(), true).scalar("SELECT COUNT(*) FROM documents", {}));
        zelt::test::leftByACrashWithADamagedJournal(harness.root);
        before = databaseWithItsCompanions(harness.root);
    });
    ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
    // The database alone is sound: the words name the journal.
    EXPECT_EQ(d.model->loadError(),
              "The journal beside the library's database is damaged; it was not played back, "
              "and both were left as they are.");
    EXPECT_EQ(databaseFiles(d.harness), (std::vector<std::string>{"health.sqlite", "health.sqlite-journal"}));
    EXPECT_EQ(databaseWithItsCompanions(d.harness.root), before);

    d.rebuild();
    const std::string kept = rebuiltKeeping(d, indexed, "-journal", before);
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(logHas(*d.model, "The damaged database is kept as Zelt/Data/" + kept +
                                     ", with its journal as Zelt/Data/" + kept + "-journal."))
        << testing::PrintToString(d.model->log());
#endif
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

}  // namespace
}  // namespace zeltara::test
