/*
 * Checks that what one Library writes to a medical folder is what a Library on the same folder
 * reads back, from the record, page and extraction files rather than from database rows. A writer
 * has to open the folder first, since it creates the database and the records folder that a
 * read-only opening relies on. The tests also pin how loading treats broken or foreign files, and
 * the order and names in which ids and pages come out. Each test works in a temporary folder of
 * its own.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

using test::put;

// Fills the same fields for each call, so two pages made with equal arguments compare equal; the
// round trip below builds its expected values this way.
PageFile page(std::int64_t number, std::string text) {
    PageFile p;
    p.page = number;
    p.source = "text";
    p.language = "sk";
    p.transcription = std::move(text);
    p.translationEn = "in English";
    p.pipelineVersion = Library::pipelineVersion;
    return p;
}

}  // namespace

TEST(Library, WriterAndReadOnlyReaderShareTheRecordFiles) {
    test::TempDir medical;
    Library writer(LibraryPaths(medical.path()), false);
    EXPECT_TRUE(fs::is_directory(medical / "Zelt/Data/records"));
    EXPECT_EQ(writer.db().scalar("PRAGMA user_version", {}), Schema::version);

    // The id is the first 16 characters of the hash, which 48 more characters bring to the 64 hex
    // digits of a SHA-256.
    RecordFile record("0123456789abcdef", "0123456789abcdef" + std::string(48, 'a'), "Labs/blood 2024-03-05.pdf", FileType::pdf, 1234, std::nullopt);
    writer.saveRecord(record);
    // Page 2 is written before page 1, so the ascending order expected of loadPages cannot come
    // from the order of writing.
    writer.write(page(2, "druhá strana"), writer.pagePath(record.id, 2));
    writer.write(page(1, "prvá strana"), writer.pagePath(record.id, 1));

    Extraction extraction;
    extraction.title = "Blood count";
    extraction.documentType = "lab_report";
    extraction.language = "sk";
    extraction.summaryEn = "Normal.";
    ExtractedObservation glucose;
    glucose.category = "lab";
    glucose.name = "Glucose";
    glucose.valueText = "5,4";
    glucose.valueNum = 5.4;
    glucose.unit = "mmol/L";
    extraction.observations.push_back(glucose);
    // Set to an empty list on purpose: the comparison after loading then covers a list that is
    // there but has no entries.
    extraction.checkups = std::vector<ExtractedCheckup>{};
    writer.write(extraction, writer.extractionPath(record.id));

    Library reader(LibraryPaths(medical.path()), true);
    EXPECT_EQ(reader.loadRecord(record.id), record);
    const auto pages = reader.loadPages(record.id);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], page(1, "prvá strana"));
    EXPECT_EQ(pages[1], page(2, "druhá strana"));
    EXPECT_EQ(reader.loadExtraction(record.id), extraction);
    EXPECT_EQ(reader.allRecordIDs(), std::vector<std::string>{record.id});
    EXPECT_THROW(reader.db().run("DELETE FROM documents", {}), DatabaseError);
}

TEST(Library, DamagedAndStrayFilesReadAsAbsent) {
    test::TempDir medical;
    Library library(LibraryPaths(medical.path()), false);
    const fs::path folder = library.paths().recordDir("abc");

    // Text cut off in the middle of a key is no valid JSON. Loading gives an empty result for it,
    // just as for an id with no folder and for an extraction that was never written, so callers
    // need no exception handling here.
    put(folder / "record.json", "{\"id\": \"abc\", \"sha2");  // truncated
    EXPECT_FALSE(library.loadRecord("abc"));
    EXPECT_FALSE(library.loadRecord("nothing-here"));
    EXPECT_FALSE(library.loadExtraction("abc"));

    library.write(page(2, "two"), folder / "pages/0002.json");
    library.write(page(1, "one"), folder / "pages/0001.json");
    // Of the five files in the folder only 0001.json and 0002.json count: the extension must be
    // lower case, and the truncated page 3 is dropped without taking its neighbours along.
    library.write(page(4, "upper case"), folder / "pages/0004.JSON");
    put(folder / "pages/notes.txt", "not a page");
    put(folder / "pages/0003.json", "{\"page\": 3");
    const auto pages = library.loadPages("abc");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].page, 1);
    EXPECT_EQ(pages[1].page, 2);
    EXPECT_TRUE(library.loadPages("no-such-id").empty());
}

TEST(Library, RecordIDsAndPageNames) {
    test::TempDir medical;
    Library library(LibraryPaths(medical.path()), false);
    // A plain file among the record folders is no id. The folders are made as b2, then a1, so the
    // expected a1, b2 shows sorting.
    put(library.paths().recordsDir() / ".DS_Store", "");
    fs::create_directories(library.paths().recordsDir() / "b2");
    fs::create_directories(library.paths().recordsDir() / "a1");
    EXPECT_EQ(library.allRecordIDs(), (std::vector<std::string>{"a1", "b2"}));

    const fs::path pages = library.paths().recordDir("a1") / "pages";
    // The number is padded to at least four digits, not cut to four: 7 gives 0007, 12 gives 0012
    // and 12345 keeps its five.
    EXPECT_EQ(library.pagePath("a1", 7), pages / "0007.json");
    EXPECT_EQ(library.pagePath("a1", 12), pages / "0012.json");
    EXPECT_EQ(library.pagePath("a1", 12345), pages / "12345.json");
}

TEST(Library, ReadOnlyOpenCreatesNothing) {
    test::TempDir medical;
    EXPECT_THROW(Library(LibraryPaths(medical.path()), true), DatabaseError);
    EXPECT_FALSE(fs::exists(medical / "Zelt"));
}
