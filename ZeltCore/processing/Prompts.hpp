#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What the system tells the model about medical documents: the page and document
// instructions, the canonical observation names and the two strict output schemas.
namespace zelt::Prompts {

inline constexpr std::string_view pageSchemaName = "page_transcription";
inline constexpr std::string_view extractionSchemaName = "medical_document";

// The canonical English observation names that the extraction instructions list, in order.
const std::array<std::string_view, 51>& observationNames();

// The instructions for transcribing and translating page `page` (from 1) of `of` pages.
std::string pageInstructions(std::string_view filename, int page, int of);
// The instructions for extracting one document's structured data.
std::string extractionInstructions(std::string_view filename);

// The schemas' own builders (util/JSONRecord.hpp); the output schemas below are derived from
// the fields of PageOCR and Extraction.
// A strict object schema: every property required (sorted by code point), no others allowed.
nlohmann::json object(const std::map<std::string, nlohmann::json>& properties);
// A text schema limited to `texts`, in their order; a nullable one also allows null, listed last.
nlohmann::json enumStr(const std::vector<std::string>& texts, bool nullable);

// Built once, on first use (safe under concurrent first use), and never changed.
const nlohmann::json& pageSchema();
const nlohmann::json& extractionSchema();

}  // namespace zelt::Prompts
