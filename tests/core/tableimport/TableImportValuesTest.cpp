/*
 * Feeds spreadsheet header texts and cells to the import's readers and compares the results, one
 * table of cases per test. A header becomes a pair of texts, a kind and its unit. A cell is read
 * either as a day with an optional time or as a number with the unit text that follows it. The
 * text readers for days and times are also tested on their own, so a failing cell case can be
 * traced to the step below it. The loops use EXPECT_EQ and print the input, so one bad row does
 * not hide the rows after it.
 */
#include "ZeltCore/tableimport/TableImportValues.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace zelt::TableImport {
namespace {

using Spreadsheet::Cell;

// A unit written in the header replaces the default of its kind: "Hmotnosť" alone gives kg, but
// "Weight (lbs)" gives lb. "Hb" stays the unsettled "hb?" with no unit even when "(g/l)" follows,
// while the full word "Hemoglobin" takes the unit. A header with no match, blank ones included,
// gives two empty texts.
TEST(TableImportValues, RolesFromHeaders) {
    struct Case {
        std::string header;
        Role expected;
    };
    const std::vector<Case> cases{
        {"  Weight (lbs)  ", {"Weight", "lb"}},
        {"Hmotnos\u0165", {"Weight", "kg"}},
        {"Gluk\u00F3za mg/dl", {"Glucose", "mg/dL"}},
        {"Gluko\u0301za", {"Glucose", "mmol/L"}},  // a decomposed accent matches the composed word
        {"Glyk\u00E9mia", {"Glucose", "mmol/L"}},
        {"Temp (F)", {"Temperature", "\u00B0F"}},
        {"Teplota \u00B0F", {"Temperature", "\u00B0F"}},
        {"Teplota", {"Temperature", "\u00B0C"}},
        {"Tep", {"Heart rate", "bpm"}},
        {"Pulz", {"Heart rate", "bpm"}},
        {"BP", {"blood pressure", "mmHg"}},
        {"Tlak", {"blood pressure", "mmHg"}},
        {"systolick\u00FD tlak", {"Blood pressure systolic", "mmHg"}},
        {"SBP", {"Blood pressure systolic", "mmHg"}},
        {"DBP", {"Blood pressure diastolic", "mmHg"}},
        {"Sys", {"Blood pressure systolic", "mmHg"}},
        {"sys.", {"Blood pressure systolic", "mmHg"}},
        {"Physical", {"", ""}},
        {"Hb", {"hb?", ""}},
        {"Hb (g/l)", {"hb?", ""}},
        {"HbA1c", {"", ""}},
        {"Hemoglobin g/l", {"Hemoglobin", "g/L"}},
        {"Hemoglobin", {"Hemoglobin", "g/dL"}},
        {"Satur\u00E1cia", {"SpO2", "%"}},
        {"Pozn\u00E1mka", {"note", ""}},
        {"Date and time", {"date", ""}},
        {"D\u00E1tum a \u010Das", {"date", ""}},
        {"Time of day", {"date", ""}},
        {"hour", {"time", ""}},
        {"Hours slept", {"", ""}},
        {"Den", {"date", ""}},
        {"", {"", ""}},
        {"   ", {"", ""}},
        {"\n", {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(role(c.header), c.expected) << c.header;
}

// The separator decides the order. Dots mean day first, so "5.3.2024" is 5 March. Slashes mean
// month first, so "3/5/2024" is also 5 March, unless the first number cannot be a month, as in
// "25/3/2024". With 13 in both places neither order works and there is no day. Text after a full
// date is ignored, but a two-digit year is refused.
TEST(TableImportValues, DaysFromText) {
    struct Case {
        std::string text;
        std::optional<std::string> day;
    };
    const std::vector<Case> cases{
        {"2024-03-05", "2024-03-05"},
        {"2024-03-05T07:30:00", "2024-03-05"},
        {"2024-03", std::nullopt},
        {"5.3.2024", "2024-03-05"},
        {"05.03.2024", "2024-03-05"},
        {"5. 3. 2024", "2024-03-05"},
        {"3/5/2024", "2024-03-05"},
        {"25/3/2024", "2024-03-25"},
        {"13/13/2024", std::nullopt},
        {"5.3.1899", std::nullopt},
        {"5.3.24", std::nullopt},
        {"2024/03/05", std::nullopt},
        {"05-03-2024", std::nullopt},
        {"5.3.2024 ráno", "2024-03-05"},
        // Days that do not exist are no days, whichever way they are written.
        {"31.2.2024", std::nullopt},
        {"29.2.2024", "2024-02-29"},
        {"29.2.2023", std::nullopt},
        {"29.2.1900", std::nullopt},
        {"29.2.2000", "2000-02-29"},
        {"31/4/2024", std::nullopt},
        {"2024-02-31", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"0.3.2024", std::nullopt},
        // Only ASCII digits count: a digit of another script is neither read nor skipped over.
        {"1\u0665.3.2024", std::nullopt},
        {"\u0665.3.2024", std::nullopt},
        {"1/\u0665/2024", std::nullopt},
        {"2024-0\u0663-05", std::nullopt},
        {"5.3.2024\u0665", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(textDay(c.text), c.day) << c.text;
}

// Date cells hold seconds since 1970. 1709596800 is midnight on 5 March 2024 and gives a day
// without a time; 27000 seconds more is 7.5 hours, hence "07:30". A plain number such as 45000 is
// not taken for a day.
TEST(TableImportValues, DaysAndTimesFromCells) {
    struct Case {
        Cell cell;
        std::optional<DayAndTime> expected;
    };
    // A time joined to its day by "T" is dropped while the day is kept, whereas a time after a
    // space is read.
    const std::vector<Case> cases{
        {Cell::text("5.3.2024 8:05"), DayAndTime{"2024-03-05", "08:05"}},
        {Cell::text(" 2024-03-05 17:45 "), DayAndTime{"2024-03-05", "17:45"}},
        {Cell::text("2024-03-05T07:30"), DayAndTime{"2024-03-05", std::nullopt}},
        {Cell::text("  "), std::nullopt},
        {Cell::text("Monday"), std::nullopt},
        {Cell::date(1709596800), DayAndTime{"2024-03-05", std::nullopt}},
        {Cell::date(1709623800), DayAndTime{"2024-03-05", "07:30"}},
        {Cell::date(1e300), std::nullopt},
        {Cell::number(45000), std::nullopt},
        {Cell::empty(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(day(c.cell), c.expected) << c.cell.string();
}

// With atWordStart a time must not follow a letter directly, so "at8:05" is read without the flag
// and refused with it. A two-digit hour is taken whole: "18:05" must not come back as "08:05" from
// its second digit.
TEST(TableImportValues, TimesAreWrittenInASCIIDigits) {
    struct Case {
        std::string text;
        bool atWordStart;
        std::optional<std::string> time;
    };
    const std::vector<Case> cases{
        {"8:05", false, "08:05"},
        {"18:05", false, "18:05"},
        {"at8:05", false, "08:05"},
        {"at8:05", true, std::nullopt},
        {"5.3.2024 7:30", true, "07:30"},
        // Arabic-Indic five, then digits of that script touching ASCII ones.
        {"\u0665:59", false, std::nullopt},
        {"\u0665:59", true, std::nullopt},
        {"\u06655:59", false, std::nullopt},
        {"7:3\u0660", false, std::nullopt},
        {"7:30\u0660", false, std::nullopt},
        {"\u0967\u0968:30", false, std::nullopt},  // Devanagari twelve
    };
    for (const Case& c : cases) EXPECT_EQ(timeIn(c.text, c.atWordStart), c.time) << c.text;
    // An unreadable time does not cost the day. The parentheses around the expected value are
    // needed because the preprocessor would otherwise split the macro's arguments at the comma
    // inside the braces.
    EXPECT_EQ(day(Cell::text("5.3.2024 \u0665:59")), (DayAndTime{"2024-03-05", std::nullopt}));
}

// The number must come first, after an optional minus, and begin with a digit, so ".5" and "<5"
// give nothing. Comma and point both mark decimals: "1,234" is 1.234. Whatever follows becomes the
// unit unchecked, which is why "120/80" gives 120 with "/80".
TEST(TableImportValues, ValuesAndUnitsFromCells) {
    struct Case {
        Cell cell;
        std::optional<ValueAndUnit> expected;
    };
    // The long text is a 1 with 400 zeros, beyond the largest double of about 1.8e308, so it must
    // be refused rather than become infinity.
    const std::vector<Case> cases{
        {Cell::text("72,5 kg"), ValueAndUnit{72.5, "kg"}},
        {Cell::text("72.5kg"), ValueAndUnit{72.5, "kg"}},
        {Cell::text("-3"), ValueAndUnit{-3, ""}},
        {Cell::text("120/80"), ValueAndUnit{120, "/80"}},
        {Cell::text("1,234"), ValueAndUnit{1.234, ""}},
        {Cell::text(".5"), std::nullopt},
        {Cell::text("n/a"), std::nullopt},
        {Cell::text("<5"), std::nullopt},
        // Grouped thousands are not read as a small number with a strange unit.
        {Cell::text("1,234.5"), std::nullopt},
        {Cell::text("1.234,5"), std::nullopt},
        {Cell::text("1 234,5"), std::nullopt},
        // Only finite values.
        {Cell::text("inf"), std::nullopt},
        {Cell::text("nan"), std::nullopt},
        {Cell::text("1" + std::string(400, '0')), std::nullopt},
        // Digits of another script are not read, nor taken for a unit after ASCII ones.
        {Cell::text("\u0667\u0662"), std::nullopt},
        {Cell::text("72\u0665 kg"), std::nullopt},
        {Cell::text("72.\u0665"), std::nullopt},
        {Cell::text("72,\u0665"), std::nullopt},
        {Cell::number(98.6), ValueAndUnit{98.6, ""}},
        {Cell::number(INFINITY), std::nullopt},
        {Cell::number(NAN), std::nullopt},
        {Cell::date(1709623800), std::nullopt},
        {Cell::empty(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(number(c.cell), c.expected) << c.cell.string();
}

}  // namespace
}  // namespace zelt::TableImport
