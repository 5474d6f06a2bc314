/*
 * Maps a store row to an entry by column name and words its calendar offer, falling back when
 * there is no title.
 */
#include "Zeltara/Dashboard/UpcomingEntry.hpp"

#include "ZeltCore/store/Row.hpp"

namespace zeltara::dashboard {

UpcomingEntry UpcomingEntry::fromRow(const zelt::Row& row) {
    return {row.string("date"), row.string("title"), row.string("doc_id"), row.integer("page")};
}

// Only the length is checked: "2025-03" has 7 characters and fails.
bool UpcomingEntry::offersCalendar() const { return date && date->size() == 10; }

std::string UpcomingEntry::calendarTitle() const { return title.value_or("Appointment"); }

std::string UpcomingEntry::calendarLabel() const {
    return "Add \u201c" + title.value_or("appointment") + "\u201d to your calendar program";
}

}  // namespace zeltara::dashboard
