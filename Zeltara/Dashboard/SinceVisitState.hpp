#pragma once

// What the since-your-visit card shows, as plain state: the visits read, the user's choice and
// the computed lines held per visit day, so a change of visit never shows another visit's
// lines and a visit whose lines are still being computed says so.
//
// Threads: main thread only; the reads that feed it run elsewhere (SinceVisitData).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/Medication.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Dashboard/SinceVisitData.hpp"

namespace zeltara::dashboard {

struct SinceVisitView {
    enum class Kind { noVisit, computing, nothingNew, lines };

    Kind kind = Kind::noVisit;
    std::optional<VisitRow> visit;
    std::vector<Change> results;  // at most seven
    std::vector<Change> health;
    std::size_t newDocCount = 0;
    std::vector<NewDocument> newDocs;  // at most five
    std::vector<zelt::Clinical::Medication> newMeds;  // at most five

    bool operator==(const SinceVisitView&) const = default;
};

class SinceVisitState final {
public:
    void setVisits(std::vector<VisitRow> visits) { visits_ = std::move(visits); }
    const std::vector<VisitRow>& visits() const { return visits_; }

    // The menu's choice; it stays set while its visit is away and applies again when it returns.
    void choose(const std::string& key) { chosenKey_ = key; }
    std::optional<VisitRow> visit(zelt::Date now) const { return chooseVisit(visits_, chosenKey_, now); }

    // A computation's outcome for the visit of that day. The newest one per day is kept.
    void accept(const std::string& visitDay, SinceVisitComputed computed) { computed_[visitDay] = std::move(computed); }
    bool hasComputed(const std::string& visitDay) const { return computed_.contains(visitDay); }

    SinceVisitView view(zelt::Date now, const std::vector<zelt::Clinical::Medication>& medications) const;

private:
    std::vector<VisitRow> visits_;
    std::optional<std::string> chosenKey_;
    std::map<std::string, SinceVisitComputed> computed_;
};

}  // namespace zeltara::dashboard
