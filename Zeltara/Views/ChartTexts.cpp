/*
 * Puts a chart's prepared points into words for the tooltip, the screen reader, the empty state
 * and the unit caption. dateText supplies the date wording to both spoken and tooltipContent, so a
 * point's date reads the same in both. Those two look a point up by position, so the hover must
 * have been made for the same prepared series that is passed in. This code keeps no state between
 * calls.
 */
#include "Zeltara/Views/ChartTexts.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/ChartDomains.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::trend {
namespace {

std::string dayText(zelt::Date date) { return Fmt::date(zelt::calendar::isoDay(date)); }

// The first seven characters of an ISO day hold the year and month: 2024-03-15 becomes 2024-03
// before it is formatted.
std::string monthText(zelt::Date date) { return Fmt::date(zelt::calendar::isoDay(date).substr(0, 7)); }

std::string valueText(const ChartPoint& point) { return Fmt::measured(point.value, point.unit); }

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::string dateText(const ChartPoint& point) {
    switch (point.bucket.value_or(zelt::CalendarComponent::day)) {
        case zelt::CalendarComponent::month: {
            const zelt::calendar::LocalFields f = zelt::calendar::localFields(point.date);
            return std::string(zelt::calendar::monthName(f.month)) + " " + zelt::numbers::integer(f.year);
        }
        case zelt::CalendarComponent::quarter: return "Quarter from " + monthText(point.date);
        case zelt::CalendarComponent::weekOfYear: return "Week of " + dayText(point.date);
        case zelt::CalendarComponent::day: break;
    }
    return dayText(point.date);
}

std::string spoken(const std::vector<ChartSeries>& prepared, ChartHover hover, std::optional<std::size_t> position,
                   std::optional<std::size_t> of) {
    const ChartSeries& series = prepared[hover.series];
    const ChartPoint& p = pointAt(prepared, hover);
    std::vector<std::string> parts;
    parts.push_back(zelt::text::trimCharacters(valueText(p) + " " + p.unit, " \t\n"));
    if (p.isFlagged()) parts.push_back("flagged " + *p.flag + " in the document");
    parts.push_back(dateText(p) + (p.time ? ", " + *p.time : ""));
    if (p.count > 1) parts.push_back("average of " + zelt::numbers::integer(p.count) + " " + series.countNoun);
    if (present(p.context)) parts.push_back(*p.context);
    // The series name stands in only for an absent source; an empty one is kept as it is.
    parts.push_back(p.source.value_or(series.name));
    if (position && of) parts.push_back(zelt::numbers::integer(*position) + " of " + zelt::numbers::integer(*of));
    return zelt::text::join(parts, ", ");
}

std::string accessibilitySummary(const std::vector<ChartSeries>& prepared, TimeRange range,
                                 const PeriodContext& period) {
    const ChartPoint* latest = nullptr;
    std::size_t count = 0;
    for (const ChartSeries& s : prepared) {
        for (const ChartPoint& p : s.points) {
            ++count;
            // The strict comparison keeps the first point met among equal dates, in series order.
            // The pointer stays valid because prepared does not change during the call.
            if (!latest || p.date > latest->date) latest = &p;
        }
    }
    if (!latest) return "Chart, no data";
    return "Chart of " + zelt::text::counted(static_cast<std::int64_t>(count), "value") + ", " +
           range.phrase(period) + ". Latest " + valueText(*latest) + " " + latest->unit + " on " +
           dayText(latest->date) + ".";
}

TooltipContent tooltipContent(const std::vector<ChartSeries>& prepared, ChartHover hover,
                              const TooltipContext& context) {
    const ChartSeries& series = prepared[hover.series];
    const ChartPoint& p = pointAt(prepared, hover);
    TooltipContent out;
    out.value = valueText(p);
    out.unit = p.unit;
    if (p.isFlagged()) out.flag = p.flag;
    out.dateLine = dateText(p) + (p.time ? ", " + *p.time : "");
    if (present(p.context)) out.context = p.context;
    if (p.count >= 2) {
        const std::string head = "Average of " + zelt::numbers::integer(p.count) + " " + series.countNoun;
        // Both ends are rounded to one decimal before formatting, so 4.26 and 5.91 are passed on
        // as 4.3 and 5.9.
        if (p.low && p.high) {
            out.average = head + " \u00B7 " + Fmt::axis(zelt::numbers::roundHalfAway(*p.low, 1)) + "\u2013" +
                          Fmt::axis(zelt::numbers::roundHalfAway(*p.high, 1));
        } else if (!p.low) {
            out.average = head;
        }
    }
    if (p.original) out.original = "In the document: " + *p.original;
    if (!context.compact && present(p.refRange)) out.reference = "Reference: " + *p.refRange;
    out.seriesLabel = p.source.value_or(series.name);
    out.seriesColor = series.color;
    if (!context.compact) {
        const bool opens = p.docID && context.canOpen;
        // The keyboard point takes precedence over the click hints, and Return is mentioned only
        // when the point has a document that the screen can open.
        if (context.keyboardPoint) {
            out.hint = std::string("\u2190 \u2192 to step") + (opens ? " \u00B7 Return opens the page" : "") +
                       " \u00B7 Esc to end";
        } else if (opens) {
            out.hint = context.selectionConnected ? "Click to select \u00B7 double-click to open the page"
                                                  : "Click to open the page";
        } else if (context.selectionConnected) {
            out.hint = "Click to find it in the table";
        }
    }
    return out;
}

double tooltipLeft(double pointX, double overlayWidth, double tooltipWidth) {
    // With an overlay 400 wide the side changes beyond 220: a point at 220 puts the left edge at
    // 230, while one at 300 with a tooltip 150 wide puts it at 140, leaving the same gap of 10.
    if (pointX > 0.55 * overlayWidth) return pointX - 10 - tooltipWidth;
    return pointX + 10;
}

std::string emptyMessage(TimeRange range, const PeriodContext& period) {
    if (range == TimeRange::all) return "No numeric results to chart.";
    std::string phrase = range.phrase(period);
    // Only a leading "last " is exchanged, its five characters for "past ": "last 30 days" ends up
    // as "No results in the past 30 days."
    if (phrase.rfind("last ", 0) == 0) phrase.replace(0, 5, "past ");
    return "No results in the " + phrase + ".";
}

std::optional<std::string> unitCaption(const std::vector<ChartSeries>& prepared) {
    const ChartPoint* newest = nullptr;
    for (const ChartSeries& s : prepared) {
        for (const ChartPoint& p : s.points) {
            if (!newest || p.date > newest->date) newest = &p;
        }
    }
    // A newest point without a unit gives no caption, even if older points have one.
    if (!newest || newest->unit.empty()) return std::nullopt;
    return newest->unit;
}

}  // namespace zeltara::trend
