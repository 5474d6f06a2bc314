#pragma once

#include "ZeltCore/platform/RGBImage.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zelt {

// One opened PDF file (poppler). Reads the file only. Not for use by two threads at once;
// every caller opens its own.
class PDFDocument final {
public:
    // A page's media box in points and its rotation in degrees (0, 90, 180 or 270).
    struct PageGeometry {
        double width = 0;
        double height = 0;
        int rotation = 0;
        bool operator==(const PageGeometry&) const = default;
    };

    // Nothing when the file is no readable PDF (a named pipe is refused, never waited on). A
    // protected PDF opens locked.
    static std::optional<PDFDocument> open(const std::filesystem::path& file);

    PDFDocument(PDFDocument&&) noexcept;
    PDFDocument& operator=(PDFDocument&&) noexcept;
    ~PDFDocument();

    bool isLocked() const;
    // Tries `password` as the owner and as the user password. True when the document is open
    // afterwards; a document that was not locked stays open and answers true.
    bool unlock(const std::string& password);
    // The password that unlocked the document; nothing when none was needed (or none fitted).
    const std::optional<std::string>& password() const { return password_; }

    // 0 while the document is locked.
    int pageCount() const;
    // Nothing for an index out of range, a locked document or a page that cannot be loaded.
    std::optional<PageGeometry> geometry(int index) const;
    // The page's text layer as UTF-8, untrimmed; nothing when the page has none.
    std::optional<std::string> text(int index) const;
    // The page drawn at `scale` pixels per point, its rotation applied, on white.
    std::optional<RGBImage> render(int index, double scale) const;

private:
    struct Impl;
    explicit PDFDocument(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    std::optional<std::string> password_;
};

}  // namespace zelt
