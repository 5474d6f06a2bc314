#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/measurements/MeasurementRow.hpp"
#include "Zeltara/Measurements/MealTime.hpp"

namespace zeltara {

// One reading: every row that reports the same result; the first row represents it.
using ReadingGroup = std::vector<zelt::MeasurementRow>;

// Merges the rows of one measurement that report the same result into readings: one value
// printed in several documents, a document value with a less precise date, and a value typed
// into Apple Health by hand that a document or home log also holds.
namespace ResultGrouping {

// The readings of `rows` (given in display order), in the order of their first rows.
// `withMeals` keeps readings of different meal times apart.
std::vector<ReadingGroup> group(const std::vector<zelt::MeasurementRow>& rows, bool withMeals);

// The same readings as positions in `rows`, for callers that group many rows they keep
// themselves (a sensor's years of readings) and need not copy them.
std::vector<std::vector<std::size_t>> groupPositions(const std::vector<const zelt::MeasurementRow*>& rows,
                                                     bool withMeals);

// The row comes from a document or a measurement log.
bool isDocument(const zelt::MeasurementRow& row);

// The meal time a row's name, source and metadata state.
MealTime mealOf(const zelt::MeasurementRow& row);

// The time of the reading: the first row's `at`, else the first `at` of the group.
std::optional<std::string> at(const ReadingGroup& group);

}  // namespace ResultGrouping
}  // namespace zeltara
