#pragma once

// The summary's one-page PDF: fitted, drawn, reopened with poppler and kept only when it has
// exactly one page that ends with the disclaimer; an existing file is replaced only then.
// Any thread once the page's fonts are loaded; each call works on its own objects.

#include <filesystem>
#include <string>

#include "ZeltCore/summary/VisitSummary.hpp"
#include "Zeltara/VisitSummary/SummaryFit.hpp"

namespace zeltara::visitsummary {

struct PdfRequest {
    PageSize paper = a4;
    FitOptions fit;
    zelt::Date now;  // the day the page's date annotations count back from
};

// The PDF's bytes for the summary; throws SummaryExportError when even the smallest scale
// leaves the page taller than the paper.
std::string summaryPdf(const zelt::VisitSummary& summary, const PdfRequest& request);

// Whether the bytes are a PDF of exactly one page whose text holds the disclaimer's words.
bool isCompleteSummaryPdf(const std::string& bytes);

// Writes the checked PDF atomically to `target`. Throws SummaryExportError or
// zelt::FileWriteError; the target is unchanged on any failure.
void writeSummaryPdf(const zelt::VisitSummary& summary, const std::filesystem::path& target,
                     const PdfRequest& request);

}  // namespace zeltara::visitsummary
