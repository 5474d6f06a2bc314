#pragma once

// Sample series, events and readings for the gallery and the benchmarks: generated, not read
// from anyone's records, and the same on every run.

#include <vector>

#include "Zeltara/Measurements/Reading.hpp"
#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara::samples {

// `days` daily readings ending at `end`, wandering around `centre`, some flagged and with a
// long pause in the middle when `withPause`.
ChartSeries daily(std::size_t days, zelt::Date end, double centre, Color color, const char* name, bool withPause);

// `count` dated events spread over the span before `end`.
std::vector<ChartAnnotation> events(std::size_t count, zelt::Date end, double spanDays);

// Readings of a series as the table lists them, newest last.
std::vector<Reading> readingsOf(const ChartSeries& series, std::size_t limit);

}  // namespace zeltara::samples
