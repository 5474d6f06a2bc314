#pragma once

// What the Quick Look preview shows of a file, decided without widgets.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

class QPdfDocument;

namespace zeltara::quicklook {

enum class PreviewKind {
    image,    // a picture Qt can decode
    pdf,
    text,     // plain text of any kind (notes, CSV, mail source)
    other,    // no preview: the offer to open it in its default application
    missing,  // the file is not there
};

// By the file's content and name, as the desktop's MIME database sees them.
PreviewKind previewKind(const std::filesystem::path& file);

// At most this much of a text file is read and shown.
inline constexpr std::size_t textPreviewLimit = 1 << 20;

struct TextPreview {
    std::string text;        // UTF-8; the end of a cut never splits a character
    bool truncated = false;  // the file goes on after `text`
    bool failed = false;     // the file could not be read
};

// The first `limit` bytes of a text file, cut back to a whole UTF-8 character.
TextPreview readTextPreview(const std::filesystem::path& file, std::size_t limit = textPreviewLimit);

struct PdfPreview {
    std::shared_ptr<QPdfDocument> document;  // none when the file could not be opened as a PDF
    bool needsPassword = false;
};

// The PDF, opened through the checked open on any thread; its document belongs to the main
// thread when it is handed over.
PdfPreview openPdfPreview(const std::filesystem::path& file);

}  // namespace zeltara::quicklook
