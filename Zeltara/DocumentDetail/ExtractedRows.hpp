#pragma once

// The sections and rows of the "Extracted" tab, worked out from an extraction. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelt {
struct Extraction;
}

namespace zeltara {

// One row: a standard row (left, middle, right texts and a page button) or, in the
// encounters section, a block of date, title and summary that opens its first page.
struct ExtractedRow {
    std::string left;
    std::string middle;
    std::string right;
    std::optional<std::int64_t> page;
    bool flagged = false;
    bool encounter = false;  // left: date, middle: title, right: summary

    bool operator==(const ExtractedRow&) const = default;
};

struct ExtractedSection {
    std::string header;
    std::vector<ExtractedRow> rows;

    bool operator==(const ExtractedSection&) const = default;
};

// The non-empty sections in their fixed order; items keep the extraction's order.
std::vector<ExtractedSection> extractedSections(const zelt::Extraction& extraction);

}  // namespace zeltara
