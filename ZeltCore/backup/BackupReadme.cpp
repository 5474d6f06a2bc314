#include <algorithm>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt::Backup {

std::string readme(const Manifest& manifest) {
    // Only what this backup holds: the program's copy is there only when one could be found.
    const std::string appFolder = std::string(appName) + "/";
    const bool holdsApp = std::any_of(manifest.files.begin(), manifest.files.end(),
                                      [&](const FileEntry& entry) { return entry.path.starts_with(appFolder); });
    std::string contents;
    if (manifest.includesImaging) contents += "imaging studies, ";
    if (manifest.includesHealthExport) contents += "the Apple Health export, ";
    if (holdsApp) contents += "a copy of the Zelt program (" + std::string(appName) + ") and ";
    contents += "Zelt's data";
    const std::string lines[] = {
        std::string(appTitle) + " · backup of " + ISO::day(manifest.createdAt),
        "",
        "Medical/ is a complete copy of your Medical folder: " + text::counted(manifest.documents, "document") +
            " (" + text::counted(manifest.pages, "transcribed page") + "),",
        contents,
        "(database, translations, extracted data, saved chats).",
        "",
        "Restore with Zelt: File → Restore from Backup…, then choose this backup file.",
        "Restore by hand: copy the Medical folder to where you keep your records and start Zelt on it",
        "(File → Settings… → Library → Change Folder…, or for one run: Zelt_ROOT=\"<the copied folder>\" Zeltara).",
        "Every file's SHA-256 is listed in \"Zelt Backup.json\".",
        "",
        "Not included: your OpenAI API key and saved PDF passwords — re-enter them in File → Settings….",
    };
    std::string text;
    for (const std::string& line : lines) {
        if (&line != &lines[0]) text += "\n";
        text += line;
    }
    return text;
}

}  // namespace zelt::Backup
