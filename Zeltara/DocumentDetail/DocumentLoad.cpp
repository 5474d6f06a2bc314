#include "Zeltara/DocumentDetail/DocumentLoad.hpp"

#include <QCoreApplication>
#include <QPdfDocument>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/processing/Renderer.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zeltara {

std::shared_ptr<QPdfDocument> openPreviewPDF(const std::filesystem::path& file, const zelt::Settings& settings) {
    // Deleted on the thread it belongs to by then.
    std::shared_ptr<QPdfDocument> document(new QPdfDocument, [](QPdfDocument* d) { d->deleteLater(); });
    // The document opens by name: it gets a name of the checked file, so that a named pipe is
    // refused, never waited on.
    const std::optional<zelt::RegularFile> checked = zelt::RegularFile::tryOpen(file);
    const QString name = checked ? QString::fromStdString(checked->reopenablePath().string()) : QString();
    std::vector<std::string> passwords{""};
    for (std::string& candidate : zelt::Renderer::candidatePasswords(file.filename().string(), settings))
        passwords.push_back(std::move(candidate));
    bool opened = false;
    for (const std::string& password : checked ? passwords : std::vector<std::string>{}) {
        document->setPassword(QString::fromStdString(password));
        if (document->load(name) == QPdfDocument::Error::None) {
            opened = true;
            break;
        }
        if (document->error() != QPdfDocument::Error::IncorrectPassword) break;
    }
    if (QCoreApplication::instance() && document->thread() != QCoreApplication::instance()->thread())
        document->moveToThread(QCoreApplication::instance()->thread());
    if (!opened) return nullptr;
    return document;
}

DocumentLoadResult loadDocument(const ReadContext& read, const DocumentLoadRequest& request) {
    DocumentLoadResult result;
    zelt::Library& library = read.library;
    // Unreadable files and failed queries give empty data; the pane shows its empty states.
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
    if (request.pdfFile) result.pdf = openPreviewPDF(*request.pdfFile, request.settings);
    return result;
}

}  // namespace zeltara
