#pragma once

#include <string_view>

#include "Zeltara/Timeline/TimelineFilters.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zeltara::timeline {

// Every dated thing in the library, newest first: the view's rows with their document's
// title (e-mail encounters as messages), and the dated documents that describe no encounter.
// Rows of documents deleted from the folder are left out, as the document list leaves them out.
extern const std::string_view timelineSQL;

// Reads and folds the timeline; a failed read gives no entries and its message in `failures`.
// Runs off the GUI thread on a connection of its own.
TimelineEntries loadTimeline(zelt::Database& db, std::string_view today, zelt::ReadFailures* failures);

}  // namespace zeltara::timeline
