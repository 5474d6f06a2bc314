// A health import killed at any point: the next open of the library finds the seven tables and
// the schema as they were and nothing of the cut import in the database or beside it, whether
// the import went into an empty library, replaced an earlier one or added to it as a delta
// (after copying the stored samples into its shadow table).

#include <csignal>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/health/ECGRecordings.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/HealthTables.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

namespace fs = std::filesystem;

// Every file and folder of the Data folder, relative to it, but for the ECG recordings: those
// an import extracted stay after it, as after a failure, and the next import writes them again.
std::set<std::string> listing(const LibraryPaths& paths) {
    std::set<std::string> names;
    const std::string recordings = health::ecgFolder(paths).parent_path().string();
    for (const auto& entry : fs::recursive_directory_iterator(paths.dataDir())) {
        if (entry.path().string().starts_with(recordings)) continue;
        names.insert(fs::relative(entry.path(), paths.dataDir()).string());
    }
    return names;
}

// Every table, index and view with its statement.
std::vector<std::string> schema(Database& db) {
    std::vector<std::string> items;
    for (const Row& row : db.query("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name", {})) {
        items.push_back(row.string("type").value_or("") + " " + row.string("name").value_or("") + " " +
                        row.string("tbl_name").value_or("") + " " + row.string("sql").value_or(""));
    }
    return items;
}

// What the library holds before the cut import.
struct Before {
    std::string digest;
    std::vector<std::string> schema;
    std::set<std::string> data;
};

// Where the child is cut off: at a progress step; once the library's rollback journal is there
// after the import began saving (its last transaction has begun writing); or at the library's
// first write beyond `grownBy` bytes more than its size.
struct CutPoint {
    std::string name;
    std::function<bool(const ProgressStep&)> atStep;
    bool atJournal = false;
    std::optional<long> grownBy;
};

// A clock that moves 0.6 s at every reading, so that the reading reports its records.
void import(Library& library, const fs::path& zip, const Progress& progress, bool full) {
    Instant now = Instant(std::chrono::seconds(1'780'000'000));
    AppleHealthImporter(library, [&now] { return now += std::chrono::milliseconds(600); }).run(zip, full, progress);
}

void cutEach(const LibraryPaths& paths, const fs::path& zip, const std::vector<CutPoint>& cuts, const Before& before,
             bool full = true) {
    const fs::path journal = paths.databasePath().string() + "-journal";
    for (const CutPoint& cut : cuts) {
        bool cutOff = false;
        if (cut.grownBy) {
            cutOff = test::cutOffAfterWriting(static_cast<long>(fs::file_size(paths.databasePath())) + *cut.grownBy, [&] {
                Library library(paths, false);
                import(library, zip, {}, full);
            });
        } else {
            cutOff = test::signalEndingChild([&] {
                Library library(paths, false);
                // A reader of the library that stays in its read holds the import's last
                // transaction before it may write the database, so that the cut lands while its
                // journal is there.
                Database reader(paths.databasePath(), true);
                std::jthread watch;
                const Progress progress = [&](const ProgressStep& step) {
                    if (cut.atStep && cut.atStep(step)) std::raise(SIGKILL);
                    if (!cut.atJournal || step.text != "Apple Health: saving…") return;
                    reader.execute("BEGIN; SELECT COUNT(*) FROM health_imports;");
                    watch = std::jthread([&](std::stop_token stop) {
                        const auto deadline = std::chrono::steady_clock::now() + test::patience;
                        while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
                            if (fs::exists(journal)) std::raise(SIGKILL);
                            std::this_thread::sleep_for(std::chrono::microseconds(200));
                        }
                    });
                };
                import(library, zip, progress, full);
            }) == SIGKILL;
        }
        ASSERT_TRUE(cutOff) << cut.name;
        if (cut.atJournal || cut.grownBy) {
            EXPECT_TRUE(fs::exists(journal)) << cut.name << ": the cut transaction's journal is left";
        }

        // The next open: the library rolls the cut transaction back, the leftovers go.
        Library library(paths, false);
        AppleHealthImporter::removeLeftovers(library);
        EXPECT_EQ(test::healthTablesDigest(library.db()), before.digest) << cut.name;
        EXPECT_EQ(schema(library.db()), before.schema) << cut.name;
        EXPECT_EQ(listing(paths), before.data) << cut.name;
    }
}

const std::vector<CutPoint> everyImport = {
    {"before reading", [](const ProgressStep& step) { return step.text.starts_with("Reading export.xml"); }},
    {"while reading", [](const ProgressStep& step) { return step.done > 1000; }},
    {"before saving", [](const ProgressStep& step) { return step.text == "Apple Health: saving…"; }},
    {"while saving", {}, true},
};

TEST(HealthImportKill, AKilledImportIntoAnEmptyLibraryLeavesItAsItWas) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    const fs::path zip = medical / "export.zip";
    test::glucoseSensorExport(12).write(zip);
    Before before;
    {
        Library library(paths, false);
        before = {test::healthTablesDigest(library.db()), schema(library.db()), listing(paths)};
    }
    // First, while the file has no free pages: the samples' commit is the first write beyond
    // the new tables' first pages.
    std::vector<CutPoint> cuts = {{"while storing samples", {}, false, 64 * 1024}};
    cuts.insert(cuts.end(), everyImport.begin(), everyImport.end());
    cutEach(paths, zip, cuts, before);
}

TEST(HealthImportKill, AKilledImportOverAnEarlierOneLeavesTheTablesAsTheyWere) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    const fs::path zip = medical / "export.zip";
    Before before;
    {
        Library library(paths, false);
        test::glucoseSensorExport(8).write(zip);
        AppleHealthImporter(library).run(zip, true);
        before = {test::healthTablesDigest(library.db()), schema(library.db()), listing(paths)};
    }
    test::HealthExport later = test::glucoseSensorExport(12);
    later.exportDate = "2026-08-01 08:00:00 +0200";
    later.write(zip);
    cutEach(paths, zip, everyImport, before);
}

// A killed import of an earlier build left its shadow holding the indexes of the empty samples
// table: the next open gives them back, while the table is still empty.
TEST(HealthImportKill, AnEarlierBuildsShadowGivesTheIndexesBack) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    Library library(paths, false);
    const std::vector<std::string> before = schema(library.db());
    library.db().execute(
        "DROP INDEX health_samples_type;"
        "CREATE TABLE health_samples_import (id INTEGER PRIMARY KEY, key INTEGER NOT NULL UNIQUE, type TEXT NOT NULL, "
        "start_at TEXT NOT NULL);"
        "CREATE INDEX health_samples_type ON health_samples_import(type, start_at);");
    AppleHealthImporter::removeLeftovers(library);
    EXPECT_EQ(schema(library.db()), before);
}

TEST(HealthImportKill, AKilledDeltaLeavesTheTablesAsTheyWere) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    const fs::path zip = medical / "export.zip";
    Before before;
    {
        Library library(paths, false);
        test::HealthExport earlier = test::glucoseSensorExport(8);
        earlier.exportDate = "2026-03-05 08:00:00 +0200";  // the delta reads every day of the later export
        earlier.write(zip);
        AppleHealthImporter(library).run(zip, true);
        before = {test::healthTablesDigest(library.db()), schema(library.db()), listing(paths)};
    }
    test::HealthExport later = test::glucoseSensorExport(12);
    later.exportDate = "2026-08-01 08:00:00 +0200";
    later.write(zip);
    cutEach(paths, zip, everyImport, before, false);
}

}  // namespace
}  // namespace zelt
