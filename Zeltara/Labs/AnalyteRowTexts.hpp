#pragma once

// The texts of one row of the Labs & Vitals list. Plain functions.

#include <string>

#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Shared/Color.hpp"

namespace zeltara::labs {

// "1,234 results · 5 Mar 2024" (digits grouped; "Undated" without a date).
std::string countLine(const Analyte& analyte);
// "HbA1c, latest 41 mmol/mol on 5 Mar 2024, flagged high".
std::string rowAccessibilityLabel(const Analyte& analyte);
// A sparkline is drawn from three values on.
bool showsSparkline(const Analyte& analyte);
// The documents' colour when documents contribute, else Apple Health's.
Color sparklineColor(const Analyte& analyte);

}  // namespace zeltara::labs
