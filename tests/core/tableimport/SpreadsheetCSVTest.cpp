/*
 * Checks how delimited text becomes rows of cells, from the choice of a reader down to the text of
 * a single cell. Whole files go through Spreadsheet::tables, which chooses by extension, while
 * splitting rules are tried on csvRows directly with text in memory. Failures come as two types:
 * ReadError for unsupported kinds, unreadable workbooks and exceeded limits, FileError for text
 * that can't be loaded. The limits are passed in, so small inputs are enough to reach them.
 */
#include "ZeltCore/tableimport/Spreadsheet.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/SpreadsheetPrinting.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt::Spreadsheet {
namespace {

TEST(SpreadsheetDispatch, ChoosesTheReaderByExtensionInAnyCase) {
    test::TempDir dir;
    test::writeBytes(dir / "readings.Csv", "Date;Weight\n2024-03-05;72\n");
    const auto tables = Spreadsheet::tables(dir / "readings.Csv");
    ASSERT_EQ(tables.size(), 1u);
    // The table is named after the file without its extension.
    EXPECT_EQ(tables[0], (Table{"readings", {{T("Date"), T("Weight")}, {T("2024-03-05"), T("72")}}}));

    // A file that is no archive reads as a workbook without worksheets.
    test::writeBytes(dir / "book.XLSX", "not a zip");
    try {
        Spreadsheet::tables(dir / "book.XLSX");
        FAIL();
    } catch (const ReadError& error) {
        EXPECT_EQ(error.kind(), ReadError::Kind::unreadable);
        EXPECT_STREQ(error.what(), "The spreadsheet could not be read (no worksheets found).");
    }

    struct Case {
        std::string name;
        std::string message;
    };
    // The message repeats the extension as it was typed, so .ODS keeps its capitals and a name
    // without extension leaves the place after the dot empty.
    for (const Case& c : std::vector<Case>{
             {"table.ods", "Tables in .ods files can't be read. Export the table as .xlsx or CSV."},
             {"table.ODS", "Tables in .ODS files can't be read. Export the table as .xlsx or CSV."},
             {"readings", "Tables in . files can't be read. Export the table as .xlsx or CSV."},
         }) {
        // The file has to exist, so that the refusal can only come from its extension.
        test::writeBytes(dir / c.name, "x");
        try {
            Spreadsheet::tables(dir / c.name);
            ADD_FAILURE() << c.name;
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), ReadError::Kind::unsupported);
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(SpreadsheetDispatch, DelimitedTextThatCannotBeReadFails) {
    test::TempDir dir;
    EXPECT_THROW(Spreadsheet::tables(dir / "missing.csv"), FileError);
    // In UTF-8 the byte E1 must be followed by two continuation bytes, and "h" is none, so the
    // text can't be decoded.
    test::writeBytes(dir / "latin1.csv", "Date;V\xE1ha\n");
    EXPECT_THROW(Spreadsheet::tables(dir / "latin1.csv"), FileError);
}

TEST(SpreadsheetCSV, SplitsOneLine) {
    struct Case {
        std::string line;
        std::vector<Cell> cells;
    };
    // The separator is the most frequent candidate: "a,b;c,d" has two commas against one semicolon
    // and splits at the commas. On a tie, as in "Date;Weight,kg", the semicolon wins. A quoted
    // empty cell is an empty text, whereas nothing between separators is an empty cell.
    const std::vector<Case> cases{
        {"Date;Weight,kg", {T("Date"), T("Weight,kg")}},
        {"a,b;c,d", {T("a"), T("b;c"), T("d")}},
        {"a b c", {T("a b c")}},
        {"a;\"b\"\"c\";d", {T("a"), T("b\"c"), T("d")}},
        {"x\"y;z\"w", {T("xy;zw")}},
        {"\"\";x", {T(""), T("x")}},
        {";x", {E, T("x")}},
        {"a;", {T("a"), E}},
        {"  a  ;  b", {T("  a  "), T("  b")}},
        {"a\tb\tc;d,e", {T("a"), T("b"), T("c;d,e")}},
        {"\xEF\xBB\xBF" "Date;x", {T("Date"), T("x")}},
        {"a\vb\fc;d", {T("a\vb\fc"), T("d")}},
        // A quote carrying a combining accent is one character, and no quote.
        {"a;\"\u0301b;c", {T("a"), T("\"\u0301b"), T("c")}},
    };
    for (const Case& c : cases) {
        const Rows rows = csvRows(c.line);
        ASSERT_EQ(rows.size(), 1u) << c.line;
        EXPECT_EQ(rows[0], c.cells) << c.line;
    }
}

TEST(SpreadsheetCSV, RowsAndLineBreaks) {
    EXPECT_EQ(csvRows("a;\"line\nbreak\";c\nd"), (Rows{{T("a"), T("line\nbreak"), T("c")}, {T("d")}}));
    // Lines that are empty or hold just blanks give no row when a line break ends them.
    EXPECT_EQ(csvRows("a;b\n\n  \nc"), (Rows{{T("a"), T("b")}, {T("c")}}));
    EXPECT_EQ(csvRows("a\n  "), (Rows{{T("a")}, {T("  ")}}));
    // The three kinds of line break may be mixed. A pair of \r and \n counts once, and a break at
    // the end adds no row.
    EXPECT_EQ(csvRows("a\nb\r\nc\rd\n"), (Rows{{T("a")}, {T("b")}, {T("c")}, {T("d")}}));
    // The separator comes from the first non-empty line.
    EXPECT_EQ(csvRows("\n\na,b\nc;d"), (Rows{{T("a"), T("b")}, {T("c;d")}}));
    // An unterminated quote takes the rest of the text.
    EXPECT_EQ(csvRows("a;\"b\nc;d"), (Rows{{T("a"), T("b\nc;d")}}));
    EXPECT_TRUE(csvRows("").empty());
}

TEST(SpreadsheetCSV, RefusesMoreRowsColumnsOrCellsThanTheLimits) {
    Limits limits;
    limits.rows = 3;
    limits.columns = 4;
    limits.cells = 100;
    // Exactly as many rows as the limit are still accepted.
    EXPECT_EQ(csvRows("1\n2\n3", limits).size(), 3u);
    struct Case {
        std::string text;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"1\n2\n3\n4", "The spreadsheet could not be read (a table has more than 3 rows)."},
             {"a;b;c;d;e", "The spreadsheet could not be read (a row has more than 4 columns)."},
         }) {
        try {
            csvRows(c.text, limits);
            ADD_FAILURE() << c.text;
        } catch (const ReadError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // Back to the defaults, so that the row and column limits set above do not refuse the text
    // first.
    limits = Limits{};
    limits.cells = 10;
    EXPECT_THROW(csvRows("a;b;c\nd;e;f\ng;h;i", limits), ReadError);

    test::TempDir dir;
    // One row with one cell: nothing but the size in bytes can be too large here.
    test::writeBytes(dir / "big.csv", std::string(2048, 'x'));
    limits = Limits{};
    limits.fileBytes = 1024;
    try {
        Spreadsheet::tables(dir / "big.csv", limits);
        FAIL();
    } catch (const ReadError& error) {
        EXPECT_STREQ(error.what(), "The spreadsheet could not be read (its data is larger than 1024 bytes).");
    }
}

TEST(SpreadsheetCell, TextAndEmptiness) {
    EXPECT_EQ(Cell::number(3).string(), "3");
    EXPECT_EQ(Cell::number(-7).string(), "-7");
    EXPECT_EQ(Cell::number(2.5).string(), "2.5");
    EXPECT_NE(Cell::number(1e12).string(), "1000000000000");
    EXPECT_EQ(Cell::date(1709623800).string(), "2024-03-05T07:30:00");
    // Times before 1970 are negative, and the fraction must be rounded down. Cutting it off
    // towards zero would give 00:00:01.
    EXPECT_EQ(Cell::date(-2209161600.0 + 0.75).string(), "1899-12-30T00:00:00");
    // Far outside any calendar date, which gives an empty text instead of an error.
    EXPECT_EQ(Cell::date(1e300).string(), "");
    EXPECT_EQ(E.string(), "");

    EXPECT_TRUE(E.isEmpty());
    EXPECT_TRUE(T(" \t\u00A0").isEmpty());
    // A line break is not among the blanks that make a cell empty, unlike space, tab and no-break
    // space.
    EXPECT_FALSE(T("\n").isEmpty());
    EXPECT_FALSE(Cell::number(0).isEmpty());
    EXPECT_NE(T("1"), Cell::number(1));
}

}  // namespace
}  // namespace zelt::Spreadsheet
