// Unlocking a password-protected PDF with a password the user typed.

#include <algorithm>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/platform/RenderError.hpp"

namespace zelt {

void Library::unlock(std::string_view id, const std::string& password, Settings& settings) {
    auto record = loadRecord(id);
    if (!record) throw ManagementError::notFound(std::string(id));
    auto pdf = PDFDocument::open(paths_.absolute(record->path));
    if (!pdf) throw RenderError::unreadable(record->filename);
    // A document that is not locked counts as unlocked.
    if (pdf->isLocked() && !pdf->unlock(password)) throw ManagementError::wrongPassword();

    auto& saved = settings.pdfPasswords;
    if (std::find(saved.begin(), saved.end(), password) == saved.end()) {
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
