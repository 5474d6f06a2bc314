#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ZeltCore/library/SearchQuery.hpp"
#include "tests/core/processing/PipelineFixture.hpp"

using namespace zelt;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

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
    RecordFile photo("2000000000000000", "2000000000000000" + std::string(48, 'd'), "Prescriptions/prescription.jpg",
                     FileType::image, static_cast<std::int64_t>(std::filesystem::file_size(photoFile)), std::nullopt);
    library.saveRecord(photo);
    library.index(pdf.id);
    library.index(photo.id);

    model.pages[2] = test::pageAnswer("sk", "Diagnóza: sideropenická anémia", "Diagnosis: iron deficiency anaemia");
    process(pdf.id);
    {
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
    EXPECT_THAT(texts(search, SearchQuery::fts("sideropenicka")), ElementsAre(pdf.id));
    EXPECT_THAT(texts(search, SearchQuery::fts("iron")), ElementsAre(pdf.id, photo.id));
    EXPECT_THAT(texts(search, SearchQuery::fts("Sorbifer")), ElementsAre(photo.id));
    EXPECT_THAT(texts("SELECT d.filename AS v FROM observations o JOIN documents d ON d.id = o.doc_id "
                      "WHERE o.name = ? AND o.value_num > 120",
                      "Hemoglobin"),
                ElementsAre("blood count.pdf"));
}
