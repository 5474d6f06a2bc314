#pragma once

// One dated item of the records (an appointment, a due check-up) as an iCalendar file that
// holds exactly one event, for the user's calendar program. The timeline and the dashboard
// hand their items over through it. Stateless; safe on any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/util/Clock.hpp"

namespace zelt::CalendarExport {

struct ClockTime {
    int hour = 0;
    int minute = 0;
    bool operator==(const ClockTime&) const = default;
};

// The first clock time "H:MM" or "HH:MM" (00:00 to 23:59) standing as a word of its own.
std::optional<ClockTime> time(std::string_view text);

// Whether the text is a real calendar day "YYYY-MM-DD" (years 0001 to 9999).
bool isDay(std::string_view isoDate);

// The iCalendar text of one event: all day, ending the next day, when the title holds no clock
// time; otherwise from that time for 30 minutes, ending 23:59 at the latest (23:59 itself ends
// at the next midnight, so that every event ends after it starts), in floating local time. On
// 9999-12-31, whose next day no calendar can write, the end is a duration (a day, a minute). Title and notes are escaped on one content line each (every line break written as
// "\n", other control characters dropped). Nothing unless the date is a real day. `now` is the
// event's stamp; every call makes a new UID.
std::optional<std::string> ics(std::string_view title, std::string_view isoDate, std::string_view notes,
                               Instant now = systemClock()());

// The notes an exported item carries: where it came from.
std::string notes(const std::optional<std::string>& documentTitle);

// The file name of an event: the day, a space, the title with \ / : * ? " < > | and control
// characters made spaces, cut to 60 characters and further until the whole name has at most
// 255 bytes, and ".ics". For a real day only: the name never leaves its folder.
std::string fileName(std::string_view isoDate, std::string_view title);

// Writes the event's file into `folder`, which is made owner-only (0700); the file is written
// atomically and owner-only (0600). Nothing when the date is not a real day. Throws
// FileWriteError when the folder is not the user's own or the file cannot be written.
std::optional<std::filesystem::path> save(const std::filesystem::path& folder, std::string_view title,
                                          std::string_view isoDate, std::string_view notes,
                                          Instant now = systemClock()());

}  // namespace zelt::CalendarExport
