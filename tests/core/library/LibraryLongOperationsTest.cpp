/*
 * Takes one folder of three small files through a scan stopped before it starts, a full scan, a
 * rebuild stopped midway and a reopening. The steps build on one another: the rebuild starts from
 * the three documents the full scan added, and the reopening from the mark file the stopped
 * rebuild left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stop_token>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

std::int64_t documentRows(Library& library) { return library.db().scalar("SELECT COUNT(*) FROM documents", {}); }

// The scan and the rebuild report where they stand and end on Stop between documents; a
// stopped rebuild is finished by the next writing open.
TEST(LibraryLongOperations, ReportProgressAndEndOnStop) {
    test::TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) test::put(dir / name, name);
    const std::filesystem::path mark = LibraryPaths(dir.path()).dataDir() / "index-rebuild-unfinished";
    {
        Library library(LibraryPaths(dir.path()), false);
        // The Stop is already requested when the scan begins, so none of the three files may reach
        // the index.
        std::stop_source stopped;
        stopped.request_stop();
        EXPECT_THROW(library.scan(systemClock(), {}, stopped.get_token()), Cancelled);
        EXPECT_EQ(documentRows(library), 0);

        std::vector<ProgressStep> steps;
        const ScanSummary summary = library.scan(systemClock(), [&](const ProgressStep& step) { steps.push_back(step); });
        EXPECT_EQ(summary.added, 3);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), (ProgressStep{3, 3, "Updating records"}));

        std::stop_source stop;
        // Requesting the Stop from the progress callback fixes its moment: one document is done
        // and the next not begun, hence exactly one row below.
        const auto stopAfterOne = [&](const ProgressStep& step) {
            if (step.done == 1) stop.request_stop();
        };
        EXPECT_THROW(library.rebuildIndex(stopAfterOne, stop.get_token()), Cancelled);
        EXPECT_EQ(documentRows(library), 1);
        EXPECT_TRUE(std::filesystem::exists(mark));
    }
    Library reopened(LibraryPaths(dir.path()), false);
    EXPECT_EQ(documentRows(reopened), 3);
    EXPECT_FALSE(std::filesystem::exists(mark));
}

}  // namespace
}  // namespace zelt
