/*
 * Assembles what the card shows from the chosen visit, the lines stored for its day and the
 * medications passed in, without changing the state.
 */
#include "Zeltara/Dashboard/SinceVisitState.hpp"

#include <algorithm>

namespace zeltara::dashboard {
namespace {

template <class T>
std::vector<T> first(const std::vector<T>& items, std::size_t count) {
    return {items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(count, items.size()))};
}

}  // namespace

SinceVisitView SinceVisitState::view(zelt::Date now, const std::vector<zelt::Clinical::Medication>& medications) const {
    SinceVisitView shown;
    shown.visit = visit(now);
    if (!shown.visit) return shown;
    const std::string day = shown.visit->date.value_or("");
    // Medications need no stored computation, so they are filled in even while the kind is still
    // `computing`.
    if (!day.empty()) shown.newMeds = first(newMedications(medications, day), 5);
    const auto computed = computed_.find(day);
    if (computed == computed_.end()) {
        shown.kind = SinceVisitView::Kind::computing;
        return shown;
    }
    shown.results = first(computed->second.results, 7);
    shown.health = computed->second.health;
    // Counted before the list is cut: with 12 documents the count stays 12 while five are kept.
    shown.newDocCount = computed->second.newDocs.size();
    shown.newDocs = first(computed->second.newDocs, 5);
    const bool nothing = shown.results.empty() && shown.health.empty() && shown.newDocs.empty() && shown.newMeds.empty();
    shown.kind = nothing ? SinceVisitView::Kind::nothingNew : SinceVisitView::Kind::lines;
    return shown;
}

}  // namespace zeltara::dashboard
