/*
 * Builds the two schema shapes that the header's templates combine: an object that allows no
 * undeclared key, and a string limited to listed values.
 */
#include "ZeltCore/util/JSONRecord.hpp"

#include <utility>

namespace zelt::jsonRecord::schema {

nlohmann::json object(const std::map<std::string, nlohmann::json>& properties) {
    // std::map orders its keys byte-wise, which for UTF-8 is code-point order.
    nlohmann::json required = nlohmann::json::array();
    // Starts as an object because a default json is null; with no properties this still gives {}.
    nlohmann::json schemaProperties = nlohmann::json::object();
    for (const auto& [name, schema] : properties) {
        required.push_back(name);
        schemaProperties[name] = schema;
    }
    return {{"type", "object"},
            {"properties", std::move(schemaProperties)},
            {"required", std::move(required)},
            {"additionalProperties", false}};
}

nlohmann::json choice(const std::vector<std::string>& texts, bool nullable) {
    nlohmann::json allowed(texts);
    if (!nullable) return {{"type", "string"}, {"enum", std::move(allowed)}};
    // A validator checks "type" and "enum" separately, so null must be in both lists to be
    // accepted.
    allowed.push_back(nullptr);
    return {{"type", nlohmann::json::array({"string", "null"})}, {"enum", std::move(allowed)}};
}

}  // namespace zelt::jsonRecord::schema
