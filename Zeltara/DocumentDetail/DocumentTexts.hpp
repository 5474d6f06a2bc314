#pragma once

// The texts of the document pane's header and Details tab, worked out from a row and its
// record file. Pure; any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeltCore/util/Clock.hpp"
#include "Zeltara/Model/DocRow.hpp"

namespace zelt {
struct RecordFile;
}

namespace zeltara::doctext {

// "lab_report" → "Lab Report": underscores become spaces, each word capitalised.
std::string documentType(std::string_view type);
// The row's specialties: split at ";", trimmed of spaces and tabs, empty ones dropped, at most 4.
std::vector<std::string> specialties(const std::optional<std::string>& specialty);
// Provider and facility joined by " · ", or none when that leaves nothing.
std::optional<std::string> providerLine(const DocRow& row);
// Whether the summary is long enough (over 160 characters) to offer "More".
bool summaryIsLong(std::string_view summary);

// The processing menu: enabled unless a run is going on, the type is unreadable or the PDF locked.
bool processingEnabled(const DocRow& row, bool isProcessing);
std::string processingHelp(const DocRow& row);

std::string conversationText(std::int64_t messages);
std::string attachmentText(std::string_view subject, std::string_view sender);

// Label and value rows of the Details tab's "File" section; the processing rows only when the
// record has a processing block. `formatTime` writes the processing time.
using TimeFormatter = std::function<std::string(zelt::Instant)>;
std::vector<std::pair<std::string, std::string>> fileRows(const DocRow& row, const std::optional<zelt::RecordFile>& record,
                                                          const TimeFormatter& formatTime);

// A typed date override is stored only as YYYY, YYYY-MM or YYYY-MM-DD of a real day; a blank
// one removes the override. Gives the message to show for anything else, none when it is fine.
std::optional<std::string> overrideDateProblem(std::string_view typed);
inline constexpr std::string_view overrideDateMessage =
    "Type the date as YYYY, YYYY-MM or YYYY-MM-DD of a real day, or leave it empty.";

}  // namespace zeltara::doctext
