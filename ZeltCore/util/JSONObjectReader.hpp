#pragma once

// Strict reading of one JSON object's fields, as every record file is read: a required key
// that is missing or null, or any value of the wrong kind (also for an optional field), throws
// JSONDecodeError; an optional key that is missing or null reads as nothing. Keys are matched
// after the reading key conversion, so "ocrModel" in a file is found as ocr_model.
// Record decoders catch JSONDecodeError and give nothing for the whole file.

#include "ZeltCore/util/Error.hpp"
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/Clock.hpp"

namespace zelt {

class JSONDecodeError final : public Error {
public:
    using Error::Error;
};

class JSONObjectReader final {
public:
    // Throws JSONDecodeError unless `value` is an object. `value` must outlive the reader.
    explicit JSONObjectReader(const nlohmann::json& value);

    // The value under `key` (a snake-case key), or nullptr when the key is missing or null.
    const nlohmann::json* find(std::string_view key) const;
    const nlohmann::json& require(std::string_view key) const;

    std::string text(std::string_view key) const;
    std::optional<std::string> optionalText(std::string_view key) const;

    // Whole numbers that fit in 64 bits (an integral 7.0 counts as 7).
    std::int64_t integer(std::string_view key) const;
    std::optional<std::int64_t> optionalInteger(std::string_view key) const;

    // Any JSON number, integers included.
    double number(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;

    bool boolean(std::string_view key) const;
    std::optional<bool> optionalBoolean(std::string_view key) const;

    // ISO internet date-time text (see ISO::parseDateTime); another form is a wrong kind.
    Instant date(std::string_view key) const;
    std::optional<Instant> optionalDate(std::string_view key) const;

    std::vector<std::string> texts(std::string_view key) const;
    std::optional<std::vector<std::string>> optionalTexts(std::string_view key) const;

    // A list whose items `decodeItem(const nlohmann::json&)` turns into values (and may throw
    // JSONDecodeError itself).
    template <class DecodeItem>
    auto list(std::string_view key, DecodeItem decodeItem) const {
        return listOf(require(key), decodeItem);
    }
    template <class DecodeItem>
    auto optionalList(std::string_view key, DecodeItem decodeItem) const
        -> std::optional<std::vector<std::invoke_result_t<DecodeItem, const nlohmann::json&>>> {
        const nlohmann::json* value = find(key);
        if (!value) return std::nullopt;
        return listOf(*value, decodeItem);
    }

    // The same conversions for single values (list items).
    static std::string asText(const nlohmann::json& value);
    static std::int64_t asInteger(const nlohmann::json& value);
    static double asNumber(const nlohmann::json& value);
    static bool asBoolean(const nlohmann::json& value);
    static Instant asDate(const nlohmann::json& value);

private:
    template <class DecodeItem>
    static auto listOf(const nlohmann::json& value, DecodeItem decodeItem) {
        using Item = std::invoke_result_t<DecodeItem, const nlohmann::json&>;
        if (!value.is_array()) throw JSONDecodeError("expected a list");
        std::vector<Item> items;
        items.reserve(value.size());
        for (const nlohmann::json& item : value) items.push_back(decodeItem(item));
        return items;
    }

    std::vector<std::pair<std::string, const nlohmann::json*>> members_;  // camel-case key, value
};

}  // namespace zelt
