/*
 * Checks what inspect() understands of a health log kept as a table: which row is the header, what
 * role and unit a column gets, which readings come out, and what is listed as not understood. The
 * fixture writes a CSV file or a workbook into a temporary folder and returns the resulting Log,
 * whose fields and summary text the tests compare. CSV serves the cases about a single table;
 * workbooks serve the choice between several. Row numbers in readings and skipped entries count
 * from 1 and include the title and header rows.
 */
#include "ZeltCore/tableimport/Spreadsheet.hpp"
#include "ZeltCore/tableimport/TableImport.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/NumbersWriter.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/XlsxWriter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt::TableImport {
namespace {

using Lines = std::vector<std::vector<std::string>>;

// Worksheet rows of inline-string cells; an empty text leaves the cell out.
std::string sheetRows(const Lines& lines) {
    std::string xml;
    for (const auto& line : lines) {
        xml += "<row>";
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The letter gives the column, so a left-out cell leaves a gap instead of shifting the
            // later ones: index 2 is "C1". The row part is 1 in every row. Lines must stay within
            // 26 columns, as the letter runs out after Z.
            const std::string ref = std::string(1, static_cast<char>('A' + i)) + "1";
            // The text goes into the XML unescaped, so it must not hold characters such as & or <.
            if (!line[i].empty()) xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + line[i] + "</t></is></c>";
        }
        xml += "</row>";
    }
    return xml;
}

class TableImportInspect : public ::testing::Test {
protected:
    // With no second argument, the log is known by the bare file name, and its table by that name
    // without the extension.
    Log csv(const std::string& name, const std::string& text) {
        test::writeBytes(dir_ / name, text);
        return inspect(dir_ / name);
    }
    // Sheet parts are numbered from 1 in the order given. The second argument of inspect() is the
    // name the log reports as its file, in place of the path on disk.
    Log workbook(const std::vector<Lines>& sheets) {
        test::XlsxBook book;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            book.sheets.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheetRows(sheets[i]));
        }
        test::writeXlsx(dir_ / "log.xlsx", book);
        return inspect(dir_ / "log.xlsx", "Health/log.xlsx");
    }
    test::TempDir dir_;
};

TEST_F(TableImportInspect, SummarisesTheExampleLog) {
    const Log log = csv("Sheet 1.csv",
                        "Date;Time;BP;Pulse\n"
                        "2024-03-01;;120/80;70\n"
                        "2024-03-02;;125/85;72\n"
                        "2024-03-03;;120/;75\n");
    EXPECT_EQ(log.file, "Sheet 1.csv");
    EXPECT_TRUE(log.isMeasurementLog());
    // The incomplete "120/" gives no systolic value either and is quoted whole, yet the pulse in
    // the same row is kept. The readings are listed by name here, diastolic before systolic, while
    // log.readings below has systolic first.
    EXPECT_EQ(log.summary(),
              "Table \u201CSheet 1\u201D with the columns Date, Time, BP, Pulse; 3 dated rows (2024-03-01 \u2013 "
              "2024-03-03). Readings: 2 \u00D7 Blood pressure diastolic, 2 \u00D7 Blood pressure systolic, 3 \u00D7 "
              "Heart rate. Not understood: row 4: \u201C120/\u201D.");
    // Two full pressures give two readings each, and the three pulses make seven.
    ASSERT_EQ(log.readings.size(), 7u);
    EXPECT_EQ(log.readings[0], (Reading{"2024-03-01", std::nullopt, "Blood pressure systolic", 120, "mmHg", 2}));
    EXPECT_EQ(log.readings[1], (Reading{"2024-03-01", std::nullopt, "Blood pressure diastolic", 80, "mmHg", 2}));
    EXPECT_EQ(log.readings[2], (Reading{"2024-03-01", std::nullopt, "Heart rate", 70, "bpm", 2}));
}

TEST_F(TableImportInspect, ReadsRowsUnderTheHeader) {
    // Two title rows come before the header, so the first data row is row 4. Rows 5 and 6 have a
    // weight but no usable date: they give no reading and are not listed as skipped either.
    const Log log = csv("weight.csv",
                        "My weight;;\n"
                        "kept by hand;;\n"
                        "Date;Time;Weight (kg);Note;Datum;Weight\n"
                        "5.3.2024;7:30;72,4;  after run ;1.1.2000;99\n"
                        ";;70\n"
                        "Monday;;70\n"
                        "6.3.2024 18:15;;160 lb;;;\n"
                        "7.3.2024;;n/a\n");
    ASSERT_EQ(log.columns.size(), 6u);
    EXPECT_EQ(log.columns[2], (Column{2, "Weight (kg)", "Weight", "kg"}));
    EXPECT_EQ(log.columns[4].role, "");  // a second date column is never read
    // The second Weight column has no role, so its 99 does not become a reading.
    EXPECT_EQ(log.columns[5].role, "");
    // Rows 4, 7 and 8. Row 8 counts although its weight cannot be read.
    EXPECT_EQ(log.datedRows, 3);
    EXPECT_EQ(log.firstDate, "2024-03-05");
    EXPECT_EQ(log.lastDate, "2024-03-07");
    ASSERT_EQ(log.readings.size(), 2u);
    // The time comes from its own column, the decimal comma is understood, and the spaces around
    // the note are gone.
    EXPECT_EQ(log.readings[0],
              (Reading{"2024-03-05", "2024-03-05T07:30:00", "Weight", 72.4, "kg", 4, std::string("after run")}));
    // The time is taken from the date cell here. The unit in the cell wins over the kg of the
    // header: 160 lb is 72.57 kg, rounded to two places.
    EXPECT_EQ(log.readings[1], (Reading{"2024-03-06", "2024-03-06T18:15:00", "Weight", 72.57, "kg", 7}));
    EXPECT_EQ(log.skipped, (std::vector<std::string>{"row 8, Weight (kg): \u201Cn/a\u201D"}));
}

TEST_F(TableImportInspect, ATimeInAnotherScriptsDigitsIsNoTime) {
    const Log log = csv("t.csv",
                        "Date;Time;Weight\n"
                        "5.3.2024;\u0665:59;72\n"
                        "6.3.2024 \u0665:59;;73\n");
    ASSERT_EQ(log.readings.size(), 2u);
    EXPECT_EQ(log.readings[0].at, std::nullopt);
    EXPECT_EQ(log.readings[1].at, std::nullopt);
}

TEST_F(TableImportInspect, BloodPressurePairsAndTheHbColumn) {
    const Log pressure = csv("bp.csv",
                             "Date;BP;Hb\n"
                             "1.3.2024;120/80/70;60\n"
                             "2.3.2024;120\\80;\n"
                             "3.3.2024;120 / 80;\n"
                             "4.3.2024;nan/80;\n"
                             "5.3.2024;120,5/80;\n");
    // Beside a blood pressure column, Hb is taken as the heart rate; without one, as in hb.csv
    // below, it is hemoglobin.
    EXPECT_EQ(pressure.columns[2].role, "Heart rate");
    EXPECT_EQ(pressure.columns[2].unit, "bpm");
    // One heart rate from row 2, whose pressure is skipped, and two pressures each from rows 3 and
    // 4. A backslash and spaces around the slash are accepted.
    EXPECT_EQ(pressure.readings.size(), 5u);
    // Three numbers, "nan" and a decimal fraction are no blood pressure, even though number
    // parsers commonly accept "nan".
    EXPECT_EQ(pressure.skipped, (std::vector<std::string>{"row 2: \u201C120/80/70\u201D", "row 5: \u201Cnan/80\u201D",
                                                          "row 6: \u201C120,5/80\u201D"}));

    const Log blood = csv("hb.csv", "Date;Hb\n1.3.2024;135 g/l\n");
    EXPECT_EQ(blood.columns[1], (Column{1, "Hb", "Hemoglobin", ""}));
    ASSERT_EQ(blood.readings.size(), 1u);
    EXPECT_EQ(blood.readings[0].name, "Hemoglobin");
}

TEST_F(TableImportInspect, SummaryVariants) {
    // An empty cell is a value not entered, so it is not reported as not understood.
    EXPECT_EQ(csv("a.csv", "Date;Weight\n1.3.2024;\n").summary(),
              "Table \u201Ca\u201D with the columns Date, Weight; 1 dated row (2024-03-01). No values have been entered "
              "under Weight \u2014 there is nothing to import yet.");
    // The column without a heading is left out of the list.
    EXPECT_EQ(csv("b.csv", "Date;;Weight\n").summary(),
              "Table \u201Cb\u201D with the columns Date, Weight; 0 dated rows, and no readings.");
    std::string text = "Date;Weight\n";
    // Seven unreadable values in rows 2 to 8: the summary quotes the first five and counts the
    // other two.
    for (int day = 1; day <= 7; ++day) text += std::to_string(day) + ".3.2024;?\n";
    EXPECT_EQ(csv("c.csv", text).summary(),
              "Table \u201Cc\u201D with the columns Date, Weight; 7 dated rows (2024-03-01 \u2013 2024-03-07). No values "
              "have been entered under Weight \u2014 there is nothing to import yet. Not understood: row 2, Weight: "
              "\u201C?\u201D; row 3, Weight: \u201C?\u201D; row 4, Weight: \u201C?\u201D; row 5, Weight: \u201C?\u201D; "
              "row 6, Weight: \u201C?\u201D and 2 more.");
    const Log notALog = csv("d.csv", "Name;Weight\nx;70\n");
    EXPECT_FALSE(notALog.isMeasurementLog());
    EXPECT_EQ(notALog.summary(), "No table with a date column and measurement columns was found.");
}

TEST_F(TableImportInspect, ChoosesTheTableWithTheMostReadings) {
    // Builds a header and one row for each day of March, so the count must not go above 31.
    auto sheet = [](int readings) {
        Lines lines{{"Date", "Weight"}};
        for (int i = 1; i <= readings; ++i) lines.push_back({std::to_string(i) + ".3.2024", "70"});
        return lines;
    };
    // With equal counts the earlier sheet wins; a later one needs more readings, as 11 against 10
    // below.
    EXPECT_EQ(workbook({sheet(10), sheet(10)}).table, "Sheet 1");
    EXPECT_EQ(workbook({sheet(10), sheet(10), sheet(11)}).table, "Sheet 3");
    // A sheet without a usable header does not stop the search.
    EXPECT_EQ(workbook({{{"Title only"}}, sheet(2)}).table, "Sheet 2");
    // A header on the seventh row is not looked for.
    Lines late(6, std::vector<std::string>{"title"});
    late.push_back({"Date", "Weight"});
    late.push_back({"1.3.2024", "70"});
    const Log placeholder = workbook({late});
    EXPECT_EQ(placeholder.file, "Health/log.xlsx");
    // With no header found, the log still describes the table by its first row, as a column
    // without role or unit.
    EXPECT_EQ(placeholder.columns, (std::vector<Column>{{0, "title", "", ""}}));
    EXPECT_FALSE(placeholder.isMeasurementLog());

    test::XlsxBook empty;
    // A worksheet without any rows still counts as a table and can be inspected, unlike the
    // Numbers document below, which has none.
    empty.extra = {{"xl/worksheets/sheet1.xml", "<worksheet/>"}};
    test::writeXlsx(dir_ / "empty.xlsx", empty);
    EXPECT_EQ(inspect(dir_ / "empty.xlsx").table, "Sheet 1");

    // A document without any table cannot be inspected.
    test::writeNumbers(dir_ / "none.numbers", {{"Index/Document.iwa", {{1, 1, "x"}}}});
    try {
        inspect(dir_ / "none.numbers");
        FAIL();
    } catch (const Spreadsheet::ReadError& error) {
        EXPECT_STREQ(error.what(), "The spreadsheet could not be read (the file has no tables).");
    }
}

}  // namespace
}  // namespace zelt::TableImport
