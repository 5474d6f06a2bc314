#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZeltCore/imaging/DICOMHeader.hpp"
#include "ZeltCore/library/Library.hpp"
#include "tests/core/library/ScanLibrary.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/StrictPermissions.hpp"
#include "tests/support/TempDir.hpp"

// What the scan passes over (names that are not UTF-8, folders it cannot list, what is no file,
// files it cannot read) and how it names each.

using namespace zelt;
namespace fs = std::filesystem;
using test::counts;
using test::dicomFile;
using test::idOf;
using test::put;
using test::ScanLibrary;

TEST_F(ScanLibrary, AFileThatCannotBeReadIsPassedOverAndNotTakenForMissing) {
    put(medical / "kept.pdf", "kept");
    put(medical / "good.pdf", "good");
    ASSERT_EQ(scan(), counts(2, 0, 0, 2));

    // The same path now holds something that cannot be hashed: a named pipe and a broken link.
    fs::remove(medical / "kept.pdf");
    ASSERT_EQ(::mkfifo((medical / "kept.pdf").c_str(), 0600), 0);
    fs::create_symlink(medical / "nowhere.pdf", medical / "broken.pdf");
    put(medical / "new.pdf", "new");

    const ScanSummary summary = scan();
    EXPECT_EQ(summary.added, 1);
    EXPECT_EQ(summary.missing, 0);
    EXPECT_EQ(summary.total, 2);
    ASSERT_EQ(summary.unreadable.size(), 2u);
    EXPECT_EQ(summary.unreadable[0], "broken.pdf: it is no longer there");
    // As a backup names it.
    EXPECT_EQ(summary.unreadable[1], "kept.pdf: a named pipe, not a file");
    EXPECT_EQ(record("kept").status, DocumentStatus::new_);
}

// The Medical folder that cannot be listed is named, and nothing is counted or changed.
TEST(LibraryScan, AFolderThatCannotBeListedGivesZerosAndTouchesNothing) {
    test::TempDir parent;
    Library library(LibraryPaths(parent / "Medical"), false);
    put(parent / "Medical/a.pdf", "a");
    ASSERT_EQ(library.scan().added, 1);
    library.db().run("INSERT INTO imaging_studies(id, path) VALUES ('Disc', 'Disc')", {});

    fs::rename(parent / "Medical", parent / "Elsewhere");  // the open database moves along
    ScanSummary named;
    named.unreadable = {library.paths().root().string() + "/: it is no longer there (nothing in it could be listed)"};
    EXPECT_EQ(library.scan(), named);
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM imaging_studies", {}), 1);
    EXPECT_EQ(library.db().query("SELECT status FROM documents", {})[0].string("status"), "new");
}

// Linux names are bytes: a name that is not UTF-8 cannot be stored as it is, so it is passed
// over with a clear entry, named in the log (made valid UTF-8) once by each scan, and a rescan
// of the unchanged folder changes nothing.
TEST_F(ScanLibrary, AFileNameThatIsNotUTF8IsPassedOverEveryTime) {
    put(medical / "ok.pdf", "ok");
    put(medical / "bad\xff name.pdf", "bad");
    put(medical / "Folder \xc3/inside.pdf", "inside");
    const test::LogCapture log;
    const ScanSummary first = scan();
    EXPECT_EQ(first.added, 1);
    ASSERT_EQ(first.unreadable.size(), 2u);
    EXPECT_EQ(first.unreadable[0], "Folder \uFFFD: the name is not valid UTF-8; rename it so that it can be scanned");
    EXPECT_EQ(first.unreadable[1], "bad\uFFFD name.pdf: the name is not valid UTF-8; rename it so that it can be scanned");
    const std::vector<std::string> named{"Scan: passed over " + first.unreadable[0],
                                         "Scan: passed over " + first.unreadable[1]};
    EXPECT_EQ(log.shownLines(), named);
    const ScanSummary second = scan();
    ScanSummary unchanged = counts(0, 0, 0, 1);
    unchanged.unreadable = first.unreadable;
    EXPECT_EQ(second, unchanged);
    EXPECT_EQ(library.allRecordIDs(), std::vector<std::string>{idOf("ok")});
    EXPECT_EQ(log.shownLines().size(), 4u);
}

// A folder of many such names (an old archive unpacked) does not flood the log at every scan:
// the first twenty are named, the rest counted in one line; the summary lists them all.
TEST_F(ScanLibrary, WhatAScanPassesOverBeyondTwentyIsCountedInTheLog) {
    for (int i = 10; i < 35; ++i) put(medical / ("Old/n\xe1lez " + std::to_string(i) + ".pdf"), std::to_string(i));
    const test::LogCapture log;
    const ScanSummary summary = scan();
    ASSERT_EQ(summary.unreadable.size(), 25u);
    const std::vector<std::string> lines = log.shownLines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "Scan: passed over Old/n\uFFFDlez 10.pdf: the name is not valid UTF-8; rename it so that it can "
                        "be scanned");
    EXPECT_EQ(lines[19], "Scan: passed over " + summary.unreadable[19]);
    EXPECT_EQ(lines[20], "Scan: passed over 5 more files and folders besides those named.");
}

// A folder that cannot be listed (another user's, or one with no permissions) is named, and the records of the
// files it held are not taken for missing: they are there, only not seen.
TEST_F(ScanLibrary, AFolderThatCannotBeListedIsNamedAndItsFilesAreNotTakenForMissing) {
    put(medical / "a.pdf", "a");
    put(medical / "Private/letter.pdf", "letter");
    ASSERT_EQ(scan().added, 2);

    const test::StrictPermissions strict;
    if (!test::modesKeepOut(medical.path())) GTEST_SKIP() << "modes keep nobody out here";
    const test::ModeForScope closed(medical / "Private", fs::perms::none);
    const test::LogCapture log;
    const ScanSummary summary = scan();
    EXPECT_EQ(summary.missing, 0);
    EXPECT_EQ(summary.total, 1);
    // In the words a backup names it with.
    EXPECT_EQ(summary.unreadable,
              std::vector<std::string>{"Private/: permission denied (nothing in it could be listed)"});
    EXPECT_EQ(log.shownLines(),
              std::vector<std::string>{"Scan: passed over Private/: permission denied (nothing in it could be listed)"});
    EXPECT_EQ(record("letter").status, DocumentStatus::new_);
    EXPECT_EQ(indexedStatus("letter"), "new");
}

// The insides of a radiology disc are listed by the imaging index, not by the scan's walk: a
// folder there that cannot be listed is named all the same, as the walk names its folders,
// and once, though the search for DICOM folders and the walk for pictures both meet it. A
// disc folder the walk itself could not list is not named twice. The rest of each disc is
// still a study.
TEST_F(ScanLibrary, AFolderOfADiscThatCannotBeListedIsNamedOnce) {
    put(medical / "CT/DICOMDIR", "");
    put(medical / "CT/IM1", dicomFile({{DICOMHeader::modality, "CT"}}));
    put(medical / "MR/DICOM/DICOMDIR", "");
    put(medical / "MR/DICOM/A/IM1", dicomFile({{DICOMHeader::modality, "MR"}}));
    put(medical / "MR/DICOM/Closed/IM2", dicomFile({{DICOMHeader::modality, "MR"}}));
    put(medical / "MR/Export/knee.png", "");
    put(medical / "MR/Private/hip.png", "");

    const test::StrictPermissions strict;
    if (!test::modesKeepOut(medical.path())) GTEST_SKIP() << "modes keep nobody out here";
    const test::ModeForScope onlyPassedThrough(medical / "CT", fs::perms::owner_exec);
    const test::ModeForScope closedInDICOM(medical / "MR/DICOM/Closed", fs::perms::none);
    const test::ModeForScope closed(medical / "MR/Private", fs::perms::none);
    const test::LogCapture log;
    const ScanSummary summary = scan();
    const std::vector<std::string> named{"CT/: permission denied (nothing in it could be listed)",
                                         "MR/Private/: permission denied (nothing in it could be listed)",
                                         "MR/DICOM/Closed/: permission denied (nothing in it could be listed)"};
    EXPECT_EQ(summary.unreadable, named);
    std::vector<std::string> logged;
    for (const std::string& entry : named) logged.push_back("Scan: passed over " + entry);
    EXPECT_EQ(log.shownLines(), logged);

    EXPECT_EQ(summary.imagingStudies, 2);
    const std::vector<ImagingStudy> studies = library.imagingStudies();
    ASSERT_EQ(studies.size(), 2u);
    const ImagingStudy& mr = studies[0].id == "MR" ? studies[0] : studies[1];
    EXPECT_EQ(mr.pictureFiles(), std::vector<std::string>{"MR/Export/knee.png"});
    ASSERT_EQ(mr.dicomSeries.size(), 1u);
    EXPECT_EQ(mr.dicomSeries[0].imageCount, 1);
}

// Named pipes where the scan reads (a document's name, a record file, a file of a radiology
// disc, the mail import's state beside the database) never hold it: each is passed over as a
// file that cannot be read, and the scan ends with the documents it could read.
TEST_F(ScanLibrary, APipeWhereTheScanReadsIsPassedOver) {
    put(medical / "Labs/blood.pdf", "blood");
    put(medical / "Labs/urine.pdf", "urine");
    put(medical / "MR/DICOMDIR", "");
    put(medical / "MR/report.pdf", "report");
    put(medical / "MR/sub/IM1", dicomFile({{DICOMHeader::modality, "MR"}}));
    ASSERT_EQ(scan(), counts(3, 0, 0, 3, 1));

    const fs::path urineRecord = library.recordPath(idOf("urine"));
    fs::remove(urineRecord);
    const fs::path recordPipe = test::namedPipe(urineRecord);
    const fs::path documentPipe = test::namedPipe(medical / "Labs/pipe.pdf");
    const fs::path discPipe = test::namedPipe(medical / "MR/sub/IM2");
    const fs::path statePipe = test::namedPipe(library.paths().dataDir() / "mail-import.json");
    ScanSummary summary;
    EXPECT_TRUE(test::endsPromptly([&] { summary = scan(); }, {recordPipe, documentPipe, discPipe, statePipe}))
        << "the scan waited on a pipe";
    EXPECT_EQ(summary.total, 3);
    EXPECT_EQ(summary.missing, 0);
    EXPECT_EQ(summary.imagingStudies, 1);
    ASSERT_EQ(summary.unreadable.size(), 2u);
    EXPECT_TRUE(summary.unreadable[0].starts_with("Labs/pipe.pdf: ")) << summary.unreadable[0];
    // A pipe in place of a record is a record that cannot be read, kept aside as any other.
    EXPECT_TRUE(summary.unreadable[1].starts_with("Labs/urine.pdf: its record could not be read"))
        << summary.unreadable[1];
    EXPECT_EQ(record("blood").status, DocumentStatus::new_);
}
