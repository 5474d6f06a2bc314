#pragma once

// The "processing" block of a record file: bookkeeping of the last completed processing run.

#include <cstdint>
#include <optional>
#include <string>

#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

struct ProcessingInfo {
    std::optional<std::string> ocrModel;         // ocr_model
    std::optional<std::string> extractionModel;  // extraction_model
    std::optional<Instant> processedAt;          // processed_at
    std::int64_t pipelineVersion = 0;            // pipeline_version
    std::int64_t inputTokens = 0;                // input_tokens, summed over all completed runs
    std::int64_t outputTokens = 0;               // output_tokens

    // Read and written only as part of a RecordFile.
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("ocr_model", &ProcessingInfo::ocrModel),
            jsonField("extraction_model", &ProcessingInfo::extractionModel),
            jsonField("processed_at", &ProcessingInfo::processedAt),
            jsonField("pipeline_version", &ProcessingInfo::pipelineVersion),
            jsonField("input_tokens", &ProcessingInfo::inputTokens),
            jsonField("output_tokens", &ProcessingInfo::outputTokens),
        };
    }

    bool operator==(const ProcessingInfo&) const = default;
};

}  // namespace zelt
