#pragma once

#include <vector>

#include "Zeltara/Views/ChartScene.hpp"

namespace zeltara::sparkline {

// Where a sparkline of `values` puts its points in a width × height surface: 1 point from the
// left edge to 4 points from the right, 3 points inside top and bottom, larger values higher;
// all-equal values on a line through the middle. Empty below two values.
std::vector<ScenePoint> points(const std::vector<double>& values, double width, double height);

}  // namespace zeltara::sparkline
