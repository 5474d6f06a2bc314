#pragma once

// Everything the detail pane shows of one measurement, derived from the loaded data and the
// screen's state in one pure step: the filtered and period data, the chart inputs of both
// charts, the shared time axis, the statistics, the readings and the texts around them.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Zeltara/Labs/ResultStatistics.hpp"
#include "Zeltara/Measurements/ChartAnnotation.hpp"
#include "Zeltara/Measurements/MealTime.hpp"
#include "Zeltara/Measurements/MetricData.hpp"
#include "Zeltara/Measurements/Reading.hpp"
#include "Zeltara/Measurements/Smoothing.hpp"
#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara::labs {

struct DetailState {
    std::set<MealTime> meals;
    std::string rangeRaw;      // "range.labs"
    std::string smoothingRaw;  // "labs.smoothing"
    std::string colorByRaw;    // "labs.colorBy"
    bool showEvents = true;    // "labs.showEvents"
};

struct DetailModel {
    MetricData filtered;  // meal-filtered, all time
    MetricData period;    // meal-filtered, cut to the period's readings
    TimeRange range = TimeRange::all;
    std::string phrase;
    TrendChartInputs main;
    std::optional<TrendChartInputs> comparison;
    std::vector<ChartPoint> points;  // the main chart's, series after series
    bool dense = false;              // a series has more than 30 points: the smoothing picker shows
    std::vector<StatTileContent> tiles;
    std::vector<Reading> readings;
    std::string tableName;
    std::optional<std::string> otherUnitsNote;
};

// `compare` is the compared measurement's data, if any; `events` the model's event marks.
DetailModel detailModel(const MetricData& data, const MetricData* compare, const DetailState& state,
                        const std::vector<ChartAnnotation>& events, const PeriodContext& context);

// The data restricted to the readings the period shows (every period, the custom one too).
MetricData inPeriod(const MetricData& data, TimeRange range, const PeriodContext& context);

// "1 result in other units (mg/dL) is listed below but not charted with the mmol/L values."
std::optional<std::string> otherUnitsNote(const MetricData& filtered);

// The Apple Health note under the table, when the data hold Apple Health readings and the
// date of the last export is known.
std::optional<std::string> healthNote(const MetricData& data, const std::optional<std::string>& healthDataThrough);

// The question "Ask about this" sends.
std::string askQuestion(const std::string& name);

}  // namespace zeltara::labs
