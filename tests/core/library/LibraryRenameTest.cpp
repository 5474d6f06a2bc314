/*
 * Checks how a library proposes file names and renames documents on a real temporary folder. Files
 * are scanned in to get their ids, then a rename is followed through the places that must agree
 * afterwards: the file on disk, the record, the index row and the hash cache. Refused renames are
 * checked by their exact message and by the untouched contents of the files involved.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/core/library/ScanIn.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using test::put;

namespace {

// The folder is declared before the library because the library is built from its path; members
// are destroyed in reverse, so the library closes before the folder object goes.
struct RenameLibrary : ::testing::Test {
    test::TempDir medical;
    Library library{LibraryPaths(medical.path()), false};

    // Puts a file into the Medical folder, scans it in and returns its document id.
    std::string add(const std::string& relative, const std::string& bytes) {
        return test::scanIn(library, relative, bytes);
    }

    // Sets both fields, so passing nullopt clears an earlier edit. The record is saved before
    // indexing, which reads it back; an id without a record must not be passed, as the result is
    // dereferenced unchecked.
    void userEdits(const std::string& id, std::optional<std::string> title, std::optional<std::string> date) {
        RecordFile record = *library.loadRecord(id);
        record.user.title = std::move(title);
        record.user.date = std::move(date);
        library.saveRecord(record);
        library.index(id);
    }

    std::optional<std::string> indexedPath(const std::string& id) {
        const auto rows = library.db().query("SELECT path FROM documents WHERE id = ?", {id});
        return rows.empty() ? std::nullopt : rows[0].string("path");
    }

    // Other exception types pass through and fail the test, so a returned text comes from a
    // ManagementError or means the rename succeeded.
    std::string renameError(const std::string& id, const std::string& name) {
        try {
            library.rename(id, name);
        } catch (const ManagementError& error) {
            return error.what();
        }
        return "no error";
    }
};

}  // namespace

TEST_F(RenameLibrary, SuggestsANameFromDateTitleAndExtension) {
    struct Case {
        std::string file;
        std::optional<std::string> title;
        std::optional<std::string> date;
        std::optional<std::string> expected;
    };
    // In the first case the date 2023-04-12 becomes 2023-0412, accents and the filler word "a" go,
    // and the extension turns to lower case. At most five words are kept, so "six" is dropped.
    // Without a title the whole file name serves, extension included, hence
    // "blood-report-pdf.pdf". When no word is left the date stands alone, and with no date either
    // there is no suggestion. Greek letters stay, without their accents.
    const std::vector<Case> cases{
        {"scan.PDF", "Krvný obraz a výsledky", "2023-04-12", "2023-0412-krvny-obraz-vysledky.pdf"},
        {"note.pdf", "Dr. visit note", std::nullopt, "visit-note.pdf"},
        {"long.pdf", "one two three four five six", "2023-04", "2023-04-one-two-three-four-five.pdf"},
        {"blood report.pdf", std::nullopt, std::nullopt, "blood-report-pdf.pdf"},
        {"stop.pdf", "The and of", std::nullopt, std::nullopt},
        {"year.txt", "of the", "2023", "2023.txt"},
        {"greek.md", "Αλφα βήτα 42", std::nullopt, "αλφα-βητα-42.md"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A folder and contents of its own for each case keep the files from clashing or counting
        // as duplicates.
        const std::string id = add("folder" + std::to_string(i) + "/" + c.file, c.file + std::to_string(i));
        if (c.title || c.date) userEdits(id, c.title, c.date);
        EXPECT_EQ(library.suggestedFilename(id), c.expected) << c.file;
    }
    EXPECT_EQ(library.suggestedFilename("0000000000000000"), std::nullopt);
}

TEST_F(RenameLibrary, RenamingKeepsTheExtensionAndMovesTheRecordIndexAndCache) {
    struct Case {
        std::string newName;
        std::string expected;
    };
    // An extension that matches the old one apart from letter case is kept as typed. Any other is
    // taken as part of the name, so "scan.txt" gets ".PDF" added. Surrounding blanks and line
    // breaks are trimmed.
    const std::vector<Case> cases{
        {"scan", "scan.PDF"},
        {"scan.pdf", "scan.pdf"},
        {"scan.txt", "scan.txt.PDF"},
        {"  spaced name \n", "spaced name.PDF"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string folder = "Labs" + std::to_string(i);
        const std::string id = add(folder + "/report.PDF", "report " + std::to_string(i));
        const std::string expectedPath = folder + "/" + cases[i].expected;
        // A leftover cache row already sits at the target path. The rename has to replace it, or
        // the file would be paired with a wrong hash.
        library.db().run("INSERT INTO file_cache(path, byte_size, mtime, sha256) VALUES (?, 1, 1, 'stale')",
                         {expectedPath});

        EXPECT_EQ(library.rename(id, cases[i].newName), expectedPath);
        EXPECT_TRUE(fs::exists(medical / expectedPath));
        EXPECT_FALSE(fs::exists(medical / folder / "report.PDF"));
        const RecordFile record = *library.loadRecord(id);
        EXPECT_EQ(record.path, expectedPath);
        EXPECT_EQ(record.filename, cases[i].expected);
        EXPECT_EQ(indexedPath(id), expectedPath);
        EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM file_cache WHERE path = ? AND sha256 <> 'stale'",
                                      {expectedPath}),
                  1);
    }
    // The cache row moved with each file: nothing is hashed or moved again.
    const ScanSummary summary = library.scan();
    EXPECT_EQ(summary.moved, 0);
    EXPECT_EQ(summary.added, 0);
}

TEST_F(RenameLibrary, RefusesBadNamesAndNeverReplacesAnotherFile) {
    const std::string id = add("Labs/report.pdf", "report");
    put(medical / "Labs/other.pdf", "other");
    // The checks below need a volume that tells letter cases apart; elsewhere this write would
    // land in report.pdf itself.
    put(medical / "Labs/Report.pdf", "a different file on a volume that tells cases apart");

    // The length 7 keeps the zero byte inside the string; without it the name would end at "cut"
    // and be acceptable. The blank name is refused because trimming leaves nothing.
    for (const std::string& name : std::vector<std::string>{"", "  \n", "a/b", ".hidden", std::string("cut\0off", 7)}) {
        EXPECT_EQ(renameError(id, name), "Enter a file name without slashes.") << name;
    }
    // The extension is added before the check, so "other" collides with other.pdf.
    EXPECT_EQ(renameError(id, "other"), "A file named \u201Cother.pdf\u201D already exists in that folder.");
    EXPECT_EQ(renameError(id, "Report.pdf"), "A file named \u201CReport.pdf\u201D already exists in that folder.");
    EXPECT_EQ(renameError("0000000000000000", "x"), "Document 0000000000000000 was not found.");
    EXPECT_EQ(readFile(medical / "Labs/other.pdf"), "other");
    EXPECT_EQ(readFile(medical / "Labs/Report.pdf"), "a different file on a volume that tells cases apart");
    EXPECT_EQ(readFile(medical / "Labs/report.pdf"), "report");

    // A second link to the same file under the new spelling is no case-insensitive volume
    // either: the file is put back under its name.
    fs::remove(medical / "Labs/Report.pdf");
    // Both names now lead to one file, so comparing file identity alone would take this for a mere
    // change of letter case.
    fs::create_hard_link(medical / "Labs/report.pdf", medical / "Labs/Report.pdf");
    EXPECT_EQ(renameError(id, "Report"), "A file named \u201CReport.pdf\u201D already exists in that folder.");
    EXPECT_EQ(readFile(medical / "Labs/report.pdf"), "report");
    EXPECT_EQ(library.loadRecord(id)->path, "Labs/report.pdf");

    // The current name changes nothing; a change of letter case alone goes ahead.
    EXPECT_EQ(library.rename(id, "report.pdf"), "Labs/report.pdf");
    // With the second link gone the new spelling is free, and the same kind of rename that was
    // refused above succeeds.
    fs::remove(medical / "Labs/Report.pdf");
    EXPECT_EQ(library.rename(id, "REPORT"), "Labs/REPORT.pdf");
    EXPECT_EQ(readFile(medical / "Labs/REPORT.pdf"), "report");
}
