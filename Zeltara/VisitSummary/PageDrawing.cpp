/*
 * Moves, joins, reads out and paints the texts, rectangles and screen reader elements of a page.
 * The three lists share one coordinate system, so translate and append shift them all by the same
 * offset.
 */
#include "Zeltara/VisitSummary/PageDrawing.hpp"

#include <QPainter>
#include <QTextLine>

namespace zeltara::visitsummary {

void PageDrawing::translate(QPointF offset) {
    for (PageText& text : texts) text.origin += offset;
    for (PageRect& rect : rects) rect.rect.translate(offset);
    for (PageElement& element : elements) element.rect.translate(offset);
}

void PageDrawing::append(const PageDrawing& other, QPointF offset) {
    // Each item is copied before it moves, so the other drawing stays as it was; the text layouts
    // themselves are shared. The other drawing must not be this one, as the lists grow while being
    // walked.
    for (PageText text : other.texts) {
        text.origin += offset;
        texts.push_back(std::move(text));
    }
    for (PageRect rect : other.rects) {
        rect.rect.translate(offset);
        rects.push_back(rect);
    }
    for (PageElement element : other.elements) {
        element.rect.translate(offset);
        elements.push_back(std::move(element));
    }
}

QString PageDrawing::plainText() const {
    QStringList lines;
    for (const PageText& text : texts) {
        const QString all = text.layout->text();
        for (int i = 0; i < text.layout->lineCount(); ++i) {
            const QTextLine line = text.layout->lineAt(i);
            lines << all.mid(line.textStart(), line.textLength());
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void PageDrawing::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Filled before scaling, so the white covers the whole paper while the content shrinks: at
    // scale 0.8, x 100 lands on 80.
    if (finished) painter.fillRect(QRectF(0, 0, width, height), Qt::white);
    painter.scale(scale, scale);
    for (const PageRect& rect : rects) painter.fillRect(rect.rect, rect.color);
    for (const PageText& text : texts) {
        painter.setPen(text.color);
        text.layout->draw(&painter, text.origin);
    }
    painter.restore();
}

}  // namespace zeltara::visitsummary
