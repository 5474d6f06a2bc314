#pragma once

// What a screen gives the sectioned list to draw its rows: their heights, their pictures and
// their texts for assistive technologies and tooltips. The list asks only for the rows in view,
// so a screen keeps its rows as plain data and draws each one when asked. Main thread only.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

#include "Zeltara/Views/ListSection.hpp"

class QPainter;

namespace zeltara {

// The state a row or header is drawn in.
struct ListRowState {
    bool selected = false;
    bool hovered = false;
    bool focused = false;  // the list has the keyboard focus and this is its current row
};

// One row as the painter sees it: its section, the section's place in the list and the
// row's place in the section.
struct ListRowRef {
    const ListSection& section;
    std::size_t sectionIndex;
    std::size_t row;
    const std::string& id() const { return section.rowIds[row]; }
};

struct ListHeaderRef {
    const ListSection& section;
    std::size_t sectionIndex;
    bool folded;  // as shown
};

// A control drawn inside a row (a button, a chip): where it is, relative to the row's top left
// corner, and what assistive technologies say for it. The list lets the keyboard reach it (Tab
// or Right from its row) and presses it as a click at its centre.
struct ListRowControl {
    QRect rect;
    QString name;
    QString hint;

    bool operator==(const ListRowControl&) const = default;
};

class SectionedListPainter {
public:
    virtual ~SectionedListPainter() = default;

    virtual int headerHeight() const { return 28; }
    virtual int rowHeight(std::size_t section, std::size_t row) const = 0;
    // The list tells the painter the width its rows are drawn at, before it lays them out and
    // whenever the width changes. True when the heights follow the width (rows of wrapping
    // text) and it changed: the list then lays its rows out again.
    virtual bool setRowWidth(int width);

    // Draws a row's content over the background the list has drawn (the selection, the hover).
    virtual void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row,
                          const ListRowState& state) const = 0;
    // Draws a header, background included: it is also drawn pinned over the rows. The
    // standard header: a chevron when foldable, the title, and the number of rows at the end.
    virtual void paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                             const ListRowState& state) const;

    // The texts read out for a row and a header; the header's is its title and its count.
    virtual QString rowText(const ListRowRef& row) const;
    virtual QString headerText(const ListHeaderRef& header) const;
    // What choosing a row does, read after its text; none by default.
    virtual QString rowHint(const ListRowRef& row) const;
    // The row's controls in the order the keyboard reaches them; none by default.
    virtual std::vector<ListRowControl> rowControls(const ListRowRef& row) const;
    // A tooltip for a point of a row, relative to the row's top left corner.
    virtual QString toolTip(const ListRowRef& row, QPoint position) const;
    // A tooltip for a point of a header, relative to its top left corner; pinned or not.
    virtual QString headerToolTip(const ListHeaderRef& header, QPoint position) const;

    // The colour of a text, icon or chip drawn on a row: on a selected row, the selection's
    // text colour, so that it stays legible on the highlight.
    static QColor ink(const ListRowState& state, const QColor& normal);
};

}  // namespace zeltara
