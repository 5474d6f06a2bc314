#pragma once

// The model's answer for one page (output schema "page_transcription"), before processing turns
// it into a PageFile. Never stored.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/util/JSONFields.hpp"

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

    // Also the properties of the output schema "page_transcription".
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("language", &PageOCR::language),
            jsonField("transcription", &PageOCR::transcription),
            jsonField("translation_en", &PageOCR::translationEn),
            jsonField("is_blank", &PageOCR::isBlank),
            jsonField("handwriting", &PageOCR::handwriting),
            jsonField("legibility_notes", &PageOCR::legibilityNotes),
        };
    }

    bool operator==(const PageOCR&) const = default;
};

}  // namespace zelt
