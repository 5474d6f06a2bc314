#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include <chrono>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Backup/RestorePane.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "tests/backup/BackupViewHarness.hpp"
#include "tests/support/DrawnTexts.hpp"
#include "tests/support/StrictPermissions.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using backup::BackupView;

TEST(BackupView, PasswordRulesGateTheBackUpButton) {
    ViewHarness h;
    backup::BackupPane& pane = h.present("backup").backupPane();
    EXPECT_TRUE(pane.isVisibleTo(h.view.get()));
    EXPECT_FALSE(h.view->restorePane().isVisibleTo(h.view.get()));
    QWidget* mismatch = pane.findChild<QWidget*>(QStringLiteral("mismatch"));

    EXPECT_FALSE(pane.backUpButton().isEnabled()) << "encryption is on and no password is typed";
    pane.password().setText(QStringLiteral("1234567"));
    EXPECT_FALSE(mismatch->isVisibleTo(h.view.get())) << "one field empty: no mismatch shown yet";
    pane.confirm().setText(QStringLiteral("1234567"));
    EXPECT_FALSE(pane.backUpButton().isEnabled()) << "seven characters";
    pane.password().setText(QStringLiteral("12345678"));
    EXPECT_TRUE(mismatch->isVisibleTo(h.view.get()));
    pane.confirm().setText(QStringLiteral("12345678"));
    EXPECT_FALSE(mismatch->isVisibleTo(h.view.get()));
    EXPECT_TRUE(pane.backUpButton().isEnabled());

    // Encryption off: the fields go, and the backup is made without their text.
    pane.confirm().setText(QStringLiteral("different"));
    pane.encrypt().setChecked(false);
    EXPECT_FALSE(pane.password().isVisibleTo(h.view.get()));
    EXPECT_TRUE(pane.backUpButton().isEnabled());
    h.fake.saveAt = h.outside("plain.zeltbackup");
    pane.chooseAndBackUp();
    EXPECT_FALSE(pane.backUpButton().isEnabled()) << "disabled while the backup runs";
    EXPECT_FALSE(h.view->findChild<QPushButton*>(QStringLiteral("close"))->isEnabled());
    h.waitIdle();
    EXPECT_EQ(h.fake.proposed.substr(0, 12), "Zelt Backup ");
    EXPECT_TRUE(h.fake.proposed.ends_with(".zeltbackup"));
    ASSERT_TRUE(h.controller().restoreManifest() == std::nullopt);
    h.open(*h.fake.saveAt);
    ASSERT_TRUE(h.controller().restoreManifest());
    EXPECT_FALSE(h.controller().restoreManifest()->encrypted);

    // The result row reveals the backup just written.
    QWidget* result = pane.findChild<QWidget*>(QStringLiteral("result"));
    EXPECT_TRUE(result->accessibleName().startsWith(QStringLiteral("Backed up "))) << result->accessibleName().toStdString();
    pane.findChild<QPushButton*>(QStringLiteral("reveal"))->click();
    EXPECT_EQ(h.fake.revealed, std::vector<fs::path>{*h.fake.saveAt});
    EXPECT_TRUE(pane.findChild<QWidget*>(QStringLiteral("lastBackup"))->isVisibleTo(h.view.get()));
}

// A library whose database is damaged is backed up from the window with that file as it is:
// the activity log says so in words, and SQLite's message and the statement go to the log file
// alone.
TEST(BackupView, TheBackupOfADamagedLibraryKeepsSQLitesWordsOffTheScreen) {
    ViewHarness h;
    zelt::writeFileAtomically(h.model->libraryPaths().databasePath(), std::string(8192, 'x'));
    backup::BackupPane& pane = h.present("backup").backupPane();
    pane.encrypt().setChecked(false);
    h.fake.saveAt = h.outside("damaged.zeltbackup");
    ASSERT_TRUE(pane.backUpButton().isEnabled());
    pane.backUpButton().click();
    h.waitIdle();
    EXPECT_EQ(h.controller().error(), std::nullopt);
    EXPECT_TRUE(fs::exists(*h.fake.saveAt));
    EXPECT_TRUE(logFileHas(*h.model, "Backup: the database cannot be read: SQLite "));
    EXPECT_TRUE(logHas(*h.model,
                       "Backup: the database cannot be read: The library's database is damaged or not a database."));
    for (const std::string& line : h.model->log()) {
        EXPECT_EQ(line.find("SQLite"), std::string::npos) << line;
        EXPECT_EQ(line.find("not a database\n"), std::string::npos) << line;
    }
}

// A backup made beside this Zelt by another one (an unattended "-backUpTo") is in the history
// file only: the window shows it as the last backup when it is shown.
TEST(BackupView, TheLastBackupIsReadAgainWhenTheWindowIsShown) {
    ViewHarness h;
    const zelt::Instant at = zelt::Instant(std::chrono::sys_days(std::chrono::year(2026) / 11 / 20));
    BackupHistory::save(BackupHistory::fileOf(h.model->library()->paths()),
                        {{at, "/media/usb/a.zeltbackup", 9'600'000, 12, false}});
    BackupView& view = h.present("backup");
    QLabel* last = view.backupPane().findChild<QLabel*>(QStringLiteral("lastBackup"));
    ASSERT_TRUE(last);
    view.show();
    EXPECT_TRUE(waitUntil([&] { return last->isVisibleTo(&view) && last->text().startsWith("Last backup "); }))
        << last->text().toStdString();
    ASSERT_TRUE(h.controller().last());
    EXPECT_EQ(h.controller().last()->path, "/media/usb/a.zeltbackup");
}

// While the window is open, a backup another Zelt makes ("-backUpTo" beside this one) shows as
// the last backup at once: the window follows the history file, which every write replaces.
TEST(BackupView, TheLastBackupFollowsTheHistoryFileWhileTheWindowIsOpen) {
    ViewHarness h;
    BackupView& view = h.present("backup");
    QLabel* last = view.backupPane().findChild<QLabel*>(QStringLiteral("lastBackup"));
    ASSERT_TRUE(last);
    view.show();
    EXPECT_TRUE(h.controller().isFollowingHistory());
    const fs::path file = BackupHistory::fileOf(h.model->library()->paths());
    const zelt::Instant at = zelt::Instant(std::chrono::sys_days(std::chrono::year(2026) / 11 / 20));
    const BackupRecord first{at, "/media/usb/a.zeltbackup", 9'600'000, 12, false};
    const BackupRecord second{at + std::chrono::hours(1), "/media/usb/b.zeltbackup", 1'234, 3, true};
    BackupHistory::save(file, {first});
    EXPECT_TRUE(waitUntil([&] { return last->text() == QStringLiteral("Last backup 20 Nov 2026 at 01:00 · 9.6 MB"); }))
        << last->text().toStdString();
    // The second write replaces the file the first one made.
    BackupHistory::save(file, {first, second});
    EXPECT_TRUE(waitUntil([&] { return last->text() == QStringLiteral("Last backup 20 Nov 2026 at 02:00 · 1.2 kB"); }))
        << last->text().toStdString();
    EXPECT_TRUE(last->isVisibleTo(&view));
    view.hide();
    EXPECT_FALSE(h.controller().isFollowingHistory());
}

// The last backup's line is shown whole under the button, as the settings show it, however long
// it grows: an incomplete backup's "· incomplete (damaged database, 1 234 left out)" is never cut
// at the window's edge.
TEST(BackupView, TheLastBackupsLineIsShownWhole) {
    const zelt::Instant at = zelt::Instant(std::chrono::sys_days(std::chrono::year(2026) / 11 / 20));
    struct Case {
        const char* name;
        BackupRecord record;
        const char* ending;
    };
    const std::vector<Case> cases{
        {"a damaged database", {at, "/media/usb/a.zeltbackup", 9'500'000, 12, false, std::nullopt, true},
         " · 9.5 MB · incomplete (damaged database)"},
        {"both", {at, "/media/usb/b.zeltbackup", 123'456'789, 3'000, true, 1'234, true},
         " · incomplete (damaged database, 1\u202F234 left out)"},
        {"complete", {at, "/media/usb/c.zeltbackup", 1'234, 3, true, std::nullopt, std::nullopt}, " · 1.2 kB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHarness h;
        BackupHistory::save(BackupHistory::fileOf(h.model->library()->paths()), {c.record});
        BackupView& view = h.present("backup");
        QLabel* last = view.backupPane().findChild<QLabel*>(QStringLiteral("lastBackup"));
        ASSERT_TRUE(last);
        view.show();
        ASSERT_TRUE(waitUntil([&] { return last->text().endsWith(QString::fromUtf8(c.ending)); }))
            << last->text().toStdString();
        // What the window draws of it (in lines, or in runs of one font): all of it, inside the pane.
        QString drawn;
        bool inside = true;
        EXPECT_TRUE(drawnWhole(view, view.backupPane(), last->text(), drawn, inside))
            << drawn.toStdString() << (inside ? "" : ", drawn past the pane's edge");
    }
}

// A file this user may not read and a folder it may not list no longer stop Back Up: the
// backup is made of the rest, the window names each left out and why, and the history keeps it
// as an incomplete backup, which the last-backup caption says.
TEST(BackupView, BackUpLeavesOutWhatItCannotReadAndSaysSo) {
    ViewHarness h;
    h.put("Labs/left by sudo.pdf", "%PDF-1.4 root's");
    h.put("Private/diary.txt", "not listed");
    const zelt::test::ModeForScope file(h.root / "Labs/left by sudo.pdf", fs::perms::none);
    const zelt::test::ModeForScope folder(h.root / "Private", fs::perms::none);
    BackupView& view = h.present("backup");
    view.show();
    backup::BackupPane& pane = view.backupPane();
    pane.encrypt().setChecked(false);
    h.fake.saveAt = h.outside("b.zeltbackup");
    {
        // The backup reads on the pool: its threads are started anew from this one, which
        // reads only what the modes allow.
        QThreadPool::globalInstance()->waitForDone();
        const zelt::test::StrictPermissions strict;
        if (!zelt::test::modesKeepOut(h.dir.path()))
            GTEST_SKIP() << "this test's user reads files whatever their modes";
        pane.backUpButton().click();
        h.waitIdle();
    }
    QThreadPool::globalInstance()->waitForDone();

    EXPECT_EQ(h.controller().error(), std::nullopt);
    ASSERT_TRUE(fs::exists(*h.fake.saveAt));
    QWidget* leftOut = pane.findChild<QWidget*>(QStringLiteral("leftOut"));
    ASSERT_TRUE(leftOut);
    EXPECT_TRUE(leftOut->isVisibleTo(&view));
    const std::string said = leftOut->accessibleName().toStdString();
    EXPECT_TRUE(said.starts_with("Left out, as Zelt could not read them:\n")) << said;
    for (const char* line : {"\nLabs/left by sudo.pdf: permission denied",
                             "\nPrivate/: permission denied (nothing in it could be listed)"})
        EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_TRUE(pane.findChild<QWidget*>(QStringLiteral("result"))->isVisibleTo(&view));

    QLabel* last = pane.findChild<QLabel*>(QStringLiteral("lastBackup"));
    EXPECT_TRUE(last->text().endsWith(QStringLiteral(" · incomplete (2 left out)"))) << last->text().toStdString();
    const fs::path history = BackupHistory::fileOf(h.model->library()->paths());
    ASSERT_TRUE(waitUntil([&] {
        const auto records = BackupHistory::read(history);
        return records && records->size() == 1;
    }));
    EXPECT_EQ(BackupHistory::read(history)->front().leftOut, std::optional<std::int64_t>(2));
}

// A backup whose count of pages cannot be taken (the database lacks their table, as the copy
// it holds does) is whole all the same: the window's result says the pages were not counted
// rather than that there are none, the activity log says why, and the restore pane, opening the
// backup, says the same.
TEST(BackupView, ACountTheBackupCouldNotTakeIsSaidWhereTheBackupIsShownNeverAsNone) {
    ViewHarness h;
    zelt::Database(h.model->libraryPaths().databasePath(), false).execute("DROP TABLE pages;");
    BackupView& view = h.present("backup");
    view.show();
    backup::BackupPane& pane = view.backupPane();
    pane.encrypt().setChecked(false);
    h.fake.saveAt = h.outside("uncounted.zeltbackup");
    pane.backUpButton().click();
    h.waitIdle();
    EXPECT_EQ(h.controller().error(), std::nullopt);
    QWidget* result = pane.findChild<QWidget*>(QStringLiteral("result"));
    ASSERT_TRUE(result && result->isVisibleTo(&view));
    const std::string said = result->accessibleName().toStdString();
    EXPECT_NE(said.find(" — 3 documents, pages not counted, 0 Apple Health samples — "), std::string::npos) << said;
    EXPECT_TRUE(waitUntil([&] { return logHas(*h.model, "Backup: the pages could not be counted: "); }));

    backup::RestorePane& restore = h.present("restore").restorePane();
    auto* counts = restore.findChild<QLabel*>(QStringLiteral("backupCounts"));
    ASSERT_TRUE(counts);
    h.fake.backups = {*h.fake.saveAt};
    restore.chooseBackup();
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreManifest().has_value(); }));
    h.waitIdle();
    EXPECT_TRUE(counts->text().startsWith(QStringLiteral("3 documents · pages not counted · 0 Apple Health samples · ")))
        << counts->text().toStdString();
}

}  // namespace
}  // namespace zeltara::test
