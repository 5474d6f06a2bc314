/*
 * Checks that zip archives are listed and read correctly, whole or in pieces, using small archives
 * written to a temporary folder. Whatever cannot be opened, found or kept within the caller's size
 * limit ends in a ZipError.
 */
#include "ZeltCore/platform/ZipArchive.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

TEST(ZipArchive, ListsAndReadsEntries) {
    test::TempDir dir;
    const auto file = dir / "export.zip";
    // Large enough to arrive in more than one piece below.
    const std::string large(300'000, 'x');
    test::writeZip(file, {{"folder/", ""}, {"folder/a.txt", "alpha"}, {"b.xml", large}});

    const ZipArchive archive(file);
    ASSERT_EQ(archive.entries().size(), 3u);
    EXPECT_EQ(archive.entries()[0], (ZipArchive::Entry{"folder/", 0, true}));
    EXPECT_EQ(archive.entries()[1], (ZipArchive::Entry{"folder/a.txt", 5, false}));
    EXPECT_TRUE(archive.contains("b.xml"));
    EXPECT_FALSE(archive.contains("a.txt"));
    // The limit is inclusive: five bytes fit a limit of 5, while the same text with a limit of 4
    // throws in the next test.
    EXPECT_EQ(archive.read("folder/a.txt", 5), "alpha");
    EXPECT_EQ(archive.read("b.xml", large.size()), large);

    // In pieces, and stopping early.
    std::size_t total = 0;
    int pieces = 0;
    archive.read("b.xml", [&](std::string_view piece) {
        total += piece.size();
        ++pieces;
        return true;
    });
    EXPECT_EQ(total, large.size());
    EXPECT_GT(pieces, 1);
    pieces = 0;
    // Returning false ends the reading: the first call gives 1 < 2 and goes on, the second 2 < 2
    // and stops.
    archive.read("b.xml", [&](std::string_view) { return ++pieces < 2; });
    EXPECT_EQ(pieces, 2);
}

TEST(ZipArchive, RefusesWhatCannotBeReadOrIsTooLarge) {
    test::TempDir dir;
    const auto file = dir / "export.zip";
    test::writeZip(file, {{"a.txt", "alpha"}});
    const ZipArchive archive(file);
    EXPECT_THROW(archive.read("a.txt", 4), ZipError);
    EXPECT_THROW(archive.read("missing.txt", 100), ZipError);

    test::writeBytes(dir / "not.zip", "PK but not really");
    EXPECT_THROW(ZipArchive(dir / "not.zip"), ZipError);
    EXPECT_THROW(ZipArchive(dir / "gone.zip"), ZipError);
}

}  // namespace
}  // namespace zelt
