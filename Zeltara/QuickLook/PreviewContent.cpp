#include "Zeltara/QuickLook/PreviewContent.hpp"

#include <QImageReader>
#include <QMimeDatabase>

#include <fstream>
#include <system_error>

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
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        preview.failed = true;
        return preview;
    }
    preview.text.resize(limit);
    in.read(preview.text.data(), static_cast<std::streamsize>(limit));
    preview.text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        preview.failed = true;
        preview.text.clear();
        return preview;
    }
    preview.truncated = preview.text.size() == limit && in.peek() != std::char_traits<char>::eof();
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

}  // namespace zeltara::quicklook
