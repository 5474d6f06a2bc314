#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zelt::MailImport {

// What kind of mail a message is, from the fixed keyword lists. The raw value is the case name.
enum class Kind { medical, possiblyMedical, legalOrFinancial, other };

std::string rawValue(Kind kind);
std::optional<Kind> kindFromRawValue(std::string_view raw);

// Encodes as the raw value; decoding any other text throws nlohmann::json::type_error.
void to_json(nlohmann::json& json, Kind kind);
void from_json(const nlohmann::json& json, Kind& kind);

}  // namespace zelt::MailImport
