#pragma once

#include <QWidget>
#include <vector>

#include "Zeltara/Shared/Color.hpp"

class QPainter;

namespace zeltara {

// The sparkline drawn where there is no widget for it (a painted list row): the line in `color`
// at 75 %, the dot on the last value in the full colour; nothing below two values.
void paintSparkline(QPainter& painter, const QRectF& rect, const std::vector<double>& values, const QColor& color);

// The small trend line beside a measurement: a thin line through the values scaled to the
// widget's size, with a dot on the last one. Hidden from the screen reader. Main thread only.
class SparklineView final : public QWidget {
public:
    SparklineView(std::vector<double> values, Color color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {65, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> values_;
    Color color_;
};

}  // namespace zeltara
