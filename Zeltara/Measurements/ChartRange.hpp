#pragma once

#include "Zeltara/Measurements/Calendar.hpp"
#include "Zeltara/Measurements/Uuid.hpp"

namespace zeltara {

// A lowest-to-highest bar for one day with several readings.
struct ChartRange {
    Uuid id = Uuid::random();
    Date date;   // where the bar is drawn
    double low = 0;
    double high = 0;
    Date day;    // start of the calendar day the bar covers

    bool operator==(const ChartRange&) const = default;
};

}  // namespace zeltara
