/*
 * Turns a measurement's readings and the stored period into the strings shown by the trends
 * section and its cards. It only computes text and builds no widgets.
 */
#include "Zeltara/Dashboard/MetricCardTexts.hpp"

#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::dashboard {

TimeRange trendsRange(std::string_view raw) { return TimeRange::fromRawValue(raw).value_or(TimeRange::y5); }

std::string trendsPhrase(std::string_view raw, const PeriodContext& context) {
    const TimeRange range = trendsRange(raw);
    if (range.value() == TimeRange::custom) return TimeRange::customText(context);
    return std::string(range.title());
}

MetricHeader metricHeader(const MetricData& data) {
    MetricHeader header;
    const auto latest = data.latest();
    // Returns before anything is filled in, so a latest reading without a number leaves its flag
    // and date out of the header too.
    if (!latest || !latest->value) return header;
    header.value = Fmt::measured(*latest->value, data.unit);
    header.unit = data.unit;
    header.flag = latest->flag;
    header.when = MetricData::when(latest);
    const auto previous = data.previous();
    // The difference is latest minus previous, so a rise is positive: 6.8 followed by 7.1 gives
    // 0.3.
    if (previous && previous->value)
        header.change =
            Fmt::signedMeasured(*latest->value - *previous->value, data.unit) + " since " + MetricData::when(previous);
    return header;
}

EmptyChartText emptyChartText(const MetricData& data, TimeRange range, const PeriodContext& context) {
    EmptyChartText text;
    // "All" has no period to name. For the others, a phrase like "last 5 years" becomes "No
    // results in the past 5 years."
    if (range.value() == TimeRange::all)
        text.first = "No numeric results to chart.";
    else
        text.first = "No results in the " + zelt::text::replaceAll(range.phrase(context), "last ", "past ") + ".";
    const auto latest = data.latest();
    if (latest && latest->date) text.latest = "Latest: " + Fmt::date(latest->date);
    return text;
}

}  // namespace zeltara::dashboard
