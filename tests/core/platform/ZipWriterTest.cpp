// A zip archive cut off while it is written (a kill, a power cut, a full stick) leaves only an
// owner-only temporary of our naming, which the next archive written into that folder removes.

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/platform/ZipWriter.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned modeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

void writePackage(const fs::path& target, std::size_t bytes) {
    ZipWriter zip(target);
    zip.addFolder("Health summary/");
    zip.addBytes("Health summary/scan.pdf", std::string(bytes, 'x'));
    zip.commit();
}

}  // namespace

TEST(ZipWriter, ACutOffArchiveLeavesAPrivateTemporaryThatTheNextOneRemoves) {
    test::TempDir dir;
    const fs::path target = dir / "Health summary.zip";
    const mode_t umask = ::umask(022);
    ASSERT_TRUE(test::cutOffAfterWriting(64 << 10, [&] { writePackage(target, 1 << 20); }));
    ::umask(umask);
    const std::vector<std::string> left = namesIn(dir.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(ZipWriter::partialPrefix)) << left[0];
    EXPECT_EQ(modeOf(dir / left[0]), 0600u);

    // One still being written stays; the killed run's goes with the next archive.
    {
        ZipWriter running(dir / "other.zip");
        running.addBytes("a.txt", "a");
        writePackage(target, 10);
        EXPECT_EQ(namesIn(dir.path()).size(), 2u);
        running.commit();
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Health summary.zip", "other.zip"}));
    EXPECT_EQ(ZipArchive(target).read("Health summary/scan.pdf", 100), std::string(10, 'x'));
    EXPECT_EQ(ZipArchive(dir / "other.zip").read("a.txt", 100), "a");
}
