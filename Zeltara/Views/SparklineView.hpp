#pragma once

#include <QWidget>
#include <vector>

#include "Zeltara/Shared/Color.hpp"

namespace zeltara {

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
