#pragma once

// The rules of the metric pane of one Apple Health type: the facts of the shown type, the
// smoothing of its series, the shared date domain with a comparison, the summary tiles, the
// sentence under the chart, the grouping options, the Labs & Vitals name and the comparison
// menu. Plain functions, tested without pixels.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Zeltara/Health/ActivityGroups.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara::activity {

class HealthRows;

struct MetricFacts {
    std::string type;
    std::string title;                 // the display name
    std::vector<std::string> members;  // the two blood-pressure types, else the type
    std::optional<zelt::Row> info;     // for "BloodPressure" the systolic row
    bool cumulative = false;           // by the type's own row: blood pressure is not
    bool sample = false;
};

MetricFacts metricFacts(std::string_view type, const TypeInfo& info);
// The unit of the first point of `daily`, else of the catalogue row.
std::string displayUnit(const MetricFacts& facts, const std::vector<ChartSeries>& daily);
std::string sampleUnit(const MetricFacts& facts, const HealthRows& samples);

// The grouping of each series for the chart.
std::vector<ChartSeries> smooth(const std::vector<ChartSeries>& series, Smoothing smoothing, bool cumulative,
                                TimeRange range, const PeriodContext& period);

// The date domain both charts take while a comparison is shown; none without one.
std::optional<DateDomain> combinedDomain(const std::vector<ChartSeries>& series,
                                         const std::vector<ChartSeries>& compare, TimeRange range,
                                         const PeriodContext& period);

struct SummaryTile {
    enum class Size { large, medium };
    std::string title;
    std::string value;
    std::string caption;
    Size size = Size::medium;
    bool operator==(const SummaryTile&) const = default;
};

// Up to three tiles from the unsmoothed series; for blood pressure the first reading of the
// latest tile is the last one that has both values.
std::vector<SummaryTile> summaryTiles(const std::vector<ChartSeries>& daily, const MetricFacts& facts,
                                      const std::string& unit, const std::string& phrase);
// The same tiles for single readings of one type kept as table rows.
std::vector<SummaryTile> sampleTiles(const HealthRows& rows, const MetricFacts& facts, const std::string& unit,
                                     const std::string& phrase);

std::string bucketNote(const std::vector<ChartPoint>& points, Smoothing smoothing, const MetricFacts& facts);

struct GroupingOption {
    std::string title;
    std::string value;
    bool operator==(const GroupingOption&) const = default;
};
std::vector<GroupingOption> groupingOptions(const MetricFacts& facts);

// The name the type has in Labs & Vitals when that screen lists it.
std::optional<std::string> labsName(const MetricFacts& facts, const std::vector<Analyte>& analytes);

struct CompareSection {
    std::string title;
    std::vector<std::string> keys;
    bool operator==(const CompareSection&) const = default;
};
// The offered comparison types: catalogued, not the shown type, in list order.
std::vector<CompareSection> compareSections(std::string_view type, const TypeInfo& info);
std::string compareLabel(const std::optional<std::string>& compareType, const TypeInfo& info);

}  // namespace zeltara::activity
