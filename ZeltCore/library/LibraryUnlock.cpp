// Unlocking a password-protected PDF with a password the user typed.

#include <algorithm>
#include <cctype>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/processing/PDFDocument.hpp"
#include "ZeltCore/processing/RenderError.hpp"

namespace zelt {

void Library::unlock(std::string_view id, const std::string& password, Settings& settings) {
    auto record = loadRecord(id);
    if (!record) throw ManagementError::notFound(std::string(id));
    auto pdf = PDFDocument::open(paths_.absolute(record->path));
    if (!pdf) throw RenderError::unreadable(record->filename);
    // A document that is not locked counts as unlocked.
    if (pdf->isLocked() && !pdf->unlock(password)) throw ManagementError::wrongPassword();

    // A blank password would be tried on every protected PDF for nothing: it is never saved.
    auto& saved = settings.pdfPasswords;
    const bool blank = std::all_of(password.begin(), password.end(), [](unsigned char c) { return std::isspace(c); });
    if (!blank && std::find(saved.begin(), saved.end(), password) == saved.end()) {
        saved.push_back(password);
        settings.save();
    }
    record->pageCount = pdf->pageCount();
    if (record->status == DocumentStatus::locked) {
        record->status = std::string(DocumentStatus::new_);
        record->statusDetail.reset();
    }
    saveRecord(*record);
    index(id);
}

}  // namespace zelt
