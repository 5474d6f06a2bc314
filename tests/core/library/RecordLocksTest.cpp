#include <gtest/gtest.h>

#include <filesystem>

#include "ZeltCore/library/Library.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

// A scan that meets a document being processed leaves its record alone, so the run's own
// writes are not overwritten by (or overwrite) the scan's; the next scan catches up.
TEST(RecordLocks, AScanLeavesARecordBeingProcessedAlone) {
    test::TempDir dir;
    test::put(dir / "a.txt", "alpha");
    test::put(dir / "b.txt", "beta");
    Library library(LibraryPaths(dir.path()), false);
    library.scan();
    const auto ids = library.allRecordIDs();
    ASSERT_EQ(ids.size(), 2U);
    const std::string moving = library.loadRecord(ids[0])->path == "a.txt" ? ids[0] : ids[1];
    const std::string going = moving == ids[0] ? ids[1] : ids[0];

    library.recordLocks().beginProcessing(moving);
    library.recordLocks().beginProcessing(going);
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::rename(dir / "a.txt", dir / "sub" / "a.txt");
    std::filesystem::remove(dir / "b.txt");
    const ScanSummary during = library.scan();
    EXPECT_EQ(during.moved, 0);
    EXPECT_EQ(during.missing, 0);
    EXPECT_EQ(library.loadRecord(moving)->path, "a.txt");
    EXPECT_EQ(library.loadRecord(going)->status, DocumentStatus::new_);

    library.recordLocks().endProcessing(moving);
    library.recordLocks().endProcessing(going);
    const ScanSummary after = library.scan();
    EXPECT_EQ(after.moved, 1);
    EXPECT_EQ(after.missing, 1);
    EXPECT_EQ(library.loadRecord(moving)->path, "sub/a.txt");
    EXPECT_EQ(library.loadRecord(going)->status, DocumentStatus::missing);
}

}  // namespace
}  // namespace zelt
