#pragma once

// One upcoming dated entry of the dashboard: a planned visit, procedure, imaging or referral
// that a present document mentions, from today on.

#include <cstdint>
#include <optional>
#include <string>

namespace zelt {
struct Row;
}

namespace zeltara::dashboard {

struct UpcomingEntry {
    std::optional<std::string> date;
    std::optional<std::string> title;
    std::optional<std::string> docID;
    std::optional<std::int64_t> page;

    // From a row with the columns date, title, doc_id and page.
    static UpcomingEntry fromRow(const zelt::Row& row);

    // Only a full day ("yyyy-MM-dd") can go to the calendar; a month or a year alone cannot.
    bool offersCalendar() const;
    // The calendar event's title: the entry's, or "Appointment".
    std::string calendarTitle() const;
    // "Add “title” to your calendar program", with "appointment" for an untitled entry.
    std::string calendarLabel() const;

    bool operator==(const UpcomingEntry&) const = default;
};

}  // namespace zeltara::dashboard
