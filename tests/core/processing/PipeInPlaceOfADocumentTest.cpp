// Every reader of the files of the user's folders, given a named pipe in place of its file,
// refuses it at once instead of waiting for a writer: the documents a processing run reads
// (PDFs, photos, office files, text), the spreadsheets and the phone's health export an import
// reads, backup files, radiology discs, and the documents a share package copies.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/health/ECGRecordings.hpp"
#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/platform/OfficeText.hpp"
#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/platform/ZipWriter.hpp"
#include "ZeltCore/processing/ImageFile.hpp"
#include "ZeltCore/processing/Renderer.hpp"
#include "ZeltCore/tableimport/Spreadsheet.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

namespace fs = std::filesystem;

TEST(PipeInPlaceOfADocument, EveryReaderRefusesItAtOnce) {
    test::TestLibrary t;
    const Settings settings;
    struct Case {
        const char* name;                              // of the pipe, in the Medical folder
        std::function<bool(const fs::path&)> reads;    // true: the reader gave something
    };
    const std::vector<Case> cases{
        {"scan.pdf", [](const fs::path& file) { return PDFDocument::open(file).has_value(); }},
        {"count.pdf",
         [&](const fs::path& file) { return Renderer::pageCount(file, FileType::pdf, settings).has_value(); }},
        {"photo.jpg", [](const fs::path& file) { return ImageFile::open(file).has_value(); }},
        {"notes.txt", [&](const fs::path& file) { return !Renderer::prepare(file, FileType::text, settings).empty(); }},
        {"letter.docx", [](const fs::path& file) { return !OfficeText::extract(file).empty(); }},
        {"letter.rtf", [](const fs::path& file) { return !OfficeText::extract(file).empty(); }},
        {"letter.doc", [](const fs::path& file) { return !OfficeText::extract(file).empty(); }},
        {"archive.zip", [](const fs::path& file) { return !ZipArchive(file).entries().empty(); }},
        {"readings.csv", [](const fs::path& file) { return !Spreadsheet::tables(file).empty(); }},
        {"readings.xlsx", [](const fs::path& file) { return !Spreadsheet::tables(file).empty(); }},
        {"export.zip",
         [&](const fs::path& file) {
             AppleHealthImporter(t.library()).run(file, false);
             return true;
         }},
        {"ecg_2024-03-05.csv",
         [&](const fs::path& file) { return health::readECGHeader(file, t.library().paths()).has_value(); }},
        {"Medical.zeltbackup", [](const fs::path& file) { return Backup::isEncrypted(file); }},
        {"Old.zeltbackup",
         [](const fs::path& file) {
             Backup::manifestOf(file, std::nullopt);
             return true;
         }},
        {"IM0001", [](const fs::path& file) { return DICOMFile::isDICOM(file); }},
        {"IM0002", [](const fs::path& file) { return DICOMFile::read(file).has_value(); }},
        {"cited.pdf",
         [](const fs::path& file) {
             const test::TempDir out;
             ZipWriter package(out / "Health summary.zip");
             package.addFile("Source documents/cited.pdf", file);
             package.commit();
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pipe = test::namedPipe(t.root() / c.name);
        bool read = true;
        const auto attempt = [&] {
            try {
                read = c.reads(pipe);
            } catch (const std::exception&) {
                read = false;
            }
        };
        EXPECT_TRUE(test::endsPromptly(attempt, {pipe})) << "the reader waited";
        EXPECT_FALSE(read) << "the reader took the pipe for a file";
    }
}

}  // namespace
}  // namespace zelt
