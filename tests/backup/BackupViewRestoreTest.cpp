#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Backup/RestorePane.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "tests/backup/BackupViewHarness.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using backup::BackupView;

TEST(BackupView, AnyOtherTabShowsTheRestorePane) {
    ViewHarness h;
    BackupView& view = h.present("something else");
    EXPECT_FALSE(view.backupPane().isVisibleTo(&view));
    EXPECT_TRUE(view.restorePane().isVisibleTo(&view));
}

TEST(BackupView, OnlyTheLastChosenBackupIsOpened) {
    ViewHarness h;
    const fs::path locked = h.backUp("locked.zeltbackup", std::string("correct horse"));
    const fs::path plain = h.backUp("plain.zeltbackup");
    backup::RestorePane& pane = h.present("restore").restorePane();
    h.fake.backups = {locked, plain};
    pane.chooseBackup();
    pane.chooseBackup();  // before the first file's check has answered
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreManifest().has_value(); }));
    h.waitIdle();
    EXPECT_EQ(h.controller().restoreFile(), plain);
    EXPECT_FALSE(pane.needsPassword());
    EXPECT_FALSE(pane.password().isVisibleTo(h.view.get()));

    // Choosing another file drops the summary and the report at once; the error stays.
    h.controller().error = std::string("an old failure");
    h.fake.backups = {locked};
    pane.chooseBackup();
    EXPECT_EQ(h.controller().restoreManifest(), std::nullopt);
    EXPECT_EQ(h.controller().restoreFile(), std::nullopt);
    EXPECT_EQ(h.controller().error(), "an old failure");
    ASSERT_TRUE(waitUntil([&] { return pane.needsPassword(); }));
    EXPECT_TRUE(pane.password().isVisibleTo(h.view.get()));
    EXPECT_FALSE(pane.openButton().isEnabled()) << "no password typed";
}

// As the user does it: "Choose Backup…", an encrypted backup, then the password typed at once
// and Return. The keys go to the password field, which opens the backup.
TEST(BackupView, TheChosenEncryptedBackupsPasswordIsTypedIntoItsField) {
    ViewHarness h;
    const fs::path locked = h.backUp("locked.zeltbackup", std::string("correct horse"));
    BackupView& view = h.present("restore");
    backup::RestorePane& pane = view.restorePane();
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    h.fake.backups = {locked};
    QTest::mouseClick(&pane.chooseButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return pane.needsPassword() && pane.password().isVisible(); }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("correct horse"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pane.password().text(), QStringLiteral("correct horse"));
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreManifest().has_value(); }))
        << h.controller().error().value_or("no error");
    h.waitIdle();
    EXPECT_EQ(h.controller().restoreFile(), locked);
}

TEST(BackupView, AReopenedWindowStillPassesTheEncryptedBackupsPassword) {
    ViewHarness h;
    const fs::path locked = h.backUp("locked.zeltbackup", std::string("correct horse"));
    {
        backup::RestorePane& pane = h.present("restore").restorePane();
        h.fake.backups = {locked};
        pane.chooseBackup();
        ASSERT_TRUE(waitUntil([&] { return pane.needsPassword(); }));
        pane.password().setText(QStringLiteral("correct horse"));
        emit pane.password().returnPressed();
        h.waitIdle();
        ASSERT_TRUE(h.controller().restoreManifest()) << h.controller().error().value_or("");
        EXPECT_FALSE(pane.openButton().isVisibleTo(h.view.get()));
        EXPECT_TRUE(pane.password().isVisibleTo(h.view.get())) << "verify and restore use it";
    }
    h.view.reset();

    backup::RestorePane& pane = h.present("restore").restorePane();
    EXPECT_EQ(pane.pendingFile(), std::nullopt);
    EXPECT_TRUE(pane.needsPassword()) << "known from the opened backup";
    EXPECT_TRUE(pane.password().isVisibleTo(h.view.get()));
    EXPECT_FALSE(pane.verifyButton().isEnabled()) << "never verified without its password";
    EXPECT_FALSE(pane.restoreButton().isEnabled());
    pane.password().setText(QStringLiteral("correct horse"));
    ASSERT_TRUE(pane.verifyButton().isEnabled());
    pane.verifyButton().click();
    h.waitIdle();
    EXPECT_EQ(h.controller().error(), std::nullopt);
    ASSERT_TRUE(h.controller().restoreReport());
    EXPECT_TRUE(h.controller().restoreReport()->starts_with("All "));
    // Shown beside the pane's tick: one tick, not two.
    auto* report = pane.findChild<QWidget*>(QStringLiteral("report"));
    ASSERT_TRUE(report && report->isVisibleTo(h.view.get()));
    EXPECT_FALSE(report->accessibleName().contains(QStringLiteral("✓"))) << report->accessibleName().toStdString();

    // Into a new folder, which is then shown in the file manager.
    h.fake.folder = h.dir / "Restored";
    pane.newFolderChoice().setChecked(true);
    EXPECT_EQ(pane.restoreButton().text(), QStringLiteral("Choose Folder && Restore…"));
    pane.restoreButton().click();
    h.waitIdle();
    EXPECT_EQ(h.controller().error(), std::nullopt);
    EXPECT_TRUE(fs::exists(h.dir / "Restored/Notes/knee.txt"));
    EXPECT_EQ(h.fake.revealed, std::vector<fs::path>{h.dir / "Restored"});
}

// The opened backup lists what it holds: imaging and the health export allowed by its options
// are not named when the folder had none of them.
TEST(BackupView, TheRestorePaneListsWhatTheBackupHolds) {
    ViewHarness h;
    const fs::path bare = h.backUp("bare.zeltbackup");  // both allowed, neither in the folder
    h.put("Phone/export.zip", "PK");
    const fs::path withExport = h.backUp("export.zeltbackup");
    backup::RestorePane& pane = h.present("restore").restorePane();
    auto* contents = h.view->findChild<QLabel*>(QStringLiteral("backupContents"));
    ASSERT_NE(contents, nullptr);
    for (const auto& [file, said] : {std::pair{bare, "not encrypted"}, std::pair{withExport, "Apple Health export · not encrypted"}}) {
        h.fake.backups = {file};
        pane.chooseBackup();
        ASSERT_TRUE(waitUntil([&] { return h.controller().restoreFile() == file && h.controller().restoreManifest(); }));
        h.waitIdle();
        EXPECT_EQ(contents->text().toStdString(), said) << file.filename();
        EXPECT_TRUE(contents->isVisibleTo(h.view.get()));
    }
}

// A folder restored on a system where nothing shows folders (no file manager to ask, nothing
// that opens folders) is a restore that worked: a plain message, not an alert of a failure,
// says so and where, what it could not place when there is any (as the pane does), and that
// nothing can show the folder.
TEST(BackupView, ARestoreNoFileManagerCanShowEndsInAPlainMessageOfWhatWasDone) {
    struct Case {
        const char* name;
        bool earlierVersion;  // made by an earlier Zelt that lost a name that is no UTF-8
        std::string notRestored;
    };
    const std::vector<Case> cases{
        {"everything restored", false, ""},
        {"one file not restored", true,
         "Not restored, as Zelt could not place it:\nLetters/n\uFFFDv.txt: its name holds bytes that are no UTF-8, "
         "which the earlier version of Zelt that made this backup did not keep in its list of files\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHarness h;
        h.put("Letters/n\xe9v.txt", "x\n");
        fs::path file = h.backUp("plain.zeltbackup");
        if (c.earlierVersion) {
            const fs::path earlier = h.outside("earlier.zeltbackup");
            zelt::test::asEarlierVersionWroteIt(file, earlier);
            file = earlier;
        }
        h.fake.backups = {file};
        h.fake.folder = h.dir / "New computer" / "Medical";
        backup::BackupPanels panels = h.fake.panels();
        panels.reveal = [](const fs::path& folder, std::function<void()> notShown) {
            workspace::reveal(folder, std::move(notShown));
        };
        h.view = std::make_unique<BackupView>(*h.model, "restore", &h.window, panels);
        h.view->show();
        backup::RestorePane& pane = h.view->restorePane();
        pane.chooseBackup();
        ASSERT_TRUE(waitUntil([&] { return h.controller().restoreManifest().has_value(); }));
        h.waitIdle();

        zelt::test::ScopedEnvironment environment;
        environment.unset("DBUS_SESSION_BUS_ADDRESS");
        std::vector<std::string> alerted;
        workspace::setRefusalHandler([&](const std::string& message) { alerted.push_back(message); });
        pane.newFolderChoice().setChecked(true);
        QTest::mouseClick(&pane.restoreButton(), Qt::LeftButton);
        const auto message = [&] { return h.view->findChild<QMessageBox*>(QStringLiteral("restoredNotShown")); };
        const bool told = waitUntil([&] { return message() && message()->isVisible(); });
        workspace::setRefusalHandler({});
        ASSERT_TRUE(told) << testing::PrintToString(alerted);
        EXPECT_TRUE(alerted.empty()) << testing::PrintToString(alerted);
        EXPECT_TRUE(fs::exists(h.dir / "New computer/Medical/Notes/knee.txt"));
        const std::string folder = (h.dir / "New computer" / "Medical").string();
        QMessageBox& box = *message();
        EXPECT_EQ(box.icon(), QMessageBox::Information);
        EXPECT_EQ(box.windowTitle().toStdString(), "Backup Restored");
        EXPECT_EQ(box.text().toStdString(), "The backup is restored into " + folder + ".");
        EXPECT_EQ(box.informativeText().toStdString(),
                  c.notRestored + "Nothing on this system opens folders: no file manager is installed or set as the "
                                  "default for folders.");
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return message() == nullptr; }));
    }
}

// A backup handed to the program (the desktop opens backup files with it) is taken as if it
// had been chosen: an encrypted one asks for its password, a plain one opens; one handed while
// another operation runs waits for it, as choosing does.
TEST(BackupView, TheRestorePaneTakesAHandedBackup) {
    ViewHarness h;
    const fs::path locked = h.backUp("locked.zeltbackup", std::string("correct horse"));
    const fs::path plain = h.backUp("plain.zeltbackup");

    h.controller().handedFile = locked;  // before the window opens, as at launch
    backup::RestorePane& pane = h.present("restore").restorePane();
    EXPECT_EQ(h.controller().handedFile(), std::nullopt);
    EXPECT_EQ(pane.pendingFile(), locked);
    ASSERT_TRUE(waitUntil([&] { return pane.needsPassword(); }));
    EXPECT_TRUE(pane.password().isVisibleTo(h.view.get()));

    h.controller().backUp(h.model->library()->paths(), h.outside("third.zeltbackup"), {});
    ASSERT_TRUE(h.controller().busy());
    h.controller().handedFile = plain;
    EXPECT_EQ(pane.pendingFile(), locked) << "not while the backup runs";
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreManifest().has_value(); }));
    h.waitIdle();
    EXPECT_EQ(h.controller().handedFile(), std::nullopt);
    EXPECT_EQ(h.controller().restoreFile(), plain);
    EXPECT_FALSE(pane.needsPassword());
}

// A backup handed over by a later start while the window shows the Back Up tab: the Restore tab
// comes forward with it.
TEST(BackupView, AHandedBackupBringsTheRestoreTabForward) {
    ViewHarness h;
    const fs::path plain = h.backUp("plain.zeltbackup");
    BackupView& view = h.present("backup");
    h.controller().handedFile = plain;
    EXPECT_EQ(view.tab(), "restore");
    EXPECT_TRUE(view.restorePane().isVisibleTo(&view));
    EXPECT_EQ(view.restorePane().pendingFile(), plain);
}

// On a new computer no library is open: there is nothing to add to, so the backup goes into a
// new folder, which Zelt then offers to open as the Medical folder.
TEST(BackupView, WithoutALibraryTheBackupGoesIntoANewFolderThatIsThenOffered) {
    BackupHarness made;
    const fs::path file = made.backUp("plain.zeltbackup");
    Harness fresh;
    fresh.needsSetup = true;
    fs::path saved;
    fresh.env.saveRoot = [&](const fs::path& root) { saved = root; };
    fresh.env.locate = [&] { return zelt::LibraryPaths(saved); };
    AppModel& model = fresh.start();
    ASSERT_EQ(model.library(), nullptr);
    FakePanels fake;
    fake.folder = fresh.dir / "Restored";
    QWidget window;
    BackupView view(model, "restore", &window, fake.panels());
    backup::RestorePane& pane = view.restorePane();
    model.backup().handedFile = file;
    ASSERT_TRUE(waitUntil([&] { return model.backup().restoreManifest().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return !model.backup().busy(); }));
    EXPECT_TRUE(pane.newFolderChoice().isChecked());
    EXPECT_EQ(pane.restoreButton().text(), QStringLiteral("Choose Folder && Restore…"));
    EXPECT_FALSE(pane.openRestoredButton().isVisibleTo(&view));

    pane.restoreButton().click();
    ASSERT_TRUE(waitUntil([&] { return !model.backup().busy(); }));
    EXPECT_EQ(model.backup().error(), std::nullopt);
    EXPECT_TRUE(fs::exists(fresh.dir / "Restored/Notes/knee.txt"));
    EXPECT_TRUE(fake.revealed.empty()) << "offered instead";
    ASSERT_TRUE(pane.openRestoredButton().isVisibleTo(&view));
    pane.openRestoredButton().click();
    EXPECT_EQ(saved, fresh.dir / "Restored");
    EXPECT_FALSE(model.showBackupSheet());
    ASSERT_TRUE(waitUntil([&] { return model.library() != nullptr; }));
    EXPECT_EQ(model.library()->paths().root(), zelt::LibraryPaths::standardized(fresh.dir / "Restored"));
    EXPECT_TRUE(pane.mergeChoice().isChecked()) << "with a library open, adding to it comes first again";
    fresh.settle();
}

// A file named in Latin-1 (an old Windows zip unpacked) verifies and is restored under its own
// name through the window. A backup of an earlier version, whose list of files lost that name,
// restores everything else, and the window names the file and why below what it restored.
TEST(BackupView, ANameThatIsNoUTF8IsRestoredAndOneAnEarlierBackupLostIsNamed) {
    ViewHarness h;
    const std::string latin1 = "Letters/n\xe9v.txt";
    h.put(latin1, "x\n");
    const fs::path file = h.backUp("names.zeltbackup");
    const fs::path earlier = h.outside("earlier.zeltbackup");
    zelt::test::asEarlierVersionWroteIt(file, earlier);
    backup::RestorePane& pane = h.present("restore").restorePane();
    QWidget* notRestored = pane.findChild<QWidget*>(QStringLiteral("notRestored"));
    ASSERT_TRUE(notRestored);
    pane.newFolderChoice().setChecked(true);

    h.fake.backups = {file, earlier};
    pane.chooseBackup();
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreManifest().has_value(); }));
    h.waitIdle();
    pane.verifyButton().click();
    h.waitIdle();
    ASSERT_TRUE(h.controller().restoreReport());
    EXPECT_TRUE(h.controller().restoreReport()->starts_with("All ")) << *h.controller().restoreReport();
    h.fake.folder = h.dir / "Restored";
    pane.restoreButton().click();
    h.waitIdle();
    EXPECT_EQ(h.controller().error(), std::nullopt);
    EXPECT_EQ(zelt::readFile(h.dir / "Restored" / latin1), "x\n");
    EXPECT_EQ(zelt::readFile(h.dir / "Restored/Notes/knee.txt"), "Knee pain after running.\n");
    EXPECT_FALSE(notRestored->isVisibleTo(h.view.get()));

    pane.chooseBackup();
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreFile() == earlier && h.controller().restoreManifest(); }));
    h.waitIdle();
    h.fake.folder = h.dir / "Restored from the earlier";
    pane.restoreButton().click();
    h.waitIdle();
    EXPECT_EQ(h.controller().error(), std::nullopt);
    EXPECT_EQ(zelt::readFile(h.dir / "Restored from the earlier/Notes/knee.txt"), "Knee pain after running.\n");
    EXPECT_TRUE(fs::is_regular_file(h.dir / "Restored from the earlier/Zelt/Data/health.sqlite"));
    ASSERT_TRUE(notRestored->isVisibleTo(h.view.get()));
    EXPECT_EQ(notRestored->accessibleName().toStdString(),
              "Not restored, as Zelt could not place it:\nLetters/n\uFFFDv.txt: its name holds bytes that are no "
              "UTF-8, which the earlier version of Zelt that made this backup did not keep in its list of files");
    ASSERT_TRUE(h.controller().restoreReport());
    EXPECT_NE(h.controller().restoreReport()->find(", 1 not restored (Letters/n\uFFFDv.txt)"), std::string::npos)
        << *h.controller().restoreReport();
}

// An opened backup that had to leave out what it could not read says so, as the backup window
// and the settings say it of the last backup.
TEST(BackupView, TheRestorePaneSaysWhenTheBackupIsIncomplete) {
    ViewHarness h;
    zelt::Backup::Manifest manifest;
    manifest.files = {{"Notes/knee.txt", 4, std::string(64, '0')}};
    manifest.totalBytes = 4;
    const fs::path complete = h.outside("complete.zeltbackup");
    zelt::test::handMadeBackup(complete, manifest, {{"Notes/knee.txt", "knee"}});
    manifest.leftOut = 2;
    const fs::path incomplete = h.outside("incomplete.zeltbackup");
    zelt::test::handMadeBackup(incomplete, manifest, {{"Notes/knee.txt", "knee"}});
    // A crafted count below one says nothing that could be shown.
    manifest.leftOut = -5;
    const fs::path negative = h.outside("negative.zeltbackup");
    zelt::test::handMadeBackup(negative, manifest, {{"Notes/knee.txt", "knee"}});
    manifest.leftOut = 0;
    const fs::path none = h.outside("none.zeltbackup");
    zelt::test::handMadeBackup(none, manifest, {{"Notes/knee.txt", "knee"}});
    backup::RestorePane& pane = h.present("restore").restorePane();
    auto* counts = pane.findChild<QLabel*>(QStringLiteral("backupCounts"));
    ASSERT_TRUE(counts);
    for (const auto& [file, incompleteSaid] : {std::pair{complete, false}, std::pair{incomplete, true},
                                               std::pair{negative, false}, std::pair{none, false}}) {
        h.fake.backups = {file};
        pane.chooseBackup();
        ASSERT_TRUE(waitUntil([&] { return h.controller().restoreFile() == file && h.controller().restoreManifest(); }));
        h.waitIdle();
        EXPECT_EQ(counts->text().endsWith(QStringLiteral(" · incomplete (2 left out)")), incompleteSaid)
            << counts->text().toStdString();
        EXPECT_EQ(counts->text().contains(QStringLiteral("incomplete")), incompleteSaid) << counts->text().toStdString();
    }
}

// A backup of a library whose database was damaged (made as Zelt makes it, its database the
// damaged file as it was), added to this library through the window ("Add what's missing"):
// the file this library lacks is placed, the one that cannot be placed is named, and the
// restore ends well, saying in words that the backup's logs could not be read; SQLite's words
// reach the log file alone. Restoring again ends the same way.
TEST(BackupView, AddingFromABackupOfADamagedLibraryPlacesItsFilesAndSaysItsLogsWereNotRead) {
    ViewHarness h;
    const fs::path source = h.dir / "Damaged";
    for (const char* name : {"Notes/knee.txt", "Labs/2024-03-05 Blood count.txt", "Blocked/scan.txt"}) {
        fs::create_directories((source / name).parent_path());
        zelt::writeFileAtomically(source / name, zelt::readFile(h.root / name).value_or("a scan\n"));
    }
    fs::create_directories(zelt::LibraryPaths(source).dataDir());
    zelt::writeFileAtomically(zelt::LibraryPaths(source).databasePath(), std::string(8192, 'x'));
    const fs::path file = h.outside("damaged.zeltbackup");
    ASSERT_TRUE(zelt::Backup::createWithDamagedDatabase(zelt::LibraryPaths(source), file, {}, {}).damagedDatabase);
    fs::remove(h.root / "Notes/knee.txt");
    zelt::writeFileAtomically(h.root / "Blocked", "a file where the backup's folder goes");

    backup::RestorePane& pane = h.present("restore").restorePane();
    QWidget* notRestored = pane.findChild<QWidget*>(QStringLiteral("notRestored"));
    ASSERT_TRUE(notRestored);
    h.fake.backups = {file};
    pane.chooseBackup();
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreManifest().has_value(); }));
    h.waitIdle();
    ASSERT_TRUE(pane.mergeChoice().isChecked());
    const std::string unread =
        "the backup's own database could not be read, as it is damaged: the readings of measurement logs and the "
        "Apple Health data imported into it were not added (import them again in Zelt to bring them back)";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt == 1 ? "first" : "again");
        ASSERT_TRUE(pane.restoreButton().isEnabled());
        pane.restoreButton().click();
        h.waitIdle();
        EXPECT_EQ(h.controller().error(), std::nullopt);
        EXPECT_EQ(zelt::readFile(h.root / "Notes/knee.txt"), "Knee pain after running.\n");
        ASSERT_TRUE(h.controller().restoreReport());
        const std::string report = *h.controller().restoreReport();
        EXPECT_TRUE(report.starts_with(attempt == 1 ? "Restored 1 file, " : "Restored 0 files, ")) << report;
        EXPECT_TRUE(report.ends_with("; " + unread + ".")) << report;
        ASSERT_TRUE(notRestored->isVisibleTo(h.view.get()));
        EXPECT_EQ(notRestored->accessibleName().toStdString(),
                  "Not restored, as Zelt could not place it:\nBlocked/scan.txt: something else is already where its "
                  "folder goes");
    }
    EXPECT_TRUE(waitUntil([&] { return logHas(*h.model, "Restore: " + unread); }));
    EXPECT_TRUE(logFileHas(*h.model, "Restore: the backup's database cannot be read: SQLite "));
    EXPECT_FALSE(logHas(*h.model, "SQLite"));
}

// A backup of a library whose database is damaged counts nothing from that database: the pane
// says no "0 documents", but what the backup holds of it, and that it is incomplete.
TEST(BackupView, TheRestorePaneOfADamagedLibrarysBackupSaysWhatItHolds) {
    ViewHarness h;
    const fs::path file = h.outside("damaged.zeltbackup");
    zelt::Backup::createWithDamagedDatabase(h.model->library()->paths(), file, {}, {});
    backup::RestorePane& pane = h.present("restore").restorePane();
    auto* counts = pane.findChild<QLabel*>(QStringLiteral("backupCounts"));
    ASSERT_TRUE(counts);
    h.fake.backups = {file};
    pane.chooseBackup();
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreFile() == file && h.controller().restoreManifest(); }));
    h.waitIdle();
    EXPECT_FALSE(counts->text().contains(QStringLiteral("document"))) << counts->text().toStdString();
    EXPECT_TRUE(counts->text().contains(QStringLiteral(" files · ")) &&
                counts->text().endsWith(QStringLiteral(" · incomplete (damaged database)")))
        << counts->text().toStdString();
    bool told = false;
    for (const QLabel* label : pane.findChildren<QLabel*>())
        told |= label->isVisibleTo(h.view.get()) && label->text().toStdString() == zelt::Backup::damagedDatabaseNote;
    EXPECT_TRUE(told);
}

// A backup of a library a writer left unfinished holds its database and journal as they were,
// counted from a copy played back: the pane counts its documents, calls it neither damaged nor
// incomplete, and says what a restore does with the journal, in full.
TEST(BackupView, TheRestorePaneOfALeftUnfinishedLibrarysBackupSaysARestorePlaysItsJournalBack) {
    ViewHarness h;
    const fs::path source = h.dir / "Unfinished";
    zelt::test::put(source / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::Library(zelt::LibraryPaths(source), false).scan();
    zelt::test::leftByACrash(source);
    const fs::path file = h.outside("unfinished.zeltbackup");
    zelt::Backup::createLeftUnfinished(zelt::LibraryPaths(source), file, {}, {});
    backup::RestorePane& pane = h.present("restore").restorePane();
    auto* counts = pane.findChild<QLabel*>(QStringLiteral("backupCounts"));
    auto* note = pane.findChild<QLabel*>(QStringLiteral("backupDatabaseNote"));
    ASSERT_TRUE(counts && note);
    h.fake.backups = {file};
    pane.chooseBackup();
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreFile() == file && h.controller().restoreManifest(); }));
    h.waitIdle();
    EXPECT_TRUE(counts->text().startsWith(QStringLiteral("1 document · "))) << counts->text().toStdString();
    EXPECT_FALSE(counts->text().contains(QStringLiteral("incomplete"))) << counts->text().toStdString();
    EXPECT_TRUE(note->isVisibleTo(h.view.get()));
    EXPECT_EQ(note->text().toStdString(), zelt::Backup::leftUnfinishedNote);
    // Drawn whole, in lines within the pane.
    h.view->show();
    QString drawn;
    bool inside = true;
    EXPECT_TRUE(drawnWhole(*h.view, pane, note->text(), drawn, inside))
        << drawn.toStdString() << (inside ? "" : ", drawn past the pane's edge");
}

}  // namespace
}  // namespace zeltara::test
