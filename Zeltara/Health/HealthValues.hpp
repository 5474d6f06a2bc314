#pragma once

// How a stored Apple Health value is shown in the Activity list and the metric pane.

#include <optional>
#include <string>
#include <string_view>

namespace zeltara::activity {

// Whole in a unit of counted things (steps, bpm...), else whole above 100 in magnitude
// and one decimal below; halves away from zero. `unit` is the unit as shown.
double displayRounded(double value, std::string_view unit);
// "1,234 steps": the rounded value and the display unit of the stored unit; with `singular`,
// a value of exactly 1 makes "steps" and "flights" singular.
std::string latestValueText(double value, const std::optional<std::string>& unit, std::string_view type,
                            bool singular);

}  // namespace zeltara::activity
