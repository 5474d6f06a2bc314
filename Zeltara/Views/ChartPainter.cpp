/*
 * Walks a chart scene and draws it with Qt: the grid, then the axis labels, then the marks.
 * Neighbouring rules of the same stroke go to drawRules together, and the other marks go one by
 * one through the Painter visitor. Batches are built from adjacent entries alone, so the scene's
 * drawing order holds. A step may leave pen, brush or font changed, so the next one sets what it
 * uses, and paint restores the caller's state at the end.
 */
#include "Zeltara/Views/ChartPainter.hpp"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara::trend {
namespace {

QPointF at(ScenePoint p) { return {p.x, p.y}; }

// Compares what drawRules reads from the first rule alone; two rules that differ here must not
// share a batch.
bool sameStroke(const RuleMark& a, const RuleMark& b) {
    return a.paint == b.paint && a.width == b.width && a.roundCaps == b.roundCaps;
}

// Consecutive rules of one stroke in one go. Vertical rules (range bars, event rules) are
// filled as one pixel-aligned region with half-disc caps: the rasteriser hands every tall
// fill to its thread pool, so hundreds of separately drawn bars cost milliseconds in hand-offs,
// and a region also keeps overlapping translucent bars from darkening.
void drawRules(QPainter& p, const RuleMark* const* rules, std::size_t count) {
    // Needs at least one rule; the colour, width and caps of the first stand for the whole batch.
    const RuleMark& first = *rules[0];
    const QColor color = paintColor(first.paint);
    const double half = first.width / 2;
    // A width under half a pixel would round to 0 and the rule would vanish, hence the floor of 1.
    const int w = std::max(1, static_cast<int>(std::lround(first.width)));
    QRegion body;
    std::vector<QLineF> others;
    std::vector<QRectF> topCaps, bottomCaps;
    for (std::size_t i = 0; i < count; ++i) {
        const RuleMark& r = *rules[i];
        if (r.from.x != r.to.x) {
            others.emplace_back(at(r.from), at(r.to));
            continue;
        }
        const double top = std::min(r.from.y, r.to.y), bottom = std::max(r.from.y, r.to.y);
        const int x = static_cast<int>(std::lround(r.from.x - half));
        const int y0 = static_cast<int>(std::lround(top)), y1 = static_cast<int>(std::lround(bottom));
        // A rule whose ends round to the same row adds no body, but round caps still make a dot of
        // it.
        if (y1 > y0) body += QRect(x, y0, w, y1 - y0);
        if (first.roundCaps) {
            // The cap's circle is centred on the end of the bar, so half of it sticks out: with w
            // 4 and y0 10 it spans 8 to 12, and the chord drawn is the part from 8 to 10.
            topCaps.emplace_back(x, y0 - w / 2.0, w, w);
            bottomCaps.emplace_back(x, y1 - w / 2.0, w, w);
        }
    }
    if (!body.isEmpty()) {
        p.save();
        // IntersectClip keeps a clip the caller has set. The restore drops the bars' region again
        // before the caps, which reach outside it.
        p.setClipRegion(body, Qt::IntersectClip);
        p.fillRect(body.boundingRect(), color);
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so 0 to 180 is
    // the upper half.
    for (const QRectF& cap : topCaps) p.drawChord(cap, 0, 180 * 16);
    for (const QRectF& cap : bottomCaps) p.drawChord(cap, 180 * 16, 180 * 16);
    if (!others.empty()) {
        QPen pen(color, first.width);
        pen.setCapStyle(first.roundCaps ? Qt::RoundCap : Qt::FlatCap);
        p.setPen(pen);
        p.drawLines(others.data(), static_cast<int>(others.size()));
    }
}

struct Painter {
    QPainter& p;

    // std::visit needs a case for each kind of mark, though paint batches the rules itself. The
    // temporary array lives until drawRules returns.
    void operator()(const RuleMark& m) const { drawRules(p, std::array{&m}.data(), 1); }
    void operator()(const LineMark& m) const {
        if (m.points.size() < 2) return;
        QPen pen(paintColor(m.paint), m.width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (m.paint.opacity < 1) {
            // Translucent: one path, so that segments do not darken where they meet.
            QPolygonF polygon;
            polygon.reserve(static_cast<qsizetype>(m.points.size()));
            for (const ScenePoint& point : m.points) polygon.append(at(point));
            p.drawPolyline(polygon);
            return;
        }
        // Opaque: separate segments with round caps look the same as round joins, and the
        // rasteriser strokes them far faster than one long self-crossing path.
        QVector<QLineF> segments;
        segments.reserve(static_cast<qsizetype>(m.points.size()));
        for (std::size_t i = 1; i < m.points.size(); ++i) segments.append(QLineF(at(m.points[i - 1]), at(m.points[i])));
        p.drawLines(segments);
    }
    void operator()(const SymbolMark& m) const {
        p.setPen(Qt::NoPen);
        p.setBrush(paintColor(m.paint));
        if (m.shape == SymbolMark::Shape::circle) {
            // From area to radius: a size of 46 gives a radius of about 3.8.
            const double r = std::sqrt(m.size / M_PI);
            p.drawEllipse(at(m.at), r, r);
        } else {
            // A diamond's area is 2 * half * half, so size 70 gives a half diagonal of about 5.9
            // and covers as much as a circle of that size.
            const double half = std::sqrt(2 * m.size) / 2;
            const QPointF c = at(m.at);
            p.drawPolygon(QPolygonF{{c.x(), c.y() - half}, {c.x() + half, c.y()}, {c.x(), c.y() + half}, {c.x() - half, c.y()}});
        }
    }
    void operator()(const RectMark& m) const {
        p.setPen(Qt::NoPen);
        p.setBrush(paintColor(m.paint));
        const QRectF rect(m.rect.x, m.rect.y, m.rect.width, m.rect.height);
        // A low bar cannot take the full radius: at a height of 4, a radius of 3 becomes 2.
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
        QFont font = look::tabularDigits(p.font());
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
    for (std::size_t i = 0; i < scene.grid.size();) {
        std::size_t end = i + 1;
        while (end < scene.grid.size() && sameStroke(scene.grid[end], scene.grid[i])) ++end;
        std::vector<const RuleMark*> batch;
        for (std::size_t k = i; k < end; ++k) batch.push_back(&scene.grid[k]);
        // Rules at opacity 0, such as the date lines of a compact chart, stay in the list but cost
        // no drawing.
        if (scene.grid[i].paint.opacity > 0) drawRules(painter, batch.data(), batch.size());
        i = end;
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
            // Measured with a gap of 6 against the last date label drawn, not the last one
            // skipped. This counts on the date labels coming from left to right.
            if (x < lastRight + 6) continue;
            lastRight = x + w;
        }
        // drawText takes the baseline: with ascent 10 and descent 4 it lies 3 below the anchor,
        // which puts the middle of the text on the anchor.
        painter.drawText(QPointF(x, label.anchor.y + (metrics.ascent() - metrics.descent()) / 2), text);
    }
    for (std::size_t i = 0; i < scene.marks.size();) {
        if (const auto* rule = std::get_if<RuleMark>(&scene.marks[i])) {
            std::vector<const RuleMark*> batch{rule};
            while (++i < scene.marks.size()) {
                const auto* next = std::get_if<RuleMark>(&scene.marks[i]);
                if (!next || !sameStroke(*next, *rule)) break;
                batch.push_back(next);
            }
            drawRules(painter, batch.data(), batch.size());
            continue;
        }
        std::visit(draw, scene.marks[i++]);
    }
    painter.restore();
}

}  // namespace zeltara::trend
