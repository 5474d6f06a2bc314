/*
 * Chooses a row's banner and words the texts that go with it. choose maps the row's flags and
 * status to one kind; logImportText and unreadableHint add wording that follows from the same
 * fields. File types are judged from the file name, through pathExtension or
 * TableImport::canInspect. The two password texts differ in time: lockedPaneText speaks before a
 * save, unlockedText after it.
 */
#include "Zeltara/DocumentDetail/DocumentBanner.hpp"

#include "ZeltCore/tableimport/TableImport.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/HomePath.hpp"

namespace zeltara::banner {

BannerKind choose(const DocRow& row) {
    using zelt::IndexStatus;
    // Tested before the status, so a failed or locked file about someone else shows this banner
    // and not the one of its status.
    if (row.aboutOther && row.status != IndexStatus::ignored) return BannerKind::aboutOther;
    switch (row.status) {
        case IndexStatus::ignored: return BannerKind::ignored;
        case IndexStatus::duplicate: return BannerKind::duplicate;
        case IndexStatus::locked: return BannerKind::locked;
        case IndexStatus::unsupported: return row.importedLog ? BannerKind::importedLog : BannerKind::unsupported;
        case IndexStatus::failed: return BannerKind::failed;
        case IndexStatus::new_:
        case IndexStatus::processing:
        case IndexStatus::processed:
            // Delimited text is read as a document, imported as a measurement log, or both, as the
            // user chooses: the import stays offered after processing; once imported it is one.
            if (row.importedLog) return BannerKind::importedLog;
            // Reached only by rows not imported yet: the importedLog test above comes first, so an
            // imported file does not get the banner that offers the import.
            if (offersImport(row.filename)) return BannerKind::logImport;
            break;
        case IndexStatus::missing: break;
    }
    return BannerKind::none;
}

std::string aboutOtherText(std::string_view aboutOther) {
    return "This looks like someone else's record. " + std::string(aboutOther) +
           " Its results, diagnoses and dates are left out of your data; the page text below is only what the "
           "document says.";
}

std::string duplicateText(const DocRow& row, const std::optional<std::string>& mainTitle) {
    // The title wins when there is one; otherwise the row's duplicateOf stands in for it.
    const std::string name = mainTitle ? *mainTitle : row.duplicateOf.value_or("");
    return "Another version of “" + name + "”.";
}

std::string unsupportedText(std::string_view filename) {
    return "This file type (." + pathExtension(filename) + ") can't be read yet.";
}

std::string failedText(const DocRow& row) {
    return row.statusDetail ? *row.statusDetail : std::string("Processing failed.");
}

std::string lockedPaneText(const zelt::Settings& settings, const std::filesystem::path& home) {
    const std::string saved =
        "Enter the PDF's password above to read it. The password is saved and tried on other protected PDFs too";
    const std::string file = homeRelativePath(settings.settingsFile, home) + " (mode 600)";
    // In the two cases that test this, a place is named only once a password has been saved. With
    // none saved, they break out to the plain sentence at the end.
    const bool anySaved = !settings.pdfPasswords.empty();
    switch (settings.secretsPlace) {
        case zelt::SecretsPlace::fileNoKeyring:
            return saved + "; no system keyring answers, so it goes to " + file + ".";
        case zelt::SecretsPlace::keyring:
            if (anySaved) return saved + "; saved passwords are kept in the system keyring.";
            break;
        case zelt::SecretsPlace::fileKeyringRefused:
            if (anySaved) return saved + "; saved passwords are kept in " + file + ", as the system keyring did not store them.";
            break;
        case zelt::SecretsPlace::undecided:
            // A keyring that answers may still refuse the save.
            break;
    }
    return saved + ".";
}

std::string unlockedText(zelt::SecretsPlace saved, const std::filesystem::path& settingsFile,
                         const std::filesystem::path& home) {
    const std::string file = homeRelativePath(settingsFile, home) + " (mode 600)";
    const std::string tried = "it is tried on other protected PDFs too.";
    switch (saved) {
        case zelt::SecretsPlace::keyring:
            return "Unlocked. The password was saved in the system keyring; " + tried;
        case zelt::SecretsPlace::fileNoKeyring:
            return "Unlocked. No system keyring answers, so the password was saved in " + file + "; " + tried;
        case zelt::SecretsPlace::fileKeyringRefused:
            return "Unlocked. The system keyring did not store the password, so it was saved in " + file + "; " + tried;
        case zelt::SecretsPlace::undecided:
            break;
    }
    // Reached for undecided: the text confirms the save but names no place.
    return "Unlocked. The password was saved; " + tried;
}

// The folders are cut off first, so a dot in a folder name does not count: "a.b/readme" gives an
// empty string, "a.b/scan.v2.PDF" gives "PDF". The letter case is kept, and a name ending in a dot
// gives an empty string too.
std::string pathExtension(std::string_view filename) {
    const std::size_t slash = filename.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? filename : filename.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    return std::string(name.substr(dot + 1));
}

bool offersImport(std::string_view filename) { return zelt::TableImport::canInspect(filename); }

bool offersLogImport(const DocRow& row) {
    // Its file is gone; a locked file is a PDF.
    return offersImport(row.filename) && row.status != zelt::IndexStatus::missing &&
           row.status != zelt::IndexStatus::locked;
}

// Only a row still new gets the text about waiting; a row being processed already gets the one for
// a read document.
std::string_view logImportText(const DocRow& row) {
    return row.status == zelt::IndexStatus::new_ ? logImportNewText : logImportReadText;
}

// The imported log comes first, since a row can be imported while its status is unsupported. An
// imported row whose banner is of another kind, such as aboutOther, gets an empty hint unless its
// status is unsupported.
std::string unreadableHint(const DocRow& row) {
    // A log read as a document too is one where its banner says so.
    if (row.importedLog && (row.status == zelt::IndexStatus::unsupported || choose(row) == BannerKind::importedLog))
        return "Its readings are in Labs & Vitals. Choose Import above to read the file again after a change.";
    if (row.status != zelt::IndexStatus::unsupported) return {};
    // Lowered so that "XLSX" and "xlsx" get the same hint.
    const std::string extension = zelt::text::lower(pathExtension(row.filename));
    if (extension == "numbers" || extension == "xlsx")
        return "Spreadsheet — if it is a log of readings (date + blood pressure, weight, glucose…), choose Import.";
    if (extension == "xls") return "Old Excel format — save it as .xlsx or CSV into the Medical folder to import it.";
    if (extension == "ppt" || extension == "pptx" || extension == "key")
        return "Presentation — export it as PDF into the Medical folder to import it.";
    if (extension == "pages") return "Pages document — export it as PDF or Word to import it.";
    return "This file type can't be read. Export it as PDF to import it, or ignore it.";
}

}  // namespace zeltara::banner
