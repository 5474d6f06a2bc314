/*
 * Converts an Extraction to and from JSON by handing the whole record to the jsonRecord helpers.
 */
#include "ZeltCore/store/Extraction.hpp"

#include "ZeltCore/util/JSONRecord.hpp"

namespace zelt {

nlohmann::json Extraction::toJSON() const { return jsonRecord::encode(*this); }

std::optional<Extraction> Extraction::fromJSON(const nlohmann::json& value) {
    return jsonRecord::tryDecode<Extraction>(value);
}

}  // namespace zelt
