/*
 * Checks how dated rows from documents, imaging and health data are folded into timeline entries,
 * one day at a time. Rows go through foldTimeline together with a fixed today, and each resulting
 * item is written as one line of text, so a case can compare titles, extras, sources and order at
 * once. Most rules sit in a table of named cases run by a single parameterised test. Separate
 * tests cover the numbering of the entries and the mapping from row kinds to categories.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zeltara/Timeline/TimelineCategory.hpp"
#include "Zeltara/Timeline/TimelineItem.hpp"
#include "tests/timeline/TimelineRows.hpp"

namespace zeltara::timeline::test {
namespace {

// Fixed so that the follow-up rules don't change with the day the tests run: 2024-03-05 is always
// past and 2027-01-10 always future.
const std::string today = "2026-11-20";

// An item as "title [extra label @doc p.page, ...]".
std::string describe(const TimelineItem& item) {
    // A row without a title shows as "-", which keeps it apart from one whose title is an empty
    // string.
    std::string text = item.row.title.value_or("-");
    if (item.extras.empty()) return text;
    text += " [";
    for (std::size_t i = 0; i < item.extras.size(); ++i) {
        const auto& extra = item.extras[i];
        if (i) text += ", ";
        text += extra.label;
        // Document and page are written separately and just when present, so an expected text also
        // pins their absence: "imaging @d1 p.2" has both, "result: CRP @d1" has no page.
        if (extra.docId) text += " @" + *extra.docId;
        if (extra.page) text += " p." + std::to_string(*extra.page);
    }
    return text + "]";
}

std::vector<std::string> folded(const std::vector<DatedRow>& rows) {
    std::vector<std::string> texts;
    for (const auto& item : foldTimeline(rows, today)) texts.push_back(describe(item));
    return texts;
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores. The expected texts use the notation of describe.
struct FoldCase {
    const char* name;
    std::vector<DatedRow> rows;
    std::vector<std::string> expected;
};

class Fold : public ::testing::TestWithParam<FoldCase> {};

// Whole vectors are compared, so a wrong order fails as well as a wrong entry. For similar titles
// on one day the document decides: a repeat from d1 itself vanishes, one from d2 or d3 stays as an
// "also in" extra, named by its document title or "another document" when it has none.
TEST_P(Fold, GivesTheEntriesOfTheDay) { EXPECT_EQ(folded(GetParam().rows), GetParam().expected); }

// Lies before today, so a follow-up on it is past: it goes when the day has a visit, but stays as
// a "planned" extra beside a mere message. The case for a future follow-up therefore spells out a
// 2027 date instead.
const std::string day = "2024-03-05";

// Pages decide where rows of one document land. Events on pages 3 and 4 merge under the longer
// title, whichever comes first; pages 1 and 5 stay apart. A result joins the event on the nearest
// page at or before its own: page 7 goes to the event on page 6 rather than page 1, and page 0,
// with none before it, goes to the first. When "Cholesterol total" follows "Cholesterol" on the
// same page, the longer label replaces the shorter one but keeps its earlier place ahead of the
// report.
INSTANTIATE_TEST_SUITE_P(
    Rules, Fold,
    ::testing::Values(
        FoldCase{"Empty", {}, {}},
        FoldCase{"SameDocumentSimilarTitleIsDropped",
                 {dated(day, "document", "Cardiology visit", "d1"), dated(day, "event", "Cardiology visit report", "d1", 2)},
                 {"Cardiology visit"}},
        FoldCase{"OtherDocumentSimilarTitleIsAlsoIn",
                 {dated(day, "event", "Cardiology visit", "d1"),
                  dated(day, "event", "Cardiology visit report", "d2", 1, "Letter"),
                  dated(day, "event", "Visit cardiology", "d3")},
                 {"Cardiology visit [also in: Letter @d2 p.1, also in: another document @d3]"}},
        FoldCase{"StudyTakesItsReport",
                 {dated(day, "imaging", "MRI brain"), dated(day, "document", "MRI brain report", "d1", 4)},
                 {"MRI brain [MRI brain report @d1 p.4]"}},
        FoldCase{"ComputedTomographyByShortWord",
                 {dated(day, "imaging", "CT chest"), dated(day, "document", "CT thorax findings", "d1")},
                 {"CT chest [CT thorax findings @d1]"}},
        FoldCase{"RadiographMatchesXRay",
                 {dated(day, "imaging", "X-ray chest"), dated(day, "document", "Radiograph of the chest", "d1")},
                 {"X-ray chest [Radiograph of the chest @d1]"}},
        FoldCase{"DifferentModalitiesStayApart",
                 {dated(day, "imaging", "MRI knee"), dated(day, "document", "Ultrasound knee", "d1")},
                 {"MRI knee", "Ultrasound knee"}},
        FoldCase{"ImagingDateOfADocumentJoinsTheStudy",
                 {dated(day, "imaging", "MRI knee"), dated(day, "imaging", std::nullopt, "d1", 2)},
                 {"MRI knee [imaging @d1 p.2]"}},
        FoldCase{"NeighbouringPageJoinsTheShorterTitle",
                 {dated(day, "event", "Visit", "d1", 3), dated(day, "event", "Gastroscopy", "d1", 4)},
                 {"Gastroscopy [Visit @d1 p.3]"}},
        FoldCase{"NeighbouringPageWithAShorterTitleIsAnExtra",
                 {dated(day, "event", "Gastroscopy", "d1", 3), dated(day, "event", std::nullopt, "d1", 2)},
                 {"Gastroscopy [same visit @d1 p.2]"}},
        FoldCase{"DistantPageIsItsOwnEntry",
                 {dated(day, "event", "Gastroscopy", "d1", 1), dated(day, "event", "Dermatology", "d1", 5)},
                 {"Gastroscopy", "Dermatology"}},
        FoldCase{"SampleTakenJoinsTheEncounter",
                 {dated(day, "event", "Check-up", "d1", 1), dated(day, "collection", "Blood draw", "d1", 2),
                  dated(day, "collection", "", "d1", 1)},
                 {"Check-up [sample taken: Blood draw @d1 p.2, sample taken @d1 p.1]"}},
        FoldCase{"ExtraGoesToTheNearestPageAtOrBefore",
                 {dated(day, "event", "Visit one", "d1", 1), dated(day, "event", "Surgery talk", "d1", 6),
                  dated(day, "result", "HbA1c", "d1", 7), dated(day, "result", "Ferritin", "d1", 0)},
                 {"Visit one [result: Ferritin @d1 p.0]", "Surgery talk [result: HbA1c @d1 p.7]"}},
        FoldCase{"PastFollowUpGoesOnAnActiveDay",
                 {dated(day, "event", "Visit", "d1"), dated(day, "follow_up_planned", "Control", "d1"),
                  dated(day, "result", "CRP", "d1")},
                 {"Visit [result: CRP @d1]"}},
        FoldCase{"PastFollowUpStaysBesideAMessage",
                 {dated(day, "message", "Booking", "d1"), dated(day, "follow_up_planned", "Control", "d1")},
                 {"Booking [planned: Control @d1]"}},
        FoldCase{"LoneFollowUpStaysStandalone",
                 {dated(day, "follow_up_planned", "Control", "d1"), dated(day, "diagnosis", "Asthma", "d2")},
                 {"Control", "Asthma"}},
        FoldCase{"FutureFollowUpStaysOnAnActiveDay",
                 {dated("2027-01-10", "event", "Booking", "d1"), dated("2027-01-10", "follow_up_planned", "Control", "d1"),
                  dated("2027-01-10", "result", "CRP", "d1")},
                 {"Booking [planned: Control @d1, result: CRP @d1]"}},
        FoldCase{"HealthRowsComeFirst",
                 {dated(day, "event", "Visit", "d1"), dated(day, "apple_health", "ECG sinus rhythm")},
                 {"ECG sinus rhythm", "Visit"}},
        FoldCase{"UnknownKindIsItsOwnLabel",
                 {dated(day, "event", "Visit", "d1"), dated(day, "checkup_due", "Skin check", "d1")},
                 {"Visit [checkup_due: Skin check @d1]"}},
        FoldCase{"EquivalentExtrasKeepTheLongestInTheFirstPlace",
                 {dated(day, "event", "Visit", "d1", 1), dated(day, "result", "Cholesterol", "d1", 2),
                  dated(day, "report", "Summary", "d1", 2), dated(day, "result", "Cholesterol total", "d1", 2)},
                 {"Visit [result: Cholesterol total @d1 p.2, report: Summary @d1 p.2]"}},
        FoldCase{"PartialDatesAreDaysOfTheirOwn",
                 {dated("2024-03-05", "event", "Visit", "d1"), dated("2024-03", "result", "CRP", "d1")},
                 {"Visit", "CRP"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two unrelated titles on one day and one on the day before give ids 0, 1 and 2; numbering doesn't
// restart with a new day, so an id identifies an entry within the whole result.
TEST(FoldIds, CountFromZeroAcrossDays) {
    const auto items = foldTimeline({dated("2024-03-05", "event", "A", "d1"), dated("2024-03-05", "event", "Bone scan", "d2"),
                                     dated("2024-03-04", "event", "C", "d3")},
                                    today);
    // Stops here on a wrong size, since the loop would pass without checking anything on an empty
    // result.
    ASSERT_EQ(items.size(), 3U);
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].id, static_cast<std::int64_t>(i));
}

TEST(Categories, ByExactKindAndRawValue) {
    // A visit is not a row kind, so in either case it falls back to other, as does an empty kind.
    EXPECT_EQ(categoryOf("Visit"), TimelineCategory::other);
    EXPECT_EQ(categoryOf("visit"), TimelineCategory::other);
    EXPECT_EQ(categoryOf("admission"), TimelineCategory::encounters);
    EXPECT_EQ(categoryOf("checkup_due"), TimelineCategory::checkups);
    EXPECT_EQ(categoryOf(""), TimelineCategory::other);
    EXPECT_EQ(categoryFromRaw("labs"), TimelineCategory::labs);
    // Unlike categoryOf, reading a raw value has no fallback: an unknown name gives nullopt, so
    // callers can tell it from a real "other".
    EXPECT_EQ(categoryFromRaw("lab"), std::nullopt);
    // Every category must survive the round trip through its raw value, or a category saved by
    // name could not be read back.
    for (TimelineCategory c : allCategories) EXPECT_EQ(categoryFromRaw(rawValue(c)), c);
}

}  // namespace
}  // namespace zeltara::timeline::test
