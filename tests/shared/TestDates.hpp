#pragma once

#include <ctime>

#include "ZeltCore/util/Calendar.hpp"

namespace zeltara::test {

// A local wall-clock time in the suite's zone (Europe/Bratislava).
inline zelt::Date local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return zelt::Date(std::chrono::seconds(std::mktime(&tm)));
}

}  // namespace zeltara::test
