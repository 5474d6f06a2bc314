/*
 * Turns a summary into PDF bytes in memory, checks them by reading them back, and only then
 * touches the target file. writeSummaryPdf runs that chain: fittedPage picks level and scale,
 * summaryPdf draws, isCompleteSummaryPdf checks, and the atomic write comes last. Printing takes a
 * separate way and paints a drawing that is already laid out.
 */
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>
#include <iostream>
#include <regex>

#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/summary/VisitSummaryPage.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/VisitSummary/SummaryExportError.hpp"
#include "Zeltara/VisitSummary/SummaryPageLayout.hpp"

namespace zeltara::visitsummary {

PageDrawing fittedPage(const zelt::VisitSummary& summary, const PdfRequest& request) {
    zelt::VisitSummaryPage page{.summary = summary, .level = 0, .now = request.now};
    const FitOutcome outcome = fitPage(page, request.paper, request.fit);
    if (outcome.heightsLine) std::cerr << *outcome.heightsLine << '\n';
    if (!outcome.fits) throw SummaryExportError();
    // The layout has to use the level the fit settled on, not the 0 it started from.
    page.level = outcome.fit.level;
    return layoutPage(page, request.paper, false, outcome.fit.scale);
}

std::string summaryPdf(const zelt::VisitSummary& summary, const PdfRequest& request) {
    const PageDrawing drawing = fittedPage(summary, request);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block closes painter and writer before the bytes are read, so that the buffer holds
        // the finished document.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);  // one unit is one point
        writer.setPageSize(QPageSize(QSizeF(request.paper.width, request.paper.height), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Health summary"));
        writer.setCreator(QStringLiteral("Zelt \u2014 Zeltara"));
        QPainter painter;
        if (!painter.begin(&writer)) throw zelt::FileWriteError("The PDF could not be drawn.");
        drawing.paint(painter);
        painter.end();
    }
    return bytes.toStdString();
}

bool isCompleteSummaryPdf(const std::string& bytes) {
    // Poppler reads files: a private temporary one, removed when this returns.
    QTemporaryFile file;
    // The flush matters: Poppler opens the file by name and would not see bytes still buffered
    // here.
    if (!file.open() || file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.flush()) {
        return false;
    }
    const auto document = zelt::PDFDocument::open(file.fileName().toStdString());
    if (!document || document->pageCount() != 1) return false;
    // Line breaks in the extracted text could split the marker, so each run of whitespace becomes
    // one space first.
    const std::string text = std::regex_replace(document->text(0).value_or(""), std::regex(R"(\s+)"), " ");
    return text.find(disclaimerMarker) != std::string::npos;
}

void writeSummaryPdf(const zelt::VisitSummary& summary, const std::filesystem::path& target,
                     const PdfRequest& request) {
    const std::string bytes = summaryPdf(summary, request);
    if (!isCompleteSummaryPdf(bytes)) throw SummaryExportError();
    zelt::writeFileAtomically(target, bytes);
}

bool printPage(const PageDrawing& page, QPrinter& printer) {
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // The smaller ratio keeps the whole page on the sheet: a 600 by 800 page on 4800 by 8000
    // pixels gives 8 and 10, so 8 is used and 800 pixels stay free above and below.
    const double factor = std::min(paper.width() / page.width, paper.height() / page.height);
    painter.translate(paper.center() - QPointF(page.width * factor / 2, page.height * factor / 2));
    painter.scale(factor, factor);
    page.paint(painter);
    return painter.end();
}

}  // namespace zeltara::visitsummary
