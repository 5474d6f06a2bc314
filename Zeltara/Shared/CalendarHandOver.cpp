/*
 * Turns one dated item into a calendar file in a folder of this user and asks the desktop to open
 * it. The folder comes from the first usable of three environment values, and any text `add`
 * returns is there to be shown to the user.
 */
#include "Zeltara/Shared/CalendarHandOver.hpp"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <cstdlib>

#include "ZeltCore/clinical/CalendarExport.hpp"
#include "ZeltCore/util/AtomicFile.hpp"

namespace zeltara::calendarHandOver {
namespace {

// Null, empty and relative values all count as unset: an empty string begins with its terminator,
// not a slash.
std::optional<std::filesystem::path> absolute(const char* value) {
    if (!value || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::filesystem::path folder(const char* runtimeDir, const char* cacheHome, const char* home) {
    if (const auto runtime = absolute(runtimeDir)) return *runtime / "zelt" / "calendar";
    if (const auto cache = absolute(cacheHome)) return *cache / "zelt" / "calendar";
    // With no absolute home either, the path starts at the root: “/.cache/zelt/calendar”.
    const auto homeFolder = absolute(home).value_or("/");
    return homeFolder / ".cache" / "zelt" / "calendar";
}

std::filesystem::path folder() {
    return folder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

std::optional<std::string> add(const std::string& title, const std::string& isoDate, const std::string& notes,
                               zelt::Instant now, const std::filesystem::path& into, Opener open) {
    std::optional<std::filesystem::path> saved;
    try {
        saved = zelt::CalendarExport::save(into, title, isoDate, notes, now);
    } catch (const std::exception& error) {
        return std::string("The calendar entry could not be saved: ") + error.what();
    }
    if (!saved) return std::nullopt;
    // Calling an empty std::function throws, so the desktop's opener has to be in place before the
    // call below.
    if (!open) {
        open = [](const std::filesystem::path& file) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(file.c_str())));
        };
    }
    if (open(*saved)) return std::nullopt;
    return "No program here opens calendar files. The entry was saved as “" + saved->string() + "”.";
}

}  // namespace zeltara::calendarHandOver
