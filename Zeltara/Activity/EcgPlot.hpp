#pragma once

// The waveform of one ten-second window: our own plot of the points in seconds (x) and
// millivolts (y), with "nice" ticks and grid on both axes and the line in red. Main thread only.

#include <QWidget>

#include <vector>

#include "Zeltara/Activity/EcgRules.hpp"

namespace zeltara::activity {

class EcgPlot final : public QWidget {
    Q_OBJECT
public:
    explicit EcgPlot(QWidget* parent = nullptr);

    void setPoints(std::vector<WavePoint> points);
    const std::vector<WavePoint>& points() const { return points_; }
    // The axes the points are drawn on (the first window's span while there are none).
    const AxisTicks& xTicks() const { return xTicks_; }
    const AxisTicks& yTicks() const { return yTicks_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<WavePoint> points_;
    AxisTicks xTicks_;
    AxisTicks yTicks_;
};

}  // namespace zeltara::activity
