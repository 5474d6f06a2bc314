#pragma once

// Writer, strict reader and output schema of the records described by util/JSONFields.hpp.
// Included by .cpp files only: it brings the whole JSON library.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/EnumText.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/JSONFields.hpp"
#include "ZeltCore/util/JSONObjectReader.hpp"

namespace zelt::jsonRecord {

template <class T>
concept Described = requires { T::jsonFields(); };

namespace detail {

template <class T>
struct Optional : std::false_type {
    using Value = T;
};
template <class T>
struct Optional<std::optional<T>> : std::true_type {
    using Value = T;
};

template <class T>
struct List : std::false_type {};
template <class T>
struct List<std::vector<T>> : std::true_type {
    using Item = T;
};

template <class T>
concept DescribedList = List<T>::value && Described<typename List<T>::Item>;

}  // namespace detail

// Every key of `Record`, in the order described.
template <Described Record>
std::vector<std::string_view> keys() {
    return std::apply([](const auto&... field) { return std::vector<std::string_view>{field.key...}; },
                      Record::jsonFields());
}

// The key described for `member`; empty when the record does not describe it.
template <Described Record, class Member>
std::string_view keyOf(Member Record::*member) {
    std::string_view key;
    const auto match = [&](const auto& field) {
        if constexpr (std::is_same_v<decltype(field.member), Member Record::*>) {
            if (field.member == member) key = field.key;
        }
    };
    std::apply([&](const auto&... field) { (match(field), ...); }, Record::jsonFields());
    return key;
}

template <Described Record>
nlohmann::json encode(const Record& record);

template <class Value>
nlohmann::json encodeValue(const Value& value) {
    if constexpr (Described<Value>) {
        return encode(value);
    } else if constexpr (std::is_same_v<Value, Instant>) {
        return ISO::dateTime(value);
    } else if constexpr (std::is_enum_v<Value>) {
        return std::string(toString(value));
    } else if constexpr (detail::DescribedList<Value>) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& item : value) list.push_back(encode(item));
        return list;
    } else {
        return value;
    }
}

// The record's object; an absent optional field is left out (the system never writes null).
template <Described Record>
nlohmann::json encode(const Record& record) {
    nlohmann::json object = nlohmann::json::object();
    const auto put = [&](const auto& field) {
        const auto& value = record.*field.member;
        if constexpr (detail::Optional<std::remove_cvref_t<decltype(value)>>::value) {
            if (value) object[std::string(field.key)] = encodeValue(*value);
        } else {
            object[std::string(field.key)] = encodeValue(value);
        }
    };
    std::apply([&](const auto&... field) { (put(field), ...); }, Record::jsonFields());
    return object;
}

template <Described Record>
Record decode(const nlohmann::json& value);

// Throws JSONDecodeError when `value` is not of the kind `Value` reads.
template <class Value>
Value decodeValue(const nlohmann::json& value) {
    if constexpr (Described<Value>) {
        return decode<Value>(value);
    } else if constexpr (std::is_same_v<Value, std::string>) {
        return JSONObjectReader::asText(value);
    } else if constexpr (std::is_same_v<Value, bool>) {
        return JSONObjectReader::asBoolean(value);
    } else if constexpr (std::is_same_v<Value, std::int64_t>) {
        return JSONObjectReader::asInteger(value);
    } else if constexpr (std::is_same_v<Value, double>) {
        return JSONObjectReader::asNumber(value);
    } else if constexpr (std::is_same_v<Value, Instant>) {
        return JSONObjectReader::asDate(value);
    } else if constexpr (std::is_enum_v<Value>) {
        const std::optional<Value> parsed = parse<Value>(JSONObjectReader::asText(value));
        if (!parsed) throw JSONDecodeError("unknown value " + value.template get<std::string>());
        return *parsed;
    } else {
        static_assert(detail::List<Value>::value, "a field of a kind that records do not hold");
        if (!value.is_array()) throw JSONDecodeError("expected a list");
        Value items;
        items.reserve(value.size());
        for (const nlohmann::json& item : value) items.push_back(decodeValue<typename detail::List<Value>::Item>(item));
        return items;
    }
}

// The strict reading of JSONObjectReader: a required key missing or null, or any value of the
// wrong kind (also of an optional field, and at any depth), throws JSONDecodeError. A field
// described with jsonFieldOrDefault keeps the value of `Record{}` when its key is missing or null.
template <Described Record>
Record decode(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    Record record{};
    const auto take = [&](const auto& field) {
        using Member = std::remove_cvref_t<decltype(record.*field.member)>;
        if constexpr (detail::Optional<Member>::value) {
            const nlohmann::json* found = reader.find(field.key);
            record.*field.member =
                found ? Member(decodeValue<typename detail::Optional<Member>::Value>(*found)) : std::nullopt;
        } else if (field.keepsDefault) {
            if (const nlohmann::json* found = reader.find(field.key))
                record.*field.member = decodeValue<Member>(*found);
        } else {
            record.*field.member = decodeValue<Member>(reader.require(field.key));
        }
    };
    std::apply([&](const auto&... field) { (take(field), ...); }, Record::jsonFields());
    return record;
}

// Nothing instead of JSONDecodeError (and any other error of the JSON library).
template <Described Record>
std::optional<Record> tryDecode(const nlohmann::json& value) {
    try {
        return decode<Record>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Strict schemas of structured answers.
namespace schema {

// A strict object: every property required (sorted by code point), no others allowed.
nlohmann::json object(const std::map<std::string, nlohmann::json>& properties);
// A text limited to `texts`, in their order; a nullable one also allows null, listed last.
nlohmann::json choice(const std::vector<std::string>& texts, bool nullable);

template <Described Record>
nlohmann::json of();

// A field's schema: its kind, nullable when the field is optional. A list is never null: the
// model answers an empty list, while a reader may still meet a file written before the list
// existed.
template <class Member>
nlohmann::json field(std::span<const std::string_view> choices) {
    using Value = typename detail::Optional<Member>::Value;
    const bool nullable = detail::Optional<Member>::value;
    if constexpr (detail::List<Value>::value) {
        return {{"type", "array"}, {"items", of<typename detail::List<Value>::Item>()}};
    } else {
        if (!choices.empty()) return choice(std::vector<std::string>(choices.begin(), choices.end()), nullable);
        const char* type = std::is_same_v<Value, bool>           ? "boolean"
                           : std::is_same_v<Value, std::int64_t> ? "integer"
                           : std::is_same_v<Value, double>       ? "number"
                                                                 : "string";
        if (!nullable) return {{"type", type}};
        return {{"type", nlohmann::json::array({type, "null"})}};
    }
}

template <Described Record>
nlohmann::json of() {
    std::map<std::string, nlohmann::json> properties;
    const auto add = [&](const auto& field) {
        using Member = std::remove_cvref_t<decltype(std::declval<const Record&>().*field.member)>;
        properties[std::string(field.key)] = schema::field<Member>(field.choices);
    };
    std::apply([&](const auto&... field) { (add(field), ...); }, Record::jsonFields());
    return object(properties);
}

}  // namespace schema

}  // namespace zelt::jsonRecord
