// A health import killed at any point: the next open of the library finds the seven tables as
// they were and nothing of the cut import in the database or beside it.

#include <csignal>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/HealthTables.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

namespace fs = std::filesystem;

// Every file and folder under `folder`, relative to it.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// Where the child is cut off: at a progress step, or once the library's rollback journal is
// there (the import's one transaction has begun writing).
struct CutPoint {
    std::string name;
    std::function<bool(const ProgressStep&)> atStep;
    bool atJournal = false;
};

TEST(HealthImportKill, AKilledImportLeavesTheTablesAndTheDataFolderAsTheyWere) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    const fs::path zip = medical / "export.zip";
    std::string digest;
    std::set<std::string> data;
    {
        Library library(paths, false);
        test::glucoseSensorExport(8).write(zip);
        AppleHealthImporter(library).run(zip, true);
        digest = test::healthTablesDigest(library.db());
        data = listing(paths.dataDir());
    }
    test::HealthExport later = test::glucoseSensorExport(12);
    later.exportDate = "2026-08-01 08:00:00 +0200";
    later.write(zip);

    const std::vector<CutPoint> cuts = {
        {"before reading", [](const ProgressStep& step) { return step.text.starts_with("Reading export.xml"); }},
        {"while reading", [](const ProgressStep& step) { return step.done > 1000; }},
        {"before saving", [](const ProgressStep& step) { return step.text == "Apple Health: saving…"; }},
        {"while saving", {}, true},
    };
    const fs::path journal = paths.databasePath().string() + "-journal";
    for (const CutPoint& cut : cuts) {
        const int signal = test::signalEndingChild([&] {
            Library library(paths, false);
            // A reader of the library that stays in its read holds the import's transaction
            // before it may write the database, so that the cut lands while its journal is there.
            std::optional<Database> reader;
            std::jthread watch;
            if (cut.atJournal) {
                reader.emplace(paths.databasePath(), true);
                reader->execute("BEGIN; SELECT COUNT(*) FROM health_samples;");
                watch = std::jthread([&](std::stop_token stop) {
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
                        if (fs::exists(journal)) std::raise(SIGKILL);
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                });
            }
            const Progress progress = [&](const ProgressStep& step) {
                if (cut.atStep && cut.atStep(step)) std::raise(SIGKILL);
            };
            // A clock that moves 0.6 s at every reading, so that the reading reports its records.
            Instant now = Instant(std::chrono::seconds(1'780'000'000));
            AppleHealthImporter(library, [&now] { return now += std::chrono::milliseconds(600); }).run(zip, true, progress);
        });
        ASSERT_EQ(signal, SIGKILL) << cut.name;
        if (cut.name == "while reading") {
            EXPECT_GT(listing(paths.dataDir()).size(), data.size()) << "the cut import's stage is left";
        }
        if (cut.atJournal) {
            EXPECT_TRUE(fs::exists(journal)) << "the cut transaction's journal is left";
        }

        // The next open: the library rolls the cut transaction back, the leftovers go.
        Library library(paths, false);
        AppleHealthImporter::removeLeftovers(paths);
        EXPECT_EQ(test::healthTablesDigest(library.db()), digest) << cut.name;
        EXPECT_EQ(listing(paths.dataDir()), data) << cut.name;
    }
}

}  // namespace
}  // namespace zelt
