/*
 * Writes small .xlsx workbooks to a temporary folder and checks the tables, or the error, that
 * Spreadsheet::tables gives for them. A test fills a test::XlsxBook with raw row XML, shared
 * strings and styles; read() turns it into a file and reads it back, and failure() does the same
 * but hands over the error text. The cases go from well-formed content, through damaged parts and
 * odd entry names, to sizes beyond the limits. The damage test writes its file itself, because it
 * has to alter the archive between writing and reading.
 */
#include "ZeltCore/tableimport/Spreadsheet.hpp"
#include "tests/support/DamagedZip.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/SpreadsheetPrinting.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/XlsxWriter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelt::Spreadsheet {
namespace {

class SpreadsheetXLSX : public ::testing::Test {
protected:
    // Every call writes the same book.xlsx, so a test can read several books one after another,
    // but the file on disk is the latest one. A ReadError passes through to the caller.
    std::vector<Table> read(const test::XlsxBook& book, const Limits& limits = {}) {
        test::writeXlsx(dir_ / "book.xlsx", book);
        return Spreadsheet::tables(dir_ / "book.xlsx", limits);
    }
    // Gives the message of the ReadError. If the read succeeds, the result is "no error", so a
    // comparison with the expected message fails and shows why. Other exceptions are not caught
    // and fail the test by themselves.
    std::string failure(const test::XlsxBook& book, const Limits& limits = {}) {
        try {
            read(book, limits);
        } catch (const ReadError& error) {
            return error.what();
        }
        return "no error";
    }
    test::TempDir dir_;
};

TEST_F(SpreadsheetXLSX, ReadsSharedStringsNumbersDatesAndSheetsInPartOrder) {
    test::XlsxBook book;
    // Cells with t="s" name these by position from 0. The spaces around the third text must
    // survive the read.
    book.sharedStrings = std::vector<std::string>{"Date", "Weight", " 72,5 kg "};
    // Cell format 1 shows built-in format 22 (date and time), 2 a custom d.m.yyyy.
    book.styles = test::xlsxStyles({{164, "d.m.yyyy"}}, {0, 22, 164});
    // Given in the order 10, 2, 1 but expected as 1, 2, 10: parts are ordered by their number,
    // where plain text order would put sheet10 before sheet2. The table names count positions, so
    // sheet10.xml becomes "Sheet 3".
    book.sheets = {
        {"xl/worksheets/sheet10.xml", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>third</t></is></c></row>)"},
        {"xl/worksheets/sheet2.xml",
         R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
         R"(<row r="2"><c r="A2" s="1"><v>45000.5</v></c><c r="B2" s="2"><v>45000</v></c><c r="C2" t="s"><v>2</v></c></row>)"
         R"(<row r="5"><c r="A5"><v>45000.5</v></c><c r="B5" s="1"/><c r="C5" t="s"><v>9</v></c></row>)"
         R"(<row r="6"/>)"
         R"(<row r="7"><c r="A7" t="b"><v>1</v></c><c r="B7" t="b"><v>0</v></c><c r="C7" t="e"><v>#DIV/0!</v></c>)"
         R"(<c r="D7" t="str"><f>A1&amp;"x"</f><v>Datex</v></c><c r="E7"><f>1+1</f><v>2</v></c></row>)"},
        {"xl/worksheets/sheet1.xml", R"(<row><c><v>1</v></c></row>)"},
    };
    const auto tables = read(book);
    ASSERT_EQ(tables.size(), 3u);
    // Neither the row nor the cell has an r attribute here, so the cell takes the first place.
    EXPECT_EQ(tables[0], (Table{"Sheet 1", {{N(1)}}}));
    EXPECT_EQ(tables[2], (Table{"Sheet 3", {{T("third")}}}));
    const Table& log = tables[1];
    EXPECT_EQ(log.name, "Sheet 2");
    // Five row elements give five rows. The gap between r="2" and r="5" is not filled, while the
    // empty row 6 is kept.
    ASSERT_EQ(log.rows.size(), 5u);
    // B1 is missing from the XML; an empty cell stands in so that "Weight" stays in the third
    // column.
    EXPECT_EQ(log.rows[0], (std::vector<Cell>{T("Date"), E, T("Weight")}));
    ASSERT_EQ(log.rows[1].size(), 3u);
    // Day 45000 is 2023-03-15 and the fraction .5 is noon. A whole number under a date format
    // becomes midnight.
    EXPECT_EQ(log.rows[1][0].string(), "2023-03-15T12:00:00");
    EXPECT_EQ(log.rows[1][1].string(), "2023-03-15T00:00:00");
    EXPECT_EQ(log.rows[1][2], T(" 72,5 kg "));
    // The same 45000.5 without a style stays a number. B5 has a style but no value and is empty;
    // C5 names shared string 9 of a list of three and becomes an empty text, not an error.
    EXPECT_EQ(log.rows[2], (std::vector<Cell>{N(45000.5), E, T("")}));
    EXPECT_TRUE(log.rows[3].empty());
    // Booleans become the numbers 1 and 0, an error value stays as its text, and a formula cell
    // gives its stored result rather than the formula.
    EXPECT_EQ(log.rows[4], (std::vector<Cell>{N(1), N(0), T("#DIV/0!"), T("Datex"), N(2)}));
}

TEST_F(SpreadsheetXLSX, DateFormatsAreRecognisedByTheirCodes) {
    // The codes expected to be no date each hold letters that a plain search for d, h, m or s
    // would find: mm:ss and [h]:mm are lengths of time, the h in quotes is literal text, and [Red]
    // is a colour.
    struct Case {
        std::string code;
        bool date;
    };
    for (const Case& c : std::vector<Case>{{"yyyy-mm-dd", true},
                                           {"d.m.yyyy", true},
                                           {"h:mm", true},
                                           {"mmm yy", true},
                                           {"mm:ss", false},
                                           {"[h]:mm", false},
                                           {"0.0\"h\"", false},
                                           {"[Red]0.00", false}}) {
        test::XlsxBook book;
        // The code under test gets id 170 and sits at position 1 of the cell formats, which is
        // what s="1" in the cell below selects.
        book.styles = test::xlsxStyles({{170, c.code}}, {0, 170});
        book.sheets = {{"xl/worksheets/sheet1.xml", R"(<row><c r="A1" s="1"><v>45000</v></c></row>)"}};
        const auto tables = read(book);
        EXPECT_EQ(tables.at(0).rows.at(0).at(0).kind() == Cell::Kind::date, c.date) << c.code;
    }
    // Without a style sheet no number is a date.
    test::XlsxBook plain;
    plain.sheets = {{"xl/worksheets/sheet1.xml", R"(<row><c r="A1" s="1"><v>45000</v></c></row>)"}};
    EXPECT_EQ(read(plain).at(0).rows.at(0).at(0), N(45000));
}

// A part that cannot be read to its end, in the archive or as XML, is an error naming the file:
// the rows before the damage are never given as the sheet. The zip's or the XML reader's own
// words go to the log alone.
TEST_F(SpreadsheetXLSX, ADamagedPartIsAnErrorNamingTheFileNeverTheRowsBeforeIt) {
    // Rows of two plain numbers: i = 1 gives 45001 and 67.1. No cell names a shared string or a
    // style, so the cases that damage those parts show that the read fails even when the cells do
    // not need them.
    std::string rows;
    for (int i = 1; i <= 400; ++i) {
        rows += "<row><c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(45000 + i) + "</v></c><c r=\"B" +
                std::to_string(i) + "\"><v>" + std::to_string(60 + (i * 7) % 31) + "." + std::to_string(i % 10) +
                "</v></c></row>";
    }
    // The undamaged book is read first. Its 400 rows show that the errors below come from the
    // damage and not from the content.
    test::XlsxBook sound;
    sound.sharedStrings = std::vector<std::string>{"Date", "Weight"};
    sound.styles = test::xlsxStyles({}, {0, 14});
    sound.sheets = {{"xl/worksheets/sheet1.xml", rows}, {"xl/worksheets/sheet2.xml", rows}};
    ASSERT_EQ(read(sound).at(0).rows.size(), 400u);

    const auto cut = [](const std::string& xml) { return xml.substr(0, xml.size() / 2); };
    // Puts the given XML in as a whole part. The book's own part of that name is taken out first,
    // so that the archive does not hold two entries under one name.
    const auto withPart = [&](std::string name, std::string xml) {
        test::XlsxBook book = sound;
        std::erase_if(book.sheets, [&](const auto& sheet) { return sheet.first == name; });
        if (name == "xl/sharedStrings.xml") book.sharedStrings.reset();
        if (name == "xl/styles.xml") book.styles.reset();
        // The name is moved from here, so the comparisons above have to come before this step.
        book.extra = {{std::move(name), std::move(xml)}};
        return book;
    };
    const struct {
        const char* what;
        test::XlsxBook book;
        // Left empty where the part's XML is already broken; otherwise it alters the finished
        // file.
        std::function<void(const std::filesystem::path&)> damage;
        std::string part;
    } cases[] = {
        {"a worksheet cut short", withPart("xl/worksheets/sheet1.xml", cut(test::xlsxWorksheet(rows))), {},
         "xl/worksheets/sheet1.xml"},
        {"the shared strings cut short",
         withPart("xl/sharedStrings.xml", R"(<sst><si><t>Date</t></si><si><t>Wei)"), {}, "xl/sharedStrings.xml"},
        {"the styles cut short", withPart("xl/styles.xml", cut(*sound.styles)), {}, "xl/styles.xml"},
        {"an empty worksheet part", withPart("xl/worksheets/sheet2.xml", ""), {}, "xl/worksheets/sheet2.xml"},
        {"a worksheet's bytes damaged in the archive", sound,
         [](const std::filesystem::path& file) { test::damageZipEntry(file, "xl/worksheets/sheet1.xml"); },
         "xl/worksheets/sheet1.xml"},
        {"a worksheet whose checksum does not match", sound,
         [](const std::filesystem::path& file) { test::breakZipEntryChecksum(file, "xl/worksheets/sheet2.xml"); },
         "xl/worksheets/sheet2.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeXlsx(dir_ / "book.xlsx", c.book);
        // Calling an empty std::function would throw, hence the check.
        if (c.damage) c.damage(dir_ / "book.xlsx");
        // Starts after the file is written and damaged, so that the lines counted below come from
        // the read.
        test::LogCapture log;
        try {
            const auto tables = Spreadsheet::tables(dir_ / "book.xlsx");
            ADD_FAILURE() << "read " << tables.size() << " tables, the first of " << tables.at(0).rows.size() << " rows";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), ReadError::Kind::damaged);
            // The message names the workbook but not the part; the part's name is looked for in
            // the log line below.
            EXPECT_STREQ(error.what(), "The spreadsheet \u201Cbook.xlsx\u201D could not be read: a part of it is damaged.");
        }
        EXPECT_TRUE(log.shownLines().empty()) << log.text();
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_TRUE(log.lines()[0].starts_with("Spreadsheet book.xlsx: ")) << log.text();
        EXPECT_NE(log.lines()[0].find(c.part), std::string::npos) << log.text();
    }

    // Elements of another namespace are no damage: the sheet has no rows this reader knows.
    test::XlsxBook foreign;
    foreign.sheets = {{"xl/worksheets/sheet1.xml", R"(<x:row><x:c r="A1"><x:v>1</x:v></x:c></x:row>)"}};
    EXPECT_TRUE(read(foreign).at(0).rows.empty());

    // A part that declares a document type is refused before any entity can expand.
    test::XlsxBook entities;
    // The entity &b; would grow to just 32 characters, 4 times 8, so it is the declaration that is
    // refused and not a size.
    entities.extra = {{"xl/worksheets/sheet1.xml",
                       R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)"
                       R"(<worksheet><sheetData><row><c t="str"><v>&b;</v></c></row></sheetData></worksheet>)"}};
    EXPECT_EQ(failure(entities), "The spreadsheet could not be read (a part of it declares a document type).");

    test::XlsxBook none;
    // A part in the worksheets folder whose name is not that of a sheet does not count as a
    // worksheet.
    none.sheets = {{"xl/worksheets/chart1.xml", "<row/>"}};
    EXPECT_EQ(failure(none), "The spreadsheet could not be read (no worksheets found).");
}

TEST_F(SpreadsheetXLSX, EntryNamesAreMatchedExactly) {
    test::XlsxBook book;
    // Taken as a wildcard, sheet[1]*.xml would match sheet1.xml and not itself, and the second
    // table would hold "plain" again.
    book.sheets = {{"xl/worksheets/sheet[1]*.xml", R"(<row><c t="str"><v>pattern</v></c></row>)"},
                   {"xl/worksheets/sheet1.xml", R"(<row><c t="str"><v>plain</v></c></row>)"}};
    const auto tables = read(book);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].rows, (Rows{{T("plain")}}));
    EXPECT_EQ(tables[1].rows, (Rows{{T("pattern")}}));
}

TEST_F(SpreadsheetXLSX, HostileSizesAreRefused) {
    test::XlsxBook farColumn;
    // XFD is column 16384. A single cell is enough to be refused, because its reference alone
    // would make the row that wide.
    farColumn.sheets = {{"xl/worksheets/sheet1.xml", R"(<row><c r="XFD1048576"><v>1</v></c></row>)"}};
    EXPECT_EQ(failure(farColumn), "The spreadsheet could not be read (a row has more than 1000 columns).");
    test::XlsxBook longName;
    // Two hundred letters name a column number far beyond 64 bits. It must end in the same refusal
    // and not wrap round to a small column.
    longName.sheets = {{"xl/worksheets/sheet1.xml", "<row><c r=\"" + std::string(200, 'Z') + "1\"><v>1</v></c></row>"}};
    EXPECT_EQ(failure(longName), "The spreadsheet could not be read (a row has more than 1000 columns).");

    Limits limits;
    limits.rows = 50;
    std::string rows;
    // Rows without cells count towards the limit too: 51 against 50.
    for (int i = 0; i < 51; ++i) rows += "<row/>";
    test::XlsxBook many;
    many.sheets = {{"xl/worksheets/sheet1.xml", rows}};
    EXPECT_EQ(failure(many, limits), "The spreadsheet could not be read (a table has more than 50 rows).");

    // A part that inflates past the limit is refused while it is being extracted.
    limits = Limits{};
    limits.partBytes = 1 << 20;
    test::XlsxBook bomb;
    // The part is 2 MB of spaces against a limit of 1 MB.
    bomb.sheets = {{"xl/worksheets/sheet1.xml", "<row>" + std::string(2 << 20, ' ') + "</row>"}};
    EXPECT_EQ(failure(bomb, limits), "The spreadsheet could not be read (its data is larger than 1 MB).");
    limits = Limits{};
    limits.documentBytes = 1 << 20;
    // The copy for sheet2 has to be made before the next line shortens sheet1. Then sheet1, at 900
    // KB, fits within the document limit, and the 2 MB of sheet2 take the sum past it.
    bomb.sheets.push_back({"xl/worksheets/sheet2.xml", bomb.sheets[0].second});
    bomb.sheets[0].second = "<row>" + std::string(900 << 10, ' ') + "</row>";
    EXPECT_EQ(failure(bomb, limits), "The spreadsheet could not be read (its data is larger than 1 MB).");

    // One long shared string named by many cells: every cell holds a copy of its text.
    test::XlsxBook copies;
    // The file stores this 1 MB text once, but 200 cells naming it would take 200 MB, which is
    // over the default limit of 128 MB.
    copies.sharedStrings = std::vector<std::string>{std::string(1 << 20, 'y')};
    std::string named;
    for (int i = 0; i < 200; ++i) named += R"(<row><c t="s"><v>0</v></c></row>)";
    copies.sheets = {{"xl/worksheets/sheet1.xml", named}};
    EXPECT_EQ(failure(copies), "The spreadsheet could not be read (the file holds more than 128 MB of text).");
}

}  // namespace
}  // namespace zelt::Spreadsheet
