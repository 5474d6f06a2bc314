#include "ZeltCore/backup/BackupManifest.hpp"

#include <nlohmann/json.hpp>

#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"

namespace zelt::Backup {

nlohmann::json Manifest::toJSON() const {
    nlohmann::json list = nlohmann::json::array();
    for (const FileEntry& file : files)
        list.push_back(JSONObjectWriter().set("path", file.path).set("size", file.size).set("sha256", file.sha256).take());
    return JSONObjectWriter()
        .set("format", format)
        .set("app", app)
        .set("created_at", createdAt)
        .set("schema_version", schemaVersion)
        .set("encrypted", encrypted)
        .set("includes_imaging", includesImaging)
        .set("includes_health_export", includesHealthExport)
        .set("documents", documents)
        .set("pages", pages)
        .set("health_samples", healthSamples)
        .set("health_export_date", healthExportDate)
        .set("total_bytes", totalBytes)
        .set("files", list)
        .take();
}

std::string Manifest::encoded() const { return encodeJSON(toJSON()); }

Manifest Manifest::fromJSON(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    Manifest manifest;
    manifest.format = reader.integer("format");
    manifest.app = reader.text("app");
    manifest.createdAt = reader.date("created_at");
    manifest.schemaVersion = reader.integer("schema_version");
    manifest.encrypted = reader.boolean("encrypted");
    manifest.includesImaging = reader.boolean("includes_imaging");
    manifest.includesHealthExport = reader.boolean("includes_health_export");
    manifest.documents = reader.integer("documents");
    manifest.pages = reader.integer("pages");
    manifest.healthSamples = reader.integer("health_samples");
    manifest.healthExportDate = reader.optionalText("health_export_date");
    manifest.totalBytes = reader.integer("total_bytes");
    manifest.files = reader.list("files", [](const nlohmann::json& item) {
        const JSONObjectReader entry(item);
        return FileEntry{entry.text("path"), entry.integer("size"), entry.text("sha256")};
    });
    return manifest;
}

}  // namespace zelt::Backup
