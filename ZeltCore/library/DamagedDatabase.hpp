#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ZeltCore/util/Clock.hpp"

namespace zelt {

class LibraryPaths;

// The way forward from a library database that cannot be read (damaged, or not a database at
// all). The record files are the source of truth, so the index can be made anew from them: the
// database is kept beside where it was under another name ("health.damaged-<UTC time>.sqlite",
// see datedName), with its journal, write-ahead log and shared-memory files, which belong to
// it, and the next writing open makes a new database and rebuilds the whole index from the
// record files (Rebuilder::requestOnNextOpen) before the application's scan. Nothing is deleted.
// A database reached through a symbolic link is set aside as the link: the file it leads to and
// the journal and log SQLite keeps beside that file stay where they are, still read together.
// What lives only in the database is not in the new one: the Apple Health tables (until the
// export is imported again) and the readings of imported measurement logs (until each log is
// imported again).
//
// A set-aside may be cut off anywhere (the program killed): before it moves a file it writes a
// mark in the data folder ("database-set-aside") that names where the files go, and removes it
// once the next open is asked to rebuild. A writing open that finds the mark finishes the
// set-aside before it opens the database (finishCutOff), so no file of the damaged database is
// ever left under the old name, where SQLite would take it for the new database's and delete
// it. The mark is trusted no further than the database: one that opens is never set aside
// (DatabaseCheck looks at it as Zelt's open would, a journal played back), and a mark that
// cannot be acted on (no name Zelt writes, too long a name, a place already taken, far longer
// than any mark) is dropped with why in the log; only its first few KiB are ever read. Backups
// leave the mark out, and restores never place one.
//
// Threads: any thread; the library's lock (LibraryLock) is held alone while the files move, so
// no other process has the library open meanwhile.
class DamagedDatabase final {
public:
    // The mark's name in the data folder.
    static constexpr std::string_view markName = "database-set-aside";

    struct Outcome {
        // The database opens now (mended, or made anew by another Zelt run since it was found
        // damaged): nothing was set aside, and the library may simply be opened.
        bool opensNow = false;
        // It opens now because its search index, the only damage found, was made anew from the
        // database's own text (SearchIndex::rebuild): the rest of the database stayed.
        bool searchIndexRebuilt = false;
        // Where the database is kept now; none when it opens now or there was no database file
        // (only companions, or nothing).
        std::optional<std::filesystem::path> kept;
        // Where its journal, write-ahead log and shared-memory file are kept beside it, those
        // there were, in that order: beside `linkedTo` for a database reached through a link.
        std::vector<std::filesystem::path> keptWith;
        // For a database reached through a symbolic link: the file it leads to. The link is
        // what is set aside; the file and what SQLite keeps beside it stay where they are, read
        // together through the link kept, so that nothing moves out from under another folder.
        std::optional<std::filesystem::path> linkedTo;
    };
    // Called before each step of a set-aside with its number, from 1 (tests end or fail the
    // set-aside there).
    using BeforeStep = std::function<void(int step)>;

    // Under the lock, checks the database again as Zelt's own open would (a journal left by a
    // writer that stopped played back): one that now opens is opened so and left, and one
    // whose search index alone is damaged has that made anew in place. Else sets it aside.
    // Throws SetAsideError in words, everything left as it was, when another process has the
    // library open or the data folder cannot be written.
    static Outcome setAside(const LibraryPaths& paths, const Clock& clock, const BeforeStep& beforeStep = {});
    // Finishes a set-aside that was cut off, when its mark is there and the database does not
    // open as it is; nothing otherwise. For a writing open, before the database is opened. A
    // mark that cannot be acted on is dropped. Throws SetAsideError when a file cannot be moved
    // (a folder Zelt may not write); the mark then stays for the next open.
    static void finishCutOff(const LibraryPaths& paths);
};

}  // namespace zelt
