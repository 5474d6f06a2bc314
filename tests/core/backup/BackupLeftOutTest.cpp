#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/StrictPermissions.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

std::vector<Backup::LeftOut> sortedByPath(std::vector<Backup::LeftOut> items) {
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return items;
}

// A disk that fails: reads of a file whose path ends in `failing` give its bytes up to `from`,
// then fail with `error`; every other read is the system's.
BackupImage::ReadBlock failingFrom(std::string failing, off_t from, int error) {
    return [failing = std::move(failing), from, error](int fd, char* buffer, std::size_t length) -> ssize_t {
        char name[4096];
        const ssize_t size = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (size <= 0 || !std::string_view(name, static_cast<std::size_t>(size)).ends_with(failing) ||
            at + static_cast<off_t>(length) <= from)
            return ::read(fd, buffer, length);
        if (at < from) return ::read(fd, buffer, static_cast<std::size_t>(from - at));
        errno = error;
        return -1;
    };
}

std::vector<std::string> readmeLines(const fs::path& backup) {
    const std::optional<std::string> readme =
        Backup::withMounted(backup, std::nullopt, [](const fs::path& root) { return readFile(root / "README.txt"); });
    std::vector<std::string> lines;
    std::istringstream stream(readme.value_or(""));
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// A file this user may not read (left by "sudo", unpacked with another owner's modes), a folder
// it may not list and one whose names it may list but whose files it may not open no longer
// stop the backup: everything else is backed up, what is missing is returned and named in the
// read-me, and the manifest lists only what the backup holds, so that verify and restore of it
// pass.
TEST(BackupLeftOut, WhatCannotBeReadIsLeftOutNamedAndTheRestIsWhole) {
    test::TestLibrary t;
    t.file("Labs/blood count.pdf", "%PDF-1.4 blood count");
    t.file("Labs/left by sudo.pdf", "%PDF-1.4 root's");
    t.file("Private/diary.txt", "not listed");
    t.file("Names only/letter.txt", "listed, not opened");
    test::TempDir out;
    const test::StrictPermissions strict;
    if (!test::modesKeepOut(out.path())) GTEST_SKIP() << "this test's user reads files whatever their modes";
    const test::ModeForScope file(t.root() / "Labs/left by sudo.pdf", fs::perms::none);
    const test::ModeForScope folder(t.root() / "Private", fs::perms::none);
    const test::ModeForScope namesOnly(t.root() / "Names only", fs::perms::owner_read);

    const fs::path backup = out / "b.zeltbackup";
    const Backup::Created created = Backup::create(t.library(), backup, {}, {});
    const std::vector<Backup::LeftOut> expected{
        {"Labs/left by sudo.pdf", false, "permission denied"},
        {"Names only/letter.txt", false, "permission denied"},
        {"Private", true, "permission denied"},
    };
    EXPECT_EQ(sortedByPath(created.leftOut), expected);
    EXPECT_FALSE(created.complete());
    EXPECT_EQ(created.manifest.leftOut, std::optional<std::int64_t>(3)) << "the restore window says so";

    std::vector<std::string> paths;
    for (const Backup::FileEntry& entry : created.manifest.files) paths.push_back(entry.path);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Labs/blood count.pdf"), paths.end());
    for (const std::string& path : paths)
        EXPECT_TRUE(path != "Labs/left by sudo.pdf" && !path.starts_with("Private") && !path.starts_with("Names only/"))
            << path;

    const auto [manifest, report] = Backup::verify(backup, std::nullopt, {});
    EXPECT_EQ(manifest, created.manifest);
    EXPECT_TRUE(report.failedFiles.empty());
    EXPECT_EQ(report.verifiedFiles, static_cast<std::int64_t>(paths.size()));
    const fs::path restored = out / "Restored";
    EXPECT_EQ(Backup::restore(backup, std::nullopt, Backup::NewFolder{restored}, {}).restored,
              static_cast<std::int64_t>(paths.size()));
    EXPECT_EQ(readFile(restored / "Labs/blood count.pdf"), "%PDF-1.4 blood count");
    EXPECT_FALSE(fs::exists(restored / "Labs/left by sudo.pdf"));

    const std::optional<std::string> readme =
        Backup::withMounted(backup, std::nullopt, [](const fs::path& root) { return readFile(root / "README.txt"); });
    ASSERT_TRUE(readme);
    std::vector<std::string> lines;
    std::istringstream stream(*readme);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[2].starts_with("Medical/ is a copy of your Medical folder without what is left out below: "))
        << lines[2];
    const auto heading = std::find(lines.begin(), lines.end(), "Left out, as Zelt could not read them:");
    ASSERT_NE(heading, lines.end()) << *readme;
    std::vector<std::string> listed(heading + 1, std::find(heading, lines.end(), ""));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"  Labs/left by sudo.pdf: permission denied",
                                                "  Names only/letter.txt: permission denied",
                                                "  Private/: permission denied (nothing in it could be listed)"}));
    // What to do fits why.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "What to do: let your account read what says \"permission denied\"; then back up again."),
              lines.end())
        << *readme;
}

// A file that cannot be read for another reason than permission (a failing disk, a network share
// that went away), at its first byte or in the middle, is left out and named in words like one
// this user may not read; the files after it are whole, the manifest lists only what the backup
// holds, and verify and restore of it pass.
TEST(BackupLeftOut, AFileWhoseReadFailsIsLeftOutNamedAndTheRestIsWhole) {
    const char* const diskAdvice =
        "What to do: copy what met a disk read error from that disk while it can still be read, and have the disk "
        "checked or replaced; then back up again.";
    const struct {
        const char* what;
        std::size_t size;
        off_t from;
        int error;
        const char* reason;
        const char* advice;
    } cases[] = {
        {"a disk error at the first byte", 1000, 0, EIO, "the disk reported a read error", diskAdvice},
        {"a disk error after the first megabyte", 2u << 20, 3 << 19, EIO, "the disk reported a read error", diskAdvice},
        {"a share that went away", 1000, 10, ESTALE, "the network share did not answer",
         "What to do: connect the network share that did not answer again; then back up again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestLibrary t;
        t.file("Labs/blood count.pdf", "%PDF-1.4 blood count");
        t.file("Labs/failing.pdf", test::randomBytes(c.size, 7));
        t.file("Labs/urine.pdf", "%PDF-1.4 urine");
        test::TempDir out;
        const fs::path backup = out / "b.zeltbackup";
        const Backup::Created created = Backup::create(t.library(), backup, {}, {}, {}, systemClock(),
                                                       failingFrom("/Labs/failing.pdf", c.from, c.error));
        EXPECT_EQ(created.leftOut, (std::vector<Backup::LeftOut>{{"Labs/failing.pdf", false, c.reason}}));
        std::vector<std::string> paths;
        for (const Backup::FileEntry& entry : created.manifest.files) paths.push_back(entry.path);
        EXPECT_EQ(std::find(paths.begin(), paths.end(), "Labs/failing.pdf"), paths.end());
        for (const char* kept : {"Labs/blood count.pdf", "Labs/urine.pdf", "Zelt/Data/health.sqlite"})
            EXPECT_NE(std::find(paths.begin(), paths.end(), kept), paths.end()) << kept;

        const auto [manifest, report] = Backup::verify(backup, std::nullopt, {});
        EXPECT_EQ(manifest, created.manifest);
        EXPECT_TRUE(report.failedFiles.empty()) << testing::PrintToString(report.failedFiles);
        EXPECT_EQ(report.verifiedFiles, static_cast<std::int64_t>(paths.size()));
        const fs::path restored = out / "Restored";
        EXPECT_EQ(Backup::restore(backup, std::nullopt, Backup::NewFolder{restored}, {}).restored,
                  static_cast<std::int64_t>(paths.size()));
        EXPECT_EQ(readFile(restored / "Labs/urine.pdf"), "%PDF-1.4 urine");
        EXPECT_FALSE(fs::exists(restored / "Labs/failing.pdf"));
        const std::vector<std::string> lines = readmeLines(backup);
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("  Labs/failing.pdf: ") + c.reason), lines.end())
            << testing::PrintToString(lines);
        // The advice fits the reason: a failing disk is no matter of permission.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.advice), lines.end()) << testing::PrintToString(lines);
    }
}

// A file whose read failed after its first megabyte had begun its entry in the stream, which
// zeros complete as its header promised its size. Unpacked by hand exactly as the read-me says
// (tail, zstd and tar themselves), it comes out as a short note under its name, never as a file
// of its size with zeros for what could not be read; the read-me says so.
TEST(BackupLeftOut, AFileCutByAFailedReadComesOutOfAnUnpackByHandAsANote) {
    if (std::system("{ command -v bash && command -v zstd && command -v tar && command -v tail; } >/dev/null") != 0)
        GTEST_SKIP() << "bash, tail, zstd and tar are needed to unpack by hand";
    test::TestLibrary t;
    t.file("Labs/blood count.pdf", "%PDF-1.4 blood count");
    t.file("Labs/failing.pdf", test::randomBytes(3'000'000, 7));
    t.file("Labs/urine.pdf", "%PDF-1.4 urine");
    test::TempDir out;
    const fs::path backup = out / "b.zeltbackup";
    const Backup::Created created =
        Backup::create(t.library(), backup, {}, {}, {}, systemClock(), failingFrom("/Labs/failing.pdf", 3 << 19, EIO));
    ASSERT_EQ(created.leftOut,
              (std::vector<Backup::LeftOut>{{"Labs/failing.pdf", false, "the disk reported a read error"}}));

    const std::vector<std::string> lines = readmeLines(backup);
    const auto command = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return line.starts_with("  tail -c +"); });
    ASSERT_NE(command, lines.end()) << testing::PrintToString(lines);
    std::string shell = *command;
    const std::string placeholder = "\"<this .zeltbackup>\"";
    ASSERT_NE(shell.find(placeholder), std::string::npos) << shell;
    shell.replace(shell.find(placeholder), placeholder.size(), "'" + backup.string() + "'");
    const fs::path unpacked = out / "By hand";
    fs::create_directories(unpacked);
    const fs::path script = out / "unpack.sh";
    writeFileAtomically(script, "cd '" + unpacked.string() + "' &&" + shell + "\n");
    ASSERT_EQ(std::system(("bash -o pipefail '" + script.string() + "'").c_str()), 0) << shell;

    const std::optional<std::string> cut = readFile(unpacked / "Medical/Labs/failing.pdf");
    ASSERT_TRUE(cut);
    EXPECT_TRUE(*cut == BackupImage::cutFileNote) << "came out with " << cut->size() << " bytes";
    EXPECT_EQ(readFile(unpacked / "Medical/Labs/blood count.pdf"), "%PDF-1.4 blood count");
    EXPECT_EQ(readFile(unpacked / "Medical/Labs/urine.pdf"), "%PDF-1.4 urine");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "A file left out above after part of it was read comes out of such an unpack as a short note "
                        "under its name, not as the file."),
              lines.end())
        << testing::PrintToString(lines);
}

// The library's own database is what a backup cannot do without: a copy of it that cannot be
// read fails the backup, in words, and no backup file appears.
TEST(BackupLeftOut, ADatabaseThatCannotBeReadFailsTheBackupInWords) {
    test::TestLibrary t;
    t.file("Labs/blood count.pdf", "%PDF-1.4 blood count");
    test::TempDir out;
    const fs::path backup = out / "b.zeltbackup";
    try {
        Backup::create(t.library(), backup, {}, {}, {}, systemClock(), failingFrom("/health.sqlite", 0, EIO));
        ADD_FAILURE() << "the backup was made without its database";
    } catch (const Error& failure) {
        EXPECT_STREQ(failure.what(),
                     "The library's database could not be read for the backup: the disk reported a read error.");
    }
    EXPECT_FALSE(fs::exists(backup));
}

// Named pipes, sockets and links are no files of the library: the backup passes over them as
// before, and now names each, with what it is, so that a link the user relied on is not lost
// unsaid.
TEST(BackupLeftOut, PipesAndLinksArePassedOverAndNamed) {
    test::TestLibrary t;
    t.file("Labs/blood count.pdf", "%PDF-1.4 blood count");
    test::TempDir out;
    writeFileAtomically(out / "elsewhere.pdf", "%PDF-1.4 not the library's");
    test::namedPipe(t.root() / "Labs/pipe");
    fs::create_symlink(out / "gone.pdf", t.root() / "Labs/gone.pdf");
    fs::create_symlink(out / "elsewhere.pdf", t.root() / "Labs/linked.pdf");
    const fs::path backup = out / "b.zeltbackup";
    Backup::Created created;
    EXPECT_TRUE(test::endsPromptly([&] { created = Backup::create(t.library(), backup, {}, {}); },
                                   {t.root() / "Labs/pipe"}));
    EXPECT_EQ(sortedByPath(created.leftOut),
              (std::vector<Backup::LeftOut>{
                  {"Labs/gone.pdf", false, "a link to something that is not there (passed over)"},
                  {"Labs/linked.pdf", false, "a symbolic link (links are not backed up)"},
                  {"Labs/pipe", false, "a named pipe, not a file (passed over)"},
              }));
    EXPECT_FALSE(created.complete());
    EXPECT_TRUE(Backup::verify(backup, std::nullopt, {}).second.failedFiles.empty());
}
