/*
 * Lays out the trend chart as a list of marks in plot coordinates and finds the point under the
 * pointer. buildBaseScene first settles the clusters and the value ticks, because the margins
 * depend on them, then fixes the scale and places grid, labels and marks through it. stateMarks
 * adds the hovered and selected points through that same scale, and buildScene joins the two. A
 * ChartHover is a pair of indices into the prepared series, so it must be used with the series it
 * was taken from.
 */
#include "Zeltara/Views/ChartScene.hpp"

#include <algorithm>
#include <cmath>

#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/ChartAxes.hpp"
#include "Zeltara/Views/ChartDomains.hpp"

namespace zeltara {

// Spreads the dates over the width less 16, starting 6 in: with plot.x 0 and width 216, the start
// lands on 6, the middle on 106 and the end on 206. Dates outside the domain are not clamped and
// land beyond these. A domain without length puts its date in the middle.
double ChartScale::x(zelt::Date date) const {
    const double span = dates.seconds();
    const double usable = plot.width - 16;
    const double f = span > 0 ? (zelt::calendar::seconds(date) - zelt::calendar::seconds(dates.lower)) / span : 0.5;
    return plot.x + 6 + f * usable;
}

// Screen y grows downwards, hence 1 - f: the upper value lies on plot.y and the lower one on the
// bottom edge. A flat domain gives mid-height instead of a division by zero.
double ChartScale::y(double value) const {
    const double span = values.upper - values.lower;
    const double f = span > 0 ? (value - values.lower) / span : 0.5;
    return plot.y + plot.height * (1 - f);
}

namespace trend {
namespace {

ChartPaint own(Color color, double opacity = 1) { return {ChartPaint::Role::own, color, opacity}; }
ChartPaint role(ChartPaint::Role r, double opacity) { return {r, {}, opacity}; }

}  // namespace

bool showsSymbols(const ChartSeries& series, const ChartSeries::Runs& runs, bool compact) {
    if (series.points.size() <= (compact ? 40u : 90u)) return true;
    for (const ChartSeries::Run& run : runs.solid) {
        if (run.points.size() == 1) return true;
    }
    return false;
}

// The end is found by stepping calendar fields from the start of the bucket, not by adding hours,
// so a day with a clock change still ends at local midnight.
DateDomain barSpan(const ChartPoint& point) {
    const zelt::CalendarComponent unit = point.bucket.value_or(zelt::CalendarComponent::day);
    const zelt::Date start = zelt::calendar::startOf(unit, point.date);
    const zelt::calendar::LocalFields f = zelt::calendar::localFields(start);
    std::optional<zelt::Date> end;
    switch (unit) {
        case zelt::CalendarComponent::day: end = zelt::calendar::localMidnight(f.year, f.month, f.day + 1); break;
        case zelt::CalendarComponent::weekOfYear: end = zelt::calendar::localMidnight(f.year, f.month, f.day + 7); break;
        case zelt::CalendarComponent::month: end = zelt::calendar::localMidnight(f.year, f.month + 1, f.day); break;
        case zelt::CalendarComponent::quarter: end = zelt::calendar::localMidnight(f.year, f.month + 3, f.day); break;
    }
    return {start, end.value_or(start + std::chrono::hours(24))};
}

ChartScene buildBaseScene(const TrendChartInputs& inputs, const std::vector<ChartSeries>& prepared,
                          const DateDomain& dates, const std::optional<ChartHover>& active, double width, double height,
                          const TextWidth& textWidth) {
    const bool compact = inputs.compact;
    ChartScene scene;
    // Clusters come first: whether there are any, and whether one is raised, decides the top
    // margin.
    scene.clusters = visibleAnnotations(inputs.annotations, dates);
    const double days = dates.seconds() / 86'400;
    for (std::size_t i = 0; i < scene.clusters.size(); ++i) scene.anyRaised |= raised(scene.clusters, i, days);

    const ValueDomain values = yDomain(prepared, inputs.bars, inputs.band);
    const std::vector<double> ticks = valueTicks(values, compact ? 3 : 5);
    std::vector<std::string> tickTexts;
    double labelWidth = 0;
    for (double v : ticks) {
        tickTexts.push_back(Fmt::axis(v));
        labelWidth = std::max(labelWidth, textWidth(tickTexts.back()));
    }
    // A compact chart takes the width of its widest tick text, others a fixed 38; the 6 is the gap
    // between plot and label, used again for the label's anchor.
    const double axisWidth = (compact ? labelWidth : 38) + 6;
    // Badges sit above the top end of their rules; raised ones 16 points higher still.
    const double top = (scene.clusters.empty() ? 6 : 15) + (scene.anyRaised ? 16 : 0);
    // The floor of 1 keeps the plot's size positive on a tiny surface. For 300 by 200, not
    // compact, with unraised clusters, the axis takes 44 and the top 15, so the plot is 256 by
    // 167.
    scene.scale = {dates, values, {0, top, std::max(width - axisWidth, 1.0), std::max(height - top - dateAxisHeight, 1.0)}};
    const ChartScale& scale = scene.scale;
    const SceneRect& plot = scale.plot;

    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double y = scale.y(ticks[i]);
        scene.grid.push_back({{plot.x, y}, {plot.right(), y}, 0.5, role(ChartPaint::Role::secondary, 0.25)});
        scene.labels.push_back({{plot.right() + 6, y}, tickTexts[i], LabelMark::Align::leading});
    }
    for (const DateTick& tick : dateTicks(dates, compact ? 3 : 6)) {
        const double x = scale.x(tick.date);
        if (x < plot.x || x > plot.right()) continue;
        scene.grid.push_back({{x, plot.y}, {x, plot.bottom()}, 0.5, role(ChartPaint::Role::secondary, compact ? 0 : 0.18)});
        scene.grid.push_back({{x, plot.bottom()}, {x, plot.bottom() + 4}, 0.5, role(ChartPaint::Role::secondary, 0.4)});
        scene.labels.push_back({{x, plot.bottom() + 4 + (dateAxisHeight - 4) / 2}, tick.label, LabelMark::Align::centre});
    }

    // 1. Event marks.
    for (std::size_t i = 0; i < scene.clusters.size(); ++i) {
        const double x = scale.x(scene.clusters[i].items.front().date);
        scene.marks.push_back(RuleMark{{x, plot.y}, {x, plot.bottom()}, 1, role(ChartPaint::Role::secondary, 0.55)});
        const double gap = raised(scene.clusters, i, days) ? 15 : 1;
        // With a badge radius of 7, a gap of 1 puts the centre 8 above the plot; under a top
        // margin of 15 the badge just touches y 0. Raised, the centre is 22 above, within the
        // margin of 31.
        scene.marks.push_back(BadgeMark{{x, plot.y - gap - 7}, static_cast<int>(i + 1)});
    }

    // 2. The reference band, clipped to the value domain.
    if (inputs.band && !inputs.bars) {
        // A band open on one side runs to the edge of the domain; one wholly outside it ends up
        // with hi at or below lo and is not drawn.
        const double lo = std::max(values.lower, inputs.band->low.value_or(values.lower));
        const double hi = std::min(values.upper, inputs.band->high.value_or(values.upper));
        if (hi > lo) {
            const double y0 = scale.y(hi), y1 = scale.y(lo);
            scene.marks.push_back(RectMark{{plot.x, y0, plot.width, y1 - y0}, 0, own(SeriesColor::reference, 0.1)});
        }
    }

    // 3. The series.
    const std::optional<zelt::uuid::Bytes> activeID =
        inputs.bars && active ? std::optional<zelt::uuid::Bytes>(pointAt(prepared, *active).id) : std::nullopt;
    for (const ChartSeries& series : prepared) {
        if (inputs.bars) {
            // Bars grow from zero, or from the lower edge when the domain starts above it. A
            // negative value hangs below the base, hence the min and the abs further down.
            const double base = scale.y(std::max(values.lower, 0.0));
            for (const ChartPoint& p : series.points) {
                const DateDomain span = barSpan(p);
                const double x0 = scale.x(span.lower), x1 = scale.x(span.upper);
                // At most 1 point is taken off each side, and only a quarter of a narrow bar: 10
                // wide leaves 8, 2 wide leaves 1.
                const double inset = std::min(1.0, (x1 - x0) / 4);
                const double y = scale.y(p.value);
                const double opacity = activeID && *activeID != p.id ? 0.55 : 1;
                scene.marks.push_back(RectMark{{x0 + inset, std::min(y, base), std::max(x1 - x0 - 2 * inset, 1.0),
                                                std::abs(base - y)},
                                               3, own(series.color, opacity)});
            }
            continue;
        }
        for (const ChartPoint& p : series.points) {
            // Equal ends would leave a bare dot of two caps behind the point.
            if (p.low && p.high && *p.low < *p.high) {
                const double x = scale.x(p.date);
                scene.marks.push_back(RuleMark{{x, scale.y(*p.low)}, {x, scale.y(*p.high)}, compact ? 2.0 : 3.0,
                                               own(series.color, 0.22), true});
            }
        }
        for (const ChartRange& r : series.ranges) {
            const double x = scale.x(r.date);
            scene.marks.push_back(RuleMark{{x, scale.y(r.low)}, {x, scale.y(r.high)}, compact ? 3.0 : 5.0,
                                           own(series.color, 0.32), true});
        }
        const ChartSeries::Runs runs = series.runs();
        auto line = [&](const ChartSeries::Run& run, double width, double opacity) {
            LineMark mark{{}, width, own(series.color, opacity)};
            mark.points.reserve(run.points.size());
            for (const ChartPoint& p : run.points) mark.points.push_back({scale.x(p.date), scale.y(p.value)});
            scene.marks.push_back(std::move(mark));
        };
        // A run of one point gives a line that the painter skips; showsSymbols sees to it that
        // such a point still shows.
        for (const ChartSeries::Run& run : runs.solid) line(run, compact ? 1.5 : 2, 1);
        for (const ChartSeries::Run& gap : runs.gaps) line(gap, 1, 0.3);
        if (showsSymbols(series, runs, compact)) {
            // Symbols are pushed after the lines so that they cover the joints.
            for (const ChartPoint& p : series.points) {
                const bool flagged = p.isFlagged();
                scene.marks.push_back(SymbolMark{{scale.x(p.date), scale.y(p.value)},
                                                 flagged ? SymbolMark::Shape::diamond : SymbolMark::Shape::circle,
                                                 compact ? 22.0 : flagged ? 70.0 : 46.0,
                                                 own(flagged ? SeriesColor::flagged : series.color)});
            }
        }
    }

    return scene;
}

// The scale has to be the base scene's; another one would put the marks beside their points.
std::vector<ChartMark> stateMarks(const TrendChartInputs& inputs, const std::vector<ChartSeries>& prepared,
                                  const ChartScale& scale, const ChartSceneState& state) {
    const bool compact = inputs.compact;
    const SceneRect& plot = scale.plot;
    std::vector<ChartMark> marks;
    // 4. The active point.
    if (state.active) {
        const ChartPoint& p = pointAt(prepared, *state.active);
        const double x = scale.x(p.date);
        if (inputs.bars) {
            marks.push_back(RuleMark{{x, plot.y}, {x, plot.bottom()}, 2, role(ChartPaint::Role::accent, 0.6)});
        } else {
            const ScenePoint at{x, scale.y(p.value)};
            // A soft halo of radius about 9.1 goes under a dot of about 4.7.
            marks.push_back(SymbolMark{at, SymbolMark::Shape::circle, 260, role(ChartPaint::Role::accent, 0.28)});
            marks.push_back(SymbolMark{at, SymbolMark::Shape::circle, 70, own(prepared[state.active->series].color)});
        }
    }

    // 5. The selected point.
    if (state.selected) {
        const ChartPoint& p = pointAt(prepared, *state.selected);
        const double x = scale.x(p.date);
        marks.push_back(RuleMark{{x, plot.y}, {x, plot.bottom()}, 1, role(ChartPaint::Role::secondary, 0.45)});
        if (!inputs.bars) {
            const ScenePoint at{x, scale.y(p.value)};
            const bool flagged = p.isFlagged();
            // The background disc has to come first: it clears the line under the point and leaves
            // a ring around the symbol. With sizes 150 and 80 the radii are about 6.9 and 5.0, a
            // ring of nearly 2.
            marks.push_back(SymbolMark{at, SymbolMark::Shape::circle, compact ? 90.0 : 150.0,
                                       role(ChartPaint::Role::background, 1)});
            marks.push_back(SymbolMark{at, flagged ? SymbolMark::Shape::diamond : SymbolMark::Shape::circle,
                                       compact ? 46.0 : 80.0,
                                       own(flagged ? SeriesColor::flagged : prepared[state.selected->series].color)});
        }
    }
    return marks;
}

ChartScene buildScene(const TrendChartInputs& inputs, const std::vector<ChartSeries>& prepared,
                      const DateDomain& dates, const ChartSceneState& state, double width, double height,
                      const TextWidth& textWidth) {
    ChartScene scene = buildBaseScene(inputs, prepared, dates, state.active, width, height, textWidth);
    for (ChartMark& mark : stateMarks(inputs, prepared, scene.scale, state)) scene.marks.push_back(std::move(mark));
    return scene;
}

std::optional<ChartHover> hitTest(const std::vector<ChartSeries>& prepared, const ChartScale& scale, bool bars,
                                  ScenePoint pointer) {
    std::optional<ChartHover> best;
    double bestDistance = 0;
    for (std::size_t s = 0; s < prepared.size(); ++s) {
        const std::vector<ChartPoint>& points = prepared[s].points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double x = scale.x(points[i].date);
            const double y = scale.y(points[i].value);
            // A NaN must not become the first best: no later distance compares smaller than NaN,
            // so it would win for good.
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            const double dx = x - pointer.x, dy = y - pointer.y;
            // Without bars this is a weighted squared distance: a point 20 straight above scores
            // 80 and beats one 10 to the side with 100. The two formulas are never mixed within
            // one call.
            const double distance = bars ? std::abs(dx) : dx * dx + 0.2 * dy * dy;
            if (!best || distance < bestDistance) {
                best = ChartHover{s, i};
                bestDistance = distance;
            }
        }
    }
    return best;
}

}  // namespace trend
}  // namespace zeltara
