#include "ZeltCore/library/DamagedDatabase.hpp"

#include <climits>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/Rebuilder.hpp"
#include "ZeltCore/library/SetAsideError.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatedName.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/SQLiteName.hpp"
#include "ZeltCore/store/SearchIndex.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/RegularFile.hpp"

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
fs::path setAsideMarkOf(const LibraryPaths& paths) { return paths.dataDir() / DamagedDatabase::markName; }

// A mark holds one name and a line break: a longer file is no mark Zelt wrote, and is never read
// whole.
constexpr std::size_t markReadLimit = 4096;
// The longest name a mark may give: the file system's limit once the longest suffix is added.
constexpr std::size_t longestKeptName = NAME_MAX - std::string_view("-journal").size();

// The mark's first bytes, up to one past the limit; none where it is no regular file or cannot
// be read.
std::optional<std::string> markText(const fs::path& mark) {
    const std::optional<RegularFile> file = RegularFile::tryOpen(mark, RegularFile::Links::refuse);
    if (!file) return std::nullopt;
    std::string text(markReadLimit + 1, '\0');
    std::size_t have = 0;
    while (have < text.size()) {
        const ssize_t got = ::pread(file->descriptor(), text.data() + have, text.size() - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    return text;
}

// Lets go of a mark that cannot be acted on, saying why: it never keeps the library from opening.
void dropMark(const LibraryPaths& paths, std::string_view why) {
    const fs::path mark = setAsideMarkOf(paths);
    log::write("The mark " + mark.string() + " of a set-aside of the damaged database was dropped: " + std::string(why) +
               ".");
    std::error_code error;
    fs::remove(mark, error);
    if (error) log::write("Could not remove " + mark.string() + ": " + error.message());
}

// Why the mark cannot be acted on; none for one that names a place for the database's files.
std::optional<std::string> markRefused(const LibraryPaths& paths, const std::optional<std::string>& text) {
    if (!text) return "it is no file Zelt can read";
    if (text->size() > markReadLimit) return "it is far longer than any mark Zelt writes";
    // A write cut off before the mark was whole: no file had moved yet.
    if (!text->ends_with('\n')) return "it was cut off while it was written, before any file moved";
    const std::string name = text->substr(0, text->size() - 1);
    const std::string start = paths.databasePath().stem().string() + ".damaged-";
    if (!name.starts_with(start) || name.find_first_of(std::string_view("/\n\0", 3)) != std::string::npos)
        return "it names no place Zelt would keep a damaged database";
    if (name.size() > longestKeptName) return "the name it gives is too long for a file";
    // Nothing is ever moved over a file: a place taken while its file is still to move would
    // fail the move on every open.
    for (const std::string_view suffix : databaseFileSuffixes) {
        const fs::path from = paths.databasePath().string() + std::string(suffix);
        const fs::path to = (paths.dataDir() / name).string() + std::string(suffix);
        if (fileIsThere(from) && fileIsThere(to)) return "the file " + to.string() + " it names is there already";
    }
    return std::nullopt;
}

// Where the mark sends the files; none without a mark, and none for a mark that cannot be acted
// on, which is dropped, with why.
std::optional<fs::path> markedPlace(const LibraryPaths& paths) {
    const fs::path mark = setAsideMarkOf(paths);
    if (!fileIsThere(mark)) return std::nullopt;
    const std::optional<std::string> text = markText(mark);
    if (const std::optional<std::string> refused = markRefused(paths, text)) {
        dropMark(paths, *refused);
        return std::nullopt;
    }
    return paths.dataDir() / text->substr(0, text->size() - 1);
}

// What a look at the database again finds.
enum class LookedAgain {
    damaged,
    // It opens and reads whole.
    opens,
    // Only its search index was damaged, and is made anew from the database's own text.
    searchIndexRebuilt,
};

// Makes the full-text indexes anew from the text their tables hold, FTS5's own way, which never
// reads the damaged index; the rest of the database stays. Whether the database is sound
// after it, by the same check that found the damage.
bool rebuiltSearchIndex(const fs::path& database, const DatabaseError& found) {
    log::writeLibraryText(std::string("The search index of the library's database is damaged: ") + found.what());
    log::write("The search index of the library's database is damaged; it is made anew from the database's own text.");
    {
        Database db(database, false);
        SearchIndex::rebuild(db);
    }
    const DatabaseCheck::Result check = DatabaseCheck::of(database, DatabaseCheck::Depth::everyPage);
    if (check.failure) throw *check.failure;
    return check.finding == DatabaseCheck::Finding::sound;
}

// Whether the database opens and reads whole now, looked at as Zelt's own open would (a
// journal left by a writer that stopped played back): mended, or made anew by another run since
// it was found damaged. A check of every page, as a read that found damage deep in the file
// would find it again, and of the search index by FTS5's own check, which a search that failed
// may have met where SQLite's does not look. One that reads whole is then opened for writing,
// which plays its journal back; one whose search index alone is damaged has it made anew.
LookedAgain lookAgain(const fs::path& database) {
    const DatabaseCheck::Result check = DatabaseCheck::of(database, DatabaseCheck::Depth::everyPage);
    try {
        if (check.finding == DatabaseCheck::Finding::searchIndexDamaged) {
            return rebuiltSearchIndex(database, *check.failure) ? LookedAgain::searchIndexRebuilt
                                                                : LookedAgain::damaged;
        }
        if (check.failure) throw *check.failure;
        if (check.finding != DatabaseCheck::Finding::sound) return LookedAgain::damaged;
        Database db(database, false);
        db.scalar("SELECT COUNT(*) FROM sqlite_master", {});
        return LookedAgain::opens;
    } catch (const DatabaseError& failure) {
        log::writeLibraryText(std::string("The damaged database is still damaged: ") + failure.what());
        log::write("The damaged database is still damaged: " + failure.inWords());
        return LookedAgain::damaged;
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
    // The caller tells the user; a line here would say it twice in the log.
    if (const LookedAgain now = lookAgain(paths.databasePath()); now != LookedAgain::damaged)
        return {.opensNow = true, .searchIndexRebuilt = now == LookedAgain::searchIndexRebuilt};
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
    Outcome outcome{.kept = fileIsThere(kept) ? std::optional(kept) : std::nullopt};
    // A link kept leads to the database, whose companions SQLite keeps beside it: moving those
    // alone would part them from it, and the file may be another folder's.
    std::error_code noLink;
    if (outcome.kept && fs::is_symlink(kept, noLink)) {
        if (fs::path target = asSQLiteNamesIt(kept); target != kept) outcome.linkedTo = std::move(target);
    }
    for (const std::string_view suffix : std::span(databaseFileSuffixes).subspan(1)) {
        const fs::path companion = outcome.linkedTo.value_or(kept).string() + std::string(suffix);
        if (fileIsThere(companion)) outcome.keptWith.push_back(companion);
    }
    return outcome;
}

void DamagedDatabase::finishCutOff(const LibraryPaths& paths) {
    if (!fileIsThere(setAsideMarkOf(paths))) return;
    // The mark is trusted only once the database has been looked at as the page's confirmation
    // looks at it: one that opens (mended since, or the mark came from elsewhere) stays.
    if (lookAgain(paths.databasePath()) != LookedAgain::damaged) {
        dropMark(paths, "the library's database opens");
        return;
    }
    const std::optional<fs::path> kept = markedPlace(paths);
    if (!kept) return;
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
    std::error_code error;
    fs::remove(setAsideMarkOf(paths), error);
}

}  // namespace zelt
