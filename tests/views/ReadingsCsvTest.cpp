/*
 * Checks how readings become CSV text and how the table's small rules work out. The helper
 * reading() builds a plain row, and each test changes just the fields it is about. The CSV tests
 * go from a single field, through number texts, to whole exports whose header depends on the rows
 * and on the daily flag. The remaining tests cover the coverage line, table height, sorting, file
 * names and the matching of table rows with chart dates.
 */
#include <gtest/gtest.h>

#include "Zeltara/Views/ReadingsCsv.hpp"
#include "tests/shared/TestDates.hpp"

using namespace zeltara;
using test::local;

namespace {

Reading reading(std::int64_t id, zelt::Date date, std::optional<double> value) {
    Reading r;
    r.id = id;
    r.date = date;
    r.value = value;
    // The text differs from the number so that the CSV tests can tell which one was written: a row
    // with a value exports the number, as in 5.25, and a row without one exports "pending".
    r.valueText = value ? "v" : "pending";
    r.unit = "mmol/L";
    r.series = "Document";
    r.source = "Lab";
    return r;
}

TEST(ReadingsCsv, FieldEscaping) {
    // A comma, a quote, a line feed or a carriage return puts the field in quotes, and inner
    // quotes are doubled. A text starting with =, +, -, @, tab or carriage return also gets an
    // apostrophe in front, so a spreadsheet reads it as text, and it is quoted even without a
    // comma. Only the first character counts: "a=b" stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"   ", "   "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"lone\rreturn", "\"lone\rreturn\""},
        {"crlf\r\n", "\"crlf\r\n\""},
        {"=SUM(A1)", "\"'=SUM(A1)\""},
        {"+1", "\"'+1\""},
        {"-cmd", "\"'-cmd\""},
        {"@x", "\"'@x\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"=a,\"b\"", "\"'=a,\"\"b\"\"\""},
        {"a=b", "a=b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(readings::field(in), out) << in;
    EXPECT_EQ(readings::field("-3.5", false), "-3.5");  // our own numbers are never formulas

    // At most four decimals are kept and trailing zeros are dropped: 1.23456 rounds to 1.2346,
    // while 7.00001 rounds to 7.0000 and is written as 7.
    EXPECT_EQ(readings::numberText(2.5), "2.5");
    EXPECT_EQ(readings::numberText(1.23456), "1.2346");
    EXPECT_EQ(readings::numberText(7.00001), "7");
    EXPECT_EQ(readings::numberText(-12), "-12");
    EXPECT_EQ(readings::numberText(120), "120");
}

TEST(ReadingsCsv, HeadersAndFieldsByRows) {
    Reading withLinks = reading(1, local(2024, 3, 5, 8), 5.25);
    // The full iso text fills the date column and the time column stays empty; the second row has
    // no iso text and gets the bare day.
    withLinks.iso = "2024-03-05T08:00:00+01:00";
    // The link names replace the source "Lab", joined by bars, and the page column holds the first
    // link's 3, not the third link's 1.
    withLinks.links = {{"Lab A", "d1", 3}, {"Lab B", "d2", std::nullopt}, {"Lab C", "d3", 1}};
    withLinks.flag = "high";
    withLinks.context = "fasting, early";
    withLinks.refRange = "3.5–5.0";
    Reading pending = reading(2, local(2024, 3, 6), std::nullopt);
    pending.source = "=HYPERLINK(\"x\")";
    EXPECT_EQ(readings::csv({withLinks, pending}, false),
              "date,time,value,unit,flag,context,reference,series,source,page\n"
              "2024-03-05T08:00:00+01:00,,5.25,mmol/L,high,\"fasting, early\",3.5–5.0,Document,Lab A | Lab B | Lab C,3\n"
              "2024-03-06,,pending,mmol/L,,,,Document,\"'=HYPERLINK(\"\"x\"\")\",\n");

    Reading systolic = reading(3, local(2024, 3, 5), 120);
    // One row with a second number is enough to switch the whole export to the systolic and
    // diastolic columns; the row without a pair leaves its diastolic field empty.
    systolic.secondary = 80;
    const Reading alone = reading(4, local(2024, 3, 6), 118);
    EXPECT_EQ(readings::csv({systolic, alone}, false),
              "date,time,systolic,diastolic,unit,context,series,source\n"
              "2024-03-05,,120,80,mmol/L,,Document,Lab\n"
              "2024-03-06,,118,,mmol/L,,Document,Lab\n");
    // The header follows the rows given: one row without a pair uses the ten columns.
    EXPECT_EQ(readings::csv({alone}, false).substr(0, 10), "date,time,");
    // Both headers begin with "date,time,", so this part of the header is what tells the two
    // layouts apart.
    EXPECT_NE(readings::csv({alone}, false).find("value,unit,flag"), std::string::npos);

    // With the flag set, the day layout is used: 9.12345 is rounded to 9.1235 and the count is
    // written without digit grouping.
    Reading day = reading(5, local(2024, 3, 5), 7000);
    day.low = 1.5;
    day.high = 9.12345;
    day.count = 12345;
    EXPECT_EQ(readings::csv({day}, true),
              "date,value,unit,lowest,highest,samples,series,source\n2024-03-05,7000,mmol/L,1.5,9.1235,12345,Document,Lab\n");
}

TEST(ReadingsTableRules, CoverageSortHeightsAndNames) {
    const Reading one = reading(1, local(2024, 3, 5, 8), 1);
    EXPECT_EQ(readings::coverage({one}, readings::Layout::readings), "1 reading on 1 day (5 Mar 2024 \u2013 5 Mar 2024)");
    // Two of the three readings fall on 5 March, so they cover 2 days.
    const std::vector<Reading> three{one, reading(2, local(2024, 3, 5, 20), 2), reading(3, local(2024, 3, 9), 3)};
    EXPECT_EQ(readings::coverage(three, readings::Layout::readings), "3 readings on 2 days (5 Mar 2024 \u2013 9 Mar 2024)");
    // The span counts both ends: 1 to 10 March is 10 days, of which 3 have a row.
    const std::vector<Reading> daily{reading(1, local(2024, 3, 1), 1), reading(2, local(2024, 3, 5), 1),
                                     reading(3, local(2024, 3, 10), 1)};
    EXPECT_EQ(readings::coverage(daily, readings::Layout::daily), "3 days with data out of 10 (1 Mar 2024 \u2013 10 Mar 2024)");
    EXPECT_EQ(readings::coverage({one}, readings::Layout::totals), "1 day with data out of 1 (5 Mar 2024 \u2013 5 Mar 2024)");
    EXPECT_EQ(readings::coverage(std::vector<Reading>{}, readings::Layout::readings), "No readings in this period");

    // The values fit 34 plus 26 for each row, held between 86 and 330: 11 rows give 34 + 286 =
    // 320, and 12 would give 346 but stop at 330.
    for (auto [n, h] : {std::pair{0, 86.0}, {1, 86.0}, {2, 86.0}, {11, 320.0}, {12, 330.0}, {500, 330.0}})
        EXPECT_EQ(readings::tableHeight(n), h) << n;

    // Missing values sort after every number in descending order; ties keep the caller's order.
    const std::vector<Reading> rows{reading(1, local(2024, 1, 1), std::nullopt), reading(2, local(2024, 1, 2), 5),
                                    reading(3, local(2024, 1, 3), 5), reading(4, local(2024, 1, 4), 9)};
    std::vector<std::int64_t> ids;
    for (const Reading& r : readings::sorted(rows, {{readings::Column::value, false}})) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{4, 2, 3, 1}));
    ids.clear();
    for (const Reading& r : readings::sorted(rows, {{readings::Column::date, false}})) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{4, 3, 2, 1}));

    // A slash would separate folders in a path, so it becomes a dash.
    EXPECT_EQ(readings::suggestedFileName("Na/K ratio", "last 3/4"), "Na-K ratio last 3-4.csv");
    EXPECT_EQ(readings::linkLabel({"Lab", "d", 3}), "Lab \u00B7 p.3");
    EXPECT_EQ(readings::linkLabel({"Lab", "d", std::nullopt}), "Lab");
}

TEST(ReadingsTableRules, SelectionFollowsTheChartsDate) {
    // An empty answer means there is nothing to change, either because the other side already
    // shows that row or date or because the id is unknown, like 9 here. 2 March lies one day from
    // both rows, which makes it the tie.
    const std::vector<Reading> rows{reading(1, local(2024, 3, 1), 1), reading(2, local(2024, 3, 3), 2)};
    // Exactly halfway: the earlier row in the caller's order.
    EXPECT_EQ(readings::rowForDate(rows, local(2024, 3, 2), std::nullopt), 1);
    EXPECT_EQ(readings::rowForDate(rows, local(2024, 3, 2), 1), std::nullopt);  // already selected
    EXPECT_EQ(readings::rowForDate(rows, local(2024, 3, 3), 2), std::nullopt);
    EXPECT_EQ(readings::dateForSelection(rows, 2, std::nullopt), local(2024, 3, 3));
    EXPECT_EQ(readings::dateForSelection(rows, 2, local(2024, 3, 3)), std::nullopt);  // not written again
    EXPECT_EQ(readings::dateForSelection(rows, 9, std::nullopt), std::nullopt);
}

}  // namespace
