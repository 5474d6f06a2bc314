#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt::Backup {

std::string readme(const Manifest& manifest) {
    std::string contents;
    if (manifest.includesImaging) contents += "imaging studies, ";
    if (manifest.includesHealthExport) contents += "the Apple Health export, ";
    contents += "the Zelt app and its data";
    const std::string lines[] = {
        std::string(appTitle) + " · backup of " + ISO::day(manifest.createdAt),
        "",
        "Medical/ is a complete copy of your Medical folder: " + text::counted(manifest.documents, "document") +
            " (" + text::counted(manifest.pages, "transcribed page") + "),",
        contents,
        "(database, translations, extracted data, saved chats).",
        "",
        "Restore with the app: Zelt → File → Restore from Backup…  (or: zelt restore \"<this .zeltbackup>\" --into "
        "<folder>)",
        "Restore by hand: copy the Medical folder into your Documents folder and Zelt.app into Applications",
        "(or open the Zelt.app inside the copied Medical folder: it uses the records next to it).",
        "Every file's SHA-256 is listed in \"Zelt Backup.json\".",
        "",
        "Not included: your OpenAI API key and saved PDF passwords — re-enter them in Zelt → Settings.",
    };
    std::string text;
    for (const std::string& line : lines) {
        if (&line != &lines[0]) text += "\n";
        text += line;
    }
    return text;
}

}  // namespace zelt::Backup
