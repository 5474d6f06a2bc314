#include "ZeltCore/tableimport/SpreadsheetCell.hpp"

#include <cmath>
#include <cstdint>

#include "ZeltCore/tableimport/SpaceTrim.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::Spreadsheet {
namespace {

// 0001-01-01T00:00:00 and 9999-12-31T23:59:59 UTC.
constexpr double earliest = -62135596800.0;
constexpr double latest = 253402300799.0;

std::string padded(std::int64_t value, std::size_t width) {
    std::string digits = numbers::integer(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

}  // namespace

bool Cell::isEmpty() const {
    switch (kind()) {
        case Kind::empty: return true;
        case Kind::text: return isBlank(std::get<std::string>(value));
        default: return false;
    }
}

std::string Cell::string() const {
    switch (kind()) {
        case Kind::text: return std::get<std::string>(value);
        case Kind::number: {
            const double number = std::get<double>(value);
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e12) {
                return numbers::integer(static_cast<std::int64_t>(number));
            }
            return numbers::shortest(number);
        }
        case Kind::date: return isoText(std::get<Date>(value).seconds);
        case Kind::empty: break;
    }
    return {};
}

std::string dayText(std::int64_t year, std::int64_t month, std::int64_t day) {
    return padded(year, 4) + "-" + padded(month, 2) + "-" + padded(day, 2);
}

std::string isoText(double secondsSince1970) {
    if (!std::isfinite(secondsSince1970) || secondsSince1970 < earliest || secondsSince1970 >= latest + 1) return {};
    const auto seconds = static_cast<std::int64_t>(std::floor(secondsSince1970));
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return dayText(year, month, day) + "T" + padded(rest / 3600, 2) + ":" +
           padded(rest / 60 % 60, 2) + ":" + padded(rest % 60, 2);
}

}  // namespace zelt::Spreadsheet
