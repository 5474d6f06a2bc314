#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/HealthImports.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/HealthTables.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {
namespace {

using namespace std::chrono_literals;

// An importer that finds the exports it is told of and answers, fails or waits for its Stop as
// scripted.
struct FakeHealth final : HealthImports {
    std::vector<std::filesystem::path> found;
    std::vector<std::filesystem::path> pending;
    std::optional<std::string> checkFailure;
    std::optional<std::string> failure;
    bool waitForStop = false;
    // A Stop ends the import as the library's interrupted statement does, not as a Cancelled.
    bool stopInterruptsWrite = false;
    std::vector<bool> runs;
    std::vector<const zelt::Library*> libraries;
    std::vector<std::filesystem::path> findExports(zelt::Library&) override { return found; }
    std::vector<std::filesystem::path> pendingExports(zelt::Library&) override {
        if (checkFailure) throw std::runtime_error(*checkFailure);
        return pending;
    }
    std::string run(zelt::Library& library, const std::filesystem::path&, bool full, const zelt::Progress& progress,
                    std::stop_token stop) override {
        runs.push_back(full);
        libraries.push_back(&library);
        zelt::reportProgress(progress, 0, 0, "Apple Health: saving…");
        const auto deadline = std::chrono::steady_clock::now() + zelt::test::patience;
        while (waitForStop && !stop.stop_requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        if (stopInterruptsWrite && stop.stop_requested())
            throw zelt::DatabaseError::interrupted("INSERT INTO health_samples VALUES (?)");
        zelt::throwIfCancelled(stop);
        if (failure) throw std::runtime_error(*failure);
        return "Apple Health full import of export 2024-05-01: 10 records read";
    }
};

TEST(AppModelHealth, TheCheckOffersThePendingTheLatestImportedOrTheFirstExport) {
    auto health = std::make_shared<FakeHealth>();
    Harness harness;
    harness.put("Health/export.zip", "zip");
    harness.put("Older/export.zip", "zip");
    health->found = {harness.root / "Health/export.zip", harness.root / "Older/export.zip"};
    harness.env.health = health;
    AppModel& model = harness.startAndSettle();
    // Every export imported, no import recorded: the first export found. The check runs in the
    // background after the open, so it may land after the open has settled.
    ASSERT_TRUE(waitUntil([&] { return model.healthExportToImport() == harness.root / "Health/export.zip"; }));
    EXPECT_TRUE(model.pendingHealthExports().empty());

    model.library()->db().run(
        "INSERT INTO health_imports (file, mode, export_date) VALUES (?, 'full', '2024-05-01T10:20:00+02:00')",
        {std::string("Older/export.zip")});
    model.checkHealthExports();
    ASSERT_TRUE(waitUntil([&] { return model.healthExportToImport() == harness.root / "Older/export.zip"; }));

    health->pending = {harness.root / "Health/export.zip"};
    model.checkHealthExports();
    ASSERT_TRUE(waitUntil([&] { return model.pendingHealthExports().size() == 1; }));
    EXPECT_EQ(model.healthExportToImport(), harness.root / "Health/export.zip");
    EXPECT_EQ(model.pendingCount(), 1);

    // A check that cannot tell what is pending says so in the log and offers what it can.
    health->checkFailure = "disk I/O error";
    model.checkHealthExports();
    ASSERT_TRUE(waitUntil([&] { return model.pendingHealthExports().empty(); }));
    EXPECT_TRUE(logHas(model, "Reading the library failed: disk I/O error"));
    EXPECT_EQ(model.healthExportToImport(), harness.root / "Older/export.zip");
}

TEST(AppModelHealth, AnImportLogsItsLineAFailureShowsTheAlert) {
    auto health = std::make_shared<FakeHealth>();
    Harness harness;
    harness.env.health = health;
    AppModel& model = harness.startAndSettle();

    model.importHealth(harness.root / "export.zip", true);
    EXPECT_TRUE(model.isImportingHealth());
    EXPECT_EQ(model.healthImportStatus(), "Starting Apple Health import…");
    model.importHealth(harness.root / "export.zip", false);  // ignored while one runs
    ASSERT_TRUE(waitUntil([&] { return !model.isImportingHealth(); }));
    EXPECT_EQ(health->runs, std::vector<bool>{true});
    // It writes through the open library's writing library, not a library of its own.
    EXPECT_EQ(health->libraries, std::vector<const zelt::Library*>{model.library().get()});
    EXPECT_TRUE(logHas(model, "Apple Health full import of export 2024-05-01"));
    EXPECT_FALSE(model.healthImportStatus());
    // What it did stays for the Activity screen to say.
    EXPECT_EQ(model.healthImportResult(), "Apple Health full import of export 2024-05-01: 10 records read");
    EXPECT_FALSE(model.alertMessage());

    const auto lines = model.log().size();
    health->failure = "export.zip doesn't look like an Apple Health export (no apple_health_export/export.xml).";
    model.importHealth(harness.root / "export.zip", false);
    ASSERT_TRUE(waitUntil([&] { return !model.isImportingHealth(); }));
    EXPECT_EQ(model.alertMessage(), "Apple Health import failed: " + *health->failure);
    // A failed import logs nothing of its own; the reload after the first import may still add
    // its scan's line meanwhile, so only the import's lines are counted.
    const auto& log = model.log();
    for (std::size_t i = lines; i < log.size(); ++i) EXPECT_EQ(log[i].find("Apple Health"), std::string::npos) << log[i];
}

// A quit during the import's write interrupts the library's statement: that is the Stop too.
TEST(AppModelHealth, QuittingStopsAnImportWithoutAnAlert) {
    for (const bool duringAWrite : {false, true}) {
        SCOPED_TRACE(duringAWrite ? "during a write" : "between writes");
        auto health = std::make_shared<FakeHealth>();
        health->waitForStop = true;
        health->stopInterruptsWrite = duringAWrite;
        Harness harness;
        harness.env.health = health;
        AppModel& model = harness.startAndSettle();

        model.importHealth(harness.root / "export.zip", false);
        ASSERT_TRUE(waitUntil([&] { return model.healthImportStatus() == "Apple Health: saving…"; }));
        const auto lines = model.log().size();
        model.prepareToQuit();
        ASSERT_TRUE(waitUntil([&] { return !model.isImportingHealth(); }));
        EXPECT_FALSE(model.alertMessage());
        EXPECT_FALSE(model.healthImportStatus());
        const auto& log = model.log();
        for (std::size_t i = lines; i < log.size(); ++i)
            EXPECT_EQ(log[i].find("Apple Health"), std::string::npos) << log[i];
    }
}

TEST(AppModelHealth, TheRealImporterFindsAnExportAndAFailedImportShowsItsError) {
    Harness harness;
    harness.put("export.zip", "not a zip archive");
    AppModel& model = harness.startAndSettle();  // the core's importer
    ASSERT_TRUE(waitUntil([&] { return model.healthExportToImport().has_value(); }));
    model.importHealth(*model.healthExportToImport(), false);
    ASSERT_TRUE(waitUntil([&] { return !model.isImportingHealth(); }));
    ASSERT_TRUE(model.alertMessage());
    EXPECT_EQ(model.alertMessage()->rfind("Apple Health import failed: ", 0), 0U);
}

// A failure of the library's database is told in words, as the unattended commands tell it;
// SQLite's message and the statement go to the log file alone.
TEST(AppModelHealth, AFailedWriteToTheLibraryIsToldInWordsAndLoggedWithItsStatement) {
    Harness harness;
    AppModel& model = harness.startAndSettle();  // the core's importer
    zelt::test::glucoseSensorExport(3).write(harness.root / "export.zip");
    zelt::Database& db = model.library()->db();
    // The disk is full: the library's file may not grow.
    const std::int64_t pages = db.scalar("PRAGMA main.page_count", {});
    db.execute("PRAGMA main.max_page_count = " + zelt::numbers::integer(pages) + ";");
    model.importHealth(harness.root / "export.zip", true);
    ASSERT_TRUE(waitUntil([&] { return !model.isImportingHealth(); }));
    db.execute("PRAGMA main.max_page_count = 1073741823;");
    EXPECT_EQ(model.alertMessage(), "Apple Health import failed: The disk that holds the library's database is full.");
    EXPECT_TRUE(logFileHas(model, "Apple Health import failed: SQLite step failed: database or disk is full\n"));
    EXPECT_FALSE(logHas(model, "SQLite")) << testing::PrintToString(model.log());
}

}  // namespace
}  // namespace zeltara::test
