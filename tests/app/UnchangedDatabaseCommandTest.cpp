#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/app/CommandLibraries.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// The database file as a run found it: its bytes and its last change.
struct DatabaseAsFound {
    std::optional<std::string> bytes;
    fs::file_time_type modified;

    bool operator==(const DatabaseAsFound&) const = default;
};

DatabaseAsFound databaseAsFound(const fs::path& database) {
    std::error_code error;
    return {zelt::readFile(database), fs::last_write_time(database, error)};
}

// "-exportSummary FILE" as a script starts it (`env -i`): its exit status and standard error.
Ran summaryRunOn(const fs::path& root, const fs::path& home, const fs::path& pdf) {
    ZeltaraProcess run(root, home);
    run.bare = true;
    Ran ran;
    if (!run.start({"-exportSummary", qtext(pdf)})) return ran;
    ran.status = run.finish(4 * zelt::test::patience);
    ran.errors = run.errors();
    return ran;
}

// The same 3,000 random bytes wherever they are written.
std::string summaryNoise() {
    std::string noise(3000, '\0');
    std::uint32_t seed = 1997;
    for (char& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return noise;
}

}  // namespace

// An open that finds nothing to change writes nothing, and one that meets damage has written
// nothing into the damaged file. A summary run on a library Zelt has brought up to date
// leaves its database as it was, byte for byte and with its last change, at its second run
// as at any later one. So does a run on that library's database damaged in its middle (3,000
// random bytes, 100 bytes past a page, from a third of the way in on), whether it still makes
// its summary or refuses the database (exit 1): the places are tried until one is refused, and
// the file that the error page would then set aside is the one the user had.
TEST(UnchangedDatabaseCommand, AnOpenWithNothingToChangeOrThatMeetsDamageWritesNothingIntoTheDatabase) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const fs::path root = copyOfTheSampleLibrary(dir, "library");
    const fs::path database = zelt::LibraryPaths(root).databasePath();
    const fs::path pdf = dir / "Summary.pdf";
    // The copy's record files are newer than the index's stamps of them: the first run has
    // those to bring up.
    const Ran first = summaryRunOn(root, dir / "home", pdf);
    ASSERT_EQ(first.status, 0) << first.errors;

    const DatabaseAsFound upToDate = databaseAsFound(database);
    const Ran second = summaryRunOn(root, dir / "home", pdf);
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_TRUE(databaseAsFound(database) == upToDate) << "the second open wrote into the database";

    const std::string sound = upToDate.bytes.value_or("");
    const std::string noise = summaryNoise();
    bool refused = false;
    for (std::size_t at = sound.size() / 3 / 4096 * 4096 + 100, tried = 0;
         !refused && at + noise.size() <= sound.size() && tried < 16; at += 4096, ++tried) {
        SCOPED_TRACE("damaged at " + std::to_string(at));
        std::string damaged = sound;
        damaged.replace(at, noise.size(), noise);
        zelt::writeFileAtomically(database, damaged);
        const DatabaseAsFound before = databaseAsFound(database);
        const Ran ran = summaryRunOn(root, dir / "home", pdf);
        EXPECT_NE(ran.status, -1) << ran.errors;
        EXPECT_TRUE(databaseAsFound(database) == before) << "the run wrote into the damaged database";
        refused = ran.status == 1;
        if (refused) {
            EXPECT_NE(ran.errors.find("The library's database is damaged or not a database."), std::string::npos)
                << ran.errors;
        }
    }
    EXPECT_TRUE(refused) << "no place of the damage made the summary refuse the database";
#endif
}

}  // namespace zeltara::test
