#pragma once

// The one-page summary laid out: header, medications beside visits, the stopped and supplies
// paragraphs, planned items, conditions and key results in balanced columns, imaging and the
// footer with the sources and the disclaimer. Deterministic (pinned fonts, 72 dpi); any thread.

#include "ZeltCore/summary/VisitSummaryPage.hpp"
#include "Zeltara/VisitSummary/PageDrawing.hpp"
#include "Zeltara/VisitSummary/SummaryFit.hpp"

namespace zeltara::visitsummary {

// The words of the disclaimer that show the last block reached the page.
inline constexpr const char* disclaimerMarker = "not a medical assessment";
// The disclaimer of `summary`'s footer, which names Apple Health only when the page shows
// something of it.
std::string disclaimerOf(const zelt::VisitSummary& summary);
// What the page says above its sections when the library has documents none of which has
// been processed yet.
extern const char* const noneProcessedNote;

// Natural: the content at (paper width ÷ scale) and its own height. Finished: a page of the
// paper's size whose content was laid out at 1/scale of it and shrunk, the footer at the bottom.
PageDrawing layoutPage(const zelt::VisitSummaryPage& page, PageSize paper, bool natural, double scale = 1);

// The natural height of the page at a level, for the fitting.
double naturalHeight(const zelt::VisitSummaryPage& page, int level, double width);

// The fit of a summary to the paper, measuring with this layout.
FitOutcome fitPage(const zelt::VisitSummaryPage& page, PageSize paper, const FitOptions& options = {});

}  // namespace zeltara::visitsummary
