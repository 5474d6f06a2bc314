/*
 * Turns the first recorded read failure of a summary into one sentence, with a fixed prefix for
 * failures that inWords has no wording for.
 */
#include "Zeltara/VisitSummary/UnreadSummary.hpp"

#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/summary/VisitSummary.hpp"

namespace zeltara::visitsummary {

std::optional<std::string> whyNotWhole(const zelt::VisitSummary& summary) {
    if (summary.failures.empty()) return std::nullopt;
    const std::string& first = summary.failures.front();
    return zelt::DatabaseError::inWords(first).value_or("Could not read the library: " + first);
}

}  // namespace zeltara::visitsummary
