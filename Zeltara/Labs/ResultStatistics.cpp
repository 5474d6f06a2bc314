/*
 * Builds the tiles in a fixed order: latest, change, range, average, share within target,
 * reference. The latest result, the change and the reference come from the period's data, while
 * range, average and share are computed from the chart points, so the two arguments must describe
 * the same period. A tile whose inputs are missing is left out, except the latest one.
 */
#include "Zeltara/Labs/ResultStatistics.hpp"

#include <algorithm>
#include <cmath>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::labs {
namespace {

std::string count(std::size_t n) { return Fmt::grouped(std::to_string(n)); }

}  // namespace

std::string resultText(const zelt::MeasurementRow& row) {
    if (!row.value) return row.valueText.value_or("");
    return Fmt::measured(*row.value, row.unit.value_or("")) + " " + row.unit.value_or("");
}

// With limits 4 and 6, both 4 and 6 count as within. With an upper limit of 6 alone, 5.9 counts
// and 6 does not. A band without limits accepts every value.
bool withinTarget(double value, const ReferenceBand& band) {
    if (band.low) return *band.low <= value && (!band.high || value <= *band.high);
    if (band.high) return value < *band.high;
    return true;
}

std::vector<StatTileContent> statTiles(const MetricData& period, const std::vector<ChartPoint>& points,
                                       const std::string& phrase) {
    using Style = StatTileContent::Style;
    std::vector<StatTileContent> tiles;
    const std::string& unit = period.unit;
    const std::size_t n = points.size();

    const auto latest = period.latest();
    StatTileContent latestTile{"Latest", {}, {}, std::nullopt, Style::large};
    if (latest) {
        latestTile.value = resultText(*latest);
        latestTile.caption = MetricData::when(latest);
        latestTile.flag = latest->flag;
    }
    // Added even without a latest result; value and caption then stay empty and the tile shows its
    // title alone.
    tiles.push_back(latestTile);

    // A difference needs a number on both sides, so a text result as latest or previous drops the
    // tile. Going from 5.0 to 5.4 is a rise of 0.4, as the older value is subtracted from the
    // newer.
    if (latest && latest->value) {
        if (const auto previous = period.previous(); previous && previous->value) {
            tiles.push_back({"Change", Fmt::signedMeasured(*latest->value - *previous->value, unit) + " " + unit,
                             "since " + Fmt::measured(*previous->value, unit) + " on " + MetricData::when(previous),
                             std::nullopt, Style::title});
        }
    }

    // A single point has no range. The check also keeps the iterators below from being
    // dereferenced on an empty list.
    if (n > 1) {
        const auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                                  [](const ChartPoint& a, const ChartPoint& b) { return a.value < b.value; });
        tiles.push_back({"Lowest \u2013 highest",
                         Fmt::measured(lo->value, unit) + " \u2013 " + Fmt::measured(hi->value, unit) + " " + unit,
                         count(n) + " results, " + phrase, std::nullopt, Style::title});
    }

    const MetricData::Reference reference = period.reference();
    // Only a family gets an average, and n > 1 also rules out dividing by zero here and in the
    // percentage.
    if (period.isFamily && n > 1) {
        double sum = 0;
        for (const ChartPoint& point : points) sum += point.value;
        const double mean = sum / static_cast<double>(n);
        tiles.push_back({"Average", Fmt::number(zelt::numbers::roundHalfAway(mean, 1)) + " " + unit, phrase,
                         std::nullopt, Style::title});
        // The share needs a band and a period that passes oneMealGroup, since all points are
        // measured against that single band.
        if (period.oneMealGroup() && reference.band) {
            const auto within = static_cast<std::size_t>(std::count_if(
                points.begin(), points.end(), [&](const ChartPoint& p) { return withinTarget(p.value, *reference.band); }));
            // The cast to double avoids integer division: 2 of 3 gives 66.67, shown as 67%.
            const auto percent = static_cast<long long>(
                std::round(static_cast<double>(within) / static_cast<double>(n) * 100));
            tiles.push_back({"Within target", count(within) + " of " + count(n) + " \u00B7 " + std::to_string(percent) + "%",
                             reference.band->text() + " " + unit, std::nullopt, Style::title});
        }
    }

    if (reference.band) {
        std::string caption = "printed " + Fmt::date(reference.date);
        // For a converted band the tile's value is in the chart's unit, so the caption adds the
        // reference as printed, in its printed unit.
        if (reference.band->converted) {
            caption += " as " + reference.text.value_or("") + " " + reference.printedUnit + ", converted";
        }
        tiles.push_back({"Reference in document", reference.band->text() + " " + unit, caption, std::nullopt,
                         Style::title});
    } else if (reference.reason && reference.text) {
        if (reference.isInterval) {
            tiles.push_back({"Reference in document", *reference.text + " " + reference.printedUnit,
                             reference.explanation(), std::nullopt, Style::title});
        } else {
            tiles.push_back({"Reference in document", *reference.text, reference.explanation(), std::nullopt,
                             Style::callout});
        }
    }
    return tiles;
}

}  // namespace zeltara::labs
