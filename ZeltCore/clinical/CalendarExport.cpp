/*
 * Turns a dated title into the text of a one-event calendar file and, through save, into a file in
 * a private folder. ics checks the day with isDay before slicing it, looks for a clock time in the
 * title, and chooses the start and end from what it finds. save calls ics first, so a bad date
 * leaves the disk untouched, and fileName may then put the date into the name as it stands. Titles
 * and notes are cleaned separately for the two uses: escape for the calendar text, fileName for
 * the file system.
 */
#include "ZeltCore/clinical/CalendarExport.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/UUID.hpp"

namespace zelt::CalendarExport {
namespace {

constexpr std::string_view uidDomain = "@zelt.local";
constexpr std::size_t titleCharacters = 60;
constexpr std::size_t nameBytes = 255;

// Takes an unsigned byte: where char is signed, UTF-8 bytes from 0x80 up would be negative and
// count as below 0x20.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// C1 controls (U+0080 to U+009F) are two bytes in UTF-8: C2 80 to C2 9F.
bool isC1(std::string_view text, std::size_t i) {
    return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xC2 &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

// A text value of a content line: backslash, semicolon and comma escaped, CR LF, CR and LF each
// written as "\n", every other control character dropped, so a value never ends its line.
std::string escape(std::string_view raw) {
    // Made valid first: in valid UTF-8 the byte C2 only ever starts a character, so isC1 can test
    // byte pairs without hitting the middle of another one.
    const std::string text = text::toValidUTF8(raw);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') out += "\\\\";
        else if (c == ';') out += "\\;";
        else if (c == ',') out += "\\,";
        else if (c == '\r') {
            out += "\\n";
            // The LF of a CR LF pair is skipped, so the pair gives one line break and not two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') out += "\\n";
        else if (isControl(static_cast<unsigned char>(c))) continue;
        else if (isC1(text, i)) ++i;
        else out += c;
    }
    return out;
}

// Pads 7 to "07". Meant for hours and minutes; a longer number would pass through uncut and break
// the fixed-width time.
std::string twoDigits(int value) {
    std::string text = numbers::integer(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

std::optional<ClockTime> time(std::string_view text) {
    // Compiled once, on the first call. The word boundaries keep parts of longer numbers out: "at
    // 9:05" gives 9 and 5, while "24:00" and "12:345" give nothing.
    static const text::Regex clock("\\b([01]?\\d|2[0-3]):([0-5]\\d)\\b");
    const auto match = clock.firstMatch(text);
    if (!match) return std::nullopt;
    std::vector<std::int64_t> numbers;
    for (const std::string& piece : {match->group(1), match->group(2)}) {
        if (const auto number = numbers::parseInteger(piece)) numbers.push_back(*number);
    }
    if (numbers.size() != 2) return std::nullopt;
    return ClockTime{static_cast<int>(numbers[0]), static_cast<int>(numbers[1])};
}

bool isDay(std::string_view date) {
    // The length is tested first, which makes every fixed index and slice below valid.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    // Each digit is tested by itself, so a sign or a space is refused whatever the number parser
    // would accept.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (date[i] < '0' || date[i] > '9') return false;
    }
    const auto year = numbers::parseInteger(date.substr(0, 4)).value_or(0);
    const auto month = numbers::parseInteger(date.substr(5, 2)).value_or(0);
    const auto day = numbers::parseInteger(date.substr(8, 2)).value_or(0);
    // The month must be known to lie in 1 to 12 before it indexes the table of lengths.
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    static constexpr std::array<int, 12> lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000-02-29 is a real day by the 400-year rule, 1900-02-29 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = lengths[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

std::optional<std::string> ics(std::string_view title, std::string_view isoDate, std::string_view notes, Instant now) {
    // The parsed numbers further down are dereferenced without a test; this check is what allows
    // it.
    if (!isDay(isoDate)) return std::nullopt;
    const std::string day = text::replaceAll(std::string(isoDate), "-", "");
    std::string stamp = text::replaceAll(text::replaceAll(ISO::dateTime(now), "-", ""), ":", "");

    const auto year = *numbers::parseInteger(isoDate.substr(0, 4));
    const auto month = *numbers::parseInteger(isoDate.substr(5, 2));
    const auto date = *numbers::parseInteger(isoDate.substr(8, 2));
    // The next day in eight digits; none after 9999-12-31 (a "valid until" placeholder), whose
    // five-digit year no calendar reads: the end is then given as a duration.
    const std::int64_t following = calendar::daysFromCivil(year, month, date) + 1;
    // Counting in days carries over months and leap years: 2024-02-28 gives "20240229". As the
    // date is real, the condition fails for 9999-12-31 alone.
    const std::optional<std::string> nextDay =
        year < 9999 || month < 12 || date < 31
            ? std::optional(text::replaceAll(ISO::dayAfterEpoch(following), "-", ""))
            : std::nullopt;

    std::string start;
    std::string end;
    if (const auto clock = time(title)) {
        // Minutes since midnight, 0 to 1439, where 1439 is 23:59. A title with 10:45 begins at 645
        // and ends at 675, written as 111500.
        const int begins = clock->hour * 60 + clock->minute;
        const int ends = begins + 30;
        start = "DTSTART:" + day + "T" + twoDigits(clock->hour) + twoDigits(clock->minute) + "00";
        if (ends <= 1439) {
            end = "DTEND:" + day + "T" + twoDigits(ends / 60) + twoDigits(ends % 60) + "00";
        } else if (begins < 1439) {
            // An event from 23:30 on is shortened to stay within its day: 23:40 begins at 1420,
            // would end at 1450, and ends at 23:59 instead.
            end = "DTEND:" + day + "T235900";
        } else if (nextDay) {
            // An event must end after it starts: 23:59 ends at the next midnight.
            end = "DTEND:" + *nextDay + "T000000";
        } else {
            // Reached only for 23:59 on 9999-12-31; one minute is the same length that the next
            // midnight gives on other days.
            end = "DURATION:PT1M";
        }
    } else {
        start = "DTSTART;VALUE=DATE:" + day;
        // The end date of an all-day event is exclusive in iCalendar, so an event on 2025-03-09
        // alone ends on 20250310.
        end = nextDay ? "DTEND;VALUE=DATE:" + *nextDay : "DURATION:P1D";
    }

    const std::vector<std::string> lines = {
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//Zelt Zeltara//EN",
        "BEGIN:VEVENT",
        "UID:" + uuid::random() + std::string(uidDomain),
        "DTSTAMP:" + stamp,
        start,
        end,
        "SUMMARY:" + escape(title),
        "DESCRIPTION:" + escape(notes),
        "END:VEVENT",
        "END:VCALENDAR",
    };
    std::string out;
    // iCalendar ends each content line with CR LF, the last one included.
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::string notes(const std::optional<std::string>& documentTitle) {
    return "From your medical documents (Zelt): " + documentTitle.value_or("");
}

std::string fileName(std::string_view isoDate, std::string_view title) {
    std::string cleaned;
    const std::string valid = text::toValidUTF8(title);
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        // The control test comes first because strchr also finds the terminating zero of its list.
        // Replacing the slash keeps a title from adding a folder to the path.
        if (isControl(static_cast<unsigned char>(c)) || std::strchr("\\/:*?\"<>|", c) != nullptr) cleaned += ' ';
        else if (isC1(valid, i)) {
            cleaned += ' ';
            // Both bytes of a C1 control become a single space; leaving the second behind would
            // make the name invalid UTF-8.
            ++i;
        } else cleaned += c;
    }
    const std::string prefix = std::string(isoDate) + " ";
    const std::string suffix = ".ics";
    // Counted in graphemes, so an accent or a joined emoji is never cut apart.
    std::size_t count = std::min(text::graphemeCount(cleaned), titleCharacters);
    std::string cut = text::graphemePrefix(cleaned, count);
    // The day with its space takes 11 bytes and ".ics" 4, which leaves 240 for the title. Sixty
    // emoji of 4 bytes just fit; of joined emoji with 25 bytes each, 9 remain. The count stops at
    // 0, which leaves an empty title.
    while (count > 0 && prefix.size() + cut.size() + suffix.size() > nameBytes) {
        cut = text::graphemePrefix(cleaned, --count);
    }
    return prefix + cut + suffix;
}

std::optional<std::filesystem::path> save(const std::filesystem::path& folder, std::string_view title,
                                          std::string_view isoDate, std::string_view notes, Instant now) {
    const auto text = ics(title, isoDate, notes, now);
    if (!text) return std::nullopt;
    try {
        createPrivateFolder(folder);
    } catch (const std::filesystem::filesystem_error& error) {
        // Passed on as FileWriteError, so a folder that cannot be made reaches the caller as the
        // same type as one that is refused below.
        throw FileWriteError(std::string("Could not create the folder ") + folder.string() + ": " + error.code().message());
    }
    // The folder must be the user's own directory and closed to others, whoever made it.
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused as no
    // directory. The owner is tested before the mode is changed, and chmod runs only when group or
    // others have some access: 0750 becomes 0700, 0700 stays as it is.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)) {
        throw FileWriteError("The folder " + folder.string() + " is not a private folder of this user");
    }
    // The name depends on day and title alone, so saving the same item again addresses the same
    // file, though its UID is new.
    const std::filesystem::path target = folder / fileName(isoDate, title);
    writeFileAtomically(target, *text, {.privateFile = true});
    return target;
}

}  // namespace zelt::CalendarExport
