#pragma once

#include <QWidget>

#include "Zeltara/Views/ChartLegend.hpp"

namespace zeltara {

// One legend entry: the swatch of its kind and its text, 5 points apart.
class LegendItem final : public QWidget {
public:
    explicit LegendItem(trend::LegendEntry entry, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    trend::LegendEntry entry_;
};

}  // namespace zeltara
