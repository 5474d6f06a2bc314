/*
 * Reads typed fields out of one JSON object and throws JSONDecodeError on a mismatch. The
 * constructor converts the member names once and keeps pointers to the values; every field method
 * then goes through find, directly or by way of require, and hands the value to one of the static
 * converters. Required and optional methods share those converters, so they differ only in how
 * they treat a missing or null key.
 */
#include "ZeltCore/util/JSONObjectReader.hpp"

#include <cmath>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/JSONKeys.hpp"

namespace zelt {

JSONObjectReader::JSONObjectReader(const nlohmann::json& value) {
    if (!value.is_object()) throw JSONDecodeError("expected an object");
    members_.reserve(value.size());
    // Only the address of each value is stored, so changing the document while the reader is in
    // use can leave these pointers dangling.
    for (const auto& [key, member] : value.items()) members_.emplace_back(camelCaseKey(key), &member);
}

const nlohmann::json* JSONObjectReader::find(std::string_view key) const {
    // The requested key gets the same conversion as the stored names, so "ocr_model" and
    // "ocrModel" both match as "ocrModel".
    const std::string wanted = camelCaseKey(key);
    for (const auto& [name, value] : members_) {
        // The first match decides: if two keys convert to one name and the first holds null, the
        // field reads as missing.
        if (name == wanted) return value->is_null() ? nullptr : value;
    }
    return nullptr;
}

const nlohmann::json& JSONObjectReader::require(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) throw JSONDecodeError("missing " + std::string(key));
    return *value;
}

std::string JSONObjectReader::asText(const nlohmann::json& value) {
    if (!value.is_string()) throw JSONDecodeError("expected a text");
    return value.get<std::string>();
}

std::int64_t JSONObjectReader::asInteger(const nlohmann::json& value) {
    // This test must come first, because nlohmann::json also reports unsigned values as integers,
    // and one above INT64_MAX would wrap in the signed branch below.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT64_MAX)) throw JSONDecodeError("integer out of range");
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    // A float passes only without a fraction: 7.0 gives 7, while 7.5 falls through to the throw.
    // The range test guards the cast, which is undefined for values that don't fit.
    if (value.is_number_float()) {
        const double n = value.get<double>();
        // 2^63 is exactly representable; anything at or above it does not fit.
        if (std::trunc(n) == n && n >= -9223372036854775808.0 && n < 9223372036854775808.0) {
            return static_cast<std::int64_t>(n);
        }
    }
    throw JSONDecodeError("expected an integer");
}

double JSONObjectReader::asNumber(const nlohmann::json& value) {
    if (!value.is_number()) throw JSONDecodeError("expected a number");
    // Integers beyond 2^53 may be rounded here, as a double can't hold all of them exactly.
    return value.get<double>();
}

bool JSONObjectReader::asBoolean(const nlohmann::json& value) {
    if (!value.is_boolean()) throw JSONDecodeError("expected a boolean");
    return value.get<bool>();
}

Instant JSONObjectReader::asDate(const nlohmann::json& value) {
    const std::optional<Instant> date = ISO::parseDateTime(asText(value));
    if (!date) throw JSONDecodeError("expected an ISO 8601 date");
    return *date;
}

std::string JSONObjectReader::text(std::string_view key) const { return asText(require(key)); }
std::int64_t JSONObjectReader::integer(std::string_view key) const { return asInteger(require(key)); }
double JSONObjectReader::number(std::string_view key) const { return asNumber(require(key)); }
bool JSONObjectReader::boolean(std::string_view key) const { return asBoolean(require(key)); }
Instant JSONObjectReader::date(std::string_view key) const { return asDate(require(key)); }

// A single item that is not a text makes the whole list throw.
std::vector<std::string> JSONObjectReader::texts(std::string_view key) const { return list(key, asText); }

namespace {
// Only a null pointer from find gives nothing. A value that is present but of the wrong kind still
// throws from the converter, so a bad optional field is not mistaken for an absent one.
template <class Value, class Convert>
std::optional<Value> optionalValue(const nlohmann::json* value, Convert convert) {
    if (!value) return std::nullopt;
    return convert(*value);
}
}  // namespace

std::optional<std::string> JSONObjectReader::optionalText(std::string_view key) const {
    return optionalValue<std::string>(find(key), asText);
}
std::optional<std::int64_t> JSONObjectReader::optionalInteger(std::string_view key) const {
    return optionalValue<std::int64_t>(find(key), asInteger);
}
std::optional<double> JSONObjectReader::optionalNumber(std::string_view key) const {
    return optionalValue<double>(find(key), asNumber);
}
std::optional<bool> JSONObjectReader::optionalBoolean(std::string_view key) const {
    return optionalValue<bool>(find(key), asBoolean);
}
std::optional<Instant> JSONObjectReader::optionalDate(std::string_view key) const {
    return optionalValue<Instant>(find(key), asDate);
}
std::optional<std::vector<std::string>> JSONObjectReader::optionalTexts(std::string_view key) const {
    return optionalList(key, asText);
}

}  // namespace zelt
