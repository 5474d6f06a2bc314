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

std::optional<std::string> unreadableRecordFiles(const zelt::Library& library, const std::string& id,
                                                 const std::vector<std::string>& names) {
    if (names.empty()) return std::nullopt;
    const std::filesystem::path folder = library.paths().recordDir(id);
    std::string listed;
    for (const std::string& name : names) {
        if (!listed.empty()) listed += ", ";
        if (name == "pages") {
            listed += "its folder of pages (it could not be listed)";
            continue;
        }
        // One that opens and reads whole is there but not what Zelt wrote: damaged.
        const std::optional<std::string> why = zelt::unreadable::whyUnreadable(folder / name);
        listed += zelt::text::toValidUTF8(name) + " (" + why.value_or("damaged") + ")";
    }
    return "Zelt could not read this document\u2019s " + listed + " in \u201C" +
           zelt::text::toValidUTF8(library.paths().relative(folder)) + "\u201D.";
}

std::shared_ptr<QPdfDocument> openPreviewPDF(const std::filesystem::path& file, const zelt::Settings& settings) {
    std::vector<std::string> passwords{""};
    for (std::string& candidate : zelt::Renderer::candidatePasswords(file.filename().string(), settings))
        passwords.push_back(std::move(candidate));
    return openCheckedPdf(file, passwords).document;
}

DocumentLoadResult loadDocument(const ReadContext& read, const DocumentLoadRequest& request) {
    DocumentLoadResult result;
    zelt::Library& library = read.library;
    // A record's page or extraction file that is there and does not read is named in the
    // result, told from one not written yet; a failed query of the versions goes to
    // `read.failures`, which the activity log shows and which closes a damaged library. What is
    // left to catch here is the memory running out: the pane then shows its empty states.
    try {
        std::vector<std::string> unreadable;
        result.pages = library.loadPages(request.id, &unreadable);
        result.pagesProblem = unreadableRecordFiles(library, request.id, unreadable);
    } catch (const std::exception&) {
    }
    try {
        std::vector<std::string> unreadable;
        result.extraction = library.loadExtraction(request.id, &unreadable);
        result.extractionProblem = unreadableRecordFiles(library, request.id, unreadable);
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
