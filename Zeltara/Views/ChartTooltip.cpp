/*
 * Lays out and paints the chart's tooltip in two passes over the same rows. The first finds the
 * natural width, caps it and adds up the wrapped heights; tooltipLeft then places the finished
 * box, and the second pass draws the rows downwards from its top. Both passes must use the same
 * fonts, gaps and widths, or the text would no longer fit the box measured for it. Optional rows
 * that are absent take no space.
 */
#include "Zeltara/Views/ChartTooltip.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara::trend {
namespace {

// One wrapped row of text with its style. maxLines limits the height reserved for it, and drawing
// clips to that height.
struct Line {
    QString text;
    QFont font;
    QColor color;
    int maxLines = 3;
};

// The height of `text` wrapped to `width`, at most `maxLines` lines.
double wrappedHeight(const Line& line, double width) {
    const QFontMetricsF m(line.font);
    const QRectF r = m.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, line.text);
    return std::min(r.height(), m.lineSpacing() * line.maxLines);
}

}  // namespace

void paintTooltip(QPainter& painter, const TooltipContent& content, double pointX, const QRectF& overlay,
                  bool compact) {
    const QFont small = look::font(TextStyle::caption2);
    const QFont caption = look::font(TextStyle::caption);
    QFont valueFont = look::tabularDigits(look::font(TextStyle::callout));
    valueFont.setWeight(QFont::DemiBold);
    QFont flagFont = small;
    flagFont.setWeight(QFont::DemiBold);
    const QColor secondary = look::color(SystemColor::secondaryText);

    std::vector<Line> lines;
    lines.push_back({QString::fromStdString(content.dateLine), caption, secondary});
    for (const auto* text : {&content.context, &content.average, &content.original}) {
        if (*text) lines.push_back({QString::fromStdString(**text), small, secondary});
    }
    if (content.reference) lines.push_back({QString::fromStdString(*content.reference), small, secondary, 2});
    const QString seriesLabel = QString::fromStdString(content.seriesLabel);
    std::optional<Line> hint;
    if (content.hint) hint = Line{QString::fromStdString(*content.hint), small, secondary};

    const QString value = QString::fromStdString(content.value);
    const QString unit = QString::fromStdString(content.unit);
    const QString flag = content.flag ? QString::fromStdString(*content.flag) : QString();
    const double maxWidth = compact ? 210 : 280;
    // 18 is the padding of 9 on both sides, so text gets at most 192 points in the compact chart
    // and 262 otherwise.
    const double inner = maxWidth - 18;

    // Natural width of the column, capped.
    auto natural = [](const QFont& f, const QString& t) { return QFontMetricsF(f).horizontalAdvance(t); };
    // These gaps repeat the steps of hx below: 5 before the unit, 5 before the flag, and 12 for
    // its symbol and the space after it.
    double width = natural(valueFont, value) + 5 + natural(caption, unit) + (flag.isEmpty() ? 0 : 5 + 12 + natural(flagFont, flag));
    for (const Line& l : lines) width = std::max(width, natural(l.font, l.text));
    width = std::max(width, 15 + natural(small, seriesLabel));
    if (hint) width = std::max(width, natural(hint->font, hint->text));
    // Rounding up and adding a point leaves slack, so a row that just fits does not wrap: 130.2
    // becomes 132, while 300 is cut to inner and wraps.
    width = std::min(std::ceil(width) + 1, inner);

    const double headerHeight = QFontMetricsF(valueFont).height();
    double height = headerHeight;
    for (const Line& l : lines) height += 3 + wrappedHeight(l, width);
    const Line seriesLine{seriesLabel, small, look::color(SystemColor::text), compact ? 1 : 2};
    height += 3 + wrappedHeight(seriesLine, width - 15);
    if (hint) height += 3 + wrappedHeight(*hint, width);

    const double boxWidth = width + 18, boxHeight = height + 14;
    // tooltipLeft counts from the overlay's edge, so its left is taken off pointX and added back
    // to the result.
    const double left = overlay.left() + tooltipLeft(pointX - overlay.left(), overlay.width(), boxWidth);
    const QRectF box(left, overlay.top(), boxWidth, boxHeight);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shadow, then a translucent panel with a faint border.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawRoundedRect(box.translated(0, 2).adjusted(-1, -1, 1, 1), 9, 9);
    painter.setBrush(look::color(SystemColor::secondaryBackground, 0.97));
    painter.setPen(QPen(look::color(SystemColor::secondaryText, 0.25), 0.5));
    painter.drawRoundedRect(box, 8, 8);

    double x = box.left() + 9, y = box.top() + 7;
    const QFontMetricsF vm(valueFont);
    painter.setFont(valueFont);
    painter.setPen(look::color(SystemColor::text));
    // Drawing at a point sets the baseline, so the value, unit and flag all use the value font's
    // ascent to stand on one line.
    painter.drawText(QPointF(x, y + vm.ascent()), value);
    double hx = x + vm.horizontalAdvance(value) + 5;
    painter.setFont(caption);
    painter.setPen(secondary);
    painter.drawText(QPointF(hx, y + vm.ascent()), unit);
    hx += natural(caption, unit) + 5;
    if (!flag.isEmpty()) {
        const QColor flagged = look::color(SeriesColor::flagged);
        painter.drawPixmap(QPointF(hx, y + vm.ascent() - 10), symbols::tinted("exclamationmark.triangle.fill", 10, flagged));
        painter.setFont(flagFont);
        painter.setPen(flagged);
        painter.drawText(QPointF(hx + 12, y + vm.ascent()), flag);
    }
    y += headerHeight;

    // Each call moves y past the row it drew, so the order of calls is the order on screen.
    auto draw = [&](const Line& l, double lx, double w) {
        y += 3;
        const double h = wrappedHeight(l, w);
        painter.setFont(l.font);
        painter.setPen(l.color);
        painter.drawText(QRectF(lx, y, w, h), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, l.text);
        y += h;
    };
    for (const Line& l : lines) draw(l, x, width);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look::color(content.seriesColor));
    // draw has not yet added its gap of 3 for this row, so the bar adds it here; its offset
    // centres it on the label's first line, even when the label wraps.
    const double rowTop = y + 3;
    painter.drawRoundedRect(QRectF(x, rowTop + QFontMetricsF(small).height() / 2 - 1.5, 10, 3), 1, 1);
    draw(seriesLine, x + 15, width - 15);
    if (hint) draw(*hint, x, width);
    painter.restore();
}

}  // namespace zeltara::trend
