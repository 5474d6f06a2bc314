/*
 * Turns a failed database read into a message for a person and keeps the raw description, from
 * which needsNewDatabase can still tell damage or a moved file.
 */
#include "ZeltCore/agent/BriefingFailed.hpp"

#include <optional>

#include "ZeltCore/store/DatabaseError.hpp"

namespace zelt {
namespace {

// A failure that DatabaseError has no words for is shown as it is.
std::string inWords(const std::string& failure) {
    const std::optional<std::string> words = DatabaseError::inWords(failure);
    return "The assistant was not asked: Zelt could not read your records to tell it what they hold. " +
           words.value_or(failure);
}

}  // namespace

// The base class is initialized first, so inWords reads `failure` before the member takes it.
BriefingFailed::BriefingFailed(std::string failure) : Error(inWords(failure)), failure_(std::move(failure)) {}

bool BriefingFailed::needsNewDatabase() const {
    return DatabaseError::damaged(failure_) || DatabaseError::movedAway(failure_);
}

}  // namespace zelt
