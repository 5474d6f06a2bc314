/*
 * Runs whole documents through the pipeline against a model server double and checks what is left
 * behind: record files, index rows, search hits, log lines and the number of requests. The first
 * test scripts the model's answers, processes a PDF and then a photo, and reads the results back
 * through the library and SQL. The second damages a photo, a scan and a PDF so that one page of
 * each cannot be prepared, and expects the same failure on a repeated run with no request sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ZeltCore/library/SearchQuery.hpp"
#include "ZeltCore/platform/RenderError.hpp"
#include "tests/core/processing/PipelineFixture.hpp"
#include "tests/support/LogCapture.hpp"

using namespace zelt;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

namespace {

// The extraction the model gives for the photo. The medication carries no date of its own, yet its
// row is later expected with 2024-04-02, the date of the document.
Extraction prescriptionExtraction() {
    Extraction extraction;
    extraction.title = "Prescription";
    extraction.documentType = "prescription";
    extraction.primaryDate = "2024-04-02";
    extraction.language = "sk";
    extraction.summaryEn = "Iron tablets twice a day.";
    extraction.dates.push_back({"2024-04-02", "visit", "Prescription written", 1});
    ExtractedMedication iron;
    iron.name = "Sorbifer Durules";
    iron.dose = "100 mg";
    iron.frequency = "1-0-1";
    iron.status = "started";
    iron.page = 1;
    extraction.medications.push_back(iron);
    extraction.checkups = std::vector<ExtractedCheckup>{};
    return extraction;
}

}  // namespace

class PipelineEndToEnd : public test::PipelineFixture {
protected:
    // The query must take one parameter and name its result column v. Joining columns with ||
    // gives NULL as soon as one of them is NULL, so a row with a single missing value comes back
    // as "NULL" and fails the comparison instead of being skipped.
    std::vector<std::string> texts(const std::string& sql, const std::string& argument) {
        std::vector<std::string> values;
        for (const Row& row : library.db().query(sql, {argument})) values.push_back(row.string("v").value_or("NULL"));
        return values;
    }
};

TEST_F(PipelineEndToEnd, APDFAndAPhotoBecomeFilesAndRowsThatQueriesFind) {
    const RecordFile pdf = addPDF("Labs/blood count.pdf", 3);
    const std::filesystem::path photoFile = medical / "Prescriptions/prescription.jpg";
    std::filesystem::create_directories(photoFile.parent_path());
    test::writePicture(photoFile, test::splitPicture(64, 48, {200, 30, 30}, {240, 240, 240}));
    // The record is built by hand around the picture just written, so the size is read from the
    // file. The second argument is the id followed by 48 letters, 64 characters in all.
    RecordFile photo("2000000000000000", "2000000000000000" + std::string(48, 'd'), "Prescriptions/prescription.jpg",
                     FileType::image, static_cast<std::int64_t>(std::filesystem::file_size(photoFile)), std::nullopt);
    library.saveRecord(photo);
    library.index(pdf.id);
    library.index(photo.id);

    // This page is the source of the Slovak diagnosis that the search for "sideropenicka" has to
    // find.
    model.pages[2] = test::pageAnswer("sk", "Diagnóza: sideropenická anémia", "Diagnosis: iron deficiency anaemia");
    process(pdf.id);
    {
        // The answers are changed only after the PDF's run has ended, because they are keyed by
        // page number and both documents have a page 1. The model's lock is held while they are
        // replaced.
        std::lock_guard guard(model.lock);
        model.pages.clear();
        model.pages[1] = test::pageAnswer("sk", "Rp. Sorbifer Durules 1-0-1", "Rx Sorbifer Durules 1-0-1");
        model.extraction = prescriptionExtraction();
    }
    process(photo.id);
    EXPECT_THAT(server.problems(), IsEmpty());

    // The record files.
    for (const auto& [id, pages] : {std::pair{pdf.id, 3u}, std::pair{photo.id, 1u}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(library.loadPages(id).size(), pages);
        EXPECT_TRUE(library.loadExtraction(id));
        const auto folder = library.paths().recordDir(id);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "document.md"));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "document.en.md"));
    }
    EXPECT_EQ(library.loadPages(photo.id).front().source, "vision");

    // The index.
    EXPECT_THAT(texts("SELECT status || ' ' || page_count || ' ' || title || ' ' || doc_date || ' ' || doc_date_source "
                      "AS v FROM documents WHERE id = ?",
                      pdf.id),
                ElementsAre("processed 3 Blood count 2024-03-05 document"));
    EXPECT_THAT(texts("SELECT status || ' ' || page_count || ' ' || title AS v FROM documents WHERE id = ?", photo.id),
                ElementsAre("processed 1 Prescription"));
    EXPECT_THAT(texts("SELECT page AS v FROM pages WHERE doc_id = ? ORDER BY page", pdf.id), ElementsAre("1", "2", "3"));
    // The result's date is the document's own, and 141.0 shows that value_num is held as a
    // floating-point number.
    EXPECT_THAT(texts("SELECT name || ' ' || value_num || ' ' || unit || ' ' || date AS v FROM observations "
                      "WHERE doc_id = ?",
                      pdf.id),
                ElementsAre("Hemoglobin 141.0 g/L 2024-03-05"));
    EXPECT_THAT(texts("SELECT date || ' ' || kind AS v FROM dates WHERE doc_id = ?", pdf.id),
                ElementsAre("2024-03-05 report"));
    EXPECT_THAT(texts("SELECT name || ' ' || icd10 || ' ' || status AS v FROM conditions WHERE doc_id = ?", pdf.id),
                ElementsAre("Iron deficiency anaemia D50.9 active"));
    EXPECT_THAT(texts("SELECT name || ' ' || dose || ' ' || date AS v FROM medications WHERE doc_id = ?", photo.id),
                ElementsAre("Sorbifer Durules 100 mg 2024-04-02"));

    // What the user finds: full-text search over pages, translations and summaries, and results.
    const std::string search = "SELECT DISTINCT doc_id AS v FROM search WHERE search MATCH ? ORDER BY doc_id";
    // Typed without the accent, the word still finds "sideropenická".
    EXPECT_THAT(texts(search, SearchQuery::fts("sideropenicka")), ElementsAre(pdf.id));
    // The photo matches through its English summary, "Iron tablets twice a day." ElementsAre
    // checks order as well, so the PDF's id has to sort before the photo's.
    EXPECT_THAT(texts(search, SearchQuery::fts("iron")), ElementsAre(pdf.id, photo.id));
    EXPECT_THAT(texts(search, SearchQuery::fts("Sorbifer")), ElementsAre(photo.id));
    EXPECT_THAT(texts("SELECT d.filename AS v FROM observations o JOIN documents d ON d.id = o.doc_id "
                      "WHERE o.name = ? AND o.value_num > 120",
                      "Hemoglobin"),
                ElementsAre("blood count.pdf"));
}

// A page that could not be prepared fails its document in our words, naming the page: nothing is
// asked of the model service, no page or extraction is written, the document never shows
// "processed" with fewer pages than its file holds, and it waits to be processed again. libvips's
// own words go to the log file alone. A PDF without pages is still processed as it was.
TEST_F(PipelineEndToEnd, APageThatCouldNotBePreparedFailsItsDocumentAndNothingIsSent) {
    const test::LogCapture log;
    // A photo whose header claims 20000 × 20000 pixels.
    const std::filesystem::path made = medical / "made.jpg";
    test::writePicture(made, test::splitPicture(16, 16, {200, 30, 30}, {240, 240, 240}));
    std::string claiming = *readFile(made);
    std::filesystem::remove(made);
    // FF C0 opens the JPEG frame header. Two marker bytes, two length bytes and one precision byte
    // come before the height at +5 and the width at +7, both stored high byte first: 20000 is 4E
    // 20. The pixel data stays that of a 16 × 16 picture.
    const std::size_t frame = claiming.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    for (const std::size_t at : {frame + 5, frame + 7}) {
        claiming[at] = static_cast<char>(20000 >> 8);
        claiming[at + 1] = static_cast<char>(20000 & 0xFF);
    }
    const RecordFile claimed = addDocument("recept.jpg", FileType::image, claiming);
    // A scan whose second page claims 1000 × 1000 pixels and holds those of 8 × 8.
    const RecordFile cut = addDocument(
        "scan.tif", FileType::image,
        test::tiffBytes(
            {{.colour = {200, 0, 0}}, {.colour = {0, 200, 0}, .claimedSide = 1000}, {.colour = {0, 0, 200}}}));
    // A PDF whose page tree counts a third page it does not hold.
    std::string counting = test::pdfBytes({{.text = "one"}, {.text = "two"}});
    const std::size_t count = counting.find("/Count 2");
    ASSERT_NE(count, std::string::npos);
    // The replacement is also 8 characters long, so the byte offsets in the PDF's cross-reference
    // table still hold.
    counting.replace(count, 8, "/Count 3");
    const RecordFile missing = addDocument("letter.pdf", FileType::pdf, counting);

    struct Case {
        std::string id;
        // Expected word for word in the thrown error, the record file and the index row.
        std::string detail;
        std::string logged;  // the start of the log file's line with libvips's words
    };
    const Case cases[] = {
        {claimed.id, "Cannot read page 1 of recept.jpg: the picture is too large to read (20000 \u00D7 20000 pixels)",
         ""},
        {cut.id, "The picture in scan.tif is damaged: page 2 is cut short or corrupt", "Preparing page 2 of scan.tif: "},
        {missing.id, "Cannot read page 3 of letter.pdf: the page could not be read", ""},
    };
    for (const Case& c : cases) {
        // Process Now, twice: the second run fails as the first did.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(c.detail + ", run " + std::to_string(run));
            try {
                process(c.id);
                ADD_FAILURE() << "processed";
            } catch (const Error& error) {
                EXPECT_EQ(error.what(), c.detail);
            }
            // Loaded afresh from the library, so this checks what was saved. The page count stays
            // unset, and the processing mark must be gone or the document would look as if it were
            // still being worked on.
            const std::optional<RecordFile> saved = library.loadRecord(c.id);
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->status, DocumentStatus::failed);
            EXPECT_EQ(saved->statusDetail, c.detail);
            EXPECT_EQ(saved->pageCount, std::nullopt);
            EXPECT_FALSE(saved->processing);
            EXPECT_THAT(library.loadPages(c.id), IsEmpty());
            EXPECT_FALSE(library.loadExtraction(c.id));
            EXPECT_THAT(texts("SELECT status || ' ' || status_detail AS v FROM documents WHERE id = ?", c.id),
                        ElementsAre("failed " + c.detail));
            // A failed document still counts as pending, which is what lets a later run pick it
            // up.
            const std::vector<std::string> pending = Pipeline::pendingIDs(library.db());
            EXPECT_NE(std::find(pending.begin(), pending.end(), c.id), pending.end());
        }
        // Where a case names the start of a line, the log must hold a line that begins so and goes
        // on after it: the prefix alone would mean that libvips's words were lost.
        const std::vector<std::string> fileLines = log.lines();
        const auto logged = std::find_if(fileLines.begin(), fileLines.end(), [&](const std::string& line) {
            return !c.logged.empty() && line.starts_with(c.logged) && line.size() > c.logged.size();
        });
        EXPECT_EQ(logged != fileLines.end(), !c.logged.empty()) << ::testing::PrintToString(fileLines);
    }
    // Counted over all six runs, and before the empty PDF below, which does send a request. The
    // progress lines likewise show that no run got past preparing pages.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_THAT(progress, Each(EndsWith(": preparing pages")));
    EXPECT_THAT(log.shownLines(), IsEmpty());

    // A PDF without pages has nothing that could not be prepared.
    const RecordFile empty = addDocument("empty.pdf", FileType::pdf, test::pdfBytes({}));
    process(empty.id);
    EXPECT_THAT(texts("SELECT status || ' ' || page_count AS v FROM documents WHERE id = ?", empty.id),
                ElementsAre("processed 0"));
    // With no pages to read, the extraction is still asked for once. The failed runs sent nothing,
    // so this one request belongs to the empty PDF.
    EXPECT_EQ(extractionRequests(), 1u);
}
