#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Backup/QuitDuringBackupAlert.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "tests/backup/BackupViewHarness.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using backup::BackupView;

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

}  // namespace
}  // namespace zeltara::test
