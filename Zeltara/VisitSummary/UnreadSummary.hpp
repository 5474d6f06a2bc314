#pragma once

// A summary some of whose reads failed is not the summary: the parts those reads fed are
// empty, and the page would look whole all the same. The sheet and the unattended export show
// no such page; both say why in the same words.

#include <optional>
#include <string>

namespace zelt {
struct VisitSummary;
}

namespace zeltara::visitsummary {

// Why `summary` is not whole: its first failed read in words (the database's failure as
// DatabaseError words it, never SQLite's message or the statement); none when every read
// behind it succeeded.
std::optional<std::string> whyNotWhole(const zelt::VisitSummary& summary);

}  // namespace zeltara::visitsummary
