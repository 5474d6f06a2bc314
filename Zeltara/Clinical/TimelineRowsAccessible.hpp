#pragma once

namespace zeltara::clinical {

// Makes every medication timeline list a list of its rows for screen readers, one element per
// row (TimelineRowAccessible), instead of one opaque painted area. Installed once; main thread
// only.
void installTimelineRowsAccessibility();

}  // namespace zeltara::clinical
