#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/RegularFile.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using Links = RegularFile::Links;

enum class Outcome { opened, notRegular, failed };

// What opening `path` gave: opened, refused as no regular file, or failed with `error`.
Outcome openOutcome(const fs::path& path, Links links, int& error) {
    try {
        const RegularFile file = RegularFile::open(path, links);
        return Outcome::opened;
    } catch (const NotRegularFileError&) {
        return Outcome::notRegular;
    } catch (const fs::filesystem_error& failure) {
        error = failure.code().value();
        return Outcome::failed;
    }
}

// Whatever a name in the user's folders stands for, only a regular file is opened: a named
// pipe, a device and a folder are refused at once, without waiting for a writer, and a link
// is followed only where links are.
TEST(RegularFile, OnlyARegularFileOpensAndAPipeIsRefusedAtOnce) {
    test::TempDir dir;
    test::put(dir / "report.txt", "bytes");
    const fs::path pipe = test::namedPipe(dir / "scan.pdf");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "report.txt", dir / "link.txt");
    fs::create_symlink("/dev/null", dir / "device.txt");
    struct Case {
        const char* name;
        Links links;
        Outcome outcome;
        int error = 0;
    };
    const std::vector<Case> cases{
        {"report.txt", Links::follow, Outcome::opened},
        {"report.txt", Links::refuse, Outcome::opened},
        {"scan.pdf", Links::follow, Outcome::notRegular},
        {"scan.pdf", Links::refuse, Outcome::notRegular},
        {"folder", Links::follow, Outcome::notRegular},
        {"device.txt", Links::follow, Outcome::notRegular},
        {"link.txt", Links::follow, Outcome::opened},
        {"link.txt", Links::refuse, Outcome::failed, ELOOP},
        {"missing.txt", Links::follow, Outcome::failed, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.links == Links::follow ? " (links followed)" : " (links refused)"));
        int error = 0;
        Outcome outcome = Outcome::failed;
        std::optional<RegularFile> tried;
        EXPECT_TRUE(test::endsPromptly(
            [&] {
                outcome = openOutcome(dir / c.name, c.links, error);
                tried = RegularFile::tryOpen(dir / c.name, c.links);
            },
            {pipe}))
            << "the open waited";
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(tried.has_value(), c.outcome == Outcome::opened);
    }
    // Every reader that reads whole files goes the same way.
    std::optional<std::string> read;
    EXPECT_TRUE(test::endsPromptly([&] { read = readFile(pipe); }, {pipe}));
    EXPECT_FALSE(read);
}

// The file opened is the one read: its descriptor blocks as a file's does, and the name handed
// to a library that opens by name leads to it even after the original name has been given to
// a pipe.
TEST(RegularFile, TheCheckedFileIsTheOneRead) {
    test::TempDir dir;
    test::put(dir / "report.txt", "checked bytes");
    const RegularFile file = RegularFile::open(dir / "report.txt");
    EXPECT_EQ(file.size(), 13);
    EXPECT_EQ(::fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK, 0);
    fs::remove(dir / "report.txt");
    const fs::path pipe = test::namedPipe(dir / "report.txt");
    std::optional<std::string> read;
    EXPECT_TRUE(test::endsPromptly([&] { read = readFile(file.reopenablePath()); }, {pipe}));
    EXPECT_EQ(read, "checked bytes");
}

}  // namespace
}  // namespace zelt
