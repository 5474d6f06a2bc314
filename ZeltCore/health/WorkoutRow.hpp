/*
 * Plain data for one workout, compared field by field: the measured figures are optional, so that
 * one the export does not give stays apart from a true zero.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelt::health {

// One future row of health_workouts.
struct WorkoutRow {
    std::int64_t key = 0;
    std::string activity;
    std::string start;  // ISO
    std::string end;    // ISO
    std::optional<double> minutes;
    std::optional<double> km;
    std::optional<double> kcal;
    std::optional<double> avgHR;
    std::optional<double> maxHR;
    std::string source;

    bool operator==(const WorkoutRow&) const = default;
};

}  // namespace zelt::health
