#pragma once

// Texts of the dashboard's trends: the section's period and each metric card's header and
// empty-chart lines.

#include <optional>
#include <string>
#include <string_view>

#include "Zeltara/Measurements/MetricData.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"

namespace zeltara::dashboard {

// The stored period, or five years when the text names none.
TimeRange trendsRange(std::string_view raw);
// The section's subtitle: "Last 5 years", "All time", or the custom period's days.
std::string trendsPhrase(std::string_view raw, const PeriodContext& context);

struct MetricHeader {
    std::optional<std::string> value;  // none: the header shows the name alone
    std::string unit;
    std::optional<std::string> flag;
    std::string change;  // empty without a previous numeric reading
    std::string when;

    bool operator==(const MetricHeader&) const = default;
};
MetricHeader metricHeader(const MetricData& data);

// The lines shown in place of a chart without points: the first, and "Latest: …" when the
// newest reading has a date (else empty).
struct EmptyChartText {
    std::string first;
    std::string latest;
    bool operator==(const EmptyChartText&) const = default;
};
EmptyChartText emptyChartText(const MetricData& data, TimeRange range, const PeriodContext& context);

}  // namespace zeltara::dashboard
