#pragma once

// The fonts of the one-page summary: the family shipped in share/zelt (equal-width digits),
// hinting off, resolved for a 72-dpi device so that one point is one unit and the heights do
// not depend on the screen. Any thread, once the fonts are loaded on the main thread.

#include <QFont>

class QPaintDevice;

namespace zeltara::visitsummary {

// Loads the page's fonts; main thread, before the first layout. Whether they are there.
bool loadPageFonts();

QFont pageFont(double points, QFont::Weight weight = QFont::Normal);

// The 72-dpi device the page's texts are laid out for.
const QPaintDevice* pageDevice();

}  // namespace zeltara::visitsummary
