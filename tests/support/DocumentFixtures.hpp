#pragma once

// Builders of small documents for page-preparation tests: PDFs written byte by byte,
// encrypted with qpdf, pictures written with libvips, TIFFs written by hand, zip archives
// written with libzip.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::test {

void writeBytes(const std::filesystem::path& file, std::string_view bytes);

struct PDFPage {
    double width = 612;
    double height = 792;
    int rotate = 0;    // the page's /Rotate
    std::string text;  // drawn in Helvetica; ASCII without parentheses or backslashes
};

// A complete PDF (catalog, page tree, one Helvetica font, one content stream per page).
std::string pdfBytes(const std::vector<PDFPage>& pages);

// Encrypts `in` into `out` with AES-256 through qpdf; the owner password is a different one.
void encryptPDF(const std::filesystem::path& in, const std::filesystem::path& out, const std::string& userPassword);

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Colour&) const = default;
};

// Near enough for lossy pictures.
bool closeTo(Colour a, Colour b, int tolerance = 40);

// Pixels in rows, `bands` bytes per pixel (3: RGB, 4: RGBA).
struct Picture {
    int width = 0;
    int height = 0;
    int bands = 3;
    std::vector<std::uint8_t> pixels;

    Colour at(int x, int y) const;
};

// A picture whose left half is `left` and right half is `right`.
Picture splitPicture(int width, int height, Colour left, Colour right);

// Writes through libvips in the format the extension names (.jpg, .png, .heic, ...). An
// orientation of 1 to 8 is stored as the EXIF orientation.
void writePicture(const std::filesystem::path& file, const Picture& picture, int orientation = 0);

// Decodes JPEG bytes (as prepared pages carry them) into RGB pixels.
Picture decodePicture(const std::vector<std::uint8_t>& bytes);

struct TIFFFrame {
    int width = 8;
    int height = 8;
    Colour colour;
    // When set, the frame's header claims this size for both sides while its pixel data
    // stays that of width x height: a picture too large to decode.
    int claimedSide = 0;
};

// An uncompressed RGB TIFF with one page per frame.
std::string tiffBytes(const std::vector<TIFFFrame>& frames);

// A zip archive holding the entries (name, content) in order, deflated.
void writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries);

// A .docx whose word/document.xml has the given body XML (w: namespace bound).
void writeDocx(const std::filesystem::path& file, std::string_view bodyXML);

// An .odt whose content.xml has the given office:text XML (text: and office: bound).
void writeOdt(const std::filesystem::path& file, std::string_view textXML);

// An executable shell script.
void writeScript(const std::filesystem::path& file, std::string_view body);

}  // namespace zelt::test
