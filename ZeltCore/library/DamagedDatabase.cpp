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
#include "ZeltCore/store/Database.hpp"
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

// Why a file of the folder could not be renamed or written.
std::string renameRefused(const LibraryPaths& paths, int error) {
    if (error == EROFS) return stays(paths, "Zelt cannot write to the drive that holds the folder");
    if (error == EACCES || error == EPERM) return stays(paths, "Zelt is not allowed to rename files in the folder");
    return stays(paths, "it could not be renamed in the folder");
}

std::string setAsideInPart(const LibraryPaths& paths) {
    return "The damaged database could be set aside only in part; nothing was deleted from the folder " +
           paths.dataDir().string() + ".";
}

bool fileIsThere(const fs::path& file) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(file, ignored));
}

// Names where the files of a set-aside under way go, from before the first of them moves until
// the next open has been asked to rebuild.
fs::path setAsideMarkOf(const LibraryPaths& paths) { return paths.dataDir() / "database-set-aside"; }

// Where the mark sends the files; none without a mark, and none for a mark that a cut-off write
// left partly written (no file had moved yet then): its name ends with a line break.
std::optional<fs::path> markedPlace(const LibraryPaths& paths) {
    const std::optional<std::string> text = readFile(setAsideMarkOf(paths));
    if (!text || !text->ends_with('\n')) return std::nullopt;
    const std::string name = text->substr(0, text->size() - 1);
    const std::string start = paths.databasePath().stem().string() + ".damaged-";
    if (!name.starts_with(start) || name.find('/') != std::string::npos) return std::nullopt;
    return paths.dataDir() / name;
}

// Whether the database opens and reads whole now: mended, or made anew by another run since it
// was found damaged. A check of every page, as a read that found damage deep in the file would
// find it again.
bool opensNow(const fs::path& database) {
    if (!fileIsThere(database)) return false;
    try {
        Database db(database, true);
        const std::vector<Row> found = db.query("PRAGMA quick_check", {});
        return found.size() == 1 && found.front().string("quick_check") == "ok";
    } catch (const DatabaseError& failure) {
        log::writeLibraryText(std::string("The damaged database is still damaged: ") + failure.what());
        log::write("The damaged database is still damaged: " + failure.inWords());
        return false;
    }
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

// Moves the database's files that are still under its name to `kept`; `move` is the rename.
// Throws SetAsideError for the first that cannot be moved, naming why.
template <class Move>
void moveDatabaseFiles(const LibraryPaths& paths, const fs::path& kept, const std::function<void()>& step,
                       Move&& move) {
    for (const std::string_view suffix : databaseFileSuffixes) {
        const fs::path from = paths.databasePath().string() + std::string(suffix);
        if (!fileIsThere(from)) continue;
        step();
        if (const int error = move(from, fs::path(kept.string() + std::string(suffix))); error != 0) {
            log::write("Could not set the damaged database aside: " + from.string() + ": " +
                       std::generic_category().message(error));
            throw SetAsideError(renameRefused(paths, error));
        }
    }
}

}  // namespace

DamagedDatabase::Outcome DamagedDatabase::setAside(const LibraryPaths& paths, const Clock& clock,
                                                   const BeforeStep& beforeStep) {
    // Where the lock cannot be held (a drive that cannot be written), the renames say why.
    std::optional<LibraryLock> lock = LibraryLock::open(paths);
    if (lock && lock->writable() && !lock->tryAlone()) {
        throw SetAsideError(
            "The damaged database stays where it is: another Zelt run has this library open. Try again once it has "
            "ended.");
    }
    // What the page found may no longer hold: another run may have made the database anew.
    if (opensNow(paths.databasePath())) {
        log::write("The library's database opens now; it was not set aside.");
        return {.opensNow = true};
    }
    int steps = 0;
    const std::function<void()> step = [&] {
        if (beforeStep) beforeStep(++steps);
    };
    // A set-aside cut off before its files had all moved is finished under its own name.
    const std::optional<fs::path> earlier = markedPlace(paths);
    const fs::path kept = earlier.value_or(datedName(paths.databasePath(), "damaged", clock));
    const bool rebuildWasAsked = Rebuilder::unfinished(paths);
    Renames renames;
    try {
        step();
        if (!earlier) writeFileInPlace(setAsideMarkOf(paths), kept.filename().string() + "\n");
        moveDatabaseFiles(paths, kept, step, [&](const fs::path& from, const fs::path& to) { return renames.move(from, to); });
        step();
        Rebuilder::requestOnNextOpen(paths);
        step();
    } catch (const std::exception& failure) {
        const auto* words = dynamic_cast<const SetAsideError*>(&failure);
        if (!words) log::write(std::string("Could not set the damaged database aside: ") + failure.what());
        // Files that cannot all be put back keep the mark: the next open finishes moving them.
        if (!renames.undo()) throw SetAsideError(setAsideInPart(paths));
        std::error_code ignored;
        if (!earlier) fs::remove(setAsideMarkOf(paths), ignored);
        if (!rebuildWasAsked) Rebuilder::withdrawRequest(paths);
        if (words) throw;
        const auto* write = dynamic_cast<const FileWriteError*>(&failure);
        if (write && write->error() != 0) throw SetAsideError(renameRefused(paths, write->error()));
        throw SetAsideError(stays(paths, "Zelt could not write in the folder"));
    }
    // Left behind, the mark only has the next open find nothing more to move.
    std::error_code error;
    fs::remove(setAsideMarkOf(paths), error);
    if (error) log::write("Could not remove " + setAsideMarkOf(paths).string() + ": " + error.message());
    return {.kept = fileIsThere(kept) ? std::optional(kept) : std::nullopt};
}

void DamagedDatabase::finishCutOff(const LibraryPaths& paths) {
    const fs::path mark = setAsideMarkOf(paths);
    if (!fileIsThere(mark)) return;
    std::error_code error;
    const std::optional<fs::path> kept = markedPlace(paths);
    if (!kept) {
        // Cut off while the mark itself was written: nothing had moved.
        fs::remove(mark, error);
        return;
    }
    log::write("Finishing a set-aside of the damaged database that was cut off: " + kept->string());
    try {
        moveDatabaseFiles(paths, *kept, [] {}, [](const fs::path& from, const fs::path& to) {
            const int moved = renameNoReplace(from, to);
            // Another open finishing the same set-aside moved it first.
            return moved == ENOENT ? 0 : moved;
        });
        Rebuilder::requestOnNextOpen(paths);
    } catch (const std::exception& failure) {
        log::write(std::string("Could not finish setting the damaged database aside: ") + failure.what());
        throw SetAsideError(setAsideInPart(paths));
    }
    fs::remove(mark, error);
}

}  // namespace zelt
