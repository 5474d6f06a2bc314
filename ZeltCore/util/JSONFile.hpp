#pragma once

// The one layout of every JSON file the system writes for itself, and the write and read
// rules around it. Record types build their objects with snake-case keys directly and read
// them with JSONObjectReader.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/AtomicFile.hpp"

namespace zelt {

// Pretty-printed (one member per line, two-space indent), keys sorted by their bytes, "/"
// unescaped, UTF-8. Invalid UTF-8 in texts becomes U+FFFD instead of failing. Equal values
// give identical bytes.
std::string encodeJSON(const nlohmann::json& value);

// One compact line, for JSON stored inside other text (keyring items, database cells).
std::string encodeCompactJSON(const nlohmann::json& value);
// encodeCompactJSON of the value that `encoded`, the text of encodeJSON, is of: the layout's white
// space taken out, without decoding it again.
std::string compactFromEncoded(std::string_view encoded);

// The parsed document, or nothing when `text` is not exactly one JSON value (invalid UTF-8 in
// a string is malformed too).
std::optional<nlohmann::json> parseJSON(std::string_view text);

// Encodes `value` and replaces `target` atomically; the folder must exist. What was written;
// throws FileWriteError, leaving the old file untouched.
WrittenFile writeJSONFile(const std::filesystem::path& target, const nlohmann::json& value,
                   AtomicWriteOptions options = {});

// The parsed file, or nothing when it is missing, unreadable or malformed.
std::optional<nlohmann::json> readJSONFile(const std::filesystem::path& path);

// Reads and decodes a file with `Type::fromJSON` (which gives nothing for a value it does not
// accept). Never throws for a bad file.
template <class Type>
std::optional<Type> readJSONFileAs(const std::filesystem::path& path) {
    const std::optional<nlohmann::json> value = readJSONFile(path);
    if (!value) return std::nullopt;
    return Type::fromJSON(*value);
}

}  // namespace zelt
