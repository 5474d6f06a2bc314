#pragma once

// The since-your-visit card's reads, off the GUI thread: the visit days, and for one visit the
// results with a newer value, the Apple Health comparisons and the documents dated after it.

#include <string>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Dashboard/SinceVisitRules.hpp"

namespace zelt {
class Database;
}

namespace zeltara::dashboard {

struct NewDocument {
    std::optional<std::string> id;
    std::optional<std::string> docDate;
    std::optional<std::string> title;
    bool operator==(const NewDocument&) const = default;
};

struct SinceVisitComputed {
    std::vector<Change> results;
    std::vector<Change> health;
    std::vector<NewDocument> newDocs;
    bool operator==(const SinceVisitComputed&) const = default;
};

// Clinical visit days of the owner, newest first, at most 12, none after today.
std::vector<VisitRow> loadVisits(zelt::Database& db, const std::string& today, zelt::ReadFailures* failures);

// What was recorded after `visitDay` ("yyyy-MM-dd"), as of `now`. Each read fails on its own.
SinceVisitComputed computeSinceVisit(zelt::Database& db, const std::string& visitDay, zelt::Date now,
                                     zelt::ReadFailures* failures);

}  // namespace zeltara::dashboard
