/*
 * Checks the export of a dated item as an iCalendar event: the text itself, the file name, the
 * saving, and what an independent reader makes of the file. Most tests call ics with a fixed time
 * stamp and pick lines out of the result with linesOf and line, so that the UID is the one part
 * that changes between runs. The saving tests write into temporary folders and look at permissions
 * and links as well as content. The last test hands the saved files to Python's icalendar module
 * through a pipe and compares the fields it reports. That test needs /usr/bin/python3 with the
 * module installed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/CalendarExport.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt::test {
namespace {

namespace fs = std::filesystem;
using CalendarExport::ClockTime;

// Passed to each export in place of the current time, so DTSTAMP can be compared exactly. Its
// one-digit hour, minute and second show that the zeros in 080509 are written.
const Instant stampInstant = *ISO::parseDateTime("2026-11-20T08:05:09Z");

// Cuts the text at each CR LF and drops the pair. For "A\r\nB\r\n" the breaks are at 1 and 4, so
// start moves to 3 and then to 6, the size of the text. A rest without a line end is not returned
// but fails the check after the loop, and a lone LF stays inside its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line, the last one too, ends in CR LF";
    return lines;
}

// The line that begins with `name` (up to its ":" or ";").
std::string line(const std::string& text, const std::string& name) {
    // The character after the name must be ":" or ";", as a property with parameters, such as
    // DTSTART;VALUE=DATE, has a semicolon there. The first match is returned.
    for (const std::string& candidate : linesOf(text)) {
        if (candidate.rfind(name + ":", 0) == 0 || candidate.rfind(name + ";", 0) == 0) return candidate;
    }
    // A missing property gives a text that no expected line equals, so the test fails with a
    // readable message instead of crashing.
    return "(no " + name + ")";
}

TEST(CalendarExport, AllDayEventHasTwelveLinesAndEndsTheNextDay) {
    const auto text = CalendarExport::ics("Check-up", "2024-05-01", "", stampInstant);
    ASSERT_TRUE(text);
    const auto lines = linesOf(*text);
    // Must stop the test on failure, because the checks below index up to lines[11].
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "BEGIN:VCALENDAR");
    EXPECT_EQ(lines[1], "VERSION:2.0");
    EXPECT_EQ(lines[2], "PRODID:-//Zelt Zeltara//EN");
    EXPECT_EQ(lines[3], "BEGIN:VEVENT");
    // The UID differs for each export, so its form is checked: groups of 8, 4, 4, 4 and 12
    // upper-case hex digits, then the fixed suffix.
    EXPECT_TRUE(text::Regex("^UID:[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}@zelt\\.local$").search(lines[4]))
        << lines[4];
    EXPECT_EQ(lines[5], "DTSTAMP:20261120T080509Z");
    EXPECT_EQ(lines[6], "DTSTART;VALUE=DATE:20240501");
    // In iCalendar the end date is exclusive, so an event that fills 1 May ends on 2 May.
    EXPECT_EQ(lines[7], "DTEND;VALUE=DATE:20240502");
    EXPECT_EQ(lines[8], "SUMMARY:Check-up");
    EXPECT_EQ(lines[9], "DESCRIPTION:");
    // Empty notes still give their line, which keeps the count at twelve.
    EXPECT_EQ(lines[10], "END:VEVENT");
    EXPECT_EQ(lines[11], "END:VCALENDAR");
}

TEST(CalendarExport, StartAndEndLines) {
    struct Case {
        const char* title;
        const char* date;
        const char* start;
        const char* end;
    };
    // A clock time in the title makes a timed event of 30 minutes: 9:05 ends at 09:35. An end past
    // midnight is cut to 23:59, so 23:45 gets 14 minutes. These times carry no "Z", unlike
    // DTSTAMP, so they mean the local clock wherever the calendar is read. The all-day rows cross
    // a year's end and reach 29 February in a leap year.
    const Case cases[] = {
        {"Check-up", "2024-12-31", "DTSTART;VALUE=DATE:20241231", "DTEND;VALUE=DATE:20250101"},
        {"Check-up", "2024-02-28", "DTSTART;VALUE=DATE:20240228", "DTEND;VALUE=DATE:20240229"},
        {"Dentist 9:05", "2024-05-01", "DTSTART:20240501T090500", "DTEND:20240501T093500"},
        {"Visit 07:30", "2024-05-01", "DTSTART:20240501T073000", "DTEND:20240501T080000"},
        // The end passes midnight only from 23:59, which must end later than it starts:
        // 23:29 + 30 minutes is exactly 23:59.
        {"Scan at 23:45", "2024-05-01", "DTSTART:20240501T234500", "DTEND:20240501T235900"},
        {"Scan 23:29", "2024-05-01", "DTSTART:20240501T232900", "DTEND:20240501T235900"},
        {"Scan 23:58", "2024-05-01", "DTSTART:20240501T235800", "DTEND:20240501T235900"},
        {"Scan 23:59", "2024-05-01", "DTSTART:20240501T235900", "DTEND:20240502T000000"},
        {"Valid until", "9999-12-30", "DTSTART;VALUE=DATE:99991230", "DTEND;VALUE=DATE:99991231"},
        // Not a clock time: word boundary, hour range, two-digit minute.
        {"Visit 10:30am", "2024-05-01", "DTSTART;VALUE=DATE:20240501", "DTEND;VALUE=DATE:20240502"},
        {"Visit 24:00", "2024-05-01", "DTSTART;VALUE=DATE:20240501", "DTEND;VALUE=DATE:20240502"},
        {"Room 1:5", "2024-05-01", "DTSTART;VALUE=DATE:20240501", "DTEND;VALUE=DATE:20240502"},
    };
    for (const Case& c : cases) {
        const auto text = CalendarExport::ics(c.title, c.date, "", stampInstant);
        ASSERT_TRUE(text) << c.title;
        EXPECT_EQ(line(*text, "DTSTART"), c.start) << c.title;
        EXPECT_EQ(line(*text, "DTEND"), c.end) << c.title;
    }
    // A clock time in the notes does not make the event timed.
    EXPECT_EQ(line(*CalendarExport::ics("Visit", "2024-05-01", "at 9:00", stampInstant), "DTSTART"),
              "DTSTART;VALUE=DATE:20240501");
    // Of two times the first one counts, and the hour may have one digit.
    EXPECT_EQ(CalendarExport::time("from 8:15 to 9:00"), (ClockTime{8, 15}));
}

TEST(CalendarExport, OnlyARealCalendarDayGivesAnEvent) {
    // The form is strict: four, two and two ASCII digits with hyphens and nothing after them,
    // which rules out full-width digits and a trailing "T". Days that fit the form but do not
    // exist are refused too, such as 29 February 2023, a year without one, and so is the year
    // 0000.
    for (const char* date : {"", "2024-5-1", "2024-13-45", "2024-02-30", "2023-02-29", "2024-00-10", "0000-01-01",
                             "2024/05/01", "２０２４-05-01", "2024-05-01T"}) {
        EXPECT_FALSE(CalendarExport::ics("Visit", date, "", stampInstant)) << date;
    }
    // The limits that still work: leap days, including 2000, which is divisible by 400, and the
    // first and last day of a four-digit year. 9999-12-31 has no following day to write, yet must
    // give an event.
    for (const char* date : {"2024-02-29", "2000-02-29", "0001-01-01", "9999-12-31"}) {
        EXPECT_TRUE(CalendarExport::ics("Visit", date, "", stampInstant)) << date;
    }
}

TEST(CalendarExport, TitleAndNotesStayOnTheirLine) {
    struct Case {
        std::string title;
        std::string summary;
    };
    // Backslash, semicolon and comma get a backslash before them. LF, CR LF and a lone CR each
    // become one written "\n", so a Windows line end does not count twice. Other control
    // characters, among them the zero byte, DEL and U+0085, are dropped, while accented letters
    // pass unchanged.
    const Case cases[] = {
        {"Lab; fasting, bring list", "SUMMARY:Lab\\; fasting\\, bring list"},
        {"a\\b", "SUMMARY:a\\\\b"},
        {"one\ntwo", "SUMMARY:one\\ntwo"},
        {"one\r\ntwo", "SUMMARY:one\\ntwo"},
        {"one\rtwo", "SUMMARY:one\\ntwo"},
        {std::string("bell\a, nul") + '\0' + "end\x7f", "SUMMARY:bell\\, nulend"},
        {"\u0085next line", "SUMMARY:next line"},
        {"Kontrola u kardiológa", "SUMMARY:Kontrola u kardiológa"},
    };
    for (const Case& c : cases) {
        // The same text serves as title and notes, so each case tests both properties.
        const auto text = CalendarExport::ics(c.title, "2024-05-01", c.title, stampInstant);
        ASSERT_TRUE(text);
        // A line break that got through unescaped would add a thirteenth line.
        EXPECT_EQ(linesOf(*text).size(), 12u) << c.summary;
        EXPECT_EQ(line(*text, "SUMMARY"), c.summary);
        // Skips the eight characters of "SUMMARY:" to reuse the expected value.
        EXPECT_EQ(line(*text, "DESCRIPTION"), "DESCRIPTION:" + c.summary.substr(8));
    }
}

TEST(CalendarExport, EveryExportHasItsOwnUIDAndNothingElseDiffers) {
    const auto first = *CalendarExport::ics("Visit", "2024-05-01", "n", stampInstant);
    const auto second = *CalendarExport::ics("Visit", "2024-05-01", "n", stampInstant);
    EXPECT_NE(line(first, "UID"), line(second, "UID"));
    // With the UID lines cut out, the two texts must be the same to the byte; the shared time
    // stamp makes this possible.
    EXPECT_EQ(text::replaceAll(first, line(first, "UID"), ""), text::replaceAll(second, line(second, "UID"), ""));
}

TEST(CalendarExport, FileNamesStayInTheirFolder) {
    // Each character that a file name cannot hold is replaced by one space and runs are not
    // joined, so the colon and the space after "Book" give two spaces.
    EXPECT_EQ(CalendarExport::fileName("2024-05-01", "Book: a/b\\c*d?e\"f<g>h|i"),
              "2024-05-01 Book  a b c d e f g h i.ics");
    // The length of 5 keeps the zero byte and the "z" after it in the title; both the line break
    // and the zero byte become spaces.
    EXPECT_EQ(CalendarExport::fileName("2024-05-01", std::string("x\ny\0z", 5)), "2024-05-01 x y z.ics");
    // 60 characters, counted as the user sees them.
    const std::string accented = std::string(70, 'a') + "é";
    // The title has 72 characters and is cut to 60: the "ž" and 59 of the letters. Counting bytes
    // would have kept one letter less, because "ž" takes two.
    EXPECT_EQ(CalendarExport::fileName("2024-05-01", "ž" + accented), "2024-05-01 ž" + std::string(59, 'a') + ".ics");
    // A title of heavy characters is cut further, to a name of at most 255 bytes, whole characters only.
    std::string heavy;
    // Each "e" with two combining accents is one character of 1 + 2 + 2 = 5 bytes, so the 60
    // allowed characters would take 300 bytes.
    for (int i = 0; i < 60; ++i) heavy += "e\u0301\u0301";
    const std::string name = CalendarExport::fileName("2024-05-01", heavy);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 4), ".ics");
    // The date with its space takes 11 bytes and ".ics" takes 4, so 255 bytes leave 240, room for
    // 48 such characters. If a character had been cut in its middle, the count times 5 would no
    // longer equal the bytes between.
    EXPECT_EQ(text::graphemeCount(name.substr(11, name.size() - 15)) * 5, name.size() - 15);
    EXPECT_EQ(CalendarExport::notes(std::string("Lab report")), "From your medical documents (Zelt): Lab report");
    EXPECT_EQ(CalendarExport::notes(std::nullopt), "From your medical documents (Zelt): ");
}

// Reads the mode without following a link, so a link in place of the file would show its own mode.
// The mask drops the file type and keeps the permission and special bits. If the call fails, the
// test is marked failed and the zeroed struct gives 0.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(CalendarExport, SavesOwnerOnlyIntoAPrivateFolder) {
    TempDir dir;
    // None of these three folders exists yet, so saving has to create the whole path.
    const fs::path folder = dir / "run" / "zelt" / "calendar";
    const auto saved = CalendarExport::save(folder, "Dentist 9:05", "2024-05-01", "n", stampInstant);
    ASSERT_TRUE(saved);
    // The colon is replaced in the file's name alone: the event inside still starts at 09:05, as
    // the DTSTART check below shows.
    EXPECT_EQ(*saved, folder / "2024-05-01 Dentist 9 05.ics");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(*saved), 0600u);
    EXPECT_EQ(line(*readFile(*saved), "DTSTART"), "DTSTART:20240501T090500");

    // An existing folder open to others is closed; a day that is not real writes nothing.
    fs::permissions(folder, fs::perms::all);
    EXPECT_FALSE(CalendarExport::save(folder, "Visit", "2024-13-45", "", stampInstant));
    EXPECT_TRUE(CalendarExport::save(folder, "Visit", "2024-05-02", "", stampInstant));
    EXPECT_EQ(modeOf(folder), 0700u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    // The dentist's file and the visit on 2 May; the refused day left nothing, and no temporary
    // file stays behind.
    EXPECT_EQ(files, 2u);

    // A symbolic link in place of the folder is refused.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, dir / "link");
    // A refused folder throws, unlike a day that is not real, which returns nothing. The link's
    // target must stay empty, which shows that nothing was written through it.
    EXPECT_THROW(CalendarExport::save(dir / "link", "Visit", "2024-05-02", "", stampInstant), FileWriteError);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Reads a written file with the iCalendar reader of python3-icalendar: one line per field.
std::map<std::string, std::string> parsed(const fs::path& file) {
    // The shell gets the script in single quotes, so the script itself uses double quotes
    // throughout. Texts are printed with repr, which writes a line break as \n and so keeps each
    // field on one line of output. Errors join the same output, so that a failure can show them.
    const std::string command =
        "/usr/bin/python3 -c '\n"
        "import sys, icalendar\n"
        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], \"rb\").read())\n"
        "events = [c for c in cal.walk() if c.name == \"VEVENT\"]\n"
        "print(\"events=%d\" % len(events))\n"
        "e = events[0]\n"
        "for key in (\"SUMMARY\", \"DESCRIPTION\", \"UID\"): print(\"%s=%s\" % (key, repr(str(e.get(key)))))\n"
        "for key in (\"DTSTART\", \"DTEND\", \"DTSTAMP\"):\n"
        "    if key in e: v = e.decoded(key); print(\"%s=%s %s\" % (key, type(v).__name__, v.isoformat()))\n"
        "if \"DURATION\" in e: print(\"DURATION=%s\" % e.decoded(\"DURATION\"))\n"
        "' '" + file.string() + "' 2>&1";
    std::map<std::string, std::string> fields;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return fields;
    char buffer[4096];
    std::string output;
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    for (const std::string& piece : text::split(output, "\n")) {
        // Splits at the first "=", so a value may hold more of them.
        const auto equals = piece.find('=');
        if (equals != std::string::npos) fields[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    // The script prints "events" right after parsing, so without it the reader did not start or
    // did not accept the file.
    if (!fields.contains("events")) ADD_FAILURE() << "the iCalendar reader failed: " << output;
    return fields;
}

TEST(CalendarExport, ARealICalendarReaderReadsWhatWasWritten) {
    TempDir dir;
    struct Case {
        std::string title;
        std::string notes;
        std::string date;
        std::map<std::string, std::string> expected;
    };
    // Expected values are spelled as Python prints them, so four backslashes in this source are
    // two in the repr and one in the title. The reader gives DTSTAMP an offset of +00:00 and the
    // start none, which confirms that the start is local time.
    const std::vector<Case> cases = {
        {"Kontrola; nalačno, 7:45", "From your medical documents (Zelt): Lab\r\nline two", "2024-12-31",
         {{"events", "1"},
          {"SUMMARY", "'Kontrola; nalačno, 7:45'"},
          {"DESCRIPTION", "'From your medical documents (Zelt): Lab\\nline two'"},
          {"DTSTART", "datetime 2024-12-31T07:45:00"},
          {"DTEND", "datetime 2024-12-31T08:15:00"},
          {"DTSTAMP", "datetime 2026-11-20T08:05:09+00:00"}}},
        {"Check-up \\ back", "", "2024-12-31",
         {{"SUMMARY", "'Check-up \\\\ back'"},
          {"DESCRIPTION", "''"},
          {"DTSTART", "date 2024-12-31"},
          {"DTEND", "date 2025-01-01"}}},
        // An event ends after it starts: 23:59 at the next midnight, late times at 23:59.
        {"Night dose 23:59", "", "2024-12-31",
         {{"DTSTART", "datetime 2024-12-31T23:59:00"}, {"DTEND", "datetime 2025-01-01T00:00:00"}}},
        {"Night dose 23:45", "", "2024-02-29",
         {{"DTSTART", "datetime 2024-02-29T23:45:00"}, {"DTEND", "datetime 2024-02-29T23:59:00"}}},
        // The last day a calendar can hold: no end day past it, a duration instead.
        {"Valid until", "", "9999-12-31",
         {{"DTSTART", "date 9999-12-31"}, {"DTEND", "(missing)"}, {"DURATION", "1 day, 0:00:00"}}},
        {"Valid until 23:59", "", "9999-12-31",
         {{"DTSTART", "datetime 9999-12-31T23:59:00"}, {"DTEND", "(missing)"}, {"DURATION", "0:01:00"}}},
    };
    for (const Case& c : cases) {
        const auto saved = CalendarExport::save(dir.path(), c.title, c.date, c.notes, stampInstant);
        ASSERT_TRUE(saved);
        const auto fields = parsed(*saved);
        for (const auto& [key, value] : c.expected) {
            // An absent field compares as "(missing)", which lets a case demand that DTEND is not
            // there. Fields a case does not list are not compared.
            EXPECT_EQ(fields.count(key) ? fields.at(key) : "(missing)", value) << key << " of " << c.title;
        }
        EXPECT_TRUE(fields.count("UID") && fields.at("UID").find("@zelt.local") != std::string::npos);
    }
}

}  // namespace
}  // namespace zelt::test
