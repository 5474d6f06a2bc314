/*
 * Turns a cell's value into display text and decides whether it counts as blank, both by switching
 * on the variant alternative it holds.
 */
#include "ZeltCore/tableimport/SpreadsheetCell.hpp"

#include <cmath>
#include <cstdint>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt::Spreadsheet {

bool Cell::isEmpty() const {
    switch (kind()) {
        case Kind::empty: return true;
        case Kind::text: return text::trimBlanks(std::get<std::string>(value)).empty();
        default: return false;
    }
}

std::string Cell::string() const {
    switch (kind()) {
        case Kind::text: return std::get<std::string>(value);
        case Kind::number: {
            const double number = std::get<double>(value);
            // The finite test and the 1e12 bound keep the cast to int64 in range: 72.0 is written
            // as the integer 72, while 72.5 and 1e12 go to numbers::shortest.
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e12) {
                return numbers::integer(static_cast<std::int64_t>(number));
            }
            return numbers::shortest(number);
        }
        case Kind::date: return ISO::dateTimeWithoutZone(std::get<Date>(value).seconds);
        case Kind::empty: break;
    }
    return {};
}

}  // namespace zelt::Spreadsheet
