// A PDF, a picture or an office file that a library gives up on because the file cannot be read
// says why, in the words the scan and a backup name the same fault with: the document's status
// and the activity log then tell the user what to do about it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZeltCore/processing/Renderer.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/FailingDiskFile.hpp"
#include "tests/support/StrictPermissions.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// What preparing the file's pages failed with; a note where it did not fail so.
std::string unreadableBecause(const fs::path& file, FileType type) {
    try {
        Renderer::prepare(file, type, {});
    } catch (const RenderError& error) {
        if (error.kind() != RenderError::Kind::unreadable) return std::string("not unreadable: ") + error.what();
        return error.what();
    }
    return "no RenderError";
}

struct ReaderCase {
    const char* name;
    FileType type;
    const char* bytes;  // what the file holds where it is readable
};
const std::vector<ReaderCase> readerCases{
    {"report.pdf", FileType::pdf, "%PDF-1.4\n"},
    {"knee.jpg", FileType::image, "\xFF\xD8\xFF\xE0"},
    {"letter.docx", FileType::office, "PK\x03\x04"},
    {"letter.rtf", FileType::office, "{\\rtf1 Dear doctor}"},
};

TEST(RendererUnreadable, AFileTheDiskCannotReadSaysSo) {
    test::TempDir dir;
    for (const ReaderCase& c : readerCases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string("failing ") + c.name);
        if (!test::failingDiskFile(file)) GTEST_SKIP() << "no way to make a read fail with EIO here";
        EXPECT_EQ(unreadableBecause(file, c.type),
                  std::string("Cannot read failing ") + c.name + ": the disk reported a read error");
    }
}

TEST(RendererUnreadable, AFileThisUserMayNotReadSaysSo) {
    test::TempDir dir;
    // As root, the thread gives up reading past modes, as any other user is kept out.
    const test::StrictPermissions strict;
    if (!test::modesKeepOut(dir.path())) GTEST_SKIP() << "this test's user reads whatever the modes";
    for (const ReaderCase& c : readerCases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string("left by sudo ") + c.name);
        test::writeBytes(file, c.bytes);
        const test::ModeForScope closed(file, fs::perms::none);
        EXPECT_EQ(unreadableBecause(file, c.type),
                  std::string("Cannot read left by sudo ") + c.name + ": permission denied");
    }
}

// A file that reads whole but is not what its name says keeps the words that say only that it
// cannot be read; a name that is no file says what it is, as the scan says it.
TEST(RendererUnreadable, AFileThatReadsButIsDamagedOrNoFileIsToldApart) {
    test::TempDir dir;
    test::writeBytes(dir / "damaged.jpg", "not a picture");
    EXPECT_EQ(unreadableBecause(dir / "damaged.jpg", FileType::image), "Cannot read damaged.jpg");
    test::writeBytes(dir / "damaged.docx", "PK\x03\x04 not a zip");
    EXPECT_EQ(unreadableBecause(dir / "damaged.docx", FileType::office), "Cannot read damaged.docx");
    fs::create_directory(dir / "folder.pdf");
    EXPECT_EQ(unreadableBecause(dir / "folder.pdf", FileType::pdf), "Cannot read folder.pdf: a folder, not a file");
}

}  // namespace
}  // namespace zelt
