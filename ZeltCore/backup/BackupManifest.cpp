/*
 * Turns a manifest into JSON and back without losing file names that are no UTF-8. The field list
 * in jsonFields drives both directions; the code here then patches single file entries. It pairs
 * entry i of the list with files[i], so neither may be reordered in between.
 */
#include "ZeltCore/backup/BackupManifest.hpp"

#include <algorithm>

#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Backup {

namespace {

// Beside a name made valid for showing, the name's own bytes; only names that are no UTF-8
// have them, so manifests of UTF-8 names are as they always were.
constexpr std::string_view pathBytesKey = "path_bytes";

}  // namespace

nlohmann::json Manifest::toJSON() const {
    nlohmann::json value = jsonRecord::encode(*this);
    nlohmann::json& list = value[std::string(jsonRecord::keyOf(&Manifest::files))];
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i].path;
        if (text::isValidUTF8(path)) continue;
        // JSON text must be UTF-8, so the raw name is replaced here; the replacement loses bytes,
        // which is why the exact ones follow in base64.
        list[i][std::string(jsonRecord::keyOf(&FileEntry::path))] = text::toValidUTF8(path);
        list[i][std::string(pathBytesKey)] = base64Encode(path);
    }
    return value;
}

std::string Manifest::encoded() const { return encodeJSON(toJSON()); }

std::optional<std::int64_t> Manifest::counted(std::int64_t Manifest::*count) const {
    const std::string_view key = jsonRecord::keyOf(count);
    // notCounted holds JSON keys, not member names: "health_samples" matches, "healthSamples"
    // would not, and the placeholder 0 would then pass for a real count.
    if (notCounted && std::find(notCounted->begin(), notCounted->end(), key) != notCounted->end()) return std::nullopt;
    return this->*count;
}

Manifest Manifest::fromJSON(const nlohmann::json& value) {
    Manifest manifest = jsonRecord::decode<Manifest>(value);
    const nlohmann::json& list = JSONObjectReader(value).require(jsonRecord::keyOf(&Manifest::files));
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const nlohmann::json* bytes = JSONObjectReader(list[i]).find(pathBytesKey);
        if (!bytes) continue;
        std::optional<std::string> path = base64Decode(JSONObjectReader::asText(*bytes));
        // Falling back to "path" here would give the entry a name its file does not have, so the
        // whole manifest is refused.
        if (!path) throw JSONDecodeError("a file's name is not base64 in " + std::string(pathBytesKey));
        manifest.files[i].path = std::move(*path);
    }
    return manifest;
}

}  // namespace zelt::Backup
