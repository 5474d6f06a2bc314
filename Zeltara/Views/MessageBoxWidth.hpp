#pragma once

class QMessageBox;

namespace zeltara {

// A message box is as wide as its short heading unless told otherwise, and a window manager cuts
// a title wider than its window ("Couldn't … at"): this makes `box` (its informative text set)
// wide enough for its title with the title bar's buttons, and for the text to read in lines of
// a usual length.
void widenForTitle(QMessageBox& box);

}  // namespace zeltara
