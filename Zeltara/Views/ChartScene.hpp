#pragma once

// The trend chart's display list: every rule, line, symbol, rectangle, badge and axis label
// of the plot with its position, computed without Qt so that it is tested without pixels.
// The painter only walks the list.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Zeltara/Shared/Color.hpp"
#include "Zeltara/Views/AnnotationCluster.hpp"
#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara {

struct ScenePoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScenePoint&) const = default;
};

struct SceneRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool operator==(const SceneRect&) const = default;
};

// A colour of a mark: a colour of its own, or one of the window's (accent, secondary text,
// background), at an opacity.
struct ChartPaint {
    enum class Role { own, accent, secondary, background };
    Role role = Role::own;
    Color color;
    double opacity = 1;
    bool operator==(const ChartPaint&) const = default;
};

struct RuleMark {
    ScenePoint from;
    ScenePoint to;
    double width = 1;
    ChartPaint paint;
    bool roundCaps = false;
};

struct LineMark {
    std::vector<ScenePoint> points;
    double width = 1;
    ChartPaint paint;
};

// `size` is the symbol's area in square points, as chart symbols are sized.
struct SymbolMark {
    enum class Shape { circle, diamond };
    ScenePoint at;
    Shape shape = Shape::circle;
    double size = 46;
    ChartPaint paint;
};

struct RectMark {
    SceneRect rect;
    double radius = 0;
    ChartPaint paint;
};

struct BadgeMark {
    ScenePoint centre;
    int number = 1;
};

struct LabelMark {
    enum class Align { leading, centre };
    ScenePoint anchor;  // vertical centre; the leading edge or the centre by `align`
    std::string text;
    Align align = Align::leading;
};

using ChartMark = std::variant<RuleMark, LineMark, SymbolMark, RectMark, BadgeMark>;

// Maps dates and values to plot coordinates: 6 points of room at the start of the date
// scale and 10 at its end.
struct ChartScale {
    DateDomain dates;
    ValueDomain values;
    SceneRect plot;

    double x(zelt::Date date) const;
    double y(double value) const;
};

// Which points the plot marks as hovered (active) and as selected.
struct ChartSceneState {
    std::optional<ChartHover> active;
    std::optional<ChartHover> selected;
};

struct ChartScene {
    ChartScale scale;
    std::vector<RuleMark> grid;  // value and date grid lines and ticks, behind everything
    std::vector<LabelMark> labels;
    std::vector<ChartMark> marks;  // in drawing order, later over earlier
    std::vector<AnnotationCluster> clusters;
    bool anyRaised = false;
};

using TextWidth = std::function<double(std::string_view)>;

namespace trend {

constexpr double dateAxisHeight = 18;

// The plot of `prepared` in a surface of width × height: the base scene with the state's marks
// over it.
ChartScene buildScene(const TrendChartInputs& inputs, const std::vector<ChartSeries>& prepared,
                      const DateDomain& dates, const ChartSceneState& state, double width, double height,
                      const TextWidth& textWidth);

// The plot without the hovered and selected points' marks, which change with every move of the
// pointer while the rest stays. Bars other than the `active` one are dimmed here all the same.
ChartScene buildBaseScene(const TrendChartInputs& inputs, const std::vector<ChartSeries>& prepared,
                          const DateDomain& dates, const std::optional<ChartHover>& active, double width,
                          double height, const TextWidth& textWidth);

// The marks of the hovered and selected points, in drawing order, over a base scene of `scale`.
std::vector<ChartMark> stateMarks(const TrendChartInputs& inputs, const std::vector<ChartSeries>& prepared,
                                  const ChartScale& scale, const ChartSceneState& state);

// Whether a series draws a symbol for each point: short series, and any series with a
// reading cut off from its neighbours (a run of one point would otherwise be invisible).
bool showsSymbols(const ChartSeries& series, const ChartSeries::Runs& runs, bool compact);

// The point under the pointer: horizontal distance counts fully and vertical distance a fifth
// (bars: horizontal distance only); the first of equally near points wins.
std::optional<ChartHover> hitTest(const std::vector<ChartSeries>& prepared, const ChartScale& scale, bool bars,
                                  ScenePoint pointer);

// The start and end of the calendar bucket a bar stands for (a day without a bucket).
DateDomain barSpan(const ChartPoint& point);

}  // namespace trend
}  // namespace zeltara
