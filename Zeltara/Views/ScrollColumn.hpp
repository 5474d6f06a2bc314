#pragma once

#include <QMargins>
#include <Qt>

class QScrollArea;
class QVBoxLayout;

namespace zeltara {

// The scroll bars of a frameless area that scrolls up and down. Content that wraps to the
// width it gets never scrolls sideways; content with a fixed minimum width asks for a bar.
struct VerticalScroll {
    Qt::ScrollBarPolicy bar = Qt::ScrollBarAsNeeded;
    Qt::ScrollBarPolicy sideways = Qt::ScrollBarAlwaysOff;
};

// A column of blocks in such an area: its margins, the space between blocks, its bars.
struct ScrollColumnLook {
    QMargins margins;
    int spacing = 0;
    VerticalScroll scroll;
};

// Makes `area` frameless, scrolling up and down, its content as wide as its viewport.
void scrollVertically(QScrollArea& area, VerticalScroll scroll = {});

// The same, with an empty column as its content: returns the column's layout, whose widget
// is `area.widget()`. Main thread only.
QVBoxLayout* scrollColumn(QScrollArea& area, const ScrollColumnLook& look);

}  // namespace zeltara
