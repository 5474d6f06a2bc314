#pragma once

// The "processing" block of a record file: bookkeeping of the last completed processing run.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/Clock.hpp"

namespace zelt {

class JSONObjectReader;

struct ProcessingInfo {
    std::optional<std::string> ocrModel;         // ocr_model
    std::optional<std::string> extractionModel;  // extraction_model
    std::optional<Instant> processedAt;          // processed_at
    std::int64_t pipelineVersion = 0;            // pipeline_version
    std::int64_t inputTokens = 0;                // input_tokens, summed over all completed runs
    std::int64_t outputTokens = 0;               // output_tokens

    nlohmann::json toJSON() const;
    // Throws JSONDecodeError; read only as part of a RecordFile.
    static ProcessingInfo decode(const nlohmann::json& value);

    bool operator==(const ProcessingInfo&) const = default;
};

}  // namespace zelt
