#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelt {

// One page ready to be sent to the model service: an image or a text, never both; a PDF page
// may carry its embedded text beside its image.
struct PreparedPage {
    // Counted from 1; for a PDF or an image file, the page or frame index plus 1.
    int number = 0;
    // The page as JPEG bytes; absent for text pages and when rendering or encoding failed.
    std::optional<std::vector<std::uint8_t>> jpeg;
    // The page's own text, for text, CSV and office files.
    std::optional<std::string> text;
    // A PDF page's embedded text, trimmed; absent when it has none or only white space.
    std::optional<std::string> textLayer;

    bool operator==(const PreparedPage&) const = default;
};

}  // namespace zelt
