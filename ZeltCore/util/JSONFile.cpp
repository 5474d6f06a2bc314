#include "ZeltCore/util/JSONFile.hpp"

namespace zelt {

std::string encodeJSON(const nlohmann::json& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string encodeCompactJSON(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> parseJSON(std::string_view text) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

WrittenFile writeJSONFile(const std::filesystem::path& target, const nlohmann::json& value,
                          AtomicWriteOptions options) {
    return writeFileAtomically(target, encodeJSON(value), options);
}

std::optional<nlohmann::json> readJSONFile(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return parseJSON(*bytes);
}

}  // namespace zelt
