/*
 * Loads four kinds of heart notification without a date limit, then narrows the loaded rows to a
 * period and words each row's value.
 */
#include "Zeltara/Activity/HeartEvents.hpp"

#include <cmath>

namespace zeltara::activity {

const char* const heartEventsSQL =
    "SELECT s.start_at, t.name, s.value_num, s.source FROM health_samples s JOIN health_types t ON t.type = s.type\n"
    " WHERE s.type IN ('HKCategoryTypeIdentifierIrregularHeartRhythmEvent','HKCategoryTypeIdentifierHighHeartRateEvent',\n"
    "                  'HKCategoryTypeIdentifierLowHeartRateEvent','HKCategoryTypeIdentifierLowCardioFitnessEvent')\n"
    " ORDER BY s.start_at DESC";

std::vector<zelt::Row> keptEvents(const std::vector<zelt::Row>& events, const PeriodBounds& bounds) {
    std::vector<zelt::Row> kept;
    for (const zelt::Row& row : events) {
        // A missing start_at counts as the empty text, which passes only when the bounds have no
        // start.
        if (bounds.keeps(row.string("start_at").value_or(""))) kept.push_back(row);
    }
    return kept;
}

std::string eventValueText(const zelt::Row& row) {
    const auto value = row.real("value_num");
    if (!value) return {};
    // The fraction is dropped, so 142.9 reads "142 bpm".
    return std::to_string(static_cast<long long>(std::trunc(*value))) + " bpm";
}

}  // namespace zeltara::activity
