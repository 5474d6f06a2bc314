/*
 * Checks the rules that turn one dated row into what its line in the timeline shows and does. Rows
 * are built by hand and passed to small functions that give the state chip, calendar button, icon,
 * click target, texts and calendar event. Everything that depends on the current day uses a fixed
 * November 20, 2026, either as a moment or as a date string. Expected dates that appear in
 * formatted form are produced by the same formatter, so the tests don't rely on one regional
 * style.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Timeline/CheckupDue.hpp"
#include "Zeltara/Timeline/TimelineRowRules.hpp"
#include "ZeltCore/clinical/CalendarExport.hpp"
#include "tests/timeline/TimelineRows.hpp"
#include "ZeltCore/util/Calendar.hpp"

namespace zeltara::timeline::test {
namespace {

// Local noon of 2026-11-20.
zelt::Date now() { return *zelt::calendar::localMidnight(2026, 11, 20) + std::chrono::hours(12); }

TEST(RowState, ChipAndCalendarButton) {
    struct Case {
        std::string date;
        std::string kind;
        std::optional<std::string> chip;
        bool calendar;
    };
    // A follow-up counts as upcoming on the day itself and "was planned" from the next day. The
    // button needs a full date that isn't past, so "2030-05" gets the chip but no button, and a
    // prescription gets none even with a full date. For check-ups "book now" reaches up to and
    // including three months ahead, here 2027-02-20, and one day later the chip turns to "due". An
    // event has no chip even in the future.
    const std::vector<Case> cases{
        {"2026-11-20", "follow_up_planned", "upcoming", true},
        {"2026-11-19", "follow_up_planned", "was planned", false},
        {"2030-05", "follow_up_planned", "upcoming", false},
        {"2027-01-01", "prescription", "upcoming", false},
        {"2026-11-19", "checkup_due", "overdue", false},
        {"2026-12-20", "checkup_due", "book now", true},
        {"2027-02-20", "checkup_due", "book now", true},  // the last day of the three months
        {"2027-02-21", "checkup_due", "due", true},
        {"2027-11-20", "checkup_due", "due", true},
        {"2027-11-20", "event", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const DatedRow row = dated(c.date, c.kind, "Title");
        // The chip takes a moment and the button a day string; both must stand for the same day,
        // or the expected pairs no longer fit together.
        const auto chip = stateChip(row, now());
        // Comparing optional texts lets a row without a chip be matched against nullopt instead of
        // reading through an empty optional.
        EXPECT_EQ(chip ? std::optional(chip->text) : std::nullopt, c.chip) << c.kind << " " << c.date;
        EXPECT_EQ(showsCalendarButton(row, "2026-11-20"), c.calendar) << c.kind << " " << c.date;
    }
}

TEST(RowState, TargetsSymbolsAndChevron) {
    // Rows of this kind are told apart by title: an ECG opens by its date, while another title
    // leads to the heart notifications.
    auto ecg = dated("2025-01-01", "apple_health", "ECG sinus rhythm");
    EXPECT_EQ(rowSymbol(ecg), "waveform.path.ecg");
    EXPECT_EQ(rowTarget(ecg), (RowTarget{RowTarget::Kind::ecg, "2025-01-01", std::nullopt}));
    auto notification = dated("2025-01-01", "apple_health", "Irregular rhythm");
    EXPECT_EQ(rowSymbol(notification), "heart");
    EXPECT_EQ(rowTarget(notification).kind, RowTarget::Kind::heartNotifications);
    auto study = dated("2025-01-01", "imaging", "MRI knee");
    study.path = "Imaging/knee";
    EXPECT_EQ(rowTarget(study), (RowTarget{RowTarget::Kind::imaging, "Imaging/knee", std::nullopt}));
    // Without a path the study can't be opened as imaging, so the target falls back to the
    // document and carries its page.
    EXPECT_EQ(rowTarget(dated("2025-01-01", "imaging", "MRI", "d1", 3)), (RowTarget{RowTarget::Kind::document, "d1", 3}));
    // Neither path nor document leaves nothing to open, and the chevron goes with the target.
    const auto plain = dated("2025-01-01", "diagnosis", "Asthma");
    EXPECT_EQ(rowTarget(plain).kind, RowTarget::Kind::nothing);
    EXPECT_FALSE(hasChevron(plain));
    EXPECT_EQ(rowIcon("admission"), "bed.double");
    EXPECT_EQ(rowIcon("unknown"), "calendar");
}

TEST(RowTexts, TitleSummaryAndDocumentLine) {
    auto untitled = dated("2025-01-01", "event", std::nullopt, "d1", std::nullopt, "Discharge letter");
    EXPECT_EQ(rowTitle(untitled), "Discharge letter");
    // The line stays although it repeats the title shown, because that title was itself borrowed
    // from the document; it is dropped when the row's own title equals the document's, as in the
    // next case.
    EXPECT_EQ(rowDocumentLine(untitled), "Discharge letter");
    auto same = dated("2025-01-01", "document", "Letter", "d1", std::nullopt, "Letter");
    EXPECT_EQ(rowDocumentLine(same), std::nullopt);
    auto checkup = dated("2027-01-01", "checkup_due", "Skin check");
    checkup.summary = "every 2 years · last 2023-05-10, before 2021-05-10";
    // The date after "last" is reformatted, while the one after "before" stays as stored.
    EXPECT_EQ(*rowSummary(checkup), "every 2 years · last " + Fmt::date(std::string("2023-05-10")) + ", before 2021-05-10");
    EXPECT_EQ(CheckupDue::readable("no date here"), "no date here");
    auto health = dated("2025-01-01", "apple_health", "High heart rate");
    health.summary = "120 bpm";
    EXPECT_EQ(*rowSummary(health), "Apple Health · 120 bpm");
}

TEST(RowTexts, ExtrasAndAccessibility) {
    // Five extras fit without a note, so seven leave 7 - 5 = 2 to announce.
    EXPECT_EQ(moreExtrasText(5), std::nullopt);
    EXPECT_EQ(moreExtrasText(7), "+2 more");
    const TimelineExtra paged{"result: CRP", "d1", 3};
    EXPECT_EQ(extraChipText(paged), "result: CRP · p.3");
    EXPECT_EQ(extraAccessibleText(paged), "Also on this date: result: CRP, page 3");
    EXPECT_EQ(extraToolTip(paged), "Open this page: result: CRP");
    // With no page the suffix is left out entirely, separator included.
    EXPECT_EQ(extraChipText({"visit", std::nullopt, std::nullopt}), "visit");
    const auto due = dated("2026-12-01", "checkup_due", "Skin check");
    // December 1 lies within three months of the fixed day, hence "book now"; the spoken text
    // joins date, category, title and chip in that order.
    EXPECT_EQ(rowAccessibleText(due, now()),
              Fmt::date(std::string("2026-12-01")) + ", Preventive check-ups: Skin check, book now");
    EXPECT_EQ(calendarButtonAccessibleText(dated("2027-01-01", "referral", std::nullopt)),
              "Add \u201Cappointment\u201D to your calendar program");
}

TEST(CalendarEvent, TitleNotesAndFileName) {
    // Check-ups get the "Book: " prefix with or without a title, since the date is when to arrange
    // them.
    EXPECT_EQ(calendarEventTitle(dated("2027-01-01", "checkup_due", std::nullopt)), "Book: preventive check-up");
    EXPECT_EQ(calendarEventTitle(dated("2027-01-01", "checkup_due", "Skin check")), "Book: Skin check");
    EXPECT_EQ(calendarEventTitle(dated("2027-01-01", "referral", std::nullopt)), "Appointment");
    // The row's event reaches the hand-over's file name with the characters no name may hold
    // made spaces.
    const auto visit = dated("2030-06-01", "follow_up_planned", "Dermatology: check?");
    // The colon and the question mark each become one space and nothing is collapsed or trimmed:
    // two spaces follow "Dermatology" and one stands before ".ics".
    EXPECT_EQ(zelt::CalendarExport::fileName(visit.dateText(), calendarEventTitle(visit)),
              "2030-06-01 Dermatology  check .ics");
}

}  // namespace
}  // namespace zeltara::timeline::test
