/*
 * Checks how imaging discs in a medical folder become studies. findImagingRoots names the
 * top-level folders that hold a disc, refreshImaging reads their headers, pictures and web viewers
 * and rewrites the imaging_studies table, and imagingStudies reads the studies back from it. The
 * tests build small discs in a temporary folder, with many files left empty because only their
 * name or place matters. Studies are compared after the trip through the table, so storing and
 * decoding are covered too. Document rows have to exist before the refresh that links them to a
 * study.
 */
#include <gtest/gtest.h>

#include "ZeltCore/imaging/ImagingReads.hpp"
#include "ZeltCore/library/Library.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using test::dicomFile;
using test::put;

namespace {

constexpr auto date = DICOMHeader::studyDate;
constexpr auto modality = DICOMHeader::modality;
constexpr auto institution = DICOMHeader::institutionName;
constexpr auto studyDescription = DICOMHeader::studyDescription;
constexpr auto seriesDescription = DICOMHeader::seriesDescription;
constexpr auto bodyPart = DICOMHeader::bodyPartExamined;
constexpr auto uid = DICOMHeader::seriesInstanceUID;
constexpr auto number = DICOMHeader::seriesNumber;

// Gives each test an empty folder and a library of its own. The folder is declared first because
// the library is built from its path and must be destroyed before the folder is.
struct ImagingLibrary : ::testing::Test {
    test::TempDir medical;
    Library library{LibraryPaths(medical.path()), false};

    // Puts a document row straight into the table, without a file or an indexing run, so a test
    // can choose status, date and about_other freely. The doubled id serves as a sha256 that
    // differs from id to id.
    void document(const std::string& id, const std::string& path, std::optional<std::string> docDate,
                  const std::string& status = "processed", std::optional<std::string> aboutOther = std::nullopt) {
        // Without a slash rfind gives npos, and npos + 1 wraps round to 0, so "b.pdf" is kept
        // whole, while "CT_1/report.pdf" gives "report.pdf".
        const std::string filename = path.substr(path.rfind('/') + 1);
        library.db().run(
            "INSERT INTO documents (id, sha256, path, filename, file_type, status, about_other, doc_date, added_at) "
            "VALUES (?, ?, ?, ?, 'pdf', ?, ?, ?, '2024-01-01T00:00:00Z')",
            {id, id + id, path, filename, status, aboutOther, docDate});
    }

    // Refreshes one root and returns its study as the table gives it back. EXPECT does not stop
    // the test, so an empty list is answered with a blank study instead of calling front() on an
    // empty vector.
    ImagingStudy onlyStudy(const std::string& root) {
        EXPECT_EQ(library.refreshImaging({root}), 1);
        auto studies = library.imagingStudies();
        EXPECT_EQ(studies.size(), 1u);
        return studies.empty() ? ImagingStudy{} : studies.front();
    }
};

}  // namespace

TEST_F(ImagingLibrary, RootsAreTopLevelFoldersWithADICOMDIRAtMostThreeFoldersDown) {
    put(medical / "CD 2/DICOMDIR", "");
    put(medical / "CD 10/a/b/c/DICOMDIR", "");       // three levels below: a root
    put(medical / "Deep/a/b/c/d/DICOMDIR", "");      // four levels below: not
    put(medical / "Zelt/Disc/DICOMDIR", "");         // the support folder
    put(medical / "Viewer.app/DICOMDIR", "");        // a bundle
    put(medical / ".hidden/DICOMDIR", "");
    put(medical / "Notes/readme.txt", "");
    put(medical / "DICOMDIR", "");                   // a file at the top is no root folder
    // Roots come in plain text order, which puts "CD 10" before "CD 2"; the pictures of a stack
    // are ordered by number instead.
    EXPECT_EQ(library.findImagingRoots(), (std::vector<std::string>{"CD 10", "CD 2"}));
}

TEST_F(ImagingLibrary, AStudyGathersSeriesPicturesAndViewersOfItsDisc) {
    const fs::path disc = medical / "MR 2023";
    // The DICOMDIR lies one folder down, so DICOM is the data folder and the rest of MR 2023 can
    // supply pictures and viewers.
    put(disc / "DICOM/DICOMDIR", "");
    // The first file gives the study values; a later file fills what it left empty.
    put(disc / "DICOM/A/IM0001", dicomFile({{date, "20230105"}, {modality, "MR"}, {studyDescription, ""},
                                            {bodyPart, "KNEE"}, {uid, "1.1"}, {seriesDescription, "T1 sag"}}));
    // The date and the series number change nothing here, but the description and institution were
    // still open and are taken. Body parts are gathered instead: LEG joins KNEE.
    put(disc / "DICOM/A/IM0002", dicomFile({{date, "20991231"}, {modality, "MR"}, {studyDescription, "MR kolena"},
                                            {institution, "Nemocnica Trnava"}, {bodyPart, "LEG"}, {uid, "1.1"},
                                            {number, "7"}, {seriesDescription, "other"}}));
    put(disc / "DICOM/B/IM0003", dicomFile({{modality, "MR"}, {bodyPart, "KNEE"}, {uid, "1.2"}, {number, "2"}}));
    // A series number that is not numeric counts as none.
    put(disc / "DICOM/B/IM0004", dicomFile({{modality, "SR"}, {number, "x"}}));  // no UID: series "?"
    put(disc / "DICOM/B/IM0005", dicomFile({{modality, "SR"}}));
    put(disc / "DICOM/B/IM0006.dcm", dicomFile({{modality, "CT"}, {uid, "9.9"}}));
    // The last dot of a name starts its extension, so this file has the extension ".1" and is
    // passed over like the .dcm file above. Had either been read, CT would show up in the modality
    // and as a further series.
    put(disc / "DICOM/B/1.2.840.113619.2.1", dicomFile({{modality, "CT"}, {uid, "9.8"}}));
    put(disc / "DICOM/B/notes", "not DICOM");
    put(disc / "DICOM/preview.png", "");  // inside the DICOM folder: no picture

    put(disc / "img10.png", "");
    put(disc / "img2.png", "");
    put(disc / "Knee/b.JPG", "");
    put(disc / "Knee/a.jpeg", "");
    // Pictures below 3D or segmentation form no stack. A viewer below 3D is still listed, one
    // below segmentation is not.
    put(disc / "3D/shot.png", "");
    put(disc / "x/segmentation/mask.png", "");
    put(disc / "index.html", "<html><head><title>Knee viewer</title></head></html>");
    put(disc / "index-preview.jpg", "");
    put(disc / "index-preview.png", "");
    // The upper-case TITLE tag is not picked up, so this viewer is listed under its file name, A,
    // and not as Upper.
    put(disc / "Old/A.html", "<TITLE>Upper</TITLE>");
    put(disc / "3D/model.html", "<title>3D model</title>");
    put(disc / "viewer_template.html", "<title>Template</title>");
    put(disc / "y/segmentation/seg.html", "<title>Segments</title>");

    const ImagingStudy study = onlyStudy("MR 2023");
    EXPECT_EQ(study.id, "MR 2023");
    EXPECT_EQ(study.path, "MR 2023");
    EXPECT_EQ(study.studyDate, "2023-01-05");
    EXPECT_EQ(study.description, "MR kolena");
    EXPECT_EQ(study.institution, "Nemocnica Trnava");
    EXPECT_EQ(study.bodyPart, "KNEE, LEG");
    EXPECT_EQ(study.modality, "MR");  // "SR" is left out

    // Series without a number come before numbered ones, and one without a description is called
    // "Series".
    const std::vector<DicomSeries> series{
        {std::nullopt, "Series", "SR", 2},  // files without a UID form one series
        {std::nullopt, "T1 sag", "MR", 2},  // the first file had no number; its values stay
        {2, "Series", "MR", 1},
    };
    EXPECT_EQ(study.dicomSeries, series);

    // Pictures directly in the study folder form the stack "Images"; those in a subfolder take its
    // name. Numbers in names are compared as numbers, so img2 precedes img10, and the case of an
    // extension does not matter.
    const std::vector<ImageStack> stacks{
        {"Images",
         "MR 2023",
         {"MR 2023/img2.png", "MR 2023/img10.png", "MR 2023/index-preview.jpg", "MR 2023/index-preview.png"}},
        {"Knee", "MR 2023/Knee", {"MR 2023/Knee/a.jpeg", "MR 2023/Knee/b.JPG"}},
    };
    EXPECT_EQ(study.imageStacks, stacks);

    // The viewers are in order of title. Where a PNG and a JPG preview both fit, the PNG is taken,
    // yet both remain pictures of the first stack.
    const std::vector<WebViewer> viewers{
        {"3D model", "MR 2023/3D/model.html", std::nullopt},
        {"A", "MR 2023/Old/A.html", std::nullopt},
        {"Knee viewer", "MR 2023/index.html", "MR 2023/index-preview.png"},
    };
    EXPECT_EQ(study.viewers, viewers);

    const auto rows = library.db().query(
        "SELECT id, path, modality, study_date, title, description, body_part, institution, series_count, "
        "image_count FROM imaging_studies",
        {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].string("title"), study.displayTitle());
    EXPECT_EQ(rows[0].string("body_part"), "KNEE, LEG");
    EXPECT_EQ(rows[0].integer("series_count"), 3);
    // Counts the DICOM files of the three series, 2 + 2 + 1, and not the six pictures in the
    // stacks.
    EXPECT_EQ(rows[0].integer("image_count"), 5);
}

TEST_F(ImagingLibrary, ModalityComesFromTheSeriesOrElseTheFirstFile) {
    struct Case {
        std::vector<std::string> modalities;
        std::optional<std::string> expected;
    };
    // SR and KO are set aside as soon as another modality is present. When nothing else is left,
    // the first file decides, so the first case gives "SR" and not both. Several real modalities
    // are sorted and joined, whatever the order of the files.
    const std::vector<Case> cases{
        {{"SR", "KO"}, "SR"},
        {{"MR", "SR"}, "MR"},
        {{"MR", "CT"}, "CT, MR"},
    };
    for (const auto& c : cases) {
        // Each case needs its own folder and library, or the files of the case before would be
        // gathered into its study.
        test::TempDir folder;
        Library lib(LibraryPaths(folder.path()), false);
        put(folder / "Disc/DICOMDIR", "");
        for (std::size_t i = 0; i < c.modalities.size(); ++i) {
            // A UID and number per file make each file a series of its own, and a name without an
            // extension lets it be read.
            put(folder / "Disc" / ("IM" + std::to_string(i)),
                dicomFile({{modality, c.modalities[i]}, {uid, "1." + std::to_string(i)}, {number, std::to_string(i)}}));
        }
        EXPECT_EQ(lib.refreshImaging({"Disc"}), 1);
        EXPECT_EQ(lib.imagingStudies().at(0).modality, c.expected) << c.modalities[0] << "," << c.modalities[1];
    }
}

TEST_F(ImagingLibrary, ADiscWhoseDICOMDIRLiesInTheStudyFolderHasNoPicturesAndFilesWithExtensionsAreNotRead) {
    // With the DICOMDIR here the study folder is itself the DICOM folder, so the picture and the
    // viewer lie inside it and are not listed.
    put(medical / "CT/DICOMDIR", "");
    put(medical / "CT/IM0001.dcm", dicomFile({{date, "20230105"}, {modality, "CT"}}));
    put(medical / "CT/picture.png", "");
    put(medical / "CT/viewer.html", "<title>V</title>");
    const ImagingStudy study = onlyStudy("CT");
    EXPECT_TRUE(study.dicomSeries.empty());
    EXPECT_EQ(study.modality, std::nullopt);
    EXPECT_EQ(study.studyDate, std::nullopt);
    // No header was read, so this "CT" is the folder's name and not a modality.
    EXPECT_EQ(study.description, "CT");
    EXPECT_TRUE(study.imageStacks.empty());
    EXPECT_TRUE(study.viewers.empty());
    EXPECT_EQ(study.relatedDocumentIds, std::vector<std::string>{});
}

// A disc unpacked from an old archive names its files in Latin-1: each is kept in the study as
// its bytes are, so the path read back from the table names the file.
TEST_F(ImagingLibrary, NamesThatAreNotUTF8NameTheirFilesWhenReadBack) {
    put(medical / "MR/DICOM/DICOMDIR", "");
    put(medical / "MR/Kolen\xE1/lev\xE9.png", "");
    // If bytes that are not UTF-8 were replaced on the way into the table, this picture and the
    // one above would come back under one and the same name.
    put(medical / "MR/Kolen\xE1/lev\xE1.png", "");  // alike but for a byte that is not UTF-8
    put(medical / "MR/Kolen\xE1/prav\xE9.png", "");
    put(medical / "MR/n\xE1hled.html", "<title>N\xE1hled</title>");
    put(medical / "MR/n\xE1hled-preview.png", "");
    const ImagingStudy study = onlyStudy("MR");
    ASSERT_EQ(study.imageStacks.size(), 2u);
    EXPECT_EQ(study.imageStacks[0].files, std::vector<std::string>{"MR/n\xE1hled-preview.png"});
    const ImageStack& knee = study.imageStacks[1];
    EXPECT_EQ(knee.name, "Kolen\xE1");
    EXPECT_EQ(knee.folder, "MR/Kolen\xE1");
    EXPECT_EQ(knee.files, (std::vector<std::string>{"MR/Kolen\xE1/lev\xE1.png", "MR/Kolen\xE1/lev\xE9.png",
                                                    "MR/Kolen\xE1/prav\xE9.png"}));
    ASSERT_EQ(study.viewers.size(), 1u);
    EXPECT_EQ(study.viewers[0].path, "MR/n\xE1hled.html");
    EXPECT_EQ(study.viewers[0].preview, "MR/n\xE1hled-preview.png");
    // Opening by the stored path is what matters in the end: a single changed byte would make the
    // file impossible to find.
    for (const std::string& file : study.pictureFiles()) EXPECT_TRUE(fs::exists(medical / file)) << file;
}

TEST_F(ImagingLibrary, ReportsLieInTheStudyFolderAndRelatedDocumentsWithinThreeDays) {
    put(medical / "CT_1/DICOMDIR", "");
    put(medical / "CT_1/IM1", dicomFile({{date, "20230105"}, {modality, "CT"}}));
    // It has the study's own date, yet it is listed as a report and not a second time among the
    // related documents.
    document("report", "CT_1/report.pdf", "2023-01-05");
    document("gone", "CT_1/old.pdf", "2023-01-05", "missing");
    // Neither is inside the folder, though LIKE 'CT_1/%' would take both.
    document("wildcard", "CTx1/report.pdf", "2023-01-20");
    // This row and the one above are dated 15 days after the study, so they cannot turn up as
    // related documents either; they would appear only if the folder were matched wrongly.
    document("otherCase", "ct_1/report.pdf", "2023-01-20");
    document("before", "b.pdf", "2023-01-02");
    document("after", "a.pdf", "2023-01-08");
    document("same", "s.pdf", "2023-01-05");
    document("tooEarly", "t.pdf", "2023-01-01");
    document("month", "m.pdf", "2023-01");
    document("ignored", "i.pdf", "2023-01-05", "ignored");
    document("duplicate", "d.pdf", "2023-01-05", "duplicate");
    document("someoneElse", "o.pdf", "2023-01-05", "processed", "About Anna");

    const ImagingStudy study = onlyStudy("CT_1");
    EXPECT_EQ(study.reportDocumentIds, std::vector<std::string>{"report"});
    // Three days around 5 January reach from the 2nd to the 8th, both included; the 1st is four
    // days off. The nearest comes first, and of the two that are equally far the later one leads.
    EXPECT_EQ(study.relatedDocumentIds, (std::vector<std::string>{"same", "after", "before"}));
}

TEST_F(ImagingLibrary, RefreshReplacesTheWholeTableAndKeepsItWhenAQueryFails) {
    put(medical / "A/DICOMDIR", "");
    put(medical / "B/DICOMDIR", "");
    put(medical / "B/IM1", dicomFile({{date, "20240101"}}));
    EXPECT_EQ(library.refreshImaging({"A", "B"}), 2);
    auto studies = library.imagingStudies();
    ASSERT_EQ(studies.size(), 2u);
    EXPECT_EQ(studies[0].id, "B");  // newest first, undated last
    EXPECT_EQ(studies[1].id, "A");

    // A row that does not decode is left out of the list but stays in the table, and the list
    // says it is short.
    library.db().run("UPDATE imaging_studies SET detail_json = '{\"id\": 1}' WHERE id = 'A'", {});
    ReadFailures shortBy;
    EXPECT_EQ(library.imagingStudies(&shortBy).size(), 1u);
    EXPECT_EQ(shortBy, ReadFailures{ImagingReads::unreadableStudy("A")});
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM imaging_studies", {}), 2);

    // A refresh looks for the study's documents in this table, so dropping it makes the refresh
    // fail. If the old studies had been cleared first, fewer than two rows would be left
    // afterwards.
    library.db().execute("DROP TABLE documents;");
    EXPECT_THROW(library.refreshImaging({"A"}), DatabaseError);
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM imaging_studies", {}), 2);

    // A failed read gives no studies, and says why to a caller that asks.
    library.db().execute("DROP TABLE imaging_studies;");
    ReadFailures failures;
    EXPECT_TRUE(library.imagingStudies(&failures).empty());
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_NE(failures.front().find("imaging_studies"), std::string::npos) << failures.front();
}

TEST_F(ImagingLibrary, AnEmptyListOfRootsEmptiesTheTable) {
    put(medical / "A/DICOMDIR", "");
    ASSERT_EQ(library.refreshImaging({"A"}), 1);
    // An empty list means that no disc is left, not that there is nothing to do. The study stored
    // just before is there so that its removal can be seen.
    EXPECT_EQ(library.refreshImaging({}), 0);
    EXPECT_TRUE(library.imagingStudies().empty());
}
