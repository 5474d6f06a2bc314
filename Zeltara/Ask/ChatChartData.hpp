#pragma once

#include <string>
#include <vector>

#include "ZeltCore/agent/ChatChart.hpp"
#include "Zeltara/Measurements/ChartSeries.hpp"
#include "Zeltara/Measurements/Reading.hpp"

namespace zeltara::ask {

// An assistant's chart as the measurement chart model draws it: one series per chart series,
// coloured by origin (or by position when one origin has several series); points whose date
// does not read are left out.
std::vector<ChartSeries> chartSeries(const zelt::ChatChart& chart);

// The units to draw, in order of first appearance; a series without points gives none.
std::vector<std::string> orderedUnits(const std::vector<ChartSeries>& series);

// The series drawn in the chart of `unit` (a series without points has the empty unit).
std::vector<ChartSeries> seriesOfUnit(const std::vector<ChartSeries>& series, const std::string& unit);

// The caption over the chart of one unit: with several units the series names and the unit in
// parentheses; with one, the unit alone (empty when the unit is).
std::string unitCaption(const std::vector<ChartSeries>& series, const std::string& unit, std::size_t unitCount);

// The rows of the chart's table, in series and then point order.
std::vector<Reading> chartReadings(const zelt::ChatChart& chart, const std::vector<ChartSeries>& series);

// "Data table · N values"
std::string dataTableLabel(const std::vector<ChartSeries>& series);

}  // namespace zeltara::ask
