#pragma once

// The rules of the heart-notifications pane: the period filter over the loaded rows and the
// texts of a row.

#include <string>
#include <vector>

#include "ZeltCore/store/Row.hpp"
#include "Zeltara/Activity/PeriodBounds.hpp"

namespace zeltara::activity {

// The statement that loads the notifications, newest first.
extern const char* const heartEventsSQL;

// The rows whose `start_at` lies within the bounds, in their order.
std::vector<zelt::Row> keptEvents(const std::vector<zelt::Row>& events, const PeriodBounds& bounds);

// "142 bpm" for a row with a value, else empty.
std::string eventValueText(const zelt::Row& row);

}  // namespace zeltara::activity
