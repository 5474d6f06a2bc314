/*
 * Writes and reads the processing block field by field under fixed keys. toJSON and decode must
 * use the same keys, and jsonFields in the header lists them once more, so a renamed or added
 * field has to change in all three places.
 */
#include "ZeltCore/store/ProcessingInfo.hpp"

#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"

namespace zelt {

nlohmann::json ProcessingInfo::toJSON() const {
    return JSONObjectWriter()
        .set("ocr_model", ocrModel)
        .set("extraction_model", extractionModel)
        .set("processed_at", processedAt)
        .set("pipeline_version", pipelineVersion)
        .set("input_tokens", inputTokens)
        .set("output_tokens", outputTokens)
        .take();
}

ProcessingInfo ProcessingInfo::decode(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    ProcessingInfo info;
    info.ocrModel = reader.optionalText("ocr_model");
    info.extractionModel = reader.optionalText("extraction_model");
    info.processedAt = reader.optionalDate("processed_at");
    // The three numbers are read with integer rather than an optional reader, matching fields that
    // have no empty state.
    info.pipelineVersion = reader.integer("pipeline_version");
    info.inputTokens = reader.integer("input_tokens");
    info.outputTokens = reader.integer("output_tokens");
    return info;
}

}  // namespace zelt
