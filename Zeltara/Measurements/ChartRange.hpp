#pragma once

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/UUID.hpp"

namespace zeltara {

// A lowest-to-highest bar for one day with several readings.
struct ChartRange {
    zelt::uuid::Bytes id = zelt::uuid::randomBytes();
    zelt::Date date;   // where the bar is drawn
    double low = 0;
    double high = 0;
    zelt::Date day;    // start of the calendar day the bar covers

    bool operator==(const ChartRange&) const = default;
};

}  // namespace zeltara
