#pragma once

// One entry of the medication timeline's legend: a 16 × 7 bar swatch (or a hollow dot) and
// its text, 5 points apart. Main thread only.

#include <QWidget>

#include <optional>

#include "Zeltara/Views/Look.hpp"

namespace zeltara::clinical {

class TimelineLegend final : public QWidget {
public:
    // A bar in `color` at `opacity`, or with no colour a hollow dot in the secondary colour.
    TimelineLegend(std::optional<QColor> color, const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> color_;
    QString text_;
};

}  // namespace zeltara::clinical
