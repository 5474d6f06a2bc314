/*
 * Hashes an annotation by mixing each field that its equality compares into one seed, so equal
 * annotations hash alike. A field added to the struct belongs here too.
 */
#include "Zeltara/Measurements/ChartAnnotation.hpp"

namespace {

void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2); }

template <typename T>
void combineOptional(std::size_t& seed, const std::optional<T>& value) {
    // Presence is mixed in first, so an absent value differs from a present one whose hash is 0.
    combine(seed, value.has_value());
    if (value) combine(seed, std::hash<T>{}(*value));
}

}  // namespace

std::size_t std::hash<zeltara::ChartAnnotation>::operator()(const zeltara::ChartAnnotation& a) const noexcept {
    std::size_t seed = 0;
    combine(seed, std::hash<std::string>{}(a.id));
    combine(seed, std::hash<zelt::Date::rep>{}(a.date.time_since_epoch().count()));
    combine(seed, std::hash<std::string>{}(a.label));
    combine(seed, std::hash<std::string>{}(a.icon));
    combineOptional(seed, a.docID);
    combineOptional(seed, a.page);
    combineOptional(seed, a.studyID);
    return seed;
}
