#include "ZeltCore/library/DamagedDatabase.hpp"

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/Rebuilder.hpp"
#include "ZeltCore/library/SetAsideError.hpp"
#include "ZeltCore/store/DatedName.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

// The database file first, then what SQLite keeps beside it under its name.
constexpr std::array<std::string_view, 4> databaseFileSuffixes{"", "-journal", "-wal", "-shm"};

std::string stays(const LibraryPaths& paths, std::string_view why) {
    return "The damaged database stays where it is: " + std::string(why) + " " + paths.dataDir().string() + ".";
}

std::string renameRefused(const LibraryPaths& paths, int error) {
    if (error == EROFS) return stays(paths, "Zelt cannot write to the drive that holds the folder");
    if (error == EACCES || error == EPERM) return stays(paths, "Zelt is not allowed to rename files in the folder");
    return stays(paths, "it could not be renamed in the folder");
}

// The files renamed so far, put back under their names when a later step fails.
class Renames final {
public:
    // 0, or the error number of the rename.
    int move(const fs::path& from, const fs::path& to) {
        const int error = renameNoReplace(from, to);
        if (error == 0) done_.emplace_back(from, to);
        return error;
    }
    // False when a file could not be put back.
    bool undo() {
        bool whole = true;
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
            if (const int error = renameNoReplace(it->second, it->first); error != 0) {
                log::write("Could not put back " + it->second.string() + ": " + std::generic_category().message(error));
                whole = false;
            }
        }
        done_.clear();
        return whole;
    }

private:
    std::vector<std::pair<fs::path, fs::path>> done_;
};

[[noreturn]] void undoAndThrow(Renames& renames, const LibraryPaths& paths, const std::string& words) {
    if (!renames.undo()) {
        throw SetAsideError("The damaged database could be set aside only in part; nothing was deleted from the folder " +
                            paths.dataDir().string() + ".");
    }
    throw SetAsideError(words);
}

}  // namespace

std::optional<fs::path> DamagedDatabase::setAside(const LibraryPaths& paths, const Clock& clock) {
    // Where the lock cannot be held (a drive that cannot be written), the renames say why.
    std::optional<LibraryLock> lock = LibraryLock::open(paths);
    if (lock && lock->writable() && !lock->tryAlone()) {
        throw SetAsideError(
            "The damaged database stays where it is: another Zelt run has this library open. Try again once it has "
            "ended.");
    }
    const fs::path database = paths.databasePath();
    const fs::path kept = datedName(database, "damaged", clock);
    Renames renames;
    bool movedDatabase = false;
    for (const std::string_view suffix : databaseFileSuffixes) {
        const fs::path from = database.string() + std::string(suffix);
        std::error_code ignored;
        if (!fs::exists(fs::symlink_status(from, ignored))) continue;
        if (const int error = renames.move(from, kept.string() + std::string(suffix)); error != 0) {
            log::write("Could not set the damaged database aside: " + from.string() + ": " +
                       std::generic_category().message(error));
            undoAndThrow(renames, paths, renameRefused(paths, error));
        }
        movedDatabase = movedDatabase || suffix.empty();
    }
    try {
        Rebuilder::requestOnNextOpen(paths);
    } catch (const FileWriteError& failure) {
        log::write(std::string("Could not set the damaged database aside: ") + failure.what());
        undoAndThrow(renames, paths, stays(paths, "Zelt could not write in the folder"));
    }
    if (!movedDatabase) return std::nullopt;
    return kept;
}

}  // namespace zelt
