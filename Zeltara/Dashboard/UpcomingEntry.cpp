#include "Zeltara/Dashboard/UpcomingEntry.hpp"

#include "ZeltCore/store/Row.hpp"

namespace zeltara::dashboard {

UpcomingEntry UpcomingEntry::fromRow(const zelt::Row& row) {
    return {row.string("date"), row.string("title"), row.string("doc_id"), row.integer("page")};
}

}  // namespace zeltara::dashboard
