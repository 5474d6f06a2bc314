#pragma once

// The one time-series chart: the unit caption, the plot (TrendPlot), the legend and the
// annotation key, or the empty state when there is nothing to draw. Inputs are plain data;
// the two shared dates are DateBindings the screen owns, the actions callbacks. Main thread only.

#include <QWidget>
#include <functional>

#include "Zeltara/Views/TrendPlot.hpp"

class QLabel;
class QVBoxLayout;

namespace zeltara {

class UserDefaults;

struct TrendChartActions {
    std::function<void(const ChartPoint&)> onOpen;
    std::function<void(const ChartAnnotation&)> onAnnotation;
    std::function<void()> onShowAll;
};

class TrendChart final : public QWidget {
    Q_OBJECT
public:
    // `defaults` holds the custom period and the test hooks; `now` gives the current instant.
    TrendChart(TrendChartInputs inputs, const UserDefaults& defaults, std::function<zelt::Date()> now,
               DateBinding* linkedDate, DateBinding* selectedDate, TrendChartActions actions,
               QWidget* parent = nullptr);

    void setInputs(TrendChartInputs inputs);
    const TrendChartInputs& inputs() const { return inputs_; }
    const std::vector<ChartSeries>& prepared() const { return prepared_; }
    TrendPlot* plot() const { return plot_; }

    // The hooks read from the defaults once per process ("testHover", "testSelect", "testChartKeys").
    static TrendChartTestValues testValues(const UserDefaults& defaults);

private:
    void rebuild();
    QWidget* buildLegend();
    QWidget* buildKey();
    QWidget* buildEmptyState();

    TrendChartInputs inputs_;
    const UserDefaults& defaults_;
    std::function<zelt::Date()> now_;
    TrendChartActions actions_;
    std::vector<ChartSeries> prepared_;
    bool showAllEvents_ = false;
    QVBoxLayout* layout_;
    QLabel* unit_;
    TrendPlot* plot_;
    QWidget* extras_ = nullptr;
    QWidget* empty_ = nullptr;
};

}  // namespace zeltara
