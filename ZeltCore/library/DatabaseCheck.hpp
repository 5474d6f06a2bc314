#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

#include "ZeltCore/store/DatabaseError.hpp"

namespace zelt {

// What Zelt's own writing open would find in a library's database file, found without changing
// any of its files. A writing connection's first read plays a journal left by a writer that
// stopped back into the file and deletes it (a journal it cannot play back, it deletes
// unplayed), and its close deletes the write-ahead log: done to a damaged database, that loses
// its companions before anything knows the file is damaged. So the file is first read by a
// read-only connection. Where only a writing one can read it (a journal to play back) or a
// write-ahead log lies beside it (which a read-only connection's shared memory would rewrite),
// copies of the files, in a private folder of the data folder that goes with the check, are
// opened as Zelt opens the library, and what that copy shows is the finding. A copy read with a
// journal or a write-ahead log has every page read (quick_check), whatever the depth asked:
// SQLite tells a journal's damage by a few bytes of each page only, so a damaged one plays back
// into a file whose schema still reads. That deep read costs only where a writer stopped.
//
// Before SQLite opens a database, or a copy, beside a journal or log, Zelt reads that itself
// (RollbackJournal, WriteAheadLog), whatever the database's own header holds: SQLite deletes any
// file a journal names as its super-journal once it has played it back, plays back a journal
// cut short in part, passes over one whose header was lost, and reads another database's log
// with the file. What Zelt finds so is damage, told as the journal's or the log's, and nothing
// is played back; where the copy played back is damaged while the database alone reads whole,
// that too is told as the companion's. A journal SQLite takes for one to play back is read
// where it lies before any copy is made, so that its damage is told where no copy can be made
// (a read-only folder). A database reached through a symbolic link has its journal and log read
// beside its target, where SQLite keeps them.
//
// FTS5 checks its indexes only on a connection that may write (SearchIndex): once the
// read-only connection has read the file whole, with nothing beside it to play back, a writing
// one checks them, and writes nothing.
//
// Threads: any thread; nothing is shared. A copy left by a check that was killed is removed by
// the next check of the folder.
class DatabaseCheck final {
public:
    enum class Depth {
        // What an open reads first: the header and the schema.
        schema,
        // Every page (quick_check), as a read that found damage deep in the file would find it
        // again, and the full-text indexes by FTS5's own check (SearchIndex), which SQLite's does
        // not read into.
        everyPage,
    };
    enum class Finding {
        absent,   // no file: a writing open makes a new database
        sound,    // reads as Zelt's open would read it (a journal played back)
        damaged,  // damaged or no database: only a new database gets past it
        // Every page reads whole, but FTS5's own check finds a full-text index damaged (asked
        // for with every page only): its table's own text makes it anew (SearchIndex::rebuild),
        // and the rest of the database stays.
        searchIndexDamaged,
        // A journal or write-ahead log that a writing open plays back, and no copy to check it
        // on (no room in the data folder, a folder that takes no file): a writing open would
        // play it back unchecked.
        uncopied,
        unknown,  // could not be told (busy, unreadable): the open says why
    };
    struct Result {
        Finding finding = Finding::absent;
        // What the read met, for `damaged`, `searchIndexDamaged` and (where the database said
        // it) `unknown`.
        std::optional<DatabaseError> failure;
        // Why the copy could not be made, for `uncopied`.
        std::error_code copyFailure;
    };

    static Result of(const std::filesystem::path& database, Depth depth);

    // What a read-only connection must not read the database with, found before it opens it: a
    // write-ahead log that is not the database's own, or a journal that SQLite passes over
    // beside a database that already holds its changes (see RollbackJournal and WriteAheadLog).
    // Damage, told as the companion's; none where the database may be read.
    static std::optional<DatabaseError> besideARead(const std::filesystem::path& database);

    // What the `failure` of a read-only connection to `database` means: where a write was
    // refused (it met a journal that only a writing open plays back), a damaged database behind
    // it (which a writing open would find) is told as damage; any other failure as it is.
    static DatabaseError explained(const std::filesystem::path& database, const DatabaseError& failure);
};

}  // namespace zelt
