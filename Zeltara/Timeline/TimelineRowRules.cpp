/*
 * Decides from a row's kind, date and optional fields what the row shows and where a click leads,
 * without keeping state between calls. Where a state is named, a check-up's due state comes first
 * and the upcoming test second. hasChevron and rowTarget test the same fields separately and have
 * to change together.
 */
#include "Zeltara/Timeline/TimelineRowRules.hpp"

#include <array>
#include <utility>

#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SystemColor.hpp"
#include "Zeltara/Timeline/CheckupDue.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::timeline {
namespace {

std::string today(zelt::Date now) { return zelt::calendar::isoDay(now); }

std::optional<CheckupDue> dueOf(const DatedRow& row, zelt::Date now) {
    if (row.kindText() != "checkup_due") return std::nullopt;
    return CheckupDue(row.date, now);
}

}  // namespace

// The list is searched in order, and an unlisted kind falls back to the calendar symbol. The
// array's size is written out, so a new pair needs the 16 raised as well.
std::string_view rowIcon(std::string_view kind) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> icons{{
        {"event", "stethoscope"},
        {"document", "stethoscope"},
        {"message", "envelope"},
        {"imaging", "rotate.3d"},
        {"follow_up_planned", "calendar.badge.clock"},
        {"checkup_due", "checklist"},
        {"referral", "arrowshape.turn.up.right"},
        {"collection", "testtube.2"},
        {"result", "testtube.2"},
        {"procedure", "bandage"},
        {"admission", "bed.double"},
        {"discharge", "bed.double"},
        {"vaccination", "syringe"},
        {"prescription", "pills"},
        {"apple_health", "heart"},
        {"", "calendar"},
    }};
    for (const auto& [key, symbol] : icons) {
        if (key == kind) return symbol;
    }
    return "calendar";
}

bool isEcgRow(const DatedRow& row) {
    return row.kindText() == "apple_health" && row.title && row.title->starts_with("ECG");
}

std::string_view rowSymbol(const DatedRow& row) { return isEcgRow(row) ? "waveform.path.ecg" : rowIcon(row.kindText()); }

// Days compare as text, which matches calendar order for ISO dates. Today counts as upcoming,
// while a date of only year and month does not in its own month: 2024-03 sorts before 2024-03-05.
bool isUpcoming(const DatedRow& row, std::string_view today) {
    const TimelineCategory category = categoryOf(row.kindText());
    return row.dateText() >= today && (category == TimelineCategory::plans ||
                                       category == TimelineCategory::prescriptions ||
                                       category == TimelineCategory::checkups);
}

// The order matters: a check-up gets its due state even when it is also upcoming, and a planned
// follow-up reaches the third test only when isUpcoming has refused it.
std::optional<StateChip> stateChip(const DatedRow& row, zelt::Date now) {
    if (const auto due = dueOf(row, now)) return StateChip{std::string(due->text()), due->color()};
    if (isUpcoming(row, today(now))) return StateChip{"upcoming", systemColor(SystemColor::orange)};
    if (row.kindText() == "follow_up_planned") return StateChip{"was planned", systemColor(SystemColor::secondaryText)};
    return std::nullopt;
}

std::string rowTitle(const DatedRow& row) {
    if (row.title) return *row.title;
    return row.docTitle.value_or("");
}

std::optional<std::string> rowSummary(const DatedRow& row) {
    if (!row.summary) return std::nullopt;
    if (row.kindText() == "apple_health") return "Apple Health · " + *row.summary;
    if (row.kindText() == "checkup_due") return CheckupDue::readable(*row.summary);
    return row.summary;
}

std::optional<std::string> rowDocumentLine(const DatedRow& row) {
    if (!row.docTitle || (row.title && *row.title == *row.docTitle)) return std::nullopt;
    return row.docTitle;
}

// A document id wins over the kind, so an imaging row that has one opens the document. Only the
// document target carries a page.
RowTarget rowTarget(const DatedRow& row) {
    if (row.docId) return {RowTarget::Kind::document, *row.docId, row.page};
    const std::string& kind = row.kindText();
    if (kind == "imaging") return {RowTarget::Kind::imaging, row.path.value_or(""), std::nullopt};
    if (kind == "apple_health") {
        if (isEcgRow(row)) return {RowTarget::Kind::ecg, row.dateText(), std::nullopt};
        return {RowTarget::Kind::heartNotifications, {}, std::nullopt};
    }
    return {};
}

// True exactly where rowTarget gives something other than nothing; a new target needs its test
// here too.
bool hasChevron(const DatedRow& row) {
    return row.docId || row.kindText() == "imaging" || row.kindText() == "apple_health";
}

// The length test asks for a full day: 2024-04-12 has 10 characters, while 2024-04 has 7 and gets
// no button. Prescriptions can be upcoming but are left out.
bool showsCalendarButton(const DatedRow& row, std::string_view today) {
    const TimelineCategory category = categoryOf(row.kindText());
    return isUpcoming(row, today) && (category == TimelineCategory::plans || category == TimelineCategory::checkups) &&
           row.dateText().size() == 10;
}

std::string calendarEventTitle(const DatedRow& row) {
    if (row.kindText() == "checkup_due") return "Book: " + row.title.value_or("preventive check-up");
    return row.title.value_or("Appointment");
}

std::string calendarButtonAccessibleText(const DatedRow& row) {
    return "Add \u201C" + row.title.value_or("appointment") + "\u201D to your calendar program";
}

// No text for 5 extras or fewer, which also keeps the unsigned subtraction from wrapping round; 7
// extras give +2 more.
std::optional<std::string> moreExtrasText(std::size_t extraCount) {
    if (extraCount <= shownExtras) return std::nullopt;
    std::string text = std::to_string(extraCount - shownExtras);
    text.insert(text.begin(), '+');
    return text + " more";
}

std::string extraChipText(const TimelineExtra& extra) {
    return extra.page ? extra.label + " · p." + std::to_string(*extra.page) : extra.label;
}

std::string extraToolTip(const TimelineExtra& extra) { return "Open this page: " + extra.label; }

std::string extraAccessibleText(const TimelineExtra& extra) {
    std::string text = "Also on this date: " + extra.label;
    if (extra.page) text += ", page " + std::to_string(*extra.page);
    return text;
}

// The due state takes the place of upcoming, so a check-up is not announced with both.
std::string rowAccessibleText(const DatedRow& row, zelt::Date now) {
    std::string text = Fmt::date(row.date) + ", " + std::string(title(categoryOf(row.kindText()))) + ": " +
                       row.title.value_or("");
    if (const auto due = dueOf(row, now)) {
        text += ", " + std::string(due->text());
    } else if (isUpcoming(row, today(now))) {
        text += ", upcoming";
    }
    return text;
}

std::string rowAccessibleHint(const DatedRow& row) { return row.docId ? "Opens the document" : ""; }

}  // namespace zeltara::timeline
