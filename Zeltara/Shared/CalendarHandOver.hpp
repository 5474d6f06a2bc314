#pragma once

// Hands one dated item to the user's calendar program: the event's iCalendar file is written
// owner-only into a private folder of this user (never the shared temporary folder) and opened
// with whatever program handles calendar files. The timeline and the dashboard call it behind
// their "add to calendar" buttons. The declarations need no Qt; the opening goes through the
// desktop (ZeltaraSharedQt). Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/util/Clock.hpp"

namespace zeltara::calendarHandOver {

// The button that offers it: its symbol and help text.
inline constexpr std::string_view symbol = "calendar.badge.plus";
inline constexpr std::string_view help = "Add to your calendar program";

// Where the files go: "zelt/calendar" in the user's runtime folder (XDG_RUNTIME_DIR) when there
// is one, else in the cache folder (XDG_CACHE_HOME, or ".cache" in the home folder). Relative
// folders in the variables are ignored, as the XDG rules ask.
std::filesystem::path folder(const char* runtimeDir, const char* cacheHome, const char* home);
// The same from this process's environment.
std::filesystem::path folder();

// Opens a file with the desktop's program for its type; false when none took it.
using Opener = std::function<bool(const std::filesystem::path& file)>;

// Writes the event and opens it. Nothing when it was handed over, and nothing either when the
// date is not a real calendar day (there is no event to add). Otherwise the message to show:
// why the file could not be written, or that no program took it, naming the saved file.
// `open` defaults to the desktop's.
std::optional<std::string> add(const std::string& title, const std::string& isoDate, const std::string& notes,
                               zelt::Instant now, const std::filesystem::path& into = folder(), Opener open = {});

}  // namespace zeltara::calendarHandOver
