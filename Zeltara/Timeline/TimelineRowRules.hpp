#pragma once

// What a timeline row shows and does, from its item and today: symbol, texts, state chip,
// chevron, calendar button, the click's target and the texts read out. Plain functions; any
// thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Zeltara/Shared/Color.hpp"
#include "Zeltara/Timeline/TimelineCategory.hpp"
#include "Zeltara/Timeline/TimelineItem.hpp"
#include "ZeltCore/util/Calendar.hpp"

namespace zeltara::timeline {

// The symbol of a row kind.
std::string_view rowIcon(std::string_view kind);
// An Apple Health row whose title starts with "ECG".
bool isEcgRow(const DatedRow& row);
// The symbol the row shows: the ECG wave for an ECG, else its kind's.
std::string_view rowSymbol(const DatedRow& row);

// Dated today or later, of a category that looks ahead (plans, prescriptions, check-ups).
bool isUpcoming(const DatedRow& row, std::string_view today);

struct StateChip {
    std::string text;
    Color color;
    bool operator==(const StateChip&) const = default;
};
// Due state of a check-up, "upcoming", "was planned" or none.
std::optional<StateChip> stateChip(const DatedRow& row, zelt::Date now);

// The texts of the row's column: title (or the document's), summary as shown, the document
// line when it says something the title does not.
std::string rowTitle(const DatedRow& row);
std::optional<std::string> rowSummary(const DatedRow& row);
std::optional<std::string> rowDocumentLine(const DatedRow& row);

// What a click on the row opens.
struct RowTarget {
    enum class Kind { nothing, document, imaging, ecg, heartNotifications };
    Kind kind = Kind::nothing;
    std::string value;  // the document id, the study's path or the ECG's day
    std::optional<std::int64_t> page;
    bool operator==(const RowTarget&) const = default;
};
RowTarget rowTarget(const DatedRow& row);
bool hasChevron(const DatedRow& row);

// The calendar button: an upcoming follow-up or check-up on a full day.
bool showsCalendarButton(const DatedRow& row, std::string_view today);
std::string calendarEventTitle(const DatedRow& row);
std::string calendarButtonAccessibleText(const DatedRow& row);
inline constexpr std::string_view calendarButtonHint = "Hands the appointment to your calendar program, which asks before adding it";

// The extras block: the first five chips and "+N more" for the rest.
inline constexpr std::size_t shownExtras = 5;
std::optional<std::string> moreExtrasText(std::size_t extraCount);
std::string extraChipText(const TimelineExtra& extra);
std::string extraToolTip(const TimelineExtra& extra);
std::string extraAccessibleText(const TimelineExtra& extra);
inline constexpr std::string_view extraHint = "Opens that page";

// "5 Mar 2024, Visits & documents: Cardiology visit, upcoming"
std::string rowAccessibleText(const DatedRow& row, zelt::Date now);
// What the row itself does, said after its text: only a row of a document says it.
std::string rowAccessibleHint(const DatedRow& row);

}  // namespace zeltara::timeline
