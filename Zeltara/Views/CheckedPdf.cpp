/*
 * Checks the file, loads the PDF with each password in turn, and hands over the document only
 * after a load without error.
 */
#include "Zeltara/Views/CheckedPdf.hpp"

#include <QCoreApplication>

#include <optional>

#include "ZeltCore/util/RegularFile.hpp"

namespace zeltara {

CheckedPdf openCheckedPdf(const std::filesystem::path& file, const std::vector<std::string>& passwords) {
    CheckedPdf result;
    const std::optional<zelt::RegularFile> checked = zelt::RegularFile::tryOpen(file);
    if (!checked) return result;
    // Deleted on the thread it belongs to by then.
    std::shared_ptr<QPdfDocument> document(new QPdfDocument, [](QPdfDocument* d) { d->deleteLater(); });
    const QString name = QString::fromStdString(checked->reopenablePath().string());
    // With no passwords nothing is loaded, and the error stays FileNotFound.
    for (const std::string& password : passwords) {
        document->setPassword(QString::fromStdString(password));
        result.error = document->load(name);
        if (result.error != QPdfDocument::Error::IncorrectPassword) break;
    }
    // A QObject can be moved away only by the thread it lives on, which is still this one, since
    // the document was created here.
    if (QCoreApplication::instance() && document->thread() != QCoreApplication::instance()->thread())
        document->moveToThread(QCoreApplication::instance()->thread());
    if (result.error == QPdfDocument::Error::None) result.document = std::move(document);
    return result;
}

}  // namespace zeltara
