#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zeltara {

// One entry of a library's backup history ("backup-history.json").
struct BackupRecord {
    zelt::Instant date{};      // when the finished backup's result reached the main thread
    std::string path;          // the written backup file
    std::int64_t bytes = 0;    // its size; 0 when it could not be read
    std::int64_t files = 0;    // the manifest's file count
    bool encrypted = false;
    // How many files and folders it had to leave out, as it could not read them; none when it
    // is complete.
    std::optional<std::int64_t> leftOut;
    // True when it holds the library's damaged database as it was, which makes it incomplete
    // too; none otherwise.
    std::optional<bool> damagedDatabase;

    bool operator==(const BackupRecord&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{
            zelt::jsonField("date", &BackupRecord::date),
            zelt::jsonField("path", &BackupRecord::path),
            zelt::jsonField("bytes", &BackupRecord::bytes),
            zelt::jsonField("files", &BackupRecord::files),
            zelt::jsonField("encrypted", &BackupRecord::encrypted),
            zelt::jsonField("left_out", &BackupRecord::leftOut),
            zelt::jsonField("damaged_database", &BackupRecord::damagedDatabase),
        };
    }
};

}  // namespace zeltara
