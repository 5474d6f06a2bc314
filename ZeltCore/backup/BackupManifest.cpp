#include "ZeltCore/backup/BackupManifest.hpp"

#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONRecord.hpp"

namespace zelt::Backup {

nlohmann::json Manifest::toJSON() const { return jsonRecord::encode(*this); }

std::string Manifest::encoded() const { return encodeJSON(toJSON()); }

Manifest Manifest::fromJSON(const nlohmann::json& value) { return jsonRecord::decode<Manifest>(value); }

}  // namespace zelt::Backup
