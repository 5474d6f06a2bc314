#pragma once

// One page file in a record folder's "pages" folder: the page's transcription, its English
// translation and a few facts about it.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/store/PageOCR.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

struct PageFile {
    std::int64_t page = 0;      // counted from 1; decides the page's place, not the file name
    std::string source;         // "vision" (sent as an image) or "text"
    std::optional<std::string> language;
    std::string transcription;
    std::optional<std::string> translationEn;    // translation_en
    bool isBlank = false;                        // is_blank
    bool handwriting = false;
    std::optional<std::string> legibilityNotes;  // legibility_notes
    std::optional<std::string> model;
    std::int64_t pipelineVersion = 0;            // pipeline_version

    // The page file for the model's answer about one prepared page. A page without an image
    // keeps its own text as the transcription; an English page, or an empty translation, is
    // stored without translation.
    static PageFile fromAnswer(const PageOCR& answer, std::int64_t page, bool sentAsImage,
                               const std::optional<std::string>& pageText, std::string model,
                               std::int64_t pipelineVersion);

    nlohmann::json toJSON() const;
    // Nothing when a required key is missing or null, or a value has the wrong kind. Never throws.
    static std::optional<PageFile> fromJSON(const nlohmann::json& value);

    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("page", &PageFile::page),
            jsonField("source", &PageFile::source),
            jsonField("language", &PageFile::language),
            jsonField("transcription", &PageFile::transcription),
            jsonField("translation_en", &PageFile::translationEn),
            jsonField("is_blank", &PageFile::isBlank),
            jsonField("handwriting", &PageFile::handwriting),
            jsonField("legibility_notes", &PageFile::legibilityNotes),
            jsonField("model", &PageFile::model),
            jsonField("pipeline_version", &PageFile::pipelineVersion),
        };
    }

    bool operator==(const PageFile&) const = default;
};

}  // namespace zelt
