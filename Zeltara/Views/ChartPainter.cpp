#include "Zeltara/Views/ChartPainter.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Zeltara/Views/Look.hpp"

namespace zeltara::trend {
namespace {

QPointF at(ScenePoint p) { return {p.x, p.y}; }

struct Painter {
    QPainter& p;

    void operator()(const RuleMark& m) const {
        QPen pen(paintColor(m.paint), m.width);
        pen.setCapStyle(m.roundCaps ? Qt::RoundCap : Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(at(m.from), at(m.to));
    }
    void operator()(const LineMark& m) const {
        if (m.points.size() < 2) return;
        QPen pen(paintColor(m.paint), m.width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(m.points.size()));
        for (const ScenePoint& point : m.points) polygon.append(at(point));
        p.drawPolyline(polygon);
    }
    void operator()(const SymbolMark& m) const {
        p.setPen(Qt::NoPen);
        p.setBrush(paintColor(m.paint));
        if (m.shape == SymbolMark::Shape::circle) {
            const double r = std::sqrt(m.size / M_PI);
            p.drawEllipse(at(m.at), r, r);
        } else {
            const double half = std::sqrt(2 * m.size) / 2;
            const QPointF c = at(m.at);
            p.drawPolygon(QPolygonF{{c.x(), c.y() - half}, {c.x() + half, c.y()}, {c.x(), c.y() + half}, {c.x() - half, c.y()}});
        }
    }
    void operator()(const RectMark& m) const {
        p.setPen(Qt::NoPen);
        p.setBrush(paintColor(m.paint));
        const QRectF rect(m.rect.x, m.rect.y, m.rect.width, m.rect.height);
        const double r = std::min({m.radius, rect.width() / 2, rect.height() / 2});
        if (r > 0) {
            p.drawRoundedRect(rect, r, r);
        } else {
            p.drawRect(rect);
        }
    }
    void operator()(const BadgeMark& m) const {
        p.setPen(Qt::NoPen);
        p.setBrush(look::color(SystemColor::secondaryText));
        p.drawEllipse(at(m.centre), 7, 7);
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(look::color(SystemColor::windowBackground));
        p.drawText(QRectF(m.centre.x - 7, m.centre.y - 7, 14, 14), Qt::AlignCenter, QString::number(m.number));
    }
};

}  // namespace

QColor paintColor(const ChartPaint& paint) {
    switch (paint.role) {
        case ChartPaint::Role::own: return look::color(paint.color, paint.opacity);
        case ChartPaint::Role::accent: return look::color(SystemColor::accent, paint.opacity);
        case ChartPaint::Role::secondary: return look::color(SystemColor::secondaryText, paint.opacity);
        case ChartPaint::Role::background: return look::color(SystemColor::windowBackground, paint.opacity);
    }
    return {};
}

void paint(QPainter& painter, const ChartScene& scene, const QFont& labelFont) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Painter draw{painter};
    for (const RuleMark& rule : scene.grid) {
        if (rule.paint.opacity > 0) draw(rule);
    }
    painter.setFont(labelFont);
    painter.setPen(look::color(SystemColor::secondaryText));
    const QFontMetricsF metrics(labelFont);
    double lastRight = -1e9;
    for (const LabelMark& label : scene.labels) {
        const QString text = QString::fromStdString(label.text);
        const double w = metrics.horizontalAdvance(text);
        const double x = label.align == LabelMark::Align::leading ? label.anchor.x : label.anchor.x - w / 2;
        // Date labels that would overlap their left neighbour are left out.
        if (label.align == LabelMark::Align::centre) {
            if (x < lastRight + 6) continue;
            lastRight = x + w;
        }
        painter.drawText(QPointF(x, label.anchor.y + (metrics.ascent() - metrics.descent()) / 2), text);
    }
    for (const ChartMark& mark : scene.marks) std::visit(draw, mark);
    painter.restore();
}

}  // namespace zeltara::trend
