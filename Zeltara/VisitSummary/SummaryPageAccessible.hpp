#pragma once

namespace zeltara::visitsummary {

// Makes every summary page preview a document of its headings, rows and sources for screen
// readers, one element each (the page's `elements`), instead of one painted picture. Installed
// once; main thread only.
void installSummaryPageAccessibility();

}  // namespace zeltara::visitsummary
