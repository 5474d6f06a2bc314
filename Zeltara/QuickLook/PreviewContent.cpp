#include "Zeltara/QuickLook/PreviewContent.hpp"

#include <QImageReader>
#include <QMimeDatabase>
#include <QPdfDocument>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "Zeltara/Views/CheckedPdf.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zeltara::quicklook {

PreviewKind previewKind(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return PreviewKind::missing;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()));
    if (type.inherits(QStringLiteral("application/pdf"))) return PreviewKind::pdf;
    for (const QByteArray& image : QImageReader::supportedMimeTypes()) {
        if (type.inherits(QString::fromLatin1(image))) return PreviewKind::image;
    }
    if (type.inherits(QStringLiteral("text/plain"))) return PreviewKind::text;
    return PreviewKind::other;
}

TextPreview readTextPreview(const std::filesystem::path& file, std::size_t limit) {
    TextPreview preview;
    // A named pipe in the file's place fails the preview; it is never waited on.
    const std::optional<zelt::RegularFile> opened = zelt::RegularFile::tryOpen(file);
    if (!opened) {
        preview.failed = true;
        return preview;
    }
    // One byte more than the limit tells a longer file from one of exactly `limit` bytes.
    preview.text.resize(limit + 1);
    std::size_t filled = 0;
    while (filled < preview.text.size()) {
        const ssize_t got = ::read(opened->descriptor(), preview.text.data() + filled, preview.text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            preview.failed = true;
            preview.text.clear();
            return preview;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    preview.truncated = filled > limit;
    preview.text.resize(std::min(filled, limit));
    if (preview.truncated) {
        // Drop a character whose bytes the cut separated: step back over continuation bytes
        // to its lead byte and keep the lead only when all its bytes are there.
        std::size_t lead = preview.text.size();
        std::size_t back = 0;
        while (lead > 0 && back < 4 && (static_cast<unsigned char>(preview.text[lead - 1]) & 0xC0) == 0x80) {
            --lead;
            ++back;
        }
        if (lead > 0) {
            const auto byte = static_cast<unsigned char>(preview.text[lead - 1]);
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length > 1 && length != back + 1) preview.text.resize(lead - 1);
        }
    }
    return preview;
}

PdfPreview openPdfPreview(const std::filesystem::path& file) {
    CheckedPdf opened = openCheckedPdf(file);
    return PdfPreview{std::move(opened.document), opened.error == QPdfDocument::Error::IncorrectPassword};
}

}  // namespace zeltara::quicklook
