#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/processing/PipelineFixture.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;

namespace {

RecordFile record(const std::string& path) {
    return RecordFile("0123456789abcdef", "0123456789abcdef" + std::string(48, 'c'), path, FileType::pdf, 10, std::nullopt);
}

const std::vector<PageFile> threePages = {
    test::makePage(1, "sk", "Krvný obraz: v norme", "Blood count: normal"),
    test::makePage(2, "en", "Already in English"),
    test::makePage(3, std::nullopt, "riadok 1\nriadok 2"),
};

}  // namespace

TEST(PipelineMarkdown, BothRenderingsOfAProcessedDocument) {
    const auto markdown = Pipeline::markdown(record("Labs/Blood tests/krvný obraz 2024.pdf"), threePages,
                                             test::bloodCountExtraction(), "ocr-model", "2024-05-17");
    const std::string source =
        "- Source document: [`Labs/Blood tests/krvný obraz 2024.pdf`](../../../../"
        "Labs/Blood%20tests/krvn%C3%BD%20obraz%202024.pdf)\n"
        "- SHA-256: `0123456789abcdef" + std::string(48, 'c') + "`\n"
        "- Document date: 2024-03-05\n";
    EXPECT_EQ(markdown.english,
              "# Blood count (English)\n"
              "\n" + source +
              "- Generated: 2024-05-17 by ocr-model (machine OCR + translation). Verify important details against "
              "the original.\n"
              "\n"
              "> Haemoglobin within range; mild iron deficiency.\n"
              "\n"
              "## Page 1\n"
              "\n"
              "Blood count: normal\n"
              "\n"
              "## Page 2\n"
              "\n"
              "Already in English\n"
              "\n"
              "## Page 3\n"
              "\n"
              "riadok 1\n"
              "riadok 2\n");
    EXPECT_EQ(markdown.original,
              "# Blood count\n"
              "\n" + source +
              "- Generated: 2024-05-17 by ocr-model (machine OCR). Verify important details against the original.\n"
              "\n"
              "## Page 1 (sk)\n"
              "\n"
              "Krvný obraz: v norme\n"
              "\n"
              "## Page 2 (en)\n"
              "\n"
              "Already in English\n"
              "\n"
              "## Page 3 (?)\n"
              "\n"
              "riadok 1\n"
              "riadok 2\n");
}

TEST(PipelineMarkdown, WithoutAnExtractionOrAPrimaryDate) {
    const RecordFile scan = record("scan [1].pdf");
    const std::string tail =
        "- Source document: [`scan [1].pdf`](../../../../scan%20%5B1%5D.pdf)\n"
        "- SHA-256: `0123456789abcdef" + std::string(48, 'c') + "`\n"
        "- Document date: unknown\n";

    const auto bare = Pipeline::markdown(scan, {}, std::nullopt, "m", "2024-01-02");
    EXPECT_EQ(bare.english, "# scan [1].pdf (English)\n\n" + tail +
                                "- Generated: 2024-01-02 by m (machine OCR + translation). Verify important details "
                                "against the original.\n");
    EXPECT_EQ(bare.original, "# scan [1].pdf\n\n" + tail +
                                 "- Generated: 2024-01-02 by m (machine OCR). Verify important details against the "
                                 "original.\n");

    Extraction undated = test::bloodCountExtraction();
    undated.primaryDate.reset();
    undated.summaryEn = "";
    const auto dated = Pipeline::markdown(scan, {}, undated, "m", "2024-01-02");
    EXPECT_EQ(dated.english, "# Blood count (English)\n\n" + tail +
                                 "- Generated: 2024-01-02 by m (machine OCR + translation). Verify important details "
                                 "against the original.\n\n> \n");
}

class PipelineMarkdownFiles : public test::PipelineFixture {};

TEST_F(PipelineMarkdownFiles, WritesBothFilesBesideTheRecord) {
    const RecordFile document = addPDF("Labs/blood count.pdf", 1);
    library.write(test::bloodCountExtraction(), library.extractionPath(document.id));
    const auto folder = library.paths().recordDir(document.id);

    pipeline.writeMarkdown(document, threePages);

    const auto expected =
        Pipeline::markdown(document, threePages, test::bloodCountExtraction(), "ocr-model", "2024-05-17");
    EXPECT_EQ(readText(folder / "document.en.md"), expected.english);
    EXPECT_EQ(readText(folder / "document.md"), expected.original);

    // An unreadable extraction is no failure: the renderings go without it.
    writeFileAtomically(library.extractionPath(document.id), "[]");
    pipeline.writeMarkdown(document, {});
    EXPECT_EQ(readText(folder / "document.md"),
              Pipeline::markdown(document, {}, std::nullopt, "ocr-model", "2024-05-17").original);
}

TEST_F(PipelineMarkdownFiles, TheOriginalIsWrittenOnlyAfterTheEnglish) {
    const RecordFile document = addPDF("blocked.pdf", 1);
    const auto folder = library.paths().recordDir(document.id);
    std::filesystem::create_directories(folder / "document.en.md" / "in the way");

    EXPECT_ANY_THROW(pipeline.writeMarkdown(document, threePages));
    EXPECT_FALSE(std::filesystem::exists(folder / "document.md"));
}
