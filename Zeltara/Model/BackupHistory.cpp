/*
 * Keeps a library's backup history as one JSON array, written whole on each save. `load` and
 * `read` share a decoder that takes the file entirely or not at all and differ in what follows a
 * failure: `load` renames the file aside and starts empty, `read` touches nothing and returns
 * none. No state is held between calls and nothing here locks.
 */
#include "Zeltara/Model/BackupHistory.hpp"

#include <algorithm>
#include <string>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zeltara::BackupHistory {

namespace fs = std::filesystem;

namespace {

// A history is a few hundred bytes per backup; anything far larger is not one of ours.
constexpr std::uintmax_t largestFile = 16 * 1024 * 1024;

// One entry that does not decode rejects the whole file, as a shortened list saved back would drop
// the others for good.
std::optional<std::vector<BackupRecord>> decoded(const fs::path& file) {
    std::error_code error;
    // The size is tested first, so an oversized file is never read into memory.
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > largestFile) return std::nullopt;
    const std::optional<std::string> text = zelt::readFile(file);
    if (!text) return std::nullopt;
    const std::optional<nlohmann::json> value = zelt::tryParseBoundedJSON(*text);
    if (!value || !value->is_array()) return std::nullopt;
    try {
        std::vector<BackupRecord> records;
        for (const nlohmann::json& item : *value) records.push_back(zelt::jsonRecord::decode<BackupRecord>(item));
        return records;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<fs::path> moveAside(const fs::path& file, const zelt::Clock& clock) {
    std::string stamp = zelt::ISO::now(clock);
    // A colon is not allowed in Windows file names.
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    // The first try uses the bare stamp, later ones end in "-1" to "-99"; the rename itself
    // refuses a taken name, so no earlier check can go stale.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = attempt == 0 ? "" : "-" + zelt::numbers::integer(attempt);
        const fs::path aside = file.parent_path() / ("backup-history.corrupt-" + stamp + suffix + ".json");
        if (zelt::renameNoReplace(file, aside) == 0) return aside;
    }
    return std::nullopt;
}

}  // namespace

fs::path fileOf(const zelt::LibraryPaths& paths) { return paths.dataDir() / "backup-history.json"; }

Loaded load(const fs::path& file, const zelt::Clock& clock) {
    std::error_code error;
    // The link itself is looked at, so a dangling one counts as present and is moved aside.
    if (!fs::exists(fs::symlink_status(file, error))) return {};
    if (auto records = decoded(file)) return {std::move(*records), std::nullopt};
    return {{}, moveAside(file, clock)};
}

std::optional<std::vector<BackupRecord>> read(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    // Tested before `error`, which may be set for a missing file too.
    if (status.type() == fs::file_type::not_found) return std::vector<BackupRecord>{};
    if (error) return std::nullopt;
    return decoded(file);
}

// `records` replaces everything in the file, so it must hold the earlier entries as well as the
// new one.
void save(const fs::path& file, const std::vector<BackupRecord>& records) {
    nlohmann::json list = nlohmann::json::array();
    for (const BackupRecord& record : records) list.push_back(zelt::jsonRecord::encode(record));
    zelt::writeJSONFile(file, list);
}

// Scans the whole list, since a clock set back can give a later entry an earlier date; none for an
// empty list.
std::optional<BackupRecord> last(const std::vector<BackupRecord>& records) {
    std::optional<BackupRecord> latest;
    // Dates are kept in whole seconds: of two backups made within one second, the one
    // appended later is the newer.
    for (const BackupRecord& record : records) {
        if (!latest || record.date >= latest->date) latest = record;
    }
    return latest;
}

}  // namespace zeltara::BackupHistory
