#pragma once

// The model's answer for one page (output schema "page_transcription"), before processing turns
// it into a PageFile. Never stored.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zelt {

struct PageOCR {
    std::string language;                        // ISO 639-1 code of the dominant language
    std::string transcription;
    std::optional<std::string> translationEn;    // translation_en; null for English pages
    bool isBlank = false;                        // is_blank
    bool handwriting = false;
    std::optional<std::string> legibilityNotes;  // legibility_notes

    // The same strict rules as the record files. Never throws.
    static std::optional<PageOCR> fromJSON(const nlohmann::json& value);

    bool operator==(const PageOCR&) const = default;
};

}  // namespace zelt
