#include "ZeltCore/store/PageFile.hpp"

#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"

namespace zelt {

PageFile PageFile::fromAnswer(const PageOCR& answer, std::int64_t page, bool sentAsImage,
                              const std::optional<std::string>& pageText, std::string model,
                              std::int64_t pipelineVersion) {
    PageFile file;
    file.page = page;
    file.source = sentAsImage ? "vision" : "text";
    file.language = answer.language;
    file.transcription = !sentAsImage && pageText ? *pageText : answer.transcription;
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

nlohmann::json PageFile::toJSON() const {
    return JSONObjectWriter()
        .set("page", page)
        .set("source", source)
        .set("language", language)
        .set("transcription", transcription)
        .set("translation_en", translationEn)
        .set("is_blank", isBlank)
        .set("handwriting", handwriting)
        .set("legibility_notes", legibilityNotes)
        .set("model", model)
        .set("pipeline_version", pipelineVersion)
        .take();
}

std::optional<PageFile> PageFile::fromJSON(const nlohmann::json& value) {
    try {
        const JSONObjectReader reader(value);
        PageFile file;
        file.page = reader.integer("page");
        file.source = reader.text("source");
        file.language = reader.optionalText("language");
        file.transcription = reader.text("transcription");
        file.translationEn = reader.optionalText("translation_en");
        file.isBlank = reader.boolean("is_blank");
        file.handwriting = reader.boolean("handwriting");
        file.legibilityNotes = reader.optionalText("legibility_notes");
        file.model = reader.optionalText("model");
        file.pipelineVersion = reader.integer("pipeline_version");
        return file;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelt
