#pragma once

// Strict reading and plain writing of the imaging records' JSON members. A required
// member that is missing, null or of the wrong kind makes the read fail; an optional
// member that is missing or null is absent. Absent optional members are never written.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelt::imaging::json_fields {

using nlohmann::json;

inline const json* member(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

inline bool decode(const json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

inline bool decode(const json& value, std::int64_t& out) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(number);
        return true;
    }
    if (!value.is_number_integer()) return false;
    out = value.get<std::int64_t>();
    return true;
}

inline bool decode(const json& value, std::vector<std::string>& out) {
    if (!value.is_array()) return false;
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_string()) return false;
        texts.push_back(element.get<std::string>());
    }
    out = std::move(texts);
    return true;
}

// A list of records, each read by `Record::fromJSON`; one bad element fails the list.
template <typename Record>
bool decode(const json& value, std::vector<Record>& out) {
    if (!value.is_array()) return false;
    std::vector<Record> records;
    records.reserve(value.size());
    for (const auto& element : value) {
        auto record = Record::fromJSON(element);
        if (!record) return false;
        records.push_back(std::move(*record));
    }
    out = std::move(records);
    return true;
}

template <typename T>
bool read(const json& object, const char* key, T& out) {
    const json* value = member(object, key);
    return value && decode(*value, out);
}

template <typename T>
bool read(const json& object, const char* key, std::optional<T>& out) {
    const json* value = member(object, key);
    if (!value) {
        out.reset();
        return true;
    }
    T decoded{};
    if (!decode(*value, decoded)) return false;
    out = std::move(decoded);
    return true;
}

template <typename T>
void write(json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

}  // namespace zelt::imaging::json_fields
