/*
 * Splits the work between data changes and repaints: setPoints computes the ticks of both axes
 * once, and paintEvent maps grid, labels and points to pixels through those stored ticks. The
 * margins come from the font metrics, so they follow the caption font's size. The waveform is
 * drawn last, clipped to the plot area.
 */
#include "Zeltara/Activity/EcgPlot.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara::activity {
namespace {

// A step of 2 gives no decimals, 0.5 gives one and 0.05 gives two, so neighbouring labels differ
// at those steps.
QString tickText(double value, double step) {
    // One decimal more than the step needs, locale-free.
    const int decimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
    return QString::fromStdString(zelt::numbers::fixed(value, decimals));
}

}  // namespace

EcgPlot::EcgPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ecgPlot"));
    setMinimumHeight(260);
    setAccessibleName(QStringLiteral("ECG waveform"));
    // Fills in the placeholder axes; default AxisTicks hold no values, and the grid would have no
    // lines.
    setPoints({});
}

void EcgPlot::setPoints(std::vector<WavePoint> points) {
    points_ = std::move(points);
    if (points_.empty()) {
        xTicks_ = niceTicks(0, 10, 10);
        yTicks_ = niceTicks(-0.5, 1, 4);
    } else {
        const auto [low, high] = std::minmax_element(points_.begin(), points_.end(), [](const WavePoint& a, const WavePoint& b) {
            return a.millivolts < b.millivolts;
        });
        // Takes the first and last point as the time span, so the points must be in ascending time
        // order. The voltages need the full search above.
        xTicks_ = niceTicks(points_.front().seconds, points_.back().seconds, 10);
        yTicks_ = niceTicks(low->millivolts, high->millivolts, 4);
    }
    update();
}

void EcgPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = look::font(TextStyle::caption);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    // Room for the widest expected tick label, a gap of 10 and one text height for the rotated
    // unit.
    const int left = metrics.horizontalAdvance(QStringLiteral("-0.00")) + 10 + metrics.height();
    const int bottom = metrics.height() * 2 + 8;
    // The lower limit of 1 keeps the plot area from turning negative in a very small widget.
    const QRectF plot(left, 6, std::max(1, width() - left - 8), std::max(1, height() - bottom - 6));
    const auto x = [&](double s) {
        return plot.left() + (s - xTicks_.lower) / std::max(1e-9, xTicks_.upper - xTicks_.lower) * plot.width();
    };
    // Widget coordinates grow downwards, so values are measured up from the bottom edge: on an
    // axis from -0.5 to 1, 0 mV lies a third of the way up. The 1e-9 prevents a division by zero
    // on an axis without extent.
    const auto y = [&](double mv) {
        return plot.bottom() - (mv - yTicks_.lower) / std::max(1e-9, yTicks_.upper - yTicks_.lower) * plot.height();
    };

    const QColor grid = look::color(SystemColor::separator);
    const QColor label = look::color(SystemColor::secondaryText);
    for (double value : xTicks_.values) {
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(x(value), plot.top()), QPointF(x(value), plot.bottom()));
        painter.setPen(label);
        const QString text = tickText(value, xTicks_.step);
        // The point given to drawText is the baseline, so the ascent is added to keep the text
        // below the plot.
        painter.drawText(QPointF(x(value) - metrics.horizontalAdvance(text) / 2.0, plot.bottom() + metrics.ascent() + 4), text);
    }
    for (double value : yTicks_.values) {
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y(value)), QPointF(plot.right(), y(value)));
        painter.setPen(label);
        const QString text = tickText(value, yTicks_.step);
        painter.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(text), y(value) + metrics.ascent() / 2.0 - 1), text);
    }
    painter.setPen(label);
    painter.drawText(QRectF(plot.left(), height() - metrics.height(), plot.width(), metrics.height()), Qt::AlignCenter,
                     QStringLiteral("seconds"));
    // Without save and restore the waveform below would be drawn rotated too.
    painter.save();
    painter.translate(metrics.height() / 2.0 + 1, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-40, -metrics.height() / 2.0, 80, metrics.height()), Qt::AlignCenter, QStringLiteral("mV"));
    painter.restore();

    if (points_.size() < 2) return;
    QPainterPath path(QPointF(x(points_.front().seconds), y(points_.front().millivolts)));
    for (std::size_t i = 1; i < points_.size(); ++i) path.lineTo(x(points_[i].seconds), y(points_[i].millivolts));
    // Set only now because the labels lie outside the plot and would be cut off.
    painter.setClipRect(plot);
    painter.setPen(QPen(QColor(0xE5, 0x2E, 0x2E), 1));
    painter.drawPath(path);
}

}  // namespace zeltara::activity
