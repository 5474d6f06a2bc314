#pragma once

// The pane of one measured Apple Health type: name and source chip, the grouping, comparison
// and Labs & Vitals controls, the summary tiles, the chart with its sentence, the comparison
// card and the readings table. Built from plain inputs; the detail pane builds it again when
// they change. Main thread only.

#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Health/MetricRules.hpp"
#include "Zeltara/Views/ReadingRows.hpp"

class QComboBox;
class QToolButton;

namespace zeltara {
class AppModel;
class DateBinding;
class ReadingsTable;
class TrendChart;
}  // namespace zeltara

namespace zeltara::activity {

struct MetricView {
    MetricFacts facts;
    TypeInfo info;
    // The caller's series, read while the pane is built and not kept: a type of single readings
    // can hold hundreds of thousands of points.
    const std::vector<ChartSeries>* daily = nullptr;
    std::shared_ptr<const ReadingRows> readings;
    // Single readings of one type: the points of `daily`'s one series, kept as rows.
    std::shared_ptr<const HealthRows> samples;
    std::optional<std::string> compareType;
    std::vector<ChartSeries> compareSeries;
    Smoothing smoothing = Smoothing::automatic;
    TimeRange period = TimeRange::y1;
    bool showsLabsLink = true;
};

struct MetricActions {
    std::function<void(const std::string&)> setSmoothing;
    std::function<void(std::optional<std::string>)> setCompare;
    std::function<void()> showAll;
};

class MetricPane final : public QScrollArea {
    Q_OBJECT
public:
    MetricPane(AppModel& model, MetricView view, DateBinding* selectedDate, DateBinding* linked, MetricActions actions,
               QWidget* parent = nullptr);

    QComboBox* grouping() const { return grouping_; }
    QToolButton* compareButton() const { return compare_; }
    TrendChart* chart() const { return chart_; }
    TrendChart* compareChart() const { return compareChart_; }
    ReadingsTable* table() const { return table_; }
    const std::vector<SummaryTile>& tiles() const { return tiles_; }

private:
    QWidget* buildControls(QWidget* parent);
    QWidget* buildTiles(QWidget* parent, const std::vector<ChartSeries>& daily);
    QWidget* buildCompareCard(QWidget* parent, const std::optional<DateDomain>& domain);

    AppModel& model_;
    MetricView view_;
    MetricActions actions_;
    DateBinding* linked_;
    std::vector<SummaryTile> tiles_;
    QComboBox* grouping_ = nullptr;
    QToolButton* compare_ = nullptr;
    TrendChart* chart_ = nullptr;
    TrendChart* compareChart_ = nullptr;
    ReadingsTable* table_ = nullptr;
};

}  // namespace zeltara::activity
