#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/app/CommandLibraries.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// 3,000 random bytes written over the first page of the lab results' rows, 100 bytes in: the
// schema still reads, so the library opens, but the summary's reads of its results fail,
// whoever else has the library open.
void damagedUnderTheResults(const fs::path& database) {
    std::int64_t page = 0;
    std::int64_t pageSize = 0;
    {
        zelt::Database db(database, true);
        page = db.scalar("SELECT MIN(pageno) FROM dbstat WHERE name = 'observations' AND pagetype = 'leaf'", {});
        pageSize = db.scalar("PRAGMA page_size", {});
    }
    std::string bytes(3000, '\0');
    std::uint32_t seed = 86;
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>((page - 1) * pageSize + 100));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A library whose database opens but whose reads fail (damaged pages), alone or beside a
// running Zelt: the run says in words that the database is damaged and what makes it anew
// (Zelt's "Rebuild the Index…"), rather than that no library is open, makes no summary and
// ends with 1; beside a running Zelt, where it only reads, the database stays as it was.
TEST(DamagedSummaryCommand, ADatabaseWhoseReadsFailIsSaidDamagedWithItsWayForwardAndTheRunEndsWith1) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    for (const bool besideZelt : {false, true}) {
        SCOPED_TRACE(besideZelt ? "beside a running Zelt" : "alone");
        zelt::test::TempDir dir;
        const fs::path root = copyOfTheSampleLibrary(dir, "damaged");
        const fs::path database = zelt::LibraryPaths(root).databasePath();
        damagedUnderTheResults(database);
        const std::optional<std::string> damaged = zelt::readFile(database);
        std::optional<OnlyToRead> runningZelt;
        if (besideZelt) {
            runningZelt.emplace(root, OnlyToRead::Because::anotherZelt);
            ASSERT_TRUE(runningZelt->held());
        }

        const fs::path pdf = dir / "Summary.pdf";
        const Ran ran = runZeltara(root, dir / "home", {"-now", "2026-11-20", "-exportSummary", qtext(pdf)});
        EXPECT_EQ(ran.status, 1) << ran.errors;
        EXPECT_NE(ran.errors.find("Visit summary export failed: "), std::string::npos) << ran.errors;
        EXPECT_NE(ran.errors.find("The library's database is damaged or not a database. In Zelt, “Rebuild the "
                                  "Index…” makes it anew from the record files.\n"),
                  std::string::npos)
            << ran.errors;
        for (const char* unsaid : {"No library is open", "SQLite", "malformed"})
            EXPECT_EQ(ran.errors.find(unsaid), std::string::npos) << ran.errors;
        EXPECT_FALSE(fs::exists(pdf));
        if (besideZelt) {
            EXPECT_EQ(zelt::readFile(database), damaged) << "the damaged database was changed";
        }
    }
#endif
}

}  // namespace
}  // namespace zeltara::test
