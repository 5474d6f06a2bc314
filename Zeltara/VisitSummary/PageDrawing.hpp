#pragma once

// The one-page summary as a list of laid-out texts and filled rectangles in points: the same
// list is measured by the fitting and painted into the preview, the PDF and the printer, so
// what was measured is what is drawn. Built on any thread, but painted only on the thread that
// built it: its text layouts hold that thread's font engines, which other threads must not use.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;

namespace zeltara::visitsummary {

struct PageText {
    std::shared_ptr<const QTextLayout> layout;
    QPointF origin;
    QColor color;
};

struct PageRect {
    QRectF rect;
    QColor color;
};

// What a screen reader finds on the page: the headings, each row read as one element (its
// reference mark as "source N"), the sources paragraph.
struct PageElement {
    QRectF rect;  // in the page's points before its scale
    QString name;
    bool heading = false;
};

struct PageDrawing {
    std::vector<PageText> texts;
    std::vector<PageRect> rects;
    std::vector<PageElement> elements;
    double width = 0;   // the paper's width (finished) or the laid-out width (natural)
    double height = 0;  // the paper's height (finished) or the natural height
    double scale = 1;   // the content is laid out at 1/scale of the paper and shrunk by this
    double contentHeight = 0;  // the natural height of the content at 1/scale, margins included
    bool finished = false;     // a white page of the paper's size

    // Moves everything by the offset (used while composing blocks).
    void translate(QPointF offset);
    // Appends another drawing's items, moved by the offset.
    void append(const PageDrawing& other, QPointF offset);
    // All text, in drawing order, with line breaks between lines: for checks and tests.
    QString plainText() const;
    // Paints at the painter's origin in points; a finished page gets its white paper.
    void paint(QPainter& painter) const;
};

}  // namespace zeltara::visitsummary
