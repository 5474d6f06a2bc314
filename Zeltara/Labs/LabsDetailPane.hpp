#pragma once

// The right-hand side of Labs & Vitals for one measurement: the header with the star, the row
// of controls (Compare, smoothing, colouring, events, Ask), the meal-time chips, the statistic
// tiles, the trend chart, the comparison chart on the shared time axis, the other-units note,
// the readings table and the explanations. The charts and the table are made once and then
// updated in place; hover and selection travel through the two date bindings without
// rebuilding anything. Main thread only.

#include <QWidget>

#include <memory>
#include <optional>
#include <set>

#include "Zeltara/Labs/CompareMenu.hpp"
#include "Zeltara/Labs/DetailModel.hpp"
#include "Zeltara/Measurements/MetricData.hpp"

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace zeltara {
class AppModel;
class DateBinding;
class ReadingsTable;
class TrendChart;
}  // namespace zeltara

namespace zeltara::labs {

class LabsDetailPane final : public QWidget {
    Q_OBJECT
public:
    LabsDetailPane(AppModel& model, DateBinding& selectedDate, QWidget* parent = nullptr);

    // The loaded measurement and the compared one (none: no comparison).
    void setData(std::shared_ptr<const MetricData> data, std::shared_ptr<const MetricData> compare);
    const MetricData* data() const { return data_.get(); }

    const std::set<MealTime>& meals() const { return meals_; }
    void setMeals(std::set<MealTime> meals);

    // What the pane shows now (tests read it).
    const DetailModel& shown() const { return shown_; }
    TrendChart* mainChart() const { return mainChart_; }
    TrendChart* comparisonChart() const { return compareChart_; }
    ReadingsTable* readingsTable() const { return table_; }
    DateBinding* linkedDate() const { return linked_; }

private:
    QWidget* buildHeader();
    QWidget* buildControls();
    void refresh();
    void smoothingChanged();
    void showHeader();
    void showControls();
    void showMealChips();
    void showTiles();
    // `samePeriod`: the period the charts were last given is unchanged.
    void showCharts(bool samePeriod);
    void showTable();
    void chooseMeals(std::set<MealTime> meals, bool clearsDate);
    DetailState state() const;
    void setStored(const DefaultsKey& key, const std::string& value);

    AppModel& model_;
    DateBinding& selectedDate_;
    DateBinding* linked_;
    std::shared_ptr<const MetricData> data_;
    std::shared_ptr<const MetricData> compare_;
    std::set<MealTime> meals_;
    DetailModel shown_;
    std::optional<CompareMenuContent> menuShown_;  // what the Compare menu holds now
    std::string chartsPeriod_;                     // the period the charts were last given

    QScrollArea* scroll_;
    QLabel* name_ = nullptr;
    QWidget* chipHost_ = nullptr;
    QLabel* mealLine_ = nullptr;
    QToolButton* star_ = nullptr;
    QToolButton* compareButton_ = nullptr;
    QComboBox* smoothing_ = nullptr;
    QWidget* colorBy_ = nullptr;
    QButtonGroup* colorGroup_ = nullptr;
    QToolButton* events_ = nullptr;
    QToolButton* ask_ = nullptr;
    QWidget* mealRow_ = nullptr;
    QWidget* tiles_ = nullptr;
    TrendChart* mainChart_ = nullptr;
    QWidget* compareCard_ = nullptr;
    QLabel* compareTitle_ = nullptr;
    TrendChart* compareChart_ = nullptr;
    QLabel* compareCaption_ = nullptr;
    QWidget* otherUnits_ = nullptr;
    QLabel* otherUnitsText_ = nullptr;
    ReadingsTable* table_ = nullptr;
    QLabel* glucoseCaption_ = nullptr;
};

}  // namespace zeltara::labs
