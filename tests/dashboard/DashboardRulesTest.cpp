/*
 * Checks the rules that turn dashboard data into the texts, icons and buttons a user sees: metric
 * headers, the attention banner, the stat tiles, flagged results and image summaries. Each test
 * builds its input structs by hand, calls the rule function directly and compares the exact
 * wording, so no screen is created. Small helpers fill in just the fields a rule needs and leave
 * the rest at their defaults. Dates that matter to a rule are passed in or fixed, which keeps the
 * results independent of the day of the run.
 */
#include <gtest/gtest.h>

#include "ZeltCore/library/UnitKey.hpp"
#include "Zeltara/Dashboard/AttentionBanner.hpp"
#include "Zeltara/Dashboard/FlaggedResults.hpp"
#include "Zeltara/Dashboard/ImageSummary.hpp"
#include "Zeltara/Dashboard/MetricCardTexts.hpp"
#include "Zeltara/Dashboard/StatTiles.hpp"
#include "tests/measurements/TestRows.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zeltara::dashboard {
namespace {

using zelt::test::localTime;

// A pinned heart rate shows whole beats, its change too; other units keep two decimals.
TEST(MetricCardTexts, TheHeaderShowsTheValueAtItsUnitsPrecision) {
    using zeltara::test::real;
    using zeltara::test::row;
    using zeltara::test::text;
    // Builds one reading with the columns the header needs. The unit is stored per row as well as
    // on the metric, so both have to agree in a test.
    const auto reading = [](const char* date, double value, const char* unit) {
        return row({{"date", text(date)}, {"value", real(value)}, {"unit", text(unit)}, {"source", text("apple_health")}});
    };
    MetricData heart;
    heart.name = "Resting heart rate";
    heart.unit = "bpm";
    heart.unitKey = zelt::UnitKey::of(heart.unit);
    // The newest group comes first, and the header takes its value from there and its change from
    // the group after it: 58.43 shows as 58, and 58.43 − 56.1 = 2.33 shows as +2.
    heart.groups = {{reading("2026-11-19", 58.43, "bpm")}, {reading("2026-11-18", 56.1, "bpm")}};
    MetricHeader header = metricHeader(heart);
    EXPECT_EQ(header.value, "58");
    EXPECT_EQ(header.change, "+2 since 18 Nov 2026");

    MetricData ldl;
    ldl.name = "LDL cholesterol";
    ldl.unit = "mmol/L";
    ldl.unitKey = zelt::UnitKey::of(ldl.unit);
    // Here 2.184 − 2.5 = −0.316, which two decimals turn into −0.32. The expected text uses the
    // true minus sign U+2212, not a hyphen.
    ldl.groups = {{reading("2026-11-19", 2.184, "mmol/L")}, {reading("2026-10-01", 2.5, "mmol/L")}};
    header = metricHeader(ldl);
    EXPECT_EQ(header.value, "2.18");
    EXPECT_EQ(header.change, "\u22120.32 since 1 Oct 2026");
}

TEST(AttentionBanner, CasesMessagesAndButtons) {
    using Case = AttentionBanner::Case;
    struct Row {
        // As the messages show, the numbers stand for readable documents, locked documents, pages,
        // waiting exports and, fifth, documents whose pages could not be counted. Rows leave the
        // fifth out when it plays no part.
        PendingCounts counts;
        Case kind;
        std::string icon;
        std::string message;
        std::vector<BannerButton> buttons;
    };
    // The rows also fix the precedence: readable documents decide the case first, then locked
    // ones, and an export decides it only when neither is waiting. The export is still mentioned
    // beside locked documents, but not beside readable ones.
    const std::vector<Row> rows{
        {{1, 0, 1, 0}, Case::documents, "tray.full", "1 document (1 page) waiting to be read.",
         {BannerButton::review, BannerButton::processNow}},
        // Locked documents are counted along; a waiting export is not mentioned.
        {{3, 2, 12, 1}, Case::documents, "tray.full",
         "3 documents (12 pages) waiting to be read; 2 more need a password.",
         {BannerButton::review, BannerButton::processNow}},
        // Documents whose pages could not be counted are not said to have any.
        {{2, 0, 0, 0, 2}, Case::documents, "tray.full", "2 documents waiting to be read.",
         {BannerButton::review, BannerButton::processNow}},
        {{3, 0, 5, 0, 1}, Case::documents, "tray.full", "3 documents (at least 5 pages) waiting to be read.",
         {BannerButton::review, BannerButton::processNow}},
        {{0, 1, 0, 0}, Case::locked, "lock.doc", "1 password-protected PDF can't be read until you enter its password.",
         {BannerButton::enterPasswords}},
        {{0, 2, 0, 1}, Case::locked, "lock.doc",
         "2 password-protected PDFs can't be read until you enter their password; a new Apple Health export is "
         "ready to import.",
         {BannerButton::enterPasswords}},
        {{0, 0, 0, 1}, Case::healthExport, "heart.text.square", "A new Apple Health export is ready to import.",
         {BannerButton::review}},
    };
    for (const Row& row : rows) {
        const auto banner = attentionBanner(row.counts);
        // An assertion, because the next line dereferences the optional. The message printed with
        // it tells which row failed.
        ASSERT_TRUE(banner) << row.message;
        EXPECT_EQ(*banner, (AttentionBanner{row.kind, row.icon, row.message, row.buttons}));
    }
    EXPECT_FALSE(attentionBanner({}));
    EXPECT_EQ(buttonTitle(BannerButton::enterPasswords), "Enter Passwords\u2026");
    EXPECT_TRUE(processNowEnabled(false, true));
    EXPECT_FALSE(processNowEnabled(true, true));
    EXPECT_FALSE(processNowEnabled(false, false));
    // For the pairs tested, a reason is given exactly when the button is off, so a disabled button
    // can explain itself. Keep this function and processNowEnabled in step when a condition is
    // added.
    EXPECT_EQ(processNowBlocked(false, true), std::nullopt);
    // value_or turns a missing reason into a failed check instead of an exception.
    EXPECT_NE(processNowBlocked(false, false).value_or("").find("OpenAI API key"), std::string::npos);
    EXPECT_TRUE(processNowBlocked(true, true).has_value());
}

zelt::DocRow document(std::optional<std::string> date, zelt::IndexStatus status = zelt::IndexStatus::processed) {
    zelt::DocRow row;
    row.docDate = std::move(date);
    row.status = status;
    return row;
}

TEST(StatTiles, ValuesSubtitlesAndTheFourthTile) {
    // Three of the four are processed, which the first tile's subtitle must tell apart from its
    // total. The dates lie in 2021 and 2023 with none in 2022, and the timeline tile is expected
    // to say 2 years; counting each calendar year from first to last would give 3. The undated
    // document still counts towards the total.
    const std::vector<zelt::DocRow> documents{document("2021-03-01"), document("2021-11-30"),
                                              document("2023-05", zelt::IndexStatus::new_), document(std::nullopt)};
    zelt::ImagingStudy ct;
    ct.modality = "CT";
    zelt::ImagingStudy otherCT = ct;
    zelt::ImagingStudy xray;
    xray.modality = "CR";
    const std::vector<zelt::ImagingStudy> studies{ct, xray, otherCT};

    // Without an upcoming entry, given last, the fourth tile falls back to the timeline.
    const auto tiles = statTiles({documents, 12345, 48, 7, studies, std::nullopt});
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].value, "4");
    EXPECT_EQ(tiles[0].subtitle, "3 processed \u00B7 48 pages");
    EXPECT_EQ(tiles[1].value, "12\u202F345");
    EXPECT_EQ(tiles[1].subtitle, "7 different measurements");
    // The tile counts studies, so both CTs are included, while its subtitle names each modality
    // once. The expected subtitle is built from modalityName() so that the test does not depend on
    // the wording or on which name sorts first.
    EXPECT_EQ(tiles[2].value, "3");
    // One name per modality, sorted.
    EXPECT_EQ(tiles[2].subtitle, xray.modalityName() < ct.modalityName()
                                     ? xray.modalityName() + " \u00B7 " + ct.modalityName()
                                     : ct.modalityName() + " \u00B7 " + xray.modalityName());
    EXPECT_EQ(tiles[3], (StatTile{"Timeline", "calendar.day.timeline.left", "2 years", "of records",
                                  StatTile::Target::timeline}));
    EXPECT_EQ(tiles[0].accessibleLabel(), "Documents: 4. 3 processed \u00B7 48 pages");

    const std::vector<zelt::ImagingStudy> none;
    // An entry without a description leaves the appointment's subtitle empty, as a library without
    // studies does for the imaging tile.
    const auto withAppointment = statTiles({documents, 0, 0, 0, none, UpcomingEntry{"2026-12-03", std::nullopt, "d1", 2}});
    EXPECT_EQ(withAppointment[2].subtitle, "");
    EXPECT_EQ(withAppointment[3], (StatTile{"Next appointment", "calendar.badge.clock", "3 Dec 2026", "",
                                            StatTile::Target::appointment}));

    // A count of one takes the singular.
    const auto single = statTiles({{document("2021-03-01")}, 1, 1, 1, none, std::nullopt});
    // One dated document gives "1 year", not zero, although there is no span between a first and a
    // last date.
    EXPECT_EQ(single[0].subtitle, "1 processed \u00B7 1 page");
    EXPECT_EQ(single[1].subtitle, "1 different measurement");
    EXPECT_EQ(single[3].value, "1 year");
}

Analyte flaggedAnalyte(std::string name, std::optional<std::string> flag, std::optional<std::string> last) {
    Analyte a;
    a.name = std::move(name);
    a.latestFlag = std::move(flag);
    a.last = std::move(last);
    a.latestText = "7.1 %";
    return a;
}

TEST(FlaggedResults, FlagWordsTheWindowAndOrder) {
    const zelt::Date now = localTime(2026, 11, 20);
    // 94,867,200 seconds are 1,098 days. Three years back from 20 November 2026 take 1,096 of
    // them, as 29 February 2024 lies between, and the other two lead to 18 November 2023.
    const std::string cutoff = dayBefore(now, 94'867'200);
    EXPECT_EQ(cutoff, "2023-11-18");
    // The cutoff day itself still counts and the day before it does not. Flags must match in lower
    // case, so "High" is left out just like the unknown word "critical", and so is a result
    // without a date.
    const std::vector<Analyte> analytes{
        flaggedAnalyte("Exactly at the cutoff", "low", cutoff),
        flaggedAnalyte("Capitalised", "High", "2026-10-01"),
        flaggedAnalyte("Other word", "critical", "2026-10-01"),
        flaggedAnalyte("Too old", "high", "2023-11-17"),
        flaggedAnalyte("Undated", "high", std::nullopt),
        flaggedAnalyte("Unflagged", std::nullopt, "2026-10-01"),
        flaggedAnalyte("First of a day", "abnormal", "2026-10-01"),
        flaggedAnalyte("Second of a day", "high", "2026-10-01"),
        flaggedAnalyte("Newest", "low", "2026-11"),
    };
    std::vector<std::string> names;
    // The newest date comes first: "2026-11" ranks above "2026-10-01" even without a day. Results
    // of the same date keep their order in the input.
    for (const Analyte& a : flaggedResults(analytes, now)) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Newest", "First of a day", "Second of a day", "Exactly at the cutoff"}));
    EXPECT_EQ(flaggedAccessibleLabel(analytes[6]), "First of a day, 7.1 %, flagged abnormal on 1 Oct 2026");
}

// Each number in series becomes one DICOM series with that many images. The viewer is an empty
// entry, since its presence alone is what the summary needs.
zelt::ImagingStudy study(std::vector<zelt::ImageStack> stacks, std::vector<std::int64_t> series, bool viewer) {
    zelt::ImagingStudy s;
    s.imageStacks = std::move(stacks);
    for (std::int64_t count : series) {
        zelt::DicomSeries one;
        one.imageCount = count;
        s.dicomSeries.push_back(one);
    }
    if (viewer) s.viewers.emplace_back();
    return s;
}

zelt::ImageStack stack(std::vector<std::string> files) { return {"Images", "CT", std::move(files)}; }

TEST(ImageSummary, PartsAndTheOfferedButton) {
    // Two pictures in one stack count as images, not slices, so the number of files alone does not
    // make a stack a series.
    const zelt::ImagingStudy pictures = study({stack({"CT/knee.jpg", "CT/hip.jpg"})}, {}, false);
    EXPECT_EQ(imageSummary(pictures), "2 images");
    EXPECT_EQ(studyButton(pictures).mode, "pictures");

    // The images of both series are added up, 12 + 8 = 20, and with no pictures to open the button
    // offers the slices.
    const zelt::ImagingStudy dicomOnly = study({}, {12, 8}, false);
    EXPECT_EQ(imageSummary(dicomOnly), "20 DICOM images");
    EXPECT_EQ(studyButton(dicomOnly), (StudyButton{"Slices", "square.stack.3d.down.right", "slices"}));
    EXPECT_EQ(imageSummary(study({}, {1}, false)), "1 DICOM image");

    // Slices and a single picture: both counts, the pictures win the button; a viewer adds "3D".
    const zelt::ImagingStudy mixed =
        study({stack({"CT/s/IM001.png", "CT/s/IM002.png"}), stack({"CT/overview.jpg"})}, {40}, true);
    // The 40 DICOM images go unmentioned once the study has picture stacks of slices.
    EXPECT_EQ(imageSummary(mixed), "2 slices in 1 series \u00B7 1 image \u00B7 3D");
    EXPECT_EQ(studyButton(mixed).title, "View images");
}

}  // namespace
}  // namespace zeltara::dashboard
