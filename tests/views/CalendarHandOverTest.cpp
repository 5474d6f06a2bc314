/*
 * Checks which folder calendar entries are saved in and what the caller gets back when saving or
 * opening one fails. The folder test passes the candidate paths as plain arguments, so its results
 * do not depend on the machine. The other test writes real files below a temporary folder and uses
 * lambdas in place of the program that would open them; its steps share one list of opened files,
 * so each size check counts from the start of the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "ZeltCore/util/ISO.hpp"
#include "Zeltara/Shared/CalendarHandOver.hpp"
#include "tests/support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zeltara;

TEST(CalendarHandOver, FolderIsTheUsersOwnNeverTheSharedTemporaryFolder) {
    EXPECT_EQ(calendarHandOver::folder("/run/user/1000", "/home/u/.cache", "/home/u"), "/run/user/1000/zelt/calendar");
    EXPECT_EQ(calendarHandOver::folder(nullptr, "/home/u/.c", "/home/u"), "/home/u/.c/zelt/calendar");
    // "run" is a relative path, so it is not used as the base and the choice falls through to the
    // home path.
    EXPECT_EQ(calendarHandOver::folder("run", "", "/home/u"), "/home/u/.cache/zelt/calendar");
    EXPECT_EQ(calendarHandOver::folder(nullptr, nullptr, nullptr), "/.cache/zelt/calendar");
}

TEST(CalendarHandOver, WritesOpensAndSaysWhatWentWrong) {
    zelt::test::TempDir dir;
    const auto now = *zelt::ISO::parseDateTime("2026-11-20T08:00:00Z");
    std::vector<fs::path> opened;
    const auto taken = [&](const fs::path& file) {
        opened.push_back(file);
        return true;
    };
    const fs::path into = dir / "calendar";

    EXPECT_EQ(calendarHandOver::add("Dentist 9:05", "2026-12-01", "n", now, into, taken), std::nullopt);
    ASSERT_EQ(opened.size(), 1u);
    // A colon in the title becomes a space in the file name: "9:05" is saved as "9 05".
    EXPECT_EQ(opened[0], into / "2026-12-01 Dentist 9 05.ics");
    EXPECT_TRUE(fs::exists(opened[0]));

    // Not a real day: nothing to add, nothing opened, nothing to say.
    EXPECT_EQ(calendarHandOver::add("Visit", "2026-13-45", "", now, into, taken), std::nullopt);
    EXPECT_EQ(opened.size(), 1u);

    // No program takes it: the message names the saved file.
    const auto none = calendarHandOver::add("Visit", "2026-12-02", "", now, into, [](const fs::path&) { return false; });
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, "No program here opens calendar files. The entry was saved as “" +
                         (into / "2026-12-02 Visit.ics").string() + "”.");

    // The folder cannot be made (a file stands in its way): the message says why, nothing is opened.
    std::ofstream(dir / "file") << "x";
    const auto failed = calendarHandOver::add("Visit", "2026-12-02", "", now, dir / "file" / "zelt", taken);
    ASSERT_TRUE(failed);
    // Only the fixed start is compared, because the reason after it can differ between systems.
    EXPECT_EQ(failed->rfind("The calendar entry could not be saved: ", 0), 0u) << *failed;
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
