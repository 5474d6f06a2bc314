/*
 * Picks a noun by its count and joins it to the number; the overload without number text formats
 * the digits and delegates to the other.
 */
#include "ZeltCore/util/Plural.hpp"

#include "ZeltCore/util/Numbers.hpp"

namespace zelt::text {

std::string plural(std::int64_t count, std::string_view singular, std::string_view pluralForm) {
    if (count == 1 || count == -1) return std::string(singular);
    // An empty plural form counts as not given: 0 with "file" gives "files".
    return pluralForm.empty() ? std::string(singular) + "s" : std::string(pluralForm);
}

std::string counted(std::int64_t count, std::string_view singular, std::string_view pluralForm) {
    return counted(numbers::integer(count), count, singular, pluralForm);
}

std::string counted(std::string_view number, std::int64_t count, std::string_view singular,
                    std::string_view pluralForm) {
    return std::string(number) + " " + plural(count, singular, pluralForm);
}

}  // namespace zelt::text
