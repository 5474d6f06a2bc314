#pragma once

// Every key the application keeps in the user defaults, written once with the value it has
// while nothing is stored. Readers and writers name a key from here, never by a literal, so
// two places cannot disagree on a key or its default. Launch arguments that are only read
// from the command line are not listed.

#include <optional>
#include <string>
#include <string_view>

#include "Zeltara/Shared/UserDefaults.hpp"

namespace zeltara {

// A stored user default: its key and the text it has while nothing is stored (none where the
// reader works its default out itself). Flags are stored as "1" and "0".
struct DefaultsKey {
    std::string_view name;
    std::optional<std::string_view> fallback;
};

namespace keys {

// The main window.
inline constexpr DefaultsKey sidebarHidden{"sidebarHidden", "0"};
// The main window's size as the user last left it ("1280x800"); none: the standard size.
inline constexpr DefaultsKey mainWindowSize{"mainWindow.size", std::nullopt};
// The raw id of the screen shown last; none: the dashboard.
inline constexpr DefaultsKey lastSection{"lastSection", std::nullopt};
// The dashboard's favourite measurements joined by "|"; none: the model's default list.
inline constexpr DefaultsKey dashboardTrends{"dashboard.trends", std::nullopt};

// The stored periods of the screens with one (raw values of a TimeRange).
inline constexpr DefaultsKey dashboardRange{"range.dashboard", "5Y"};
inline constexpr DefaultsKey labsRange{"range.labs", "All"};
inline constexpr DefaultsKey healthRange{"range.health", "1Y"};
inline constexpr DefaultsKey medsRange{"range.meds", "All"};
// The custom period, shared by every screen; written only when a custom period is applied.
// None: the year up to today.
inline constexpr DefaultsKey customRangeFrom{"range.customFrom", std::nullopt};
inline constexpr DefaultsKey customRangeTo{"range.customTo", std::nullopt};
inline constexpr DefaultsKey customRangeStamp{"range.customStamp", ""};

// The Documents screen's kind filter: "all", "documents" or "messages".
inline constexpr DefaultsKey documentsKind{"documents.kind", "all"};
// The Labs & Vitals chart: its smoothing (raw value of a Smoothing), its colouring ("By source"
// or "By meal time") and whether it marks dated events.
inline constexpr DefaultsKey labsSmoothing{"labs.smoothing", "Auto"};
inline constexpr DefaultsKey labsColorBy{"labs.colorBy", "By meal time"};
inline constexpr DefaultsKey labsShowEvents{"labs.showEvents", "1"};
// The Apple Health type the Activity screen shows; the dashboard's activity card sets it.
inline constexpr DefaultsKey healthMetric{"health.metric", "HKQuantityTypeIdentifierStepCount"};

// The search screen's language filter ("all", "en" or "original") and the remembered
// searches, newest first, joined by line feeds.
inline constexpr DefaultsKey searchLanguage{"search.language", "all"};
inline constexpr DefaultsKey searchRecent{"search.recent", ""};
// Whether Ask shows the list of saved conversations.
inline constexpr DefaultsKey askShowHistory{"ask.showHistory", "1"};
// The clinical screen's tab (conditions, medications, procedures, vaccinations or timeline) and
// its scope ("all", or "active" for the items active or current at their latest mention).
inline constexpr DefaultsKey clinicalTab{"clinical.tab", "conditions"};
inline constexpr DefaultsKey clinicalScope{"clinical.scope", "all"};
// The timeline's categories in force (raw values joined by commas), its upcoming-only switch,
// and whether the user has chosen categories since messages and check-ups came (until then
// both show whatever the stored list says).
inline constexpr DefaultsKey timelineCategories{"timeline.categories", "encounters,imaging,procedures,plans,health"};
inline constexpr DefaultsKey timelineUpcoming{"timeline.upcoming", "0"};
inline constexpr DefaultsKey timelineMessagesIntroduced{"timeline.messagesIntroduced", "0"};
inline constexpr DefaultsKey timelineCheckupsIntroduced{"timeline.checkupsIntroduced", "0"};
// The radiograph viewer opens comparing the left and right pictures (usually a launch argument).
inline constexpr DefaultsKey xrayCompare{"xrayCompare", "0"};
// The DICOM viewer: its details panel at the right, the position of the series shown first
// and a window ("centre,width") for every newly shown series (both usually launch arguments).
inline constexpr DefaultsKey dicomShowInfo{"dicom.showInfo", "1"};
inline constexpr DefaultsKey dicomSeries{"dicomSeries", std::nullopt};
inline constexpr DefaultsKey dicomWindow{"dicomWindow", std::nullopt};
// The grouping of the Activity screen's metric charts (raw value of a Smoothing).
inline constexpr DefaultsKey healthSmoothing{"health.smoothing", "Auto"};

// The mail import sheet: the name of a mailbox to select and scan at once (normally a launch
// argument, which also opens the sheet at start).
inline constexpr DefaultsKey mailImport{"mailImport", std::nullopt};

// The Full Disk Access flow: "Don't Ask Again", and waiting for the grant across a restart.
inline constexpr DefaultsKey fullDiskAccessPromptDismissed{"fullDiskAccessPromptDismissed", "0"};
inline constexpr DefaultsKey fullDiskAccessWaiting{"fullDiskAccessWaiting", "0"};

// The visit summary's developer and test hooks: a density level to use whatever fits, printing
// every level's height to standard error, and a package file to write as soon as the summary
// is built.
inline constexpr DefaultsKey summaryLevel{"summaryLevel", std::nullopt};
inline constexpr DefaultsKey summaryHeights{"summaryHeights", "0"};
inline constexpr DefaultsKey testSharePackage{"testSharePackage", std::nullopt};

}  // namespace keys

// "1", "true" and "yes" in any case, blanks around them ignored, are true; anything else false.
bool isTrueText(std::string_view text);

// The stored text of a key, else its default; the empty text when it has neither.
std::string textOf(const UserDefaults& defaults, const DefaultsKey& key);
// The stored flag of a key, else its default.
bool flagOf(const UserDefaults& defaults, const DefaultsKey& key);

}  // namespace zeltara
