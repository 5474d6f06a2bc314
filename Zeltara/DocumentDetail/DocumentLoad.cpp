#include "Zeltara/DocumentDetail/DocumentLoad.hpp"

#include <QPdfDocument>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/platform/RenderError.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/processing/Renderer.hpp"
#include "Zeltara/Views/CheckedPdf.hpp"

namespace zeltara {
namespace {

// Why the document's file cannot be read, as its processing says it; none where it reads whole.
std::optional<std::string> cannotRead(const std::filesystem::path& file) {
    const std::optional<std::string> why = zelt::unreadable::whyUnreadable(file);
    if (!why) return std::nullopt;
    return zelt::RenderError::unreadable(zelt::text::toValidUTF8(file.filename().string()), *why).what();
}

}  // namespace

std::shared_ptr<QPdfDocument> openPreviewPDF(const std::filesystem::path& file, const zelt::Settings& settings) {
    std::vector<std::string> passwords{""};
    for (std::string& candidate : zelt::Renderer::candidatePasswords(file.filename().string(), settings))
        passwords.push_back(std::move(candidate));
    return openCheckedPdf(file, passwords).document;
}

DocumentLoadResult loadDocument(const ReadContext& read, const DocumentLoadRequest& request) {
    DocumentLoadResult result;
    zelt::Library& library = read.library;
    // A record's page or extraction file that does not read is absent, as the record store
    // reads every such file (RecordStore never throws for a file); a failed query of the versions goes to `read.failures`, which the activity log shows and
    // which closes a damaged library. What is left to catch here is the memory running out:
    // the pane then shows its empty states.
    try {
        result.pages = library.loadPages(request.id);
    } catch (const std::exception&) {
    }
    try {
        result.extraction = library.loadExtraction(request.id);
    } catch (const std::exception&) {
    }
    try {
        result.versions = library.versions(request.id, &read.failures);
    } catch (const std::exception&) {
        result.versions.clear();
    }
    if (read.stop.stop_requested()) return result;  // superseded: the PDF would be dropped unseen
    if (request.pdfFile) {
        result.pdf = openPreviewPDF(*request.pdfFile, request.settings);
        result.fileChecked = true;
        // Read whole only where it did not open: a file Zelt may not read, or a failing disk.
        if (!result.pdf) result.fileProblem = cannotRead(*request.pdfFile);
    }
    if (request.checkFile && (!request.onlyWithoutPages || result.pages.empty())) {
        result.fileChecked = true;
        result.fileProblem = cannotRead(*request.checkFile);
    }
    return result;
}

}  // namespace zeltara
