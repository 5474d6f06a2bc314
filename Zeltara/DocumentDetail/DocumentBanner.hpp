#pragma once

// Which status banner the document pane shows for a row, and the banners' texts. Pure.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/store/Settings.hpp"
#include "Zeltara/Model/DocRow.hpp"

namespace zeltara {

// `unlocked` is not a row's: the pane shows it after its own Unlock saved the password.
enum class BannerKind { none, aboutOther, ignored, duplicate, locked, unsupported, importedLog, logImport, failed, unlocked };

namespace banner {

// The first case that applies: someone else's record (unless ignored), ignored, another
// version, password-protected, unreadable type (an imported measurement log: read as one),
// failed; for a file read as a document (or waiting to be), an imported measurement log, or
// delimited text, which may be imported as one whether it was read or not; otherwise none.
BannerKind choose(const DocRow& row);

std::string aboutOtherText(std::string_view aboutOther);
inline constexpr std::string_view ignoredText = "Ignored — kept in the folder, left out of labs, timeline, search and Ask.";
// `mainTitle`: the title of the main version's row when it is known.
std::string duplicateText(const DocRow& row, const std::optional<std::string>& mainTitle);
inline constexpr std::string_view lockedText = "Password-protected PDF.";
std::string unsupportedText(std::string_view filename);
inline constexpr std::string_view importedLogText =
    "Imported as a measurement log. Its readings appear in Labs & Vitals and the visit summary as “Manual log”.";
std::string failedText(const DocRow& row);
// The locked pane's note on the password typed above: it is saved and tried on other protected
// PDFs. It names a place only where one is known before the save: the settings file where no
// keyring answers (every save goes there then), or where the passwords saved so far are.
std::string lockedPaneText(const zelt::Settings& settings, const std::filesystem::path& home);
// The banner after an Unlock that saved the password: where the save put it ("~/…" under the
// home folder).
std::string unlockedText(zelt::SecretsPlace saved, const std::filesystem::path& settingsFile,
                         const std::filesystem::path& home);
// The banner of delimited text not imported yet: while it waits to be read, and once read as a
// document (its readings are not in Labs & Vitals until it is imported).
inline constexpr std::string_view logImportNewText =
    "A table of text. If it is a log of readings (date + blood pressure, weight, glucose…), choose Import; "
    "processing reads it as a document instead.";
inline constexpr std::string_view logImportReadText =
    "A table of text, read as a document. If it is a log of readings (date + blood pressure, weight, glucose…), "
    "choose Import to add them to Labs & Vitals.";
std::string_view logImportText(const DocRow& row);

// The extension of the last path component as written (after its last dot), or empty.
std::string pathExtension(std::string_view filename);
// Whether the measurement-log import is offered for the file (a .numbers or .xlsx spreadsheet,
// or delimited text).
bool offersImport(std::string_view filename);
// Whether a document's menus offer the measurement-log import: its file is a spreadsheet or
// delimited text that is there, whatever its status (an imported one is read again).
bool offersLogImport(const DocRow& row);
// What to do with a file whose type is not read, or for an imported measurement log how to read
// it again; empty for other rows.
std::string unreadableHint(const DocRow& row);

}  // namespace banner
}  // namespace zeltara
