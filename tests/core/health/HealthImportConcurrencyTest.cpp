// The import reads the export on the caller's thread while a writer thread stages its samples
// beside the library: what it stores, that a cut-off or failed import stores nothing, and that
// the library stays open to others while the export is read.

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "tests/support/HealthTables.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

namespace fs = std::filesystem;
using test::HealthExport;
using test::HealthRecord;

class HealthImportConcurrency : public ::testing::Test {
protected:
    test::TempDir medical;
    Library library{LibraryPaths(medical.path()), false};
    Instant now = Instant(std::chrono::seconds(1'780'000'000));
    AppleHealthImporter importer{library, [this] { return now += std::chrono::milliseconds(600); }};

    AppleHealthImporter::Result import(const HealthExport& data, bool full, const Progress& progress = {},
                                       std::stop_token stop = {}) {
        data.write(medical / "export.zip");
        return importer.run(medical / "export.zip", full, progress, stop);
    }
    std::string digest() { return test::healthTablesDigest(library.db()); }
    std::int64_t count(const std::string& table) { return library.db().scalar("SELECT COUNT(*) FROM " + table, {}); }
};

// Digests of what the import stored before its samples were written on a thread of their own.
TEST_F(HealthImportConcurrency, StoresTheSameRowsAsTheImportDidBefore) {
    const auto full = import(test::glucoseSensorExport(60), true);
    EXPECT_EQ(full.samplesAdded, 60 * 288 + 60);  // glucose readings and nights, the repeat once
    EXPECT_EQ(digest(), "c9fd6348fb8f90c7012388054e20338bcb5ea67051f4acd648389be1f478e875");

    // A delta on top: the days read again are kept single by their keys.
    HealthExport later = test::glucoseSensorExport(70);
    later.exportDate = "2026-07-30 08:00:00 +0200";
    const auto delta = import(later, false);
    EXPECT_EQ(delta.mode, "delta");
    EXPECT_EQ(digest(), "27fc7849799e352098f6e6d7bbf50fe298327b2e4e2ead50135ad40cbe445df0");
}

TEST_F(HealthImportConcurrency, ACutOffImportLeavesWhatWasThere) {
    const HealthExport data = test::glucoseSensorExport(40);
    std::stop_source stop;
    const auto stopAfterSomeRecords = [&](const ProgressStep& step) {
        if (step.done > 2000) stop.request_stop();
    };
    EXPECT_THROW(import(data, true, stopAfterSomeRecords, stop.get_token()), Cancelled);
    for (const char* table : {"health_samples", "health_daily", "health_types", "health_workouts", "health_ecg",
                              "health_profile", "health_imports"}) {
        EXPECT_EQ(count(table), 0) << table;
    }

    import(data, true);
    const std::string stored = digest();
    std::stop_source again;
    const auto stopAgain = [&](const ProgressStep& step) {
        if (step.done > 5000) again.request_stop();
    };
    EXPECT_THROW(import(test::glucoseSensorExport(45), true, stopAgain, again.get_token()), Cancelled);
    EXPECT_EQ(digest(), stored);
}

// While the export is read the library is neither locked nor held: another connection writes
// it (as a scan or a user's change does) and reads it without waiting, and the import then
// stores its rows beside what was written meanwhile.
TEST_F(HealthImportConcurrency, OthersWriteAndReadTheLibraryWhileTheExportIsRead) {
    Database other(library.paths().databasePath(), false);
    std::optional<std::int64_t> readMeanwhile;
    std::string failure;
    const auto whileReading = [&](const ProgressStep& step) {
        if (readMeanwhile || step.done == 0 || !failure.empty()) return;
        try {
            other.transaction([&] {
                other.run("INSERT INTO file_cache(path, byte_size, mtime, sha256) VALUES ('a.pdf', 1, 2, 'c')", {});
            });
            readMeanwhile = other.scalar("SELECT COUNT(*) FROM measurements", {});
        } catch (const DatabaseError& error) {
            failure = error.what();
        }
    };
    const auto result = import(test::glucoseSensorExport(40), true, whileReading);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(readMeanwhile, 0);
    EXPECT_EQ(count("file_cache"), 1);
    EXPECT_EQ(count("health_samples"), result.samplesAdded);
    EXPECT_EQ(result.samplesAdded, 40 * 288 + 40);
}

// A statement that fails while the import is written rolls every table back.
TEST_F(HealthImportConcurrency, AFailedWriteLeavesNothing) {
    import(test::glucoseSensorExport(3), true);
    const std::string stored = digest();
    library.db().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON health_samples WHEN NEW.start_at LIKE '2026-03-25%' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(import(test::glucoseSensorExport(40), true), DatabaseError);
    EXPECT_EQ(digest(), stored);
    EXPECT_EQ(count("health_imports"), 1);
}

}  // namespace
}  // namespace zelt
