#pragma once

#include <QRectF>

#include "Zeltara/Views/ChartTexts.hpp"

class QPainter;

namespace zeltara::trend {

// Draws the tooltip of a point at the top of `overlay`, beside the point's x: to its right
// up to 55 % of the width, to its left beyond. At most 210 points wide in the compact chart
// and 280 otherwise.
void paintTooltip(QPainter& painter, const TooltipContent& content, double pointX, const QRectF& overlay,
                  bool compact);

}  // namespace zeltara::trend
