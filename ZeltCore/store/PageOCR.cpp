/*
 * Decodes a page answer from JSON, giving nothing when decoding fails.
 */
#include "ZeltCore/store/PageOCR.hpp"

#include "ZeltCore/util/JSONRecord.hpp"

namespace zelt {

std::optional<PageOCR> PageOCR::fromJSON(const nlohmann::json& value) { return jsonRecord::tryDecode<PageOCR>(value); }

}  // namespace zelt
