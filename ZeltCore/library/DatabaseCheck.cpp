#include "ZeltCore/library/DatabaseCheck.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "ZeltCore/platform/FreeSpace.hpp"
#include "ZeltCore/platform/LockedTemporary.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/RollbackJournal.hpp"
#include "ZeltCore/store/SQLiteName.hpp"
#include "ZeltCore/store/SearchIndex.hpp"
#include "ZeltCore/store/WriteAheadLog.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

// The private folder of a check's copies, beside the database.
constexpr std::string_view checkCopyPrefix = ".zelt-check-";

// What SQLite keeps beside a database under its name and plays into it or reads with it; the
// shared-memory file is made anew from the write-ahead log.
constexpr std::array<std::string_view, 2> playedCompanions{"-journal", "-wal"};

bool isThere(const fs::path& file) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(file, ignored));
}

fs::path companionOf(const fs::path& database, std::string_view suffix) {
    return fs::path(database.string() + std::string(suffix));
}

// Reads what `depth` asks for; throws DatabaseError, one that says damage where quick_check
// lists faults.
void readAsAnOpenDoes(Database& db, DatabaseCheck::Depth depth) {
    if (depth == DatabaseCheck::Depth::schema) {
        db.scalar("SELECT COUNT(*) FROM sqlite_master", {});
        return;
    }
    const std::string sql = "PRAGMA quick_check";
    const std::vector<Row> found = db.query(sql, {});
    if (found.size() == 1 && found.front().string("quick_check") == "ok") return;
    const std::string first = found.empty() ? "no answer" : found.front().string("quick_check").value_or("no answer");
    // SQLite's own words for damage, which DatabaseError recognises.
    throw DatabaseError::step("database disk image is malformed (" + first + ")", sql);
}

// FTS5's check of the full-text indexes of `database`, which `reader` has read whole. FTS5 runs
// it only on a connection that may write; it writes nothing, and by now no journal lies beside
// the file for that connection to play back (the reader would have met it) and no log.
std::optional<DatabaseError> searchIndexDamage(Database& reader, const fs::path& database) {
    if (!SearchIndex::present(reader)) return std::nullopt;
    Database writer(database, false);
    return SearchIndex::damage(writer);
}

DatabaseCheck::Result findingOf(const DatabaseError& failure) {
    return {failure.damaged() ? DatabaseCheck::Finding::damaged : DatabaseCheck::Finding::unknown, failure};
}

// Whether the folder of `database` lacks the room for a copy of it and its companions: the C++
// library tells a copy that a full disk cut short as an input/output error.
bool lacksRoomForACopy(const fs::path& database) {
    const std::optional<std::uint64_t> room = freeBytes(database.parent_path());
    if (!room) return false;
    std::uintmax_t needed = 0;
    for (const std::string_view suffix : {std::string_view(), playedCompanions[0], playedCompanions[1]}) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(companionOf(database, suffix), error);
        if (!error) needed += size;
    }
    return *room < needed;
}

// What Zelt's own reading finds of the journal or write-ahead log beside `database` before
// SQLite plays it back or reads it (`hot`: SQLite takes the journal for one to play back): the
// damage found; none where SQLite may go on.
std::optional<DatabaseError> companionDamage(const fs::path& database, bool hot) {
    using Companion = DatabaseError::Companion;
    if (const std::optional<std::string> why = WriteAheadLog::damage(database))
        return DatabaseError::companionDamaged(Companion::writeAheadLog, *why);
    if (const std::optional<std::string> why = RollbackJournal::damage(database, hot))
        return DatabaseError::companionDamaged(Companion::journal, *why);
    return std::nullopt;
}

DatabaseCheck::Result companionFinding(const DatabaseError& damage) {
    return {DatabaseCheck::Finding::damaged, damage};
}

// Whether the database file alone, without what lies beside it, reads whole: a fresh copy of it
// in `folder`, which the copy played back into has left.
bool soundAlone(const fs::path& database, const fs::path& folder) {
    const fs::path alone = folder / ("alone-" + database.filename().string());
    try {
        fs::copy_file(database, alone);
        Database db(alone, true);
        readAsAnOpenDoes(db, DatabaseCheck::Depth::everyPage);
        return true;
    } catch (const std::exception&) {
        // Not shown to read whole alone: the damage found is told as the database's, never
        // passed over.
        return false;
    }
}

// Copies the database and the companions it would be read with into a private folder beside
// it, reads the companions there as Zelt reads them, and only then opens the copy for writing,
// as Zelt's open does: the copy's journal is played back (or deleted), the files of the library
// stay as they are, and nothing a journal names outside the private folder is touched. A copy
// read with a journal or a write-ahead log has every page read. Where that finds damage and the
// database alone reads whole, the damage is told as the companion's.
DatabaseCheck::Result checkACopy(const fs::path& database, DatabaseCheck::Depth depth) {
    const fs::path folder = database.parent_path();
    LockedTemporary::removeStale(folder, checkCopyPrefix);
    try {
        const LockedTemporary staging(folder, checkCopyPrefix, LockedTemporary::Kind::folder);
        const fs::path copy = staging.path() / database.filename();
        fs::copy_file(database, copy);
        std::vector<std::string_view> copied;
        for (const std::string_view suffix : playedCompanions) {
            const fs::path companion = companionOf(database, suffix);
            if (!isThere(companion)) continue;
            fs::copy_file(companion, companionOf(copy, suffix));
            copied.push_back(suffix);
        }
        // The one whose damage it is where the database alone is sound: the journal, which is
        // played into the file, before the log.
        std::optional<DatabaseError::Companion> readWith;
        if (!copied.empty()) {
            readWith = copied.front() == "-journal" ? DatabaseError::Companion::journal
                                                    : DatabaseError::Companion::writeAheadLog;
        }
        // The copies are read, so that what is judged is what SQLite plays back.
        if (const std::optional<DatabaseError> damage = companionDamage(copy, true)) return companionFinding(*damage);
        try {
            Database db(copy, false);
            readAsAnOpenDoes(db, readWith ? DatabaseCheck::Depth::everyPage : depth);
            if (depth == DatabaseCheck::Depth::everyPage) {
                if (std::optional<DatabaseError> damage = SearchIndex::damage(db))
                    return {DatabaseCheck::Finding::searchIndexDamaged, std::move(damage)};
            }
        } catch (const DatabaseError& failure) {
            if (!readWith || !failure.damaged()) throw;
            for (const std::string_view suffix : {std::string_view(), playedCompanions[0], playedCompanions[1]}) {
                std::error_code ignored;
                fs::remove(companionOf(copy, suffix), ignored);
            }
            if (!soundAlone(database, staging.path())) throw;
            return companionFinding(DatabaseError::companionDamaged(
                *readWith, "read with it, the database is damaged (" + failure.message() + ")"));
        }
        return {DatabaseCheck::Finding::sound, std::nullopt};
    } catch (const DatabaseError& failure) {
        return findingOf(failure);
    } catch (const fs::filesystem_error& failure) {
        // No room for the copy, a folder that takes no file: the check cannot tell.
        log::write("Could not check a copy of the library's database: " + failure.code().message());
        const std::error_code why =
            lacksRoomForACopy(database) ? std::make_error_code(std::errc::no_space_on_device) : failure.code();
        return {DatabaseCheck::Finding::uncopied, std::nullopt, why};
    }
}

}  // namespace

DatabaseCheck::Result DatabaseCheck::of(const fs::path& named, Depth depth) {
    if (!isThere(named)) return {Finding::absent, std::nullopt};
    // A database reached through a symbolic link has its journal and log beside its target.
    const fs::path database = asSQLiteNamesIt(named);
    try {
        // Zelt keeps no write-ahead log; one beside the database is read with it, on a copy.
        if (isThere(companionOf(database, "-wal"))) {
            if (const std::optional<DatabaseError> damage = companionDamage(database, false))
                return companionFinding(*damage);
            return checkACopy(database, depth);
        }
        Database db(database, true);
        readAsAnOpenDoes(db, depth);
        // SQLite passed over the journal beside it, if any: Zelt reads it still.
        if (const std::optional<DatabaseError> damage = companionDamage(database, false))
            return companionFinding(*damage);
        if (depth == Depth::everyPage) {
            if (std::optional<DatabaseError> damage = searchIndexDamage(db, database))
                return {Finding::searchIndexDamaged, std::move(damage)};
        }
        return {Finding::sound, std::nullopt};
    } catch (const DatabaseError& failure) {
        if (!failure.leftUnfinished()) return findingOf(failure);
    } catch (const fs::filesystem_error& failure) {
        log::write("Could not read what lies beside the library's database: " + failure.code().message());
        return {Finding::unknown, std::nullopt};
    }
    // SQLite took the journal for one to play back. It is read where it lies first: what is
    // damage there needs no copy (a read-only folder takes none).
    try {
        if (const std::optional<DatabaseError> damage = companionDamage(database, true))
            return companionFinding(*damage);
    } catch (const fs::filesystem_error& failure) {
        log::write("Could not read what lies beside the library's database: " + failure.code().message());
        return {Finding::unknown, std::nullopt};
    }
    return checkACopy(database, depth);
}

std::optional<DatabaseError> DatabaseCheck::besideARead(const fs::path& database) {
    try {
        return companionDamage(asSQLiteNamesIt(database), false);
    } catch (const fs::filesystem_error& failure) {
        // What cannot be read here, SQLite cannot read either: its open says so.
        log::write("Could not read what lies beside the library's database: " + failure.code().message());
        return std::nullopt;
    }
}

DatabaseError DatabaseCheck::explained(const fs::path& database, const DatabaseError& failure) {
    // VACUUM INTO, say, tells such a journal as a plain refusal to write.
    if (!failure.refusedAWrite()) return failure;
    const Result check = of(database, Depth::schema);
    return check.finding == Finding::damaged ? *check.failure : failure;
}

}  // namespace zelt
