#pragma once

// The summary's one-page PDF: fitted, drawn, reopened with poppler and kept only when it has
// exactly one page that ends with the disclaimer; an existing file is replaced only then.
// Any thread once the page's fonts are loaded; each call works on its own objects, except
// printing, which paints into the caller's printer.

#include <filesystem>
#include <string>

#include "ZeltCore/summary/VisitSummary.hpp"
#include "Zeltara/VisitSummary/PageDrawing.hpp"
#include "Zeltara/VisitSummary/SummaryFit.hpp"

class QPrinter;

namespace zeltara::visitsummary {

struct PdfRequest {
    PageSize paper = a4;
    FitOptions fit;
    zelt::Date now;  // the day the page's date annotations count back from
};

// The summary's page fitted to the request's paper; throws SummaryExportError when even the
// smallest scale leaves it taller than the paper.
PageDrawing fittedPage(const zelt::VisitSummary& summary, const PdfRequest& request);

// The PDF's bytes for the summary; throws SummaryExportError when even the smallest scale
// leaves the page taller than the paper.
std::string summaryPdf(const zelt::VisitSummary& summary, const PdfRequest& request);

// Whether the bytes are a PDF of exactly one page whose text holds the disclaimer's words.
bool isCompleteSummaryPdf(const std::string& bytes);

// Writes the checked PDF atomically to `target`. Throws SummaryExportError or
// zelt::FileWriteError; the target is unchanged on any failure.
void writeSummaryPdf(const zelt::VisitSummary& summary, const std::filesystem::path& target,
                     const PdfRequest& request);

// Prints the page as one sheet of the printer's paper, scaled to fit and centred (the
// printer's margins are not kept: the page has its own). False when the printer could not
// be opened. On the thread that laid the page out.
bool printPage(const PageDrawing& page, QPrinter& printer);

}  // namespace zeltara::visitsummary
