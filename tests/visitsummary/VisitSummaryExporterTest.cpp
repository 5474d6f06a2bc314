/*
 * Writes real PDF files and reads them back, to prove that the exporter yields one complete page
 * or nothing. writeSummaryPdf and the print path are judged by page count, paper size and
 * extracted text, and isCompleteSummaryPdf is tried on hand-made documents that break one
 * condition at a time. Each test has its own temporary folder, and the request carries a fixed
 * date.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <filesystem>

#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/SummaryExportError.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "tests/visitsummary/SummaryFixtures.hpp"

namespace zeltara::visitsummary {
namespace {

// A PDF of `pages` pages, each with the text.
std::string pdfWith(int pages, const QString& text) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is destroyed before the writer, and both before the bytes are returned; the
        // PDF is only finished once they are gone.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer starts on its first page, so a new one is needed only from the second on.
            if (i > 0) writer.newPage();
            painter.drawText(QPointF(100, 100), text);
        }
    }
    return bytes.toStdString();
}

class VisitSummaryExporterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadPageFonts()); }
    QTemporaryDir folder_;
    // A fixed day keeps the "Prepared" line the same whenever the tests run.
    PdfRequest request_{.now = *zelt::calendar::localMidnight(2026, 11, 20)};

    std::filesystem::path path(const char* name) const { return folder_.filePath(name).toStdString(); }
};

TEST_F(VisitSummaryExporterTest, WritesOneCheckedPageOfThePaperSize) {
    for (const PageSize paper : {a4, PageSize{612, 792}}) {
        request_.paper = paper;
        // Both papers use the same path, so the second round also shows that an existing file is
        // replaced.
        const auto target = path("Health summary.pdf");
        writeSummaryPdf(test::longSummary(), target, request_);
        const auto document = zelt::PDFDocument::open(target);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->pageCount(), 1);
        const auto geometry = document->geometry(0);
        ASSERT_TRUE(geometry);
        // Half a point of tolerance allows for paper sizes that are not whole points.
        EXPECT_NEAR(geometry->width, paper.width, 0.5);
        EXPECT_NEAR(geometry->height, paper.height, 0.5);
        const std::string text = document->text(0).value_or("");
        EXPECT_NE(text.find("Health summary"), std::string::npos);
        EXPECT_NE(text.find("Medication 0"), std::string::npos);
    }
}

TEST_F(VisitSummaryExporterTest, APageThatCannotFitLeavesTheExistingFileAlone) {
    const auto target = path("kept.pdf");
    zelt::writeFileAtomically(target, "the user's earlier file");
    try {
        writeSummaryPdf(test::overflowingSummary(), target, request_);
        // FAIL only records the failure and returns; it throws nothing, so the handler below sees
        // exporter errors alone. An exception of another type would leave the try block and fail
        // the test as well.
        FAIL() << "an overflowing page must not be written";
    } catch (const SummaryExportError& error) {
        EXPECT_STREQ(error.what(),
                     "The summary did not fit on one page completely, so no file was written. Please report this.");
    }
    EXPECT_EQ(zelt::readFile(target), "the user's earlier file");
    // The folder is new for this test, so the one entry must be kept.pdf itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left beside it";
}

// The print path without a print server: a printer that writes a PDF file gets the same
// painting a print queue gets, on its own paper (an A4 page on Letter, shrunk to fit).
TEST_F(VisitSummaryExporterTest, PrintsTheWholePageOnOneSheetOfThePrintersPaper) {
    const PageDrawing page = fittedPage(test::longSummary(), request_);
    const auto target = path("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(target.string()));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    ASSERT_TRUE(printPage(page, printer));
    EXPECT_TRUE(isCompleteSummaryPdf(zelt::readFile(target).value_or("")));
    const auto document = zelt::PDFDocument::open(target);
    ASSERT_TRUE(document);
    const auto geometry = document->geometry(0);
    ASSERT_TRUE(geometry);
    // The sheet keeps the printer's Letter size, 612 by 792 points, although the page was laid out
    // for A4.
    EXPECT_NEAR(geometry->width, 612, 0.5);
    EXPECT_NEAR(geometry->height, 792, 0.5);
    EXPECT_NE(document->text(0).value_or("").find("Medication 0"), std::string::npos);
}

TEST_F(VisitSummaryExporterTest, TheCheckWantsOnePageWithTheDisclaimer) {
    EXPECT_TRUE(isCompleteSummaryPdf(summaryPdf(test::emptySummary(), request_)));
    // The tab and the run of spaces show that whitespace is evened out before the disclaimer is
    // looked for.
    EXPECT_TRUE(isCompleteSummaryPdf(pdfWith(1, "It is not a\tmedical   assessment.")));
    EXPECT_FALSE(isCompleteSummaryPdf(pdfWith(1, "It is a medical assessment."))) << "the last block is missing";
    // Both pages carry the wanted words, so only the page count can cause the refusal.
    EXPECT_FALSE(isCompleteSummaryPdf(pdfWith(2, "not a medical assessment"))) << "two pages";
    // Input that cannot be opened as a PDF, empty input included, gives false rather than an
    // exception.
    EXPECT_FALSE(isCompleteSummaryPdf("not a pdf"));
    EXPECT_FALSE(isCompleteSummaryPdf(""));
}

}  // namespace
}  // namespace zeltara::visitsummary
