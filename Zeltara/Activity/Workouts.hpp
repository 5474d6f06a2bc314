#pragma once

// The rules of the workouts pane: the workout record, the period filter and sort, the table's
// width classes, columns and cell texts, and the heart-rate series of the card.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/store/Row.hpp"
#include "Zeltara/Activity/PeriodBounds.hpp"
#include "Zeltara/Measurements/ChartSeries.hpp"

namespace zeltara::activity {

// One row of `health_workouts`; a NULL column gives 0 or the empty text, and a number that is
// not above 0 counts as not recorded.
struct Workout {
    std::int64_t id = 0;
    std::string start;
    std::string activity;
    double minutes = 0;
    double km = 0;
    double kcal = 0;
    double avgHR = 0;
    double maxHR = 0;
    std::string source;
    bool operator==(const Workout&) const = default;
};

Workout workoutOf(const zelt::Row& row, std::int64_t id);

enum class WorkoutColumn { date, activity, duration, distance, energy, heartRate, source };

struct WorkoutSort {
    WorkoutColumn column = WorkoutColumn::date;
    bool ascending = false;
    bool operator==(const WorkoutSort&) const = default;
};

// The workouts within the bounds, in list order, then stably sorted.
std::vector<Workout> keptWorkouts(const std::vector<Workout>& workouts, const PeriodBounds& bounds, WorkoutSort sort);

// 0 below 620 points, 1 below 700, 2 below 820, else 3.
int widthClass(double width);

struct ColumnSpec {
    WorkoutColumn column;
    std::string title;
    int minimum;
    int ideal;
    bool operator==(const ColumnSpec&) const = default;
};
std::vector<ColumnSpec> workoutColumns(int widthClass);

std::string cellText(const Workout& workout, WorkoutColumn column, int widthClass);
std::string heartRateAccessibility(const Workout& workout);

// "Average heart rate" and "Highest heart rate" of the workouts, each only when it has points.
std::vector<ChartSeries> workoutHeartSeries(const std::vector<Workout>& workouts);

// "3 of 12, the last year".
std::string countHeader(std::size_t kept, std::size_t loaded, const std::string& phrase);

}  // namespace zeltara::activity
