/*
 * Builds the stored form of a page from the model's answer and converts it to and from JSON
 * through the shared record encoder.
 */
#include "ZeltCore/store/PageFile.hpp"

#include "ZeltCore/util/JSONRecord.hpp"

namespace zelt {

PageFile PageFile::fromAnswer(const PageOCR& answer, std::int64_t page, bool sentAsImage,
                              const std::optional<std::string>& pageText, std::string model,
                              std::int64_t pipelineVersion) {
    PageFile file;
    file.page = page;
    file.source = sentAsImage ? "vision" : "text";
    file.language = answer.language;
    // The page's own text wins over the model's copy of it, even when empty; the answer's
    // transcription serves for images and for pages without text.
    file.transcription = !sentAsImage && pageText ? *pageText : answer.transcription;
    // Only the exact code "en" counts as English here.
    if (answer.language != "en" && answer.translationEn && !answer.translationEn->empty()) {
        file.translationEn = answer.translationEn;
    }
    file.isBlank = answer.isBlank;
    file.handwriting = answer.handwriting;
    file.legibilityNotes = answer.legibilityNotes;
    file.model = std::move(model);
    file.pipelineVersion = pipelineVersion;
    return file;
}

nlohmann::json PageFile::toJSON() const { return jsonRecord::encode(*this); }

std::optional<PageFile> PageFile::fromJSON(const nlohmann::json& value) {
    return jsonRecord::tryDecode<PageFile>(value);
}

}  // namespace zelt
