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
    const auto points = sparkline::points(values_, width(), height());
    if (points.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF line;
    for (const ScenePoint& point : points) line.append({point.x, point.y});
    QPen pen(look::color(color_, 0.75), 1.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(line);
    p.setPen(Qt::NoPen);
    p.setBrush(look::color(color_));
    p.drawEllipse(QRectF(points.back().x - 2, points.back().y - 2, 4, 4));
}

}  // namespace zeltara
