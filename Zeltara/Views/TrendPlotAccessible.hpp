#pragma once

namespace zeltara {

// Makes every trend plot one adjustable element for screen readers: its name is the chart's
// summary, its value the spoken keyboard point, and increase / decrease step through the
// points like the arrow keys. Installed once; main thread only.
void installTrendPlotAccessibility();

}  // namespace zeltara
