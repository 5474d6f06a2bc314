/*
 * Turns partial date texts into days and picks the earliest of several by code-point order,
 * keeping full days and partial texts apart until the end.
 */
#include "ZeltCore/clinical/ClinicalDates.hpp"

#include "ZeltCore/util/Text.hpp"

namespace zelt::Clinical {

std::optional<Date> day(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return calendar::partialDay(*text);
}

std::optional<std::string> earliest(const std::vector<std::string>& dates) {
    std::optional<std::string> full;
    std::optional<std::string> partial;
    for (const auto& date : dates) {
        const std::size_t length = zelt::text::graphemeCount(date);
        if (length > 10) continue;
        auto& slot = length == 10 ? full : partial;
        if (!slot || zelt::text::compareCodePoints(date, *slot) < 0) slot = date;
    }
    if (!full) return partial;
    // Given "2023" and "2023-04-09" the full day is returned, as it starts with the partial text;
    // "2022" would win.
    if (partial && zelt::text::compareCodePoints(*partial, *full) < 0 && !full->starts_with(*partial)) return partial;
    return full;
}

}  // namespace zelt::Clinical
