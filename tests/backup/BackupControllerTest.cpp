/*
 * Exercises the backup history file on its own, then the controller that makes, opens, verifies
 * and merges backups on a small real library. The history tests call load, save and last directly,
 * with a fixed clock. The controller tests start an operation, wait until the controller is no
 * longer busy, and then read the state it leaves: error, result, report and history. An opened
 * backup is part of that state, so verify and restore name no backup file and act only after an
 * open.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "tests/backup/BackupFixture.hpp"
#include "tests/support/MedicalFolder.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// Whole seconds since the clock's epoch, so a record built from it loses nothing when the file
// stores whole seconds.
zelt::Instant at(long long seconds) { return zelt::Instant(std::chrono::seconds(seconds)); }

// Looks only directly in the data folder and finds copies by their name's beginning. The iteration
// order is unspecified, so front() means something only where a single copy is expected.
std::vector<fs::path> corruptCopies(const fs::path& dataDir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        if (entry.path().filename().string().starts_with("backup-history.corrupt-")) found.push_back(entry.path());
    }
    return found;
}

// Dates are whole seconds, so two backups made within one second tie: the one appended later
// is the newer.
TEST(BackupHistoryFile, LastIsTheLatestAndTheLaterAppendedOfEquals) {
    EXPECT_EQ(BackupHistory::last({}), std::nullopt);
    // The record from 200 stands at the end, so taking the final element would give the wrong
    // answer, and so would keeping the first maximum found, "/b/later".
    const std::vector<BackupRecord> records{
        {at(100), "/b/first", 1, 1, false}, {at(300), "/b/later", 2, 2, false}, {at(300), "/b/same", 3, 3, true},
        {at(200), "/b/older", 4, 4, false}};
    EXPECT_EQ(BackupHistory::last(records)->path, "/b/same");
}

TEST(BackupHistoryFile, RoundTripsAndKeepsACorruptFileAside) {
    zelt::test::TempDir dir;
    const fs::path file = dir / "backup-history.json";
    // The clock stands still, so the time alone cannot give the three corrupt files below
    // different names when they are kept.
    const zelt::Clock clock = [] { return at(1'790'000'000); };
    // A file that does not exist is an ordinary empty history, with nothing kept aside.
    EXPECT_EQ(BackupHistory::load(file, clock), BackupHistory::Loaded{});

    const std::vector<BackupRecord> records{{at(1'700'000'000), "/media/usb/Zelt Backup.zeltbackup", 123, 45, true}};
    BackupHistory::save(file, records);
    EXPECT_EQ(BackupHistory::load(file, clock).records, records);

    // The first is valid JSON with an unreadable date, the second is cut off in the middle of a
    // string, and the third is a record without its date. Loading therefore has to check the
    // records as well as the syntax.
    for (const std::string& broken : {std::string("[{\"date\": \"not a date\"}]"), std::string("{\"truncated"),
                                     std::string("[{\"path\": \"/x\"}]")}) {
        zelt::writeFileAtomically(file, broken);
        const BackupHistory::Loaded loaded = BackupHistory::load(file, clock);
        EXPECT_TRUE(loaded.records.empty()) << broken;
        ASSERT_TRUE(loaded.keptAside) << broken;
        // Keeping aside moves the file, which leaves the original name free for the next save.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(zelt::readFile(*loaded.keptAside), broken) << "the corrupt file is kept as it was";
    }
    EXPECT_EQ(corruptCopies(dir.path()).size(), 3u) << "a second corrupt file never replaces the first one kept";
}

// The record follows the library paths handed to backUp, while historyRoot and history follow the
// library the model has open. The test keeps the two apart by backing up a second library through
// the same controller.
TEST(BackupController, HistoryBelongsToTheLibraryItWasMadeIn) {
    BackupHarness h;
    BackupController& controller = h.controller();
    const zelt::LibraryPaths paths = h.model->library()->paths();
    EXPECT_EQ(controller.historyRoot(), paths.root());
    EXPECT_EQ(controller.last(), std::nullopt);

    h.backUp("first.zeltbackup");
    ASSERT_EQ(controller.history().size(), 1u);
    EXPECT_EQ(controller.last()->path, h.outside("first.zeltbackup").string());
    EXPECT_GT(controller.last()->bytes, 0);

    // Another library's backup goes into that library's file; the one shown stays this one's.
    const fs::path other = h.dir / "Other";
    zelt::test::put(other / "note.txt", "another library\n");
    { zelt::Library created(zelt::LibraryPaths(other), false); }
    const fs::path otherBackup = h.outside("other.zeltbackup");
    controller.backUp(zelt::LibraryPaths(other), otherBackup, {});
    h.waitIdle();
    // An idle controller does not yet mean that the history file is written, so the file gets a
    // wait of its own.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(BackupHistory::fileOf(zelt::LibraryPaths(other))); }));
    const auto otherHistory = BackupHistory::load(BackupHistory::fileOf(zelt::LibraryPaths(other)), zelt::systemClock());
    ASSERT_EQ(otherHistory.records.size(), 1u);
    EXPECT_EQ(otherHistory.records[0].path, otherBackup.string());
    // What follows checks that something does not happen, so there is no condition to wait for.
    // The pause gives a late update time to reach the shown history.
    spin(std::chrono::milliseconds(50));
    EXPECT_EQ(controller.history().size(), 1u);
    const auto ownHistory = BackupHistory::load(BackupHistory::fileOf(paths), zelt::systemClock());
    EXPECT_EQ(ownHistory.records, controller.history());

    // Without a library there is no history to show or write.
    h.model->library = nullptr;
    // No wait follows: both getters must answer for the missing library at once.
    h.model->session = nullptr;
    EXPECT_EQ(controller.historyRoot(), std::nullopt);
    EXPECT_TRUE(controller.history().empty());
}

TEST(BackupController, ACorruptHistoryIsKeptAsideAndTheNextBackupStartsAFreshOne) {
    // The broken file must be in place before the model starts. BackupHarness starts its model in
    // the constructor, which would be too late, so the plain harness is used and started by hand.
    Harness plain;
    const fs::path file = BackupHistory::fileOf(zelt::LibraryPaths(plain.root));
    zelt::test::put(file, "[{\"bytes\": 1,");
    plain.put("note.txt", "text\n");
    plain.startAndSettle();
    BackupController& controller = plain.model->backup();
    // The log line tells that the history has been read. Before it, an empty history would prove
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return logHas(*plain.model, "The backup history could not be read"); }));
    EXPECT_TRUE(controller.history().empty());
    ASSERT_EQ(corruptCopies(file.parent_path()).size(), 1u);

    controller.backUp(plain.model->library()->paths(), plain.dir / "b.zeltbackup", {});
    ASSERT_TRUE(waitUntil([&] { return !controller.busy(); }));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(file); }));
    EXPECT_EQ(BackupHistory::load(file, zelt::systemClock()).records.size(), 1u);
    // Writing the fresh history must leave the kept copy's bytes as they were.
    EXPECT_EQ(zelt::readFile(corruptCopies(file.parent_path()).front()), "[{\"bytes\": 1,");
}

TEST(BackupController, BacksUpOpensVerifiesAndMergesWithAndWithoutAPassword) {
    BackupHarness h;
    BackupController& controller = h.controller();
    // Both rounds share one harness, and the second starts from what the first left. The first
    // round ends with knee.txt restored, so the second backup contains it again.
    for (const std::optional<std::string>& password : {std::optional<std::string>(), std::optional<std::string>("pässwörd ok")}) {
        SCOPED_TRACE(password ? "encrypted" : "plain");
        const fs::path file = h.backUp(password ? "locked.zeltbackup" : "open.zeltbackup", password);
        ASSERT_EQ(controller.error(), std::nullopt);
        ASSERT_TRUE(controller.lastResult());
        EXPECT_TRUE(controller.lastResult()->starts_with("Backed up ")) << *controller.lastResult();
        EXPECT_EQ(controller.lastResult()->find(", encrypted") != std::string::npos, password.has_value());

        if (password) {
            // In this round the plain backup has already been opened, so the missing manifest also
            // shows that a failed open leaves no earlier backup on display.
            h.open(file, std::string("wrong password"));
            EXPECT_EQ(controller.error(), "The password didn't open this backup.");
            EXPECT_EQ(controller.restoreManifest(), std::nullopt);
        }
        h.open(file, password);
        // With a password this also checks that a successful open clears the error of the failed
        // one before it.
        ASSERT_EQ(controller.error(), std::nullopt);
        ASSERT_TRUE(controller.restoreManifest());
        EXPECT_EQ(controller.restoreFile(), file);
        EXPECT_EQ(controller.restoreManifest()->encrypted, password.has_value());

        controller.verify(password);
        h.waitIdle();
        ASSERT_TRUE(controller.restoreReport()) << controller.error().value_or("");
        EXPECT_TRUE(controller.restoreReport()->starts_with("All ")) << *controller.restoreReport();

        // A merge that fails (the wrong password) does not ask for the reload.
        int reloads = 0;
        if (password) {
            // The backup is already open with the right password, yet restore must fail: it uses
            // the password it is given, not the one that opened the file.
            controller.restore(std::string("wrong password"), h.model->library()->paths(), std::nullopt,
                               [&] { ++reloads; });
            h.waitIdle();
            EXPECT_EQ(controller.error(), "The password didn't open this backup.");
            EXPECT_EQ(reloads, 0);
        }
        // Removing one file gives the merge exactly one thing to do, hence "Restored 1 file,"
        // below. The files still present are not counted.
        fs::remove(h.root / "Notes/knee.txt");
        controller.restore(password, h.model->library()->paths(), std::nullopt, [&] { ++reloads; });
        h.waitIdle();
        ASSERT_EQ(controller.error(), std::nullopt);
        EXPECT_EQ(reloads, 1);
        EXPECT_TRUE(controller.restoreReport()->starts_with("Restored 1 file,")) << *controller.restoreReport();
        EXPECT_TRUE(fs::exists(h.root / "Notes/knee.txt"));
    }
}

TEST(BackupController, VerifyAndRestoreWithoutAnOpenedBackupChangeNothing) {
    BackupHarness h;
    BackupController& controller = h.controller();
    // Set by hand as a marker: an operation that really started would clear it, so finding it
    // unchanged shows that neither call began.
    controller.error = std::string("an earlier failure");
    int done = 0;
    controller.verify(std::nullopt);
    controller.restore(std::nullopt, h.model->library()->paths(), std::nullopt, [&] { ++done; });
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(controller.status(), std::nullopt);
    EXPECT_EQ(controller.error(), "an earlier failure");
    EXPECT_EQ(done, 0);
}

// The refusal arrives as the result of an operation: the controller is busy right after the call,
// and the message is there once it is idle. A refused backup adds no history record and no result
// line.
TEST(BackupController, ADestinationInsideTheLibraryIsRefusedWithTheCoreMessage) {
    BackupHarness h;
    h.controller().backUp(h.model->library()->paths(), h.root / "Backups/inside.zeltbackup", {});
    EXPECT_TRUE(h.model->backupBusy()) << "the model knows, so quitting asks first";
    h.waitIdle();
    EXPECT_FALSE(h.model->backupBusy());
    EXPECT_EQ(h.controller().error(), "Save the backup outside the Medical folder (for example on an external drive), "
                                      "or it would back itself up.");
    EXPECT_TRUE(h.controller().history().empty());
    EXPECT_EQ(h.controller().lastResult(), std::nullopt);
}

}  // namespace
}  // namespace zeltara::test
