#pragma once

// The workouts of the period: a header with counts, a card charting the average and highest
// heart rate of each workout, and a sortable table whose columns follow its width. Built from
// the loaded workouts; the sort is its own. Main thread only.

#include <QWidget>

#include <vector>

#include "Zeltara/Activity/Workouts.hpp"

class QTableWidget;

namespace zeltara::activity {

class WorkoutsPane final : public QWidget {
    Q_OBJECT
public:
    WorkoutsPane(std::vector<Workout> workouts, TimeRange period, const PeriodContext& context,
                 QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    int shownWidthClass() const { return widthClass_; }
    const std::vector<Workout>& kept() const { return kept_; }
    void sortBy(WorkoutSort sort);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillTable();

    std::vector<Workout> workouts_;
    PeriodBounds bounds_;
    WorkoutSort sort_;
    std::vector<Workout> kept_;
    QTableWidget* table_ = nullptr;
    int widthClass_ = -1;
};

}  // namespace zeltara::activity
