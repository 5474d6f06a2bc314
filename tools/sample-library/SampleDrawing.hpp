#pragma once

// Draws the sample documents with Qt: PDFs with a text layer, scans (pictures inside a PDF)
// and phone photos of paper. Needs a QGuiApplication. Output bytes depend only on the input.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/sample-library/SampleDocument.hpp"

class QImage;

namespace zelt::sample {

// A PDF of the pages' original blocks; with `pictures` each page is a grey scan without text.
std::string pdfBytes(const std::vector<Page>& pages, bool pictures, const std::string& title);
// A photo of the page lying on a desk, upright.
QImage photo(const Page& page);
// Writes `image` as a JPEG stored turned a quarter left, with the EXIF orientation that
// turns it back.
void writeSidewaysJPEG(const std::filesystem::path& file, const QImage& image);
// Writes `image` as PNG.
void writePNG(const std::filesystem::path& file, const QImage& image);

}  // namespace zelt::sample
