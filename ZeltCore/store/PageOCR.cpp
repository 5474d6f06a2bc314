#include "ZeltCore/store/PageOCR.hpp"

#include "ZeltCore/util/JSONObjectReader.hpp"

namespace zelt {

std::optional<PageOCR> PageOCR::fromJSON(const nlohmann::json& value) {
    try {
        const JSONObjectReader reader(value);
        PageOCR answer;
        answer.language = reader.text("language");
        answer.transcription = reader.text("transcription");
        answer.translationEn = reader.optionalText("translation_en");
        answer.isBlank = reader.boolean("is_blank");
        answer.handwriting = reader.boolean("handwriting");
        answer.legibilityNotes = reader.optionalText("legibility_notes");
        return answer;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelt
