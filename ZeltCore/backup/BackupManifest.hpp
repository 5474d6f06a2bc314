#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/backup/BackupFileEntry.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zelt::Backup {

// The contents of "Zelt Backup.json".
struct Manifest {
    std::int64_t format = 1;
    std::string app;
    Instant createdAt{};
    std::int64_t schemaVersion = 0;
    bool encrypted = false;
    bool includesImaging = true;
    bool includesHealthExport = true;
    std::int64_t documents = 0;
    std::int64_t pages = 0;
    std::int64_t healthSamples = 0;
    std::optional<std::string> healthExportDate;
    std::int64_t totalBytes = 0;
    // How many files and folders the backup had to leave out, as it could not read them; none
    // for a complete backup (and for any backup of an earlier version).
    std::optional<std::int64_t> leftOut;
    // True for a backup of a library whose database is damaged: it holds that file as it was
    // on disk and counts nothing from it; none for any other backup.
    std::optional<bool> damagedDatabase;
    // True for a backup that holds the database as a writer that stopped left it, with the
    // journal that a restore plays back (Backup::createLeftUnfinished): complete, its counts
    // taken from a copy played back; none for any other backup, which earlier versions read
    // without it.
    std::optional<bool> leftUnfinished;
    // The keys of the counts above ("documents", "pages", "health_samples") that could not be
    // taken, as a read of the database failed: such a count is written as 0, as every reader,
    // an earlier version's too, requires a number there, and is no count. None where each was
    // taken (and for any backup of an earlier version).
    std::optional<std::vector<std::string>> notCounted;
    std::vector<FileEntry> files;  // sorted by path

    bool operator==(const Manifest&) const = default;

    // The count `count` (&Manifest::documents, &Manifest::pages or &Manifest::healthSamples);
    // none where it was not taken (notCounted).
    std::optional<std::int64_t> counted(std::int64_t Manifest::*count) const;

    // Snake-case keys; "health_export_date", "left_out", "damaged_database", "left_unfinished" and
    // "not_counted" left out when absent; the date in UTC, whole seconds. A file's name is bytes: one that is
    // no UTF-8 is written as "path" made valid (for people and earlier versions) and, exactly,
    // as "path_bytes" (base64).
    nlohmann::json toJSON() const;
    // The file's text: sorted keys, pretty-printed, slashes not escaped.
    std::string encoded() const;
    // Every key but "health_export_date", "left_out", "damaged_database", "left_unfinished",
    // "not_counted" and a file's "path_bytes" is required; a file's name is its "path_bytes" where it has them.
    // Throws JSONDecodeError.
    static Manifest fromJSON(const nlohmann::json& value);

    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("format", &Manifest::format),
            jsonField("app", &Manifest::app),
            jsonField("created_at", &Manifest::createdAt),
            jsonField("schema_version", &Manifest::schemaVersion),
            jsonField("encrypted", &Manifest::encrypted),
            jsonField("includes_imaging", &Manifest::includesImaging),
            jsonField("includes_health_export", &Manifest::includesHealthExport),
            jsonField("documents", &Manifest::documents),
            jsonField("pages", &Manifest::pages),
            jsonField("health_samples", &Manifest::healthSamples),
            jsonField("health_export_date", &Manifest::healthExportDate),
            jsonField("total_bytes", &Manifest::totalBytes),
            jsonField("left_out", &Manifest::leftOut),
            jsonField("damaged_database", &Manifest::damagedDatabase),
            jsonField("left_unfinished", &Manifest::leftUnfinished),
            jsonField("not_counted", &Manifest::notCounted),
            jsonField("files", &Manifest::files),
        };
    }
};

}  // namespace zelt::Backup
