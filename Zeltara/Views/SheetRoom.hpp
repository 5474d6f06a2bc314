#pragma once

// A sheet's bounds over the window that carries it: a sheet that grows with its content stays
// inside that window (and the screen), scrolling what does not fit. Main thread only.

class QWidget;

namespace zeltara {

// The most height the sheet's own area may take (its frame, when the window manager gives it
// one, left out): the height of its parent's window and of the screen's available area.
// Without a parent, the screen's.
int sheetRoom(const QWidget& sheet);

// Moves a shown sheet up as far as needed for its frame to end inside its parent's window,
// never above that window's top.
void keepInsideWindow(QWidget& sheet);

// Moves a shown sheet as far as needed for its frame to lie inside the available area of its
// screen, its top left corner first.
void keepOnScreen(QWidget& sheet);

}  // namespace zeltara
