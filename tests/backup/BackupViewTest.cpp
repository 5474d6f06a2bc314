#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Backup/BackupView.hpp"
#include "Zeltara/Backup/QuitDuringBackupAlert.hpp"
#include "Zeltara/Backup/RestorePane.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "tests/backup/BackupFixture.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StrictPermissions.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using backup::BackupView;

// The panels answer what the test sets, and remember what they were asked.
struct FakePanels {
    std::optional<fs::path> saveAt;
    std::vector<fs::path> backups;  // answered in order
    std::optional<fs::path> folder;
    std::string proposed;
    std::vector<fs::path> revealed;

    backup::BackupPanels panels() {
        return {[this](const std::string& name) {
                    proposed = name;
                    return saveAt;
                },
                [this]() -> std::optional<fs::path> {
                    if (backups.empty()) return std::nullopt;
                    fs::path next = backups.front();
                    backups.erase(backups.begin());
                    return next;
                },
                [this] { return folder; },
                [this](const fs::path& file) { revealed.push_back(file); }};
    }
};

struct ViewHarness : BackupHarness {
    using BackupHarness::BackupHarness;
    FakePanels fake;
    QWidget window;
    std::unique_ptr<BackupView> view;

    BackupView& present(const std::string& tab) {
        view = std::make_unique<BackupView>(*model, tab, &window, fake.panels());
        return *view;
    }
};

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
// that opens folders): what is said names the restored folder, not the one it is in.
TEST(BackupView, ARestoredFolderNoFileManagerCanShowIsNamedItself) {
    ViewHarness h;
    const fs::path file = h.backUp("plain.zeltbackup");
    h.fake.backups = {file};
    h.fake.folder = h.dir / "New computer" / "Medical";
    backup::BackupPanels panels = h.fake.panels();
    panels.reveal = [](const fs::path& folder) { workspace::reveal(folder); };
    h.view = std::make_unique<BackupView>(*h.model, "restore", &h.window, panels);
    backup::RestorePane& pane = h.view->restorePane();
    pane.chooseBackup();
    ASSERT_TRUE(waitUntil([&] { return h.controller().restoreManifest().has_value(); }));
    h.waitIdle();

    zelt::test::ScopedEnvironment environment;
    environment.unset("DBUS_SESSION_BUS_ADDRESS");
    std::vector<std::string> said;
    workspace::setRefusalHandler([&](const std::string& message) { said.push_back(message); });
    pane.newFolderChoice().setChecked(true);
    pane.restoreButton().click();
    const bool told = waitUntil([&] { return !said.empty(); });
    workspace::setRefusalHandler({});
    ASSERT_TRUE(told);
    EXPECT_TRUE(fs::exists(h.dir / "New computer/Medical/Notes/knee.txt"));
    EXPECT_EQ(said,
              std::vector<std::string>{"Nothing on this system opens folders: no file manager is installed or set "
                                       "as the default for folders. The folder is " +
                                       (h.dir / "New computer" / "Medical").string() + "."});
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

// The application's clock, holding a backup at its last step: a backup reads the clock once,
// when all it read is in its partial file and before it seals that file. Once armed, every
// call off the main thread waits until the test opens it; the test opens it on every way out
// (OpenHeldClock), so that no job still waits when the harness waits for the pool.
//
// Threads: the clock runs on any thread; the test's thread arms and opens; the flags are atomic.
struct HeldClock {
    std::atomic<bool> armed{false};
    std::atomic<bool> reached{false};
    std::atomic<bool> opened{false};

    void open() {
        opened = true;
        opened.notify_all();
    }

    static zelt::Clock of(const std::shared_ptr<HeldClock>& held) {
        return [held] {
            if (held->armed && QThread::currentThread() != QCoreApplication::instance()->thread()) {
                held->reached = true;
                held->opened.wait(false);
            }
            return zelt::systemClock()();
        };
    }
};

// Declared after the harness, it goes first: the held clock is open before the harness waits.
struct OpenHeldClock {
    std::shared_ptr<HeldClock> held;
    ~OpenHeldClock() { held->open(); }
};

// The partial files a backup writes beside its destination before it seals one.
std::vector<fs::path> partialsBeside(const fs::path& file) {
    std::vector<fs::path> partials;
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with(zelt::BackupImage::partialPrefix))
            partials.push_back(entry.path());
    }
    return partials;
}

// Until the file is there, without running the event loop: the backup's end then waits for
// the main thread, which still sees the backup running.
bool sealedWhileTheWindowWaits(const fs::path& file) {
    const auto until = std::chrono::steady_clock::now() + zelt::test::patience;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// What a backup a quit stopped leaves, whatever the moment the quit came: either no file, or a
// whole one that verifies, never a partial one; the history and the window say which. True
// when the file is there.
bool quitLeftItSound(ViewHarness& h, const fs::path& file) {
    EXPECT_EQ(partialsBeside(file), std::vector<fs::path>{}) << "a partial backup was left";
    backup::BackupPane& pane = h.view->backupPane();
    QWidget* result = pane.findChild<QWidget*>(QStringLiteral("result"));
    QLabel* last = pane.findChild<QLabel*>(QStringLiteral("lastBackup"));
    const fs::path history = BackupHistory::fileOf(h.model->library()->paths());
    if (!fs::exists(file)) {
        EXPECT_TRUE(logHas(*h.model, "Backup stopped."));
        EXPECT_FALSE(result->isVisibleTo(h.view.get()));
        EXPECT_FALSE(last->isVisibleTo(h.view.get()));
        EXPECT_TRUE(h.controller().history().empty());
        const auto records = BackupHistory::read(history);
        EXPECT_TRUE(!records || records->empty()) << "the history holds a backup that is not there";
        return false;
    }
    const auto [manifest, report] = zelt::Backup::verify(file, std::nullopt, {});
    EXPECT_EQ(report.failedFiles, std::vector<std::string>{});
    EXPECT_EQ(report.verifiedFiles, static_cast<std::int64_t>(manifest.files.size()));
    EXPECT_TRUE(result->isVisibleTo(h.view.get()));
    EXPECT_TRUE(result->accessibleName().startsWith(QStringLiteral("Backed up "))) << result->accessibleName().toStdString();
    EXPECT_TRUE(last->isVisibleTo(h.view.get()));
    EXPECT_FALSE(logHas(*h.model, "Backup stopped."));
    EXPECT_TRUE(waitUntil([&] {
        const auto records = BackupHistory::read(history);
        return records && records->size() == 1 && records->front().path == file.string();
    })) << "the history does not hold the backup that was made";
    return true;
}

// The backup is held mid-run, its partial file written and not yet sealed, until the quit is
// confirmed: the Stop then always comes before the file is whole.
TEST(BackupView, QuittingDuringABackupAsksAndThenStopsIt) {
    const auto held = std::make_shared<HeldClock>();
    ViewHarness h(HeldClock::of(held));
    const OpenHeldClock opener{held};
    BackupView& view = h.present("backup");
    view.show();
    backup::BackupPane& pane = view.backupPane();
    pane.encrypt().setChecked(false);
    h.fake.saveAt = h.outside("cut short.zeltbackup");
    held->armed = true;
    pane.chooseAndBackUp();
    ASSERT_TRUE(h.model->backupBusy());
    ASSERT_TRUE(waitUntil([&] { return held->reached && !partialsBeside(*h.fake.saveAt).empty(); }));
    view.reject();
    EXPECT_TRUE(view.isVisible()) << "neither Close nor Escape ends the sheet while it runs";

    h.model->quitNow();
    EXPECT_TRUE(h.model->showQuitDuringBackup());
    EXPECT_EQ(h.terminated, 0);
    std::unique_ptr<QDialog> alert(backup::quitDuringBackupAlert(*h.model, h.window));
    alert->findChild<QPushButton*>(QStringLiteral("quitAnyway"))->click();
    EXPECT_TRUE(h.model->backupCancelRequested());
    held->open();
    ASSERT_TRUE(waitUntil([&] { return h.terminated == 1; }));
    EXPECT_FALSE(h.model->backupBusy());
    EXPECT_FALSE(quitLeftItSound(h, *h.fake.saveAt)) << "a stopped backup leaves no file";
    EXPECT_EQ(h.controller().error(), std::nullopt);
}

// A quit confirmed once the backup has sealed its file, before the window has heard that it
// ended: the backup is whole and kept, and the history and the window say it was made.
TEST(BackupView, AQuitAfterTheBackupIsSealedKeepsItWholeAndSaysSo) {
    ViewHarness h;
    BackupView& view = h.present("backup");
    view.show();
    backup::BackupPane& pane = view.backupPane();
    pane.encrypt().setChecked(false);
    h.fake.saveAt = h.outside("sealed.zeltbackup");
    pane.chooseAndBackUp();
    ASSERT_TRUE(sealedWhileTheWindowWaits(*h.fake.saveAt));
    ASSERT_TRUE(h.model->backupBusy());

    h.model->quitNow();
    EXPECT_TRUE(h.model->showQuitDuringBackup());
    std::unique_ptr<QDialog> alert(backup::quitDuringBackupAlert(*h.model, h.window));
    alert->findChild<QPushButton*>(QStringLiteral("quitAnyway"))->click();
    ASSERT_TRUE(waitUntil([&] { return h.terminated == 1; }));
    EXPECT_TRUE(quitLeftItSound(h, *h.fake.saveAt));
    EXPECT_EQ(h.controller().error(), std::nullopt);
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
    backup::RestorePane& pane = h.present("restore").restorePane();
    auto* counts = pane.findChild<QLabel*>(QStringLiteral("backupCounts"));
    ASSERT_TRUE(counts);
    for (const auto& [file, incompleteSaid] : {std::pair{complete, false}, std::pair{incomplete, true}}) {
        h.fake.backups = {file};
        pane.chooseBackup();
        ASSERT_TRUE(waitUntil([&] { return h.controller().restoreFile() == file && h.controller().restoreManifest(); }));
        h.waitIdle();
        EXPECT_EQ(counts->text().endsWith(QStringLiteral(" · incomplete (2 left out)")), incompleteSaid)
            << counts->text().toStdString();
    }
}

}  // namespace
}  // namespace zeltara::test
