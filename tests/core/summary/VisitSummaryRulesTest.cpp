// The rules of the visit summary one by one: key results, visits, supplies, the shortened
// imaging text and the Markdown line formats.

#include <gtest/gtest.h>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt {
namespace {

using namespace zelt::test;

// The clock of these tests. Age windows are counted back from this moment, so the expected lists
// do not change with the day the tests run.
const Date today = localTime(2024, 6, 15, 10, 0);

// Tests put rows into the library and then ask either latestResults() for single values or build()
// for the whole summary. The rows name their document by id, so document() comes before the rows
// that belong to it.
class VisitSummaryRules : public ::testing::Test {
protected:
    FixtureLibrary library;

    void document(const std::string& id, const std::string& date, Text title = "Report") {
        library.add(DocumentRow{.id = id, .path = id + ".pdf", .title = std::move(title), .date = date});
    }
    // The page is fixed at 1, and the expected source in the first test relies on that.
    void reading(const std::string& doc, const std::string& name, const std::string& date, double value, Text unit) {
        library.add(ObservationRow{.docID = doc, .name = name, .date = date, .valueNum = value, .unit = std::move(unit),
                                   .page = 1});
    }
    // Asks for one name. A name without a usable result is missing from the list instead of
    // standing in it empty, and that becomes nullopt here.
    std::optional<VisitSummary::Result> result(const std::string& name) {
        const auto results = VisitSummary::latestResults(library.db(), {name});
        if (results.empty()) return std::nullopt;
        return results.front();
    }
    // Opens a second Library on the same folder, so what a test wants in the summary has to be
    // added before this call.
    VisitSummary build() {
        Library reader(LibraryPaths(library.root()), true);
        return VisitSummary::build(reader, today);
    }
};

TEST_F(VisitSummaryRules, PreviousValueSkipsOtherUnitsAndPartialDateRepeats) {
    document("a", "2024-05-14");
    document("b", "2024-06-01", "Letter");
    reading("a", "HbA1c", "2024-05-14", 6.1, "%");
    // The same value dated to the month that contains 2024-05-14 counts as a repeat of the newest
    // reading, not as the one before it.
    reading("b", "HbA1c", "2024-05", 6.1, "%");
    // Newer than the 5.9 % reading, but in another unit. Taken as the previous value it would show
    // 6.1 after 44, a change that never happened.
    reading("a", "HbA1c", "2024-01-20", 44, "mmol/mol");
    reading("a", "HbA1c", "2023-11-02", 5.9, "%");
    const auto hba1c = result("HbA1c");
    ASSERT_TRUE(hba1c);
    EXPECT_EQ(hba1c->value, "6.1");
    EXPECT_EQ(hba1c->date, "2024-05-14");
    EXPECT_EQ(hba1c->previous, "5.9");
    EXPECT_EQ(hba1c->previousDate, "2023-11-02");
    EXPECT_EQ(hba1c->source, (Clinical::Source{.title = "Report", .docID = "a", .page = 1}));
}

TEST_F(VisitSummaryRules, NumberTexts) {
    document("a", "2024-01-01");
    // At most two decimals, without trailing zeros, exponent or digit grouping. 0.125 is an exact
    // tie in binary and must go up to 0.13, where rounding ties to even would give 0.12. -0.004
    // rounds to zero and must lose its sign.
    const std::vector<std::pair<double, std::string>> cases{
        {5.0, "5"}, {0.125, "0.13"}, {12.50, "12.5"}, {6.25, "6.25"}, {-3, "-3"}, {1234567.0, "1234567"},
        {2500000.5, "2500000.5"}, {-0.004, "0"}};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A name of its own makes every value a newest result. Under one shared name the values
        // would compete for a single line.
        names.push_back("M" + std::to_string(i));
        reading("a", names.back(), "2024-01-01", cases[i].first, "u");
    }
    const auto results = VisitSummary::latestResults(library.db(), names);
    // Must stop the test on a mismatch, because the loop below indexes results by the position of
    // the name.
    ASSERT_EQ(results.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(results[i].value, cases[i].second) << cases[i].first;
}

TEST_F(VisitSummaryRules, ANewestValueThatIsNoNumberLeavesTheResultOut) {
    document("a", "2024-01-01");
    reading("a", "Uric acid", "2023-01-01", 300, "µmol/L");
    // Written as SQL because reading() takes a double and can't store text as the value.
    library.db().run("INSERT INTO observations (doc_id, date, name, value_num) VALUES ('a', '2024-01-01', 'Uric acid', 'n/a')",
                     {});
    // The unreadable newest row decides. Falling back to the 300 of 2023 would present an old
    // value as the latest one.
    EXPECT_FALSE(result("Uric acid"));
    EXPECT_TRUE(VisitSummary::latestResults(library.db(), {"Unknown"}).empty());
}

TEST_F(VisitSummaryRules, BloodPressureJoinsTheDiastolicOfTheSameReading) {
    document("a", "2024-03-01");
    // Stored without a unit, yet mmHg is expected below: blood pressure gets its unit even when
    // the reading has none. With no diastolic row the systolic value stands alone.
    reading("a", "Blood pressure systolic", "2024-03-01", 128, std::nullopt);
    auto pressure = result("Blood pressure");
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->value, "128");
    EXPECT_EQ(pressure->unit, "mmHg");
    EXPECT_FALSE(pressure->previous);

    // Same document and same day as the 128, so the two join to 128/82. The older pair carries its
    // unit explicitly and still counts as comparable with this one, which has none.
    reading("a", "Blood pressure diastolic", "2024-03-01", 82, std::nullopt);
    document("b", "2023-09-01");
    reading("b", "Blood pressure systolic", "2023-09-01", 141, "mmHg");
    reading("b", "Blood pressure diastolic", "2023-09-01", 90, "mmHg");
    pressure = result("Blood pressure");
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->value, "128/82");
    EXPECT_EQ(pressure->previous, "141/90");
    EXPECT_EQ(pressure->previousDate, "2023-09-01");
    EXPECT_FALSE(pressure->refRange);
}

TEST_F(VisitSummaryRules, OnlyTheSixNewestVisitsOnDifferentDaysRemain) {
    document("a", "2024-01-01", "Diary");
    // One title on eight days: days are never merged, whatever the titles.
    for (int day = 1; day <= 8; ++day) {
        // The visits also lie on neighbouring pages, 1 to 8, so closeness of pages does not merge
        // different days either. The "0" prefix gives valid dates for one-digit days.
        library.add(EventRow{.docID = "a", .date = "2024-02-0" + std::to_string(day), .title = "Visit", .pageStart = day});
    }
    const auto summary = build();
    std::vector<std::string> dates;
    for (const auto& visit : summary.encounters) dates.push_back(visit.date);
    // Newest first; with eight days and room for six, the 1st and 2nd of February drop out.
    EXPECT_EQ(dates, (std::vector<std::string>{"2024-02-08", "2024-02-07", "2024-02-06", "2024-02-05", "2024-02-04",
                                               "2024-02-03"}));
}

TEST_F(VisitSummaryRules, TitlesOfShortWordsAreNeverMergedByWords) {
    document("a", "2024-01-01", "Diary");
    library.add(EventRow{.docID = "a", .date = "2024-02-01", .title = "GP", .pageStart = 1});
    // Same day and same title, but eight pages away from the first. Merging these two would lose a
    // visit.
    library.add(EventRow{.docID = "a", .date = "2024-02-01", .title = "GP", .pageStart = 9});
    EXPECT_EQ(build().encounters.size(), 2u);
}

TEST_F(VisitSummaryRules, PagesFarApartAreNeverNeighbours) {
    // Page numbers come from extraction; their distance must not overflow.
    document("a", "2024-01-01", "Diary");
    library.add(EventRow{.docID = "a", .date = "2024-02-01", .title = "GP", .pageStart = INT64_MAX});
    library.add(EventRow{.docID = "a", .date = "2024-02-01", .title = "GP", .pageStart = -2});
    // INT64_MAX minus INT64_MIN wraps to -1 in 64 bits, which would look like the distance between
    // adjacent pages and merge the two visits.
    library.add(EventRow{.docID = "a", .date = "2024-02-01", .title = "GP", .pageStart = INT64_MIN});
    EXPECT_EQ(build().encounters.size(), 3u);
}

TEST_F(VisitSummaryRules, SuppliesAndSupplements) {
    // The medication row is given no date, so its age comes from the document. That is why every
    // mention gets a document of its own.
    auto mention = [&](const std::string& id, const std::string& date, const std::string& name, const std::string& status) {
        document(id, date);
        library.add(MedicationRow{.docID = id, .name = name, .status = status, .page = 1});
    };
    mention("a", "2022-10-10", "Test strips", "current");       // 20 months ago: listed
    mention("b", "2022-05-10", "Lancets", "current");           // 25 months ago
    mention("c", "2023-05-10", "Vitamin D", "current");         // 13 months ago
    mention("d", "2024-01-10", "Omega 3", "recommended");       // not "current"
    mention("e", "2024-02-10", "Probiotics", "current");
    std::vector<std::string> names;
    for (const auto& m : VisitSummary::suppliesAndSupplements(library.db(), today)) names.push_back(m.name);
    // Supplies stay listed longer than supplements: test strips after 20 months are in and lancets
    // after 25 are out, while vitamin D is already out after 13.
    EXPECT_EQ(names, (std::vector<std::string>{"Probiotics", "Test strips"}));
}

TEST(VisitSummaryImaging, FocusedDetail) {
    struct Case {
        std::optional<std::string> detail;
        bool isReport;
        std::vector<std::string> keywords;
        std::size_t budget;
        std::optional<std::string> expected;
    };
    // Sentences are taken while they fit the budget, and one that is too long is passed over for a
    // later one. With 20 characters the first sentence (30) is skipped and "No acute findings."
    // (18) is taken. In the cut case "The examination" has 15 characters and " shows" would make
    // 21.
    const std::vector<Case> cases{
        // An abbreviation does not end a sentence, so the first sentence is too long.
        {"Dr. Smith reviewed the images. No acute findings.", true, {}, 20, "No acute findings."},
        {"Dr. Smith reviewed the images. No acute findings.", true, {}, 900,
         "Dr. Smith reviewed the images. No acute findings."},
        // Short fragments join what follows.
        {"Normal. Liver is unremarkable. Spleen normal.", true, {}, 900, "Normal. Liver is unremarkable. Spleen normal."},
        // Nothing fits: the first sentence cut before a word and marked.
        {"The examination shows a small cyst in the left kidney.", true, {}, 20, "The examination\u2026"},
        // A related note: the modality's sentences first.
        {"Knee pain for a month. MRI of the knee shows a meniscal tear. Physiotherapy advised.", false, {"mri"}, 900,
         "MRI of the knee shows a meniscal tear. Knee pain for a month. Physiotherapy advised."},
        // A report keeps its order.
        {"Knee pain for a month. MRI of the knee shows a meniscal tear.", true, {"mri"}, 900,
         "Knee pain for a month. MRI of the knee shows a meniscal tear."},
        {"", true, {}, 900, ""},
        {std::nullopt, true, {}, 900, std::nullopt},
    };
    for (const auto& c : cases) {
        const VisitSummary::Imaging imaging{.id = "s", .title = "T", .detail = c.detail, .isReport = c.isReport,
                                            .keywords = c.keywords};
        // An absent detail stays absent and an empty one stays empty, so the two are compared as
        // different results.
        EXPECT_EQ(imaging.focusedDetail(c.budget), c.expected) << c.detail.value_or("(none)") << " / " << c.budget;
    }
    // The blanks around "ct" keep it from matching inside words such as "fracture".
    EXPECT_EQ(VisitSummary::Imaging::keywordsFor("CT"), (std::vector<std::string>{" ct ", "computed tomography"}));
    EXPECT_EQ(VisitSummary::Imaging::keywordsFor("Mammogram"), (std::vector<std::string>{"mammogram"}));
}

TEST(VisitSummaryMarkdown, LineFormats) {
    const Clinical::Source lab{.title = "Lab report", .docID = "d", .page = 2};
    VisitSummary summary{.generatedOn = "2024-06-15"};
    // The dose date is printed because it differs from the last mention. The second entry has a
    // page but no source title, and its line ends without any source.
    summary.medications = {
        Clinical::Medication{.name = "Metformin", .detail = "500 mg", .detailDate = "2023-01-02", .status = "current",
                             .lastDate = "2024-01-02", .source = lab},
        Clinical::Medication{.name = "Aspirin", .status = "current", .source = {.title = "", .page = 3}},
    };
    // A single mention is not counted in the line, and the date of first mention appears in none
    // of the three expected lines.
    summary.conditions = {
        Clinical::Condition{.name = "Asthma", .status = "active", .firstMentioned = "2024-01-02",
                            .lastDate = "2024-01-02", .mentions = 1},
        Clinical::Condition{.name = "Gout", .icd10 = "M10.9", .status = "active", .onset = "2015",
                            .firstMentioned = "2020-01-01", .lastDate = "2024-01-02", .mentions = 3},
        Clinical::Condition{.name = "Migraine", .status = "active", .firstMentioned = "2020-01-01", .mentions = 2},
    };
    // A normal flag is not printed. A missing unit leaves its blank behind, hence the two spaces
    // after 80, and missing dates become question marks.
    summary.results = {
        VisitSummary::Result{.name = "Creatinine", .value = "80", .date = "2024-01-02", .flag = "normal"},
        VisitSummary::Result{.name = "ALT", .value = "0.9", .unit = "µkat/L", .flag = "high", .previous = "0.7",
                             .source = lab},
    };
    summary.imaging = {VisitSummary::Imaging{.id = "i", .title = "Knee MRI", .detail = ""}};
    const auto lines = text::split(summary.markdown(), "\n");
    // Compares whole lines, so trailing blanks count, as after the colon of the knee MRI. The
    // order of the lines is not checked.
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("- **Metformin** 500 mg (dose as of 2023-01-02) (current, 2024-01-02) \u2014 _Lab report, p.2_"));
    EXPECT_TRUE(has("- **Aspirin** \u2014 dose not stated in the document (current, undated)"));
    EXPECT_TRUE(has("- **Asthma** (active, last 2024-01-02)"));
    EXPECT_TRUE(has("- **Gout** [M10.9] (active, onset stated 2015, last 2024-01-02, 3 mentions)"));
    EXPECT_TRUE(has("- **Migraine** (active, last undated, 2 mentions)"));
    EXPECT_TRUE(has("- **Creatinine** 80  on 2024-01-02"));
    EXPECT_TRUE(has("- **ALT** 0.9 \u00B5kat/L \u2691 high on ? (previous 0.7 on ?) \u2014 _Lab report, p.2_"));
    EXPECT_TRUE(has("- **Knee MRI** (undated): "));
}

}  // namespace
}  // namespace zelt
