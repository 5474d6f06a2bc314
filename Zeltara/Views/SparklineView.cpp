/*
 * Draws a sparkline, either as a widget or straight onto another painter. The widget's paint event
 * calls paintSparkline with its own rectangle, so both ways share one look, and sparkline::points
 * decides the positions.
 */
#include "Zeltara/Views/SparklineView.hpp"

#include <QPainter>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SparklineGeometry.hpp"

namespace zeltara {

SparklineView::SparklineView(std::vector<double> values, Color color, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), color_(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName({});
}

void SparklineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSparkline(p, QRectF(rect()), values_, look::color(color_));
}

void paintSparkline(QPainter& painter, const QRectF& rect, const std::vector<double>& values, const QColor& color) {
    const auto points = sparkline::points(values, rect.width(), rect.height());
    // Below two values there is no last point for the dot, and line.back() needs one.
    if (points.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF line;
    // The points count from the rectangle's corner, which need not be at zero.
    for (const ScenePoint& point : points) line.append({rect.left() + point.x, rect.top() + point.y});
    QColor faded = color;
    // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.375.
    faded.setAlphaF(color.alphaF() * 0.75f);
    QPen pen(faded, 1.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(line.back().x() - 2, line.back().y() - 2, 4, 4));
    painter.restore();
}

}  // namespace zeltara
