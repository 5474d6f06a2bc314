/*
 * Checks the data quality report: its nine sections, the findings in them and their Markdown form.
 * The first tests call the number format, the table of plausible ranges and the Markdown writer
 * directly. The fixture tests add rows, call report through run with a fixed time, and pick
 * sections by id. Failed reads are collected in the fixture's failures list, so a section that is
 * empty for lack of findings can be told from one whose query broke.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZeltCore/clinical/DataQuality.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt::DataQuality {
namespace {

using test::DateRow;
using test::DocumentRow;
using test::EventRow;
using test::FixtureLibrary;
using test::localTime;
using test::ObservationRow;
using test::PageRow;

// Returns a reference into the vector passed in. Callers that pass the temporary from run copy the
// section or finish with it within the same statement; those that bind a reference keep the vector
// in a variable. An unknown id throws, which fails the test and names the id.
const Section& section(const std::vector<Section>& sections, const std::string& id) {
    for (const auto& s : sections) {
        if (s.id == id) return s;
    }
    throw std::runtime_error("no section " + id);
}

std::vector<std::string> titles(const Section& s) {
    std::vector<std::string> out;
    for (const auto& f : s.findings) out.push_back(f.title);
    return out;
}

TEST(DataQualityFormat, Numbers) {
    EXPECT_EQ(fmt(12.0), "12");
    EXPECT_EQ(fmt(3.14159), "3.14");
    EXPECT_EQ(fmt(5.126), "5.13");
    EXPECT_EQ(fmt(-2.5), "-2.5");
    // Beyond some size a whole number is no longer printed in the short form and keeps its ".0".
    // The next value is not whole, so it goes through rounding to two decimals and comes out as
    // "0.0", not "0".
    EXPECT_EQ(fmt(1e9), "1000000000.0");
    EXPECT_EQ(fmt(0.001), "0.0");
    EXPECT_EQ(fmt(std::nullopt), "");
}

TEST(DataQualityPlausible, TableInNameOrder) {
    // The exact count makes any added or removed range show up here.
    ASSERT_EQ(plausible().size(), 30u);
    EXPECT_EQ(plausible().begin()->first, "ALT");
    // Names sort by character code, so the lowercase "e" puts eGFR after all names that start with
    // a capital.
    EXPECT_EQ(plausible().rbegin()->first, "eGFR");
    EXPECT_EQ(plausible().at("TSH"), (PlausibleRange{0.001, 200}));
    EXPECT_EQ(plausible().at("Potassium"), (PlausibleRange{1.5, 9}));
}

TEST(DataQualityMarkdown, CapsEachSectionAt40Findings) {
    // The heading gives the full 45 although 40 are listed. T0 to T39 appear, and the rest are
    // summed up as "and 5 more".
    Section big{"impossible", "Many", "x", "", {}};
    for (int i = 0; i < 45; ++i) big.findings.push_back(Finding{"f" + std::to_string(i), "T" + std::to_string(i), "D"});
    Section exact{"other", "Exact", "x", "", {}};
    for (int i = 0; i < 40; ++i) exact.findings.push_back(Finding{"e" + std::to_string(i), "E", "D"});
    const std::string text = markdown({big, exact, Section{"dates", "None", "x", "", {}}});
    EXPECT_NE(text.find("## Many \u2014 45\n- T0: D\n"), std::string::npos);
    EXPECT_NE(text.find("- T39: D\n- \u2026 and 5 more\n\n## Exact \u2014 40\n"), std::string::npos);
    EXPECT_EQ(text.find("- T40: D"), std::string::npos);
    EXPECT_TRUE(text.starts_with("# Data quality review\n\n## Many \u2014 45\n")) << text;
    // Exactly 40 findings: all listed, no "more" line, straight on to the next section.
    EXPECT_NE(text.find("- E: D\n\n## None \u2014 0\n"), std::string::npos);
    std::size_t listed = 0;
    // Searching resumes one character after the last match because neighbouring lines share a line
    // break: the one that ends a match also begins the next. Skipping the whole match would count
    // every second line.
    for (auto at = text.find("\n- E: D\n"); at != std::string::npos; at = text.find("\n- E: D\n", at + 1)) ++listed;
    EXPECT_EQ(listed, 40u);
    EXPECT_TRUE(text.ends_with("## None \u2014 0\n- nothing found\n"));
    EXPECT_EQ(text.find("- \u2026 and 0 more"), std::string::npos);
}

// Each test gets an empty library and an empty list of failures.
class DataQualityReport : public ::testing::Test {
protected:
    FixtureLibrary library;
    // Set in the middle of the morning so that tests can place a result later on the same day.
    const Date now = localTime(2024, 6, 15, 10, 0);
    ReadFailures failures;
    std::vector<Section> run(const std::vector<std::vector<std::string>>& duplicates = {}) {
        // Rereads the library on each call, which lets a test add rows and compare a second report
        // with the first.
        return report(library.db(), duplicates, now, &failures);
    }
    void document(const std::string& id, std::optional<std::string> title = std::nullopt) {
        // The fixed date keeps these documents out of the undated section. Without a title,
        // findings fall back to the file name.
        library.add(DocumentRow{.id = id, .path = id + ".pdf", .title = std::move(title), .date = "2024-01-01"});
    }
};

TEST_F(DataQualityReport, EmptyLibraryGivesNineEmptySectionsInOrder) {
    // Sections without findings are still returned, since callers such as the check on sections[4]
    // below rely on fixed positions.
    const auto sections = run();
    std::vector<std::string> ids;
    for (const auto& s : sections) {
        ids.push_back(s.id);
        EXPECT_TRUE(s.findings.empty()) << s.id;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"other", "impossible", "uncharted", "conflicts", "dates", "legibility",
                                             "undated", "unread", "duplicates"}));
    EXPECT_EQ(sections[4].title, "Dates that cannot be right");
    EXPECT_EQ(sections[4].icon, "calendar.badge.exclamationmark");
    EXPECT_TRUE(failures.empty());
}

TEST_F(DataQualityReport, ImplausibleValuesUseTheNormalisedValueAndTheirOwnEntry) {
    document("lab", "Lab report");
    // The plausibility check uses the normalised 55 mmol/L, which also gives the title, while the
    // detail quotes the 990 mg/dL that was printed so that the reader can find it on the page.
    library.add(ObservationRow{.docID = "lab", .name = "Glucose", .date = "2024-02-02", .valueNum = 990, .unit = "mg/dL",
                               .valueNorm = 55, .unitNorm = "mmol/L", .page = 2});
    library.add(ObservationRow{.docID = "lab", .name = "Glucose (fasting)", .date = "2024-02-03", .valueNum = 0.5});
    library.add(ObservationRow{.docID = "lab", .name = "Glucose", .date = "2024-02-04", .valueNum = 5.5, .unit = "mmol/L"});
    // A ferritin of 90000 yields no finding, so the section holds just the two glucose values.
    library.add(ObservationRow{.docID = "lab", .name = "Ferritin", .date = "2024-02-04", .valueNum = 90000});
    const auto s = section(run(), "impossible");
    ASSERT_EQ(s.findings.size(), 2u);
    EXPECT_EQ(s.findings[0].title, "Glucose 55 mmol/L");
    EXPECT_EQ(s.findings[0].detail, "2024-02-02 \u00B7 printed as 990 mg/dL \u00B7 Lab report");
    EXPECT_EQ(s.findings[0].metric, "Glucose");
    EXPECT_EQ(s.findings[0].docID, "lab");
    EXPECT_EQ(s.findings[0].page, 2);
    EXPECT_EQ(s.findings[0].id, "imp-1");
    // The space at the end is what remains when the unit is empty; the detail says "(no unit)"
    // instead.
    EXPECT_EQ(s.findings[1].title, "Glucose (fasting) 0.5 ");
    EXPECT_EQ(s.findings[1].detail, "2024-02-03 \u00B7 printed as 0.5 (no unit) \u00B7 Lab report");
}

TEST_F(DataQualityReport, OtherUnitsNeedThreeResults) {
    document("lab", "Lab");
    for (double v : {5.0, 5.2}) {
        library.add(ObservationRow{.docID = "lab", .name = "Potassium", .date = "2024-01-01", .valueNum = v, .unit = "mmol/L"});
    }
    library.add(ObservationRow{.docID = "lab", .name = "Potassium", .date = "2024-01-02", .valueNum = 19});
    // Two sodium results in two units show no usual unit to compare with, so nothing is reported.
    // Potassium has three, two of them in mmol/L, which makes the third the odd one.
    library.add(ObservationRow{.docID = "lab", .name = "Sodium", .date = "2024-01-01", .valueNum = 140, .unit = "mmol/L"});
    library.add(ObservationRow{.docID = "lab", .name = "Sodium", .date = "2024-01-02", .valueNum = 3200, .unit = "mg/L"});
    const auto s = section(run(), "uncharted");
    ASSERT_EQ(s.findings.size(), 1u);
    EXPECT_EQ(s.findings[0].title, "Potassium 19 (no unit)");
    EXPECT_EQ(s.findings[0].detail, "2024-01-02 \u00B7 the other results are in mmol/L \u00B7 Lab");

    // Having no unit counts as a unit of its own: two heights without one form the majority, and
    // the height in metres is reported.
    library.add(ObservationRow{.docID = "lab", .name = "Height", .date = "2024-01-03", .valueNum = 180});
    library.add(ObservationRow{.docID = "lab", .name = "Height", .date = "2024-01-04", .valueNum = 181});
    library.add(ObservationRow{.docID = "lab", .name = "Height", .date = "2024-01-05", .valueNum = 1.8, .unit = "m"});
    const auto again = section(run(), "uncharted");
    ASSERT_EQ(again.findings.size(), 2u);
    EXPECT_EQ(again.findings[0].detail, "2024-01-05 \u00B7 the other results are in no unit \u00B7 Lab");
}

TEST_F(DataQualityReport, ConflictsNeedTwoDocumentsAndAFullDate) {
    document("a", "A");
    document("b", "B");
    auto lab = [&](const std::string& doc, const std::string& date, double value) {
        library.add(ObservationRow{.docID = doc, .name = "LDL cholesterol", .date = date, .valueNum = value});
    };
    // Two documents, one full date and two values: the single pair here that makes a conflict. The
    // February values differ within one document, and the January ones carry just a month, which
    // may cover different days.
    lab("a", "2024-03-01", 5.1);
    lab("b", "2024-03-01", 5.4);
    lab("a", "2024-02-01", 3.1);
    lab("a", "2024-02-01", 3.3);
    lab("a", "2024-01", 2.0);
    lab("b", "2024-01", 2.5);
    const auto s = section(run(), "conflicts");
    ASSERT_EQ(s.findings.size(), 1u);
    EXPECT_EQ(s.findings[0].id, "conf-LDL cholesterol-2024-03-01");
    EXPECT_EQ(s.findings[0].title, "LDL cholesterol on 2024-03-01");
    EXPECT_EQ(s.findings[0].detail, "2 documents give different values: 5.1 \u00B7 5.4");
    EXPECT_EQ(s.findings[0].docID, "a");
    EXPECT_EQ(s.findings[0].metric, "LDL cholesterol");
}

TEST_F(DataQualityReport, DatesBeforeBirthAndInTheFuture) {
    document("d", "Discharge");
    // The birth date in this document belongs to someone else and must not be held against the
    // profile.
    library.add(DocumentRow{.id = "other", .path = "other.pdf", .title = "Mother", .aboutOther = "mother"});
    library.add(DateRow{.docID = "d", .date = "1979-12-31", .kind = "visit", .description = "Old visit"});
    library.add(DateRow{.docID = "d", .date = "1980", .kind = "visit", .description = "Year only"});
    library.add(DateRow{.docID = "d", .date = "1980-04-30T23:00", .kind = "report", .description = "Timed"});
    library.add(DateRow{.docID = "d", .date = "1980-05-01", .kind = "visit", .description = "Birthday"});
    library.add(DateRow{.docID = "d", .date = "1975-01-01", .kind = "birth", .description = "Born"});
    library.add(DateRow{.docID = "d", .date = "1980-05-01", .kind = "birth"});
    library.add(DateRow{.docID = "other", .date = "1950-01-01", .kind = "birth"});
    // Eight hours after now but on the same day. Dates are compared by day, so this is not in the
    // future, while the next day is.
    library.add(ObservationRow{.docID = "d", .name = "CRP", .date = "2024-06-15T18:00", .valueNum = 3});
    library.add(ObservationRow{.docID = "d", .name = "CRP", .date = "2024-06-16", .valueNum = 3});
    library.add(ObservationRow{.docID = "d", .name = "CRP", .date = "2025", .valueNum = 3});
    library.add(EventRow{.docID = "d", .date = "2024-07-01", .title = "Control", .pageStart = 3});
    library.add(EventRow{.docID = "d", .date = "2024-06-15", .title = "Today"});

    // With no date of birth in the profile there is nothing to compare with, so the findings about
    // birth are left out and just the future dates remain.
    auto without = section(run(), "dates");
    EXPECT_EQ(titles(without), (std::vector<std::string>{"CRP dated 2024-06-16 \u2014 in the future",
                                                         "CRP dated 2025 \u2014 in the future",
                                                         "\u201CControl\u201D dated 2024-07-01 \u2014 a visit in the future"}));
    ASSERT_EQ(without.findings.size(), 3u);
    EXPECT_EQ(without.findings[2].page, 3);
    EXPECT_EQ(without.findings[2].detail, "Discharge");

    library.profile("DateOfBirth", "1980-05-01");
    const auto with = section(run(), "dates");
    // The year 1980 and the birthday itself pass. A birth row is checked for agreement with the
    // profile, so 1975-01-01 is reported as a differing birth date and not as a date before birth.
    EXPECT_EQ(titles(with), (std::vector<std::string>{
                                "1979-12-31 \u2014 before your date of birth",
                                "1980-04-30T23:00 \u2014 before your date of birth",
                                "Date of birth given as 1975-01-01",
                                "CRP dated 2024-06-16 \u2014 in the future",
                                "CRP dated 2025 \u2014 in the future",
                                "\u201CControl\u201D dated 2024-07-01 \u2014 a visit in the future",
                            }));
    EXPECT_EQ(with.findings[0].detail, "Old visit \u00B7 Discharge");
    EXPECT_EQ(with.findings[2].detail, "1 document; Apple Health has 1980-05-01.");
    EXPECT_EQ(with.findings[2].id, "birth-1975-01-01");
}

// A partial date covers a range of days: it is wrong only when the whole range is.
TEST_F(DataQualityReport, PartialDatesCompareAsTheDaysTheyCover) {
    document("d", "Discharge");
    library.profile("DateOfBirth", "1980-05-12");
    // Against a birth date of 12 May, April 1980 is over before it and is wrong, while May and the
    // year 1980 contain it and pass.
    for (const char* date : {"1975", "1980", "1980-04", "1980-05", "1979-12-31T08:00"}) {
        library.add(DateRow{.docID = "d", .date = date, .kind = "visit", .description = "Visit"});
    }
    // Today is 5 March 2024: the month 2024-03 and the year 2024 have begun and pass, while
    // 2024-04 starts later and is reported.
    for (const char* date : {"2025", "2024", "2024-03", "2024-04", "2024-03-05"}) {
        library.add(ObservationRow{.docID = "d", .name = "CRP", .date = date, .valueNum = 3});
    }
    library.add(EventRow{.docID = "d", .date = "2025", .title = "Control"});
    library.add(EventRow{.docID = "d", .date = "2024", .title = "This year"});

    // The list for failures is optional and left out here.
    const auto dates = report(library.db(), {}, localTime(2024, 3, 5, 10, 0));
    // Dates before birth come out sorted, with 1979-12-31T08:00 ahead of 1980-04 although it was
    // added last. The future results follow the order in which they were added.
    EXPECT_EQ(titles(section(dates, "dates")), (std::vector<std::string>{
                                                   "1975 \u2014 before your date of birth",
                                                   "1979-12-31T08:00 \u2014 before your date of birth",
                                                   "1980-04 \u2014 before your date of birth",
                                                   "CRP dated 2025 \u2014 in the future",
                                                   "CRP dated 2024-04 \u2014 in the future",
                                                   "\u201CControl\u201D dated 2025 \u2014 a visit in the future",
                                               }));
}

TEST_F(DataQualityReport, HardToReadPages) {
    document("scan", "Scan");
    library.add(DocumentRow{.id = "untitled", .path = "folder/untitled.jpg"});
    const std::string filler(490, 'a');
    library.add(PageRow{.docID = "scan", .page = 1, .textOriginal = filler + "[?][?][?]x"});          // 9 of 500: under 2 %
    library.add(PageRow{.docID = "scan", .page = 2, .textOriginal = std::string(140, 'a') + "[?]"});  // 3 of 143
    // Three long marks make up 33 of 5033 characters, far under 2 %, yet the page is reported. A
    // share above 2 % is therefore one way to qualify and not a condition for all pages.
    library.add(PageRow{.docID = "scan", .page = 3, .textOriginal = std::string(5000, 'a') + "[illegible][illegible][illegible]"});
    library.add(PageRow{.docID = "scan", .page = 4, .textOriginal = std::string(147, 'a') + "[?]"});  // exactly 2 %
    library.add(PageRow{.docID = "untitled", .page = 1, .textOriginal = "[illegible]"});
    const auto s = section(run(), "legibility");
    // The pages with the most marks come first. An [illegible] counts twice and a [?] once, so
    // page 3 scores 3 × 2 = 6 and page 2 scores 1. The document without a title shows its file
    // name without the folder.
    EXPECT_EQ(titles(s), (std::vector<std::string>{"Scan \u2014 page 3", "untitled.jpg \u2014 page 1",
                                                   "Scan \u2014 page 2"}));
    EXPECT_EQ(s.findings[0].detail, "about 6 places marked illegible or uncertain");
    EXPECT_EQ(s.findings[0].id, "hard-scan-3");
    EXPECT_EQ(s.findings[2].detail, "about 1 place marked illegible or uncertain");
}

TEST_F(DataQualityReport, HardToReadPagesStopAt40) {
    document("scan", "Scan");
    for (int page = 1; page <= 45; ++page) library.add(PageRow{.docID = "scan", .page = page, .textOriginal = "[?]"});
    // The section itself stops at 40, unlike the Markdown limit, which shortens the text but still
    // counts every finding.
    EXPECT_EQ(section(run(), "legibility").findings.size(), 40u);
}

TEST_F(DataQualityReport, DocumentSections) {
    library.add(DocumentRow{.id = "u1", .path = "b.pdf", .title = "Untitled?", .date = std::nullopt});
    library.add(DocumentRow{.id = "u2", .path = "a.pdf", .date = std::nullopt});
    // A document about someone else is listed under "other" and not among the undated ones, even
    // without a date.
    library.add(DocumentRow{.id = "u3", .path = "c.pdf", .date = std::nullopt, .aboutOther = "son"});
    library.add(DocumentRow{.id = "u4", .path = "d.pdf", .date = std::nullopt, .status = "new"});
    library.add(DocumentRow{.id = "l", .path = "locked.pdf", .status = "locked", .statusDetail = "password"});
    library.add(DocumentRow{.id = "f1", .path = "f1.pdf", .status = "failed", .statusDetail = "timeout"});
    library.add(DocumentRow{.id = "f2", .path = "f2.pdf", .status = "failed"});
    library.add(DocumentRow{.id = "x", .path = "x.zip", .status = "unsupported", .fileType = "unsupported"});
    // A missing document appears in no section, not even in the one about other people.
    library.add(DocumentRow{.id = "gone", .path = "gone.pdf", .status = "missing", .aboutOther = "wife"});
    // Groups may hold ids that are not in the library. In the first group the unknown id is
    // skipped; in the second it comes first and so has to give the title.
    const auto sections = run({{"u1", "u2", "nope"}, {"nope", "l"}});

    EXPECT_EQ(titles(section(sections, "other")), std::vector<std::string>{"c.pdf"});
    EXPECT_EQ(section(sections, "other").findings[0].detail, "son \u2014 c.pdf");
    const auto& undated = section(sections, "undated");
    // Sorted by path, so a.pdf comes before the titled document at b.pdf.
    EXPECT_EQ(titles(undated), (std::vector<std::string>{"a.pdf", "Untitled?"}));
    EXPECT_EQ(undated.findings[1].detail, "b.pdf");
    EXPECT_EQ(undated.findings[1].docID, "u1");
    const auto& unread = section(sections, "unread");
    std::vector<std::string> details;
    for (const auto& f : unread.findings) details.push_back(f.title + ": " + f.detail);
    // Ordered by status: failed, locked, new, unsupported. A failure shows its stored detail, or
    // the status word when there is none, while a locked file gets a fixed sentence whatever its
    // detail says.
    EXPECT_EQ(details, (std::vector<std::string>{"f1.pdf: timeout", "f2.pdf: failed", "locked.pdf: needs its password",
                                                 "d.pdf: new", "x.zip: this file type is not read"}));
    const auto& duplicates = section(sections, "duplicates");
    ASSERT_EQ(duplicates.findings.size(), 2u);
    // The first id of a group gives the title and the link, and the detail names the others. For
    // the second group this leaves an empty title and a link to the unknown id.
    EXPECT_EQ(duplicates.findings[0], (Finding{"dup-0", "Untitled?", "a.pdf", "u1"}));
    EXPECT_EQ(duplicates.findings[1], (Finding{"dup-1", "", "locked.pdf", "nope"}));
}

// A spreadsheet imported as a measurement log has been read, whatever its document status says.
TEST_F(DataQualityReport, AnImportedLogIsNotUnread) {
    library.add(DocumentRow{.id = "log", .path = "Logs/weight.xlsx", .status = "unsupported", .fileType = "unsupported"});
    library.add(DocumentRow{.id = "other", .path = "Logs/other.xlsx", .status = "unsupported", .fileType = "unsupported"});
    // Has the same file name as the imported log but lies in another folder, so it must still
    // count as unread.
    library.add(DocumentRow{.id = "named", .path = "weight.xlsx", .status = "unsupported", .fileType = "unsupported"});
    library.db().run("INSERT INTO manual_imports(file, file_size, file_mtime, imported_at, dated_rows, readings, summary) "
                     "VALUES ('Logs/weight.xlsx', 10, 0, '2026-11-20T10:00:00Z', 3, 3, '')",
                     {});
    EXPECT_EQ(titles(section(run(), "unread")), (std::vector<std::string>{"other.xlsx", "weight.xlsx"}))
        << "by path, not by file name";
}

TEST_F(DataQualityReport, FailingQueriesLeaveTheirSectionsEmpty) {
    document("d", "D");
    // Dated years ahead so that the dates section still has something to find when two of its
    // reads fail.
    library.add(ObservationRow{.docID = "d", .name = "CRP", .date = "2030-01-01", .valueNum = 3});
    library.db().execute("DROP TABLE pages; DROP TABLE health_profile; DROP TABLE events;");
    const auto sections = run();
    ASSERT_EQ(sections.size(), 9u);
    EXPECT_TRUE(section(sections, "legibility").findings.empty());
    // The future result survives although the profile and the visits could not be read: a failed
    // query costs its own findings and not the whole section.
    EXPECT_EQ(section(sections, "dates").findings.size(), 1u);
    // Each failed read is kept with its message, in the order of the sections.
    using ::testing::StartsWith;
    // The match covers the start of each message, which names the missing table, and leaves the
    // rest free to vary.
    EXPECT_THAT(failures, ::testing::ElementsAre(StartsWith("SQLite prepare failed: no such table: health_profile"),
                                                 StartsWith("SQLite prepare failed: no such table: events"),
                                                 StartsWith("SQLite prepare failed: no such table: pages")));
}

}  // namespace
}  // namespace zelt::DataQuality
