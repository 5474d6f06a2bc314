/*
 * Fills a timeline row from the query's named columns and lets callers read kind and date without
 * testing for absence.
 */
#include "Zeltara/Timeline/DatedRow.hpp"

#include "ZeltCore/store/Row.hpp"

namespace zeltara::timeline {
namespace {
// Outlives every call, because the accessors return references to it.
const std::string empty;
}

DatedRow DatedRow::from(const zelt::Row& row) {
    // The values are positional and must follow the struct's field order.
    return {row.string("date"),   row.string("kind"),    row.string("title"), row.string("summary"),
            row.string("doc_id"), row.integer("page"),   row.string("path"),  row.string("doc_title")};
}

const std::string& DatedRow::kindText() const { return kind ? *kind : empty; }
const std::string& DatedRow::dateText() const { return date ? *date : empty; }

}  // namespace zeltara::timeline
