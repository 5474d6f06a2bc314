// A zip archive cut off while it is written (a kill, a power cut, a full stick) leaves only an
// owner-only temporary of our naming, which the next archive written into that folder removes.
// A file added to it is the one that was there when it was added: whatever takes its name
// before the archive is written is never read, and a file replaced or whose size changed fails
// the archive. Files are read one at a time, so an archive may hold more of them than the
// process may have open.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/platform/ZipWriter.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/NamedPipe.hpp"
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

TEST(ZipWriter, OnlyTheRegularFileThatWasThereWhenAddedIsRead) {
    const auto pipe = [](const fs::path& file) {
        fs::remove(file);
        test::namedPipe(file);
    };
    const auto endless = [](const fs::path& file) {
        fs::remove(file);
        fs::create_symlink("/dev/zero", file);
    };
    const auto another = [](const fs::path& file) { writeFileAtomically(file, "another file's bytes"); };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> replace;
        bool beforeAdding;  // otherwise after, before the archive is written
    };
    const std::vector<Case> cases{
        {"a named pipe", pipe, false},
        {"a link to an endless device", endless, false},
        {"another file", another, false},
        {"a named pipe", pipe, true},
        {"a link to an endless device", endless, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.beforeAdding ? " before adding" : " after adding"));
        test::TempDir dir;
        const fs::path target = dir / "Health summary.zip";
        const fs::path scan = dir / "scan.pdf";
        writeFileAtomically(scan, "the scan as it was added");
        // In a child whose files may not grow past a megabyte, so that an endless read fails
        // the test instead of filling the disk.
        bool cutOff = false;
        const auto package = [&] {
            cutOff = test::cutOffAfterWriting(1 << 20, [&] {
                ZipWriter zip(target);
                if (c.beforeAdding) c.replace(scan);
                zip.addFile("Source documents/scan.pdf", scan);
                if (!c.beforeAdding) c.replace(scan);
                zip.commit();
            });
        };
        EXPECT_TRUE(test::endsPromptly(package, {scan})) << "the archive waited on a pipe";
        EXPECT_FALSE(cutOff) << "the archive read past the file's size";
        // Refused when added, or the archive fails when it is written; no temporary is left.
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"scan.pdf"});
    }
}

TEST(ZipWriter, AFileChangedAfterItWasAddedFailsTheArchiveAndSaysWhy) {
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[]{
        {"grew", [](const fs::path& file) { std::ofstream(file, std::ios::app) << " and a page more"; }},
        {"shrank", [](const fs::path& file) { fs::resize_file(file, 3); }},
        {"was replaced by one of its size",
         [](const fs::path& file) { writeFileAtomically(file, "the scan of another day"); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        const fs::path target = dir / "Health summary.zip";
        const fs::path scan = dir / "scan.pdf";
        writeFileAtomically(target, "the package the user had");
        writeFileAtomically(scan, "the scan as it was added");
        std::string reason;
        {
            ZipWriter zip(target);
            zip.addBytes("Contents.txt", "- scan.pdf");
            zip.addFile("Source documents/scan.pdf", scan);
            change(scan);
            try {
                zip.commit();
            } catch (const ZipError& error) {
                reason = error.what();
            }
        }
        EXPECT_EQ(reason, "Could not read " + scan.string() + ": it changed while the archive was written");
        EXPECT_EQ(readFile(target), "the package the user had");
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Health summary.zip", "scan.pdf"}))
            << "no temporary left";
    }
}

TEST(ZipWriter, AnArchiveOfMoreFilesThanTheProcessMayHaveOpenHoldsThemAll) {
    test::TempDir dir;
    const fs::path target = dir / "Health summary.zip";
    constexpr int files = 200;
    const auto nameOf = [](int i) { return "scan " + std::to_string(i) + ".pdf"; };
    for (int i = 0; i < files; ++i) writeFileAtomically(dir / nameOf(i), "page " + std::to_string(i));
    const auto openNow = std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    // In a child that may open only a few more files than it has open already.
    test::signalEndingChild([&] {
        const rlimit few{static_cast<rlim_t>(openNow + 16), static_cast<rlim_t>(openNow + 16)};
        ::setrlimit(RLIMIT_NOFILE, &few);
        ZipWriter zip(target);
        for (int i = 0; i < files; ++i) zip.addFile("Source documents/" + nameOf(i), dir / nameOf(i));
        zip.commit();
    });
    ASSERT_TRUE(fs::exists(target));
    ZipArchive archive(target);
    EXPECT_EQ(archive.entries().size(), static_cast<std::size_t>(files));
    for (int i = 0; i < files; ++i)
        EXPECT_EQ(archive.read("Source documents/" + nameOf(i), 100), "page " + std::to_string(i)) << i;
}
