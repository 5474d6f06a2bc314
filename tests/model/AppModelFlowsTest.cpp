/*
 * Runs the application model against a harness whose environment the test controls, and checks its
 * log, the welcome flow, quitting, the automated window picture and the disk access sheet.
 * Arguments, environment hooks and files are put in place first, then start() builds the model,
 * which acts on them while starting. Later effects need the event loop, so the tests turn it with
 * waitUntil or spin and then read what the harness recorded, such as exits, terminated and
 * started.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "Zeltara/Model/WindowHost.hpp"

namespace zeltara::test {
namespace {

using namespace std::chrono_literals;

// Starts the model with needsSetup set, so that it stays in the welcome flow instead of opening
// the harness's library. The constructor sets it because it must hold before start().
struct Unopened : Harness {
    explicit Unopened(Arguments arguments = {}) : Harness(std::move(arguments)) { needsSetup = true; }
};

TEST(AppModelLog, KeepsTheNewest2000LinesAndFormatsTimingLines) {
    Unopened harness;
    AppModel& model = harness.start();
    for (int i = 1; i <= 2001; ++i) model.append("line " + std::to_string(i));
    ASSERT_EQ(model.log().size(), 2000U);
    EXPECT_NE(model.log().front().find("  line 2"), std::string::npos);
    EXPECT_EQ(model.log().front().size(), std::string("HH:mm:ss  line 2").size());
    model.append("two\nlines");
    EXPECT_NE(model.log().back().find("two\nlines"), std::string::npos);

    model.perf("off", 1);
    EXPECT_TRUE(model.perfLines().empty());  // no "perfLog"
}

TEST(AppModelLog, TimingLinesAreWrittenWholeAndAFailedWriteIsSilent) {
    // The second pass names a file in a folder that does not exist, so the write fails; the lines
    // kept in memory must be the same in both passes.
    for (const bool folderExists : {true, false}) {
        Unopened harness;
        const auto file = harness.dir / (folderExists ? "perf.txt" : "missing/perf.txt");
        // The path depends on harness.dir, which is known only once the harness is built, so the
        // argument cannot go through its constructor. The harness owns the new defaults and
        // env.defaults merely points to them; both must be replaced before start().
        harness.defaults = std::make_unique<StandardDefaults>(LaunchArguments(Arguments{{"perfLog", file.string()}}),
                                                              harness.stored);
        harness.env.defaults = harness.defaults.get();
        AppModel& model = harness.start();
        // Durations go in as seconds and come out as milliseconds with one decimal: 0.0123 becomes
        // 12.3 ms.
        model.perf("a", 0.0123);
        model.perf("b", 0);
        EXPECT_EQ(model.perfLines(), (std::vector<std::string>{"a: 12.3 ms", "b: 0.0 ms"}));
        EXPECT_EQ(std::filesystem::exists(file), folderExists);
    }
}

TEST(AppModelWelcome, TheSampleLibraryIsCopiedOnceAndAnInterruptedCopyRedone) {
    Unopened harness;
    const auto bundle = harness.dir / "share" / "Sample Library";
    zelt::test::put(bundle / "lab.txt", "sample");
    zelt::test::put(bundle / "Zelt" / "Data" / "health.sqlite", "db");
    harness.env.bundledSample = [bundle] { return std::optional(bundle); };
    AppModel& model = harness.start();

    const auto copy = model.prepareSampleLibrary();
    EXPECT_EQ(copy, harness.dir / "support" / "Sample Library");
    ASSERT_TRUE(std::filesystem::exists(copy / "lab.txt"));
    // This file is in the copy but not in the bundle, so its survival or loss tells whether the
    // folder was copied again.
    zelt::test::put(copy / "my-edit.txt", "work in the copy");
    model.prepareSampleLibrary();
    EXPECT_TRUE(std::filesystem::exists(copy / "my-edit.txt"));  // copied only once

    // A copy without its data folder was interrupted: it is removed and copied afresh.
    std::filesystem::remove_all(copy / "Zelt");
    model.prepareSampleLibrary();
    EXPECT_FALSE(std::filesystem::exists(copy / "my-edit.txt"));
    EXPECT_TRUE(std::filesystem::exists(copy / "Zelt" / "Data" / "health.sqlite"));
}

TEST(AppModelWelcome, WithoutABundledSampleTheErrorSaysSo) {
    Unopened harness;
    AppModel& model = harness.start();
    try {
        model.prepareSampleLibrary();
        FAIL() << "no error";
    } catch (const zelt::Error& error) {
        EXPECT_STREQ(error.what(), "This copy of Zelt has no sample library.");
    }
}

TEST(AppModelWelcome, FinishingOpensInPlaceKeepsTheOpenFolderOrRestarts) {
    {
        Unopened harness;
        AppModel& model = harness.start();
        model.finishWelcome(harness.root);
        EXPECT_TRUE(model.isOpening());
        ASSERT_TRUE(waitUntil([&] { return model.library() != nullptr; }));
        EXPECT_FALSE(model.showWelcome());
        harness.settle();

        model.showWelcome = true;
        // The same folder spelled differently: the paths must be compared as places and not as
        // text, or this would count as another folder and restart the application.
        model.finishWelcome(harness.root / ".");  // the folder already open
        EXPECT_FALSE(model.showWelcome());
        EXPECT_TRUE(harness.started.empty());

        // With a library open, another folder is not swapped in place: a new process is started
        // and this one is terminated.
        model.finishWelcome(harness.dir / "Other");
        ASSERT_EQ(harness.started.size(), 1U);
        EXPECT_EQ(harness.terminated, 0);  // the old one ends at the next turn of the event loop
        EXPECT_TRUE(waitUntil([&] { return harness.terminated == 1; }));
    }
    Unopened harness;
    // A regular file as the parent makes the folder impossible to create whatever the user's
    // rights, so the error does not depend on file permissions.
    zelt::test::put(harness.dir / "file", "x");
    AppModel& model = harness.start();
    model.finishWelcome(harness.dir / "file" / "below");
    ASSERT_TRUE(model.loadError());
    // Searching backwards from position 0 is a prefix test; the system's own wording after the
    // colon is not compared.
    EXPECT_EQ(model.loadError()->rfind("Could not use " + (harness.dir / "file" / "below").string() + ": ", 0), 0U);
    EXPECT_FALSE(model.library());
}

TEST(AppModelQuit, QuittingClosesEverySheetAndSavesTheConversationOnce) {
    Unopened harness;
    AppModel& model = harness.start();
    model.showVisitSummary = true;
    model.showPalette = true;
    model.alertMessage = std::string("Couldn't");
    model.showBackupSheet = true;
    model.showFullDiskAccessPrompt = true;
    model.docSheet = DocSheet::duplicates();
    model.showTrashConfirm = true;
    model.quitNow();
    EXPECT_FALSE(model.showVisitSummary());
    EXPECT_FALSE(model.showPalette());
    EXPECT_FALSE(model.alertMessage());
    EXPECT_FALSE(model.showBackupSheet());
    EXPECT_FALSE(model.showFullDiskAccessPrompt());
    EXPECT_FALSE(model.docSheet());
    EXPECT_FALSE(model.showTrashConfirm());
    // Read without turning the event loop: the conversation must be saved before quitNow returns,
    // while the exit may come later.
    EXPECT_EQ(harness.persisted, 1);
    ASSERT_TRUE(waitUntil([&] { return !harness.exits.empty(); }));
    EXPECT_EQ(harness.terminated, 1);
    EXPECT_EQ(harness.exits, std::vector<int>{0});
}

TEST(AppModelQuit, ABackupIsNeverCutInHalf) {
    Unopened harness;
    AppModel& model = harness.start();
    // No backup runs here. The flag alone stands for one, so the test decides when it ends.
    model.backupBusy = true;
    model.quitNow();
    EXPECT_TRUE(model.showQuitDuringBackup());
    // Proving that nothing happens needs the loop to run, or a wrongly queued exit would go
    // unnoticed.
    spin(60ms);
    EXPECT_EQ(harness.terminated, 0);
    EXPECT_TRUE(harness.exits.empty());

    model.quitAnyway();
    EXPECT_TRUE(model.backupCancelRequested());
    spin(100ms);  // longer than the forced exit: still waiting for the backup to clean up
    EXPECT_TRUE(harness.exits.empty());
    EXPECT_EQ(harness.terminated, 0);

    model.backupBusy = false;  // the backup's cancellation has finished
    ASSERT_TRUE(waitUntil([&] { return !harness.exits.empty(); }));
    EXPECT_EQ(harness.terminated, 1);
}

TEST(AppModelQuit, TheRestartScriptQuotesThePath) {
    // Single quotes keep the shell from reading anything in the path; a quote within it closes the
    // string, adds an escaped quote and opens the string again. The loop waits for process 42 to
    // end, because kill -0 sends no signal and only asks whether the process exists.
    EXPECT_EQ(AppModel::restartScript(42, "/opt/Zelt's/bin/Zeltara"),
              "while /bin/kill -0 42 2>/dev/null; do /bin/sleep 0.1; done; '/opt/Zelt'\\''s/bin/Zeltara' &");
}

TEST(AppModelAutomation, SnapshotSizeRules) {
    using Size = std::optional<std::pair<double, double>>;
    EXPECT_EQ(AppModel::snapshotSize(std::string("1280x800")), Size(std::pair(1280.0, 800.0)));
    EXPECT_EQ(AppModel::snapshotSize(std::string("1280")), Size());
    EXPECT_EQ(AppModel::snapshotSize(std::string("1280x800x2")), Size());
    EXPECT_EQ(AppModel::snapshotSize(std::string("wide")), Size());
    // Parts that are no number are dropped before the count, so 1280 and 800 remain and make a
    // pair; 1280x800x2 above keeps three numbers and gives no size.
    EXPECT_EQ(AppModel::snapshotSize(std::string("1280xabcx800")), Size(std::pair(1280.0, 800.0)));
    EXPECT_EQ(AppModel::snapshotSize(std::nullopt), Size());
}

// Records what the model asks of its windows and does none of it: writePicture answers true
// without creating a file, so the tests compare the paths asked for.
struct FakeWindows final : WindowHost {
    bool present = true;
    std::vector<std::pair<double, double>> sizes;
    std::vector<QString> pictures;
    int closed = 0;
    bool hasMainWindow() override { return present; }
    void resizeMainWindow(double width, double height) override { sizes.emplace_back(width, height); }
    bool writePicture(const QString& path) override {
        pictures.push_back(path);
        return true;
    }
    void closeSheetsAndPanels() override { ++closed; }
};

TEST(AppModelAutomation, TheWindowPictureIsWrittenAfterTheOpenThenQuits) {
    // Declared before the harness, whose environment holds only a pointer to it, so that it is
    // destroyed after the harness.
    FakeWindows windows;
    Harness harness(Arguments{{"snapshot", "/tmp/out.png"},
                              {"snapshotDelay", "0.01"},
                              {"snapshotSize", "1280x800"},
                              {"snapshotQuit", "1"}});
    harness.env.windows = &windows;
    AppModel& model = harness.start();
    ASSERT_TRUE(waitUntil([&] { return !harness.exits.empty(); }));
    EXPECT_TRUE(model.library());
    EXPECT_EQ(windows.sizes, (std::vector<std::pair<double, double>>{{1280, 800}}));
    EXPECT_EQ(windows.pictures, std::vector<QString>{QStringLiteral("/tmp/out.png")});
    EXPECT_TRUE(logHas(model, "Wrote window snapshot to /tmp/out.png"));
    EXPECT_EQ(windows.closed, 1);
}

// A picture beside a running Zelt (scripts/run without a display, on the user's folder) only
// reads the library: it scans nothing, and the database and the records stay as they were; the
// picture is taken all the same. With no other Zelt on it, the library is opened as the
// application opens it.
TEST(AppModelAutomation, APictureBesideARunningZeltOnlyReadsTheLibrary) {
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "beside a running Zelt" : "alone");
        FakeWindows windows;
        Harness harness(Arguments{{"snapshot", "/tmp/out.png"}, {"snapshotDelay", "0"}, {"snapshotQuit", "1"}});
        harness.env.windows = &windows;
        harness.put("Labs/2026-10-01 Blood count.txt", "Blood count\n");
        harness.index();
        // Added after index(), so the library holds one record and one file it does not know yet.
        // A scan would pick the file up, which the log and record checks below would show.
        harness.put("Labs/2026-10-02 Urine.txt", "Urine\n");
        const zelt::LibraryPaths paths(harness.root);
        std::shared_ptr<zelt::LibrarySession> runningZelt;
        if (beside) runningZelt = zelt::LibrarySession::open(paths);
        // Taken after the other session is open, so that anything its opening writes is not blamed
        // on the model.
        const auto written = std::filesystem::last_write_time(paths.databasePath());
        AppModel& model = harness.start();
        ASSERT_TRUE(waitUntil([&] { return !harness.exits.empty(); }));
        // Work left in the background could still write, so it is finished before the file time
        // and the records are compared.
        zelt::test::drainJobs();
        EXPECT_EQ(windows.pictures, std::vector<QString>{QStringLiteral("/tmp/out.png")});
        EXPECT_EQ(model.readsOnly(), beside);
        if (!beside) continue;
        EXPECT_FALSE(logHas(model, "Scan"));
        EXPECT_EQ(std::filesystem::last_write_time(paths.databasePath()), written) << "the run wrote the database";
        EXPECT_EQ(zelt::Library(paths, true).allRecordIDs().size(), 1u) << "the run wrote a record";
    }
}

TEST(AppModelAutomation, WithoutAWideWindowNothingIsPicturedNorQuit) {
    FakeWindows windows;
    windows.present = false;
    Unopened harness(Arguments{{"snapshot", "/tmp/out.png"}, {"snapshotDelay", "0"}, {"snapshotQuit", "1"}});
    harness.env.windows = &windows;
    AppModel& model = harness.start();  // the welcome flow takes the picture request at once
    spin(100ms);
    EXPECT_TRUE(windows.pictures.empty());
    EXPECT_TRUE(model.log().empty());
    EXPECT_TRUE(harness.exits.empty());
}

TEST(AppModelAutomation, TheTimedTourWrites22SwitchLines) {
    Harness harness;
    const auto file = harness.dir / "perf.txt";
    harness.defaults = std::make_unique<StandardDefaults>(
        LaunchArguments(Arguments{{"perfLog", file.string()}, {"noPrewarm", "1"}}), harness.stored);
    harness.env.defaults = harness.defaults.get();
    AppModel& model = harness.start();
    ASSERT_TRUE(waitUntil([&] { return !model.perfLines().empty() && model.perfLines().back() == "tour finished: 0.0 ms"; }));
    int switches = 0;
    // Only lines that begin with the words count: the comparison adds 1 for a match at position 0
    // and 0 otherwise.
    for (const auto& line : model.perfLines()) switches += line.rfind("switch to ", 0) == 0;
    EXPECT_EQ(switches, 22);
    EXPECT_FALSE(harness.stored.string("lastSection"));  // "perfLog" is a launch request
}

TEST(AppModelDiskAccess, TheSheetArgumentShowsItAndAWaitingFlagFinishes) {
    Harness harness(Arguments{{"showFullDiskAccessSheet", "1"}});
    // Stands for a wait left over from an earlier run; starting the model must end it and write
    // "0", or the next start would take it up again.
    harness.stored.set("fullDiskAccessWaiting", "1");
    AppModel& model = harness.startAndSettle();
    EXPECT_TRUE(model.showFullDiskAccessPrompt());
    EXPECT_TRUE(model.forceDiskAccessSheet());
    EXPECT_EQ(harness.stored.string("fullDiskAccessWaiting"), "0");
    // Granted, then cleared a moment later.
    EXPECT_TRUE(waitUntil([&] { return model.diskAccessNotice() == std::nullopt; }));

    model.refreshFullDiskAccess();
    spin(50ms);
    EXPECT_TRUE(model.showFullDiskAccessPrompt());  // forced: a refresh does not hide it

    model.openFullDiskAccessSettings();
    EXPECT_FALSE(model.showFullDiskAccessPrompt());
    EXPECT_EQ(model.diskAccessNotice(), AppModel::DiskAccessNotice::waiting);
    // The wait may end on a granted notice or after that has cleared itself; dismissing leaves no
    // notice in either case.
    ASSERT_TRUE(waitUntil([&] { return model.diskAccessNotice() != AppModel::DiskAccessNotice::waiting; }));
    model.dismissDiskAccessNotice();
    EXPECT_EQ(model.diskAccessNotice(), std::nullopt);
}

}  // namespace
}  // namespace zeltara::test
