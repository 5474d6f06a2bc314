// The visit summary of the shared clinical library on 15 June 2024, as a whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ZeltCore/imaging/ImagingReads.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/summary/VisitSummaryPage.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/ClinicalFixture.hpp"

namespace zelt {
namespace {

using test::FixtureLibrary;
using test::localTime;

// A fixed day keeps the generated date and the look-back periods of the summary the same on every
// run.
const Date libraryToday = localTime(2024, 6, 15, 10, 0);

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a missing
// golden file shows up as a mismatch and not as an exception.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Opens a second Library on the fixture's folder for each call, so changes made through
// fixture.db() beforehand are what the summary reads. The reader is gone when the summary is
// returned.
VisitSummary summaryOf(FixtureLibrary& fixture) {
    Library reader(LibraryPaths(fixture.root()), true);
    return VisitSummary::build(reader, libraryToday);
}

TEST(VisitSummaryLibrary, MarkdownOfTheClinicalLibraryMatchesTheGoldenFile) {
    FixtureLibrary fixture;
    test::addVisitSummaryRecords(fixture);
    const std::string markdown = summaryOf(fixture).markdown();
    // Written beside the test program (not into whatever folder it was started from) so the
    // text can be read and compared by hand.
    const auto program = std::filesystem::read_symlink("/proc/self/exe");
    // Written before the comparison, so the new text is there to inspect when the comparison
    // fails. markdown() ends without a line break, so one is added here and again for the
    // comparison.
    writeFileAtomically(program.parent_path() / "visit-summary-fixture.md", markdown + "\n");
    const std::string golden =
        readFile(std::filesystem::path(ZELT_TEST_SOURCE_DIR) / "core/summary/golden/visit-summary-fixture.md");
    EXPECT_EQ(markdown + "\n", golden);
}

TEST(VisitSummaryLibrary, PrintedSourcesKeepTwoDocumentsOfOneTitleApart) {
    FixtureLibrary fixture;
    test::addVisitSummaryRecords(fixture);
    VisitSummaryPage page{.summary = summaryOf(fixture), .level = 0, .now = libraryToday};
    const auto printed = page.printedSources(VisitSummaryPage::levels()[0]);

    std::vector<std::string> labs;
    for (const auto& source : printed) {
        // The list holds one entry per printed source, so two documents sharing this title must
        // appear as two entries with their own ids.
        if (source.title == "Lab results") labs.push_back(source.docID.value_or(""));
    }
    EXPECT_EQ(labs, (std::vector<std::string>{"d23", "d24"}));
    // Each key result points at its own report.
    const auto resultRef = [&](const std::string& name) {
        for (const auto& result : page.summary.results) {
            if (result.name == name) return VisitSummaryPage::ref(result.source, printed);
        }
        return std::string("no result");
    };
    // Total cholesterol and creatinine cite one report and uric acid the other, although both
    // reports have the same title.
    EXPECT_NE(resultRef("Total cholesterol"), resultRef("Uric acid"));
    EXPECT_EQ(resultRef("Total cholesterol"), resultRef("Creatinine"));
    const auto ids = page.printedDocumentIDs();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "d24"), ids.end());
}

TEST(VisitSummaryLibrary, EmptyLibrary) {
    FixtureLibrary fixture;
    const VisitSummary summary = summaryOf(fixture);
    // The expected summary sets just the date, so the other members have to equal their defaults.
    EXPECT_EQ(summary, VisitSummary{.generatedOn = "2024-06-15"});
    // Pins the whole text: a section without entries keeps its heading and gets a placeholder
    // line, and the text ends without a line break.
    EXPECT_EQ(summary.markdown(),
              "# Health summary\n"
              "\n"
              "Generated 2024-06-15 from the owner's own documents.\n"
              "\n"
              "## Medications (as last mentioned, past 24 months)\n"
              "- none found\n"
              "\n"
              "## Conditions (active or suspected at last mention, past 36 months; similar wordings merged)\n"
              "- none found\n"
              "\n"
              "## Latest key results\n"
              "- none found\n"
              "\n"
              "## Imaging\n"
              "- none found\n"
              "\n"
              "## Encounters in the past 12 months\n"
              "- none found\n"
              "\n"
              "## Planned\n"
              "- nothing scheduled in the documents\n"
              "\n"
              "_Machine-extracted from scanned documents; similar entries are merged. Check the original documents "
              "before relying on any value._");
    VisitSummaryPage page{.summary = summary};
    EXPECT_TRUE(page.printedSources(VisitSummaryPage::levels()[0]).empty());
    EXPECT_TRUE(page.conditionLines(true).empty());
}

TEST(VisitSummaryLibrary, QueriesThatFailLeaveTheirPartsEmpty) {
    FixtureLibrary fixture;
    test::addVisitSummaryRecords(fixture);
    // Removes the sources of four parts. Medications and upcoming entries do not depend on them
    // and must survive, which shows that one failed read does not stop the others.
    fixture.db().execute(
        "DROP VIEW measurements; DROP TABLE health_profile; DROP TABLE imaging_studies; DROP TABLE events;");
    const VisitSummary summary = summaryOf(fixture);
    EXPECT_TRUE(summary.results.empty());
    EXPECT_TRUE(summary.profile.empty());
    EXPECT_TRUE(summary.imaging.empty());
    EXPECT_TRUE(summary.encounters.empty());
    EXPECT_FALSE(summary.medications.empty());
    EXPECT_FALSE(summary.upcoming.empty());

    // Every failed read is kept with its message; the intact tables give none.
    std::set<std::string> missing;
    for (const std::string& failure : summary.failures) {
        const std::string prefix = "SQLite prepare failed: no such table: ";
        // Has to stop the test on a mismatch, because substr below throws if the message is
        // shorter than the prefix.
        ASSERT_TRUE(failure.starts_with(prefix)) << failure;
        // The table name runs from the end of the prefix to the first line break. For "events" the
        // prefix takes 38 characters and the break is at 44, so 6 are copied. Without a break,
        // find gives npos, the length stays huge and substr takes the rest.
        missing.insert(failure.substr(prefix.size(), failure.find('\n') - prefix.size()));
    }
    EXPECT_EQ(missing, (std::set<std::string>{"measurements", "health_profile", "imaging_studies", "events"}));
}

// A study row SQLite reads but whose stored details do not decode leaves the imaging part
// short: the summary says so instead of passing for whole.
TEST(VisitSummaryLibrary, AStudyWhoseDetailsDoNotDecodeIsAFailedRead) {
    FixtureLibrary fixture;
    test::addVisitSummaryRecords(fixture);
    const auto listed = [](const VisitSummary& summary) {
        std::set<std::string> ids;
        for (const auto& item : summary.imaging) ids.insert(item.id);
        return ids;
    };
    // Makes sure the study is listed while its details are intact; otherwise its absence further
    // down would prove nothing.
    ASSERT_TRUE(listed(summaryOf(fixture)).contains("Imaging/US 2023-12-01"));
    // A lone '[' is unfinished JSON, while the row and its id stay readable, so the failure can
    // name the study.
    fixture.db().execute("UPDATE imaging_studies SET detail_json = '[' WHERE id = 'Imaging/US 2023-12-01';");
    const VisitSummary summary = summaryOf(fixture);
    EXPECT_FALSE(listed(summary).contains("Imaging/US 2023-12-01"));
    // Compares the whole list, so the other reads must have succeeded.
    EXPECT_EQ(summary.failures, ReadFailures{ImagingReads::unreadableStudy("Imaging/US 2023-12-01")});
}

}  // namespace
}  // namespace zelt
