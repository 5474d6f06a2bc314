#pragma once

#include "Zeltara/Views/ChartScene.hpp"

class QPainter;
class QFont;
class QColor;

namespace zeltara::trend {

QColor paintColor(const ChartPaint& paint);

// Draws a display list: grid and labels first, then the marks in their order.
void paint(QPainter& painter, const ChartScene& scene, const QFont& labelFont);

}  // namespace zeltara::trend
