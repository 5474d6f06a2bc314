/*
 * Shows one legend entry as a small swatch followed by its text. sizeHint() and paintEvent() take
 * the swatch from the same table and use the same gap, so the width asked for matches what is
 * painted; a change to the gap must be made in both.
 */
#include "Zeltara/Views/LegendItem.hpp"

#include <QPainter>

#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara {
namespace {

using Kind = trend::LegendEntry::Kind;

// Sizes are in logical pixels. The final return serves only a value outside the enumerators.
QSizeF swatchSize(Kind kind) {
    switch (kind) {
        case Kind::series: return {14, 3};
        case Kind::bucketRanges: return {3, 11};
        case Kind::dayRanges: return {5, 11};
        case Kind::gaps: return {14, 1};
        case Kind::flagged: return {8, 8};
        case Kind::band: return {14, 9};
    }
    return {};
}

}  // namespace

LegendItem::LegendItem(trend::LegendEntry entry, QWidget* parent) : QWidget(parent), entry_(std::move(entry)) {
    // Set before any measuring, because sizeHint() and the elision both read the widget's font.
    setFont(look::font(TextStyle::caption));
    setAccessibleName(QString::fromStdString(entry_.text));
}

// A series entry with a text 40 wide asks for 14 + 5 + 40 + 1 = 60, which leaves 41 for the text
// when painting, so it is not elided. The height never falls below 11, the tallest swatch.
QSize LegendItem::sizeHint() const {
    const QFontMetrics m(font());
    const QSizeF swatch = swatchSize(entry_.kind);
    return {static_cast<int>(swatch.width()) + 5 + m.horizontalAdvance(QString::fromStdString(entry_.text)) + 1,
            std::max(m.height(), 11)};
}

void LegendItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF s = swatchSize(entry_.kind);
    // Centred vertically: a 3-high swatch in a 16-high widget starts at 6.5.
    const QRectF swatch(0, (height() - s.height()) / 2, s.width(), s.height());
    p.setPen(Qt::NoPen);
    switch (entry_.kind) {
        case Kind::series:
            p.setBrush(look::color(entry_.color));
            p.drawRoundedRect(swatch, 1.5, 1.5);
            break;
        case Kind::bucketRanges:
            p.setBrush(look::color(SystemColor::secondaryText, 0.35));
            p.drawRoundedRect(swatch, 1.5, 1.5);
            break;
        case Kind::dayRanges:
            p.setBrush(look::color(SystemColor::secondaryText, 0.4));
            p.drawRoundedRect(swatch, 2.5, 2.5);
            break;
        case Kind::gaps:
            p.setBrush(look::color(SystemColor::secondaryText, 0.45));
            p.drawRect(swatch);
            break;
        case Kind::flagged: {
            p.setBrush(look::color(SeriesColor::flagged));
            const QPointF c = swatch.center();
            // A diamond whose corners lie 4 from the centre, touching the edges of its 8 × 8
            // swatch.
            p.drawPolygon(QPolygonF{{c.x(), c.y() - 4}, {c.x() + 4, c.y()}, {c.x(), c.y() + 4}, {c.x() - 4, c.y()}});
            break;
        }
        case Kind::band:
            p.setBrush(look::color(SeriesColor::reference, 0.25));
            p.drawRoundedRect(swatch, 2, 2);
            break;
    }
    // The swatches were filled without an outline; text needs a pen again or nothing would be
    // drawn.
    p.setPen(look::color(SystemColor::secondaryText));
    const QRectF text(s.width() + 5, 0, width() - s.width() - 5, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font()).elidedText(QString::fromStdString(entry_.text), Qt::ElideRight, int(text.width())));
}

}  // namespace zeltara
