#include <unistd.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/DamagedDatabase.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Backup {

namespace {

bool isDatabaseFile(const std::filesystem::path& file) {
    const std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened) return false;
    char head[16] = {};
    return ::pread(opened->descriptor(), head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
           std::string_view(head, sizeof head) == std::string_view("SQLite format 3\0", 16);
}

// A journal, write-ahead log or shared-memory file of a database: everything of the kind in
// the data folder, elsewhere only beside the database it belongs to. A user's own file that
// merely ends so is kept.
bool isDatabaseCompanion(std::string_view path, std::string_view name, const std::filesystem::path& root) {
    for (const std::string_view suffix : {"-journal", "-wal", "-shm"}) {
        if (!name.ends_with(suffix)) continue;
        if (path.starts_with("Zelt/Data/")) return true;
        if (root.empty()) return false;
        const std::string_view database = path.substr(0, path.size() - suffix.size());
        return isDatabaseFile(root / std::string(database));
    }
    return false;
}

}  // namespace

bool excluded(std::string_view path, const Options& options, const std::vector<std::string>& imagingRoots,
              const std::filesystem::path& root) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == ".DS_Store" || name.starts_with(temporaryPrefix)) return true;
    if (isDatabaseCompanion(path, name, root)) return true;
    if (name == ".build" || name == ".swiftpm") return true;
    // The live database only; the backup holds its snapshot instead. Another folder's
    // "Data/health.sqlite" is the user's own file.
    if (path == "Zelt/Data/health.sqlite") return true;
    // A set-aside's mark names files of this library at this moment; in another, or restored
    // later, it would send a sound database aside.
    if (path == "Zelt/Data/" + std::string(DamagedDatabase::markName)) return true;
    if (path.find(".pre-restore-") != std::string_view::npos) return true;
    if (!options.includeImaging && !text::lower(path).ends_with(".pdf")) {
        for (const std::string& imagingRoot : imagingRoots)
            if (path.starts_with(imagingRoot + "/")) return true;
    }
    if (!options.includeHealthExport && isHealthExport(path)) return true;
    return false;
}

bool isHealthExport(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return text::lower(name) == "export.zip" || path.find("apple_health_export") != std::string_view::npos;
}

}  // namespace zelt::Backup
