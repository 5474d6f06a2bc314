#pragma once

// Libraries as an update, a crash or another Zelt leave them, for the tests of the commands
// that read a library unattended.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zelt::test {

// Marks the indexed library at `root` as indexed by the version of Zelt before this one.
void indexedByAnOlderVersion(const std::filesystem::path& root);

// Leaves the indexed library at `root` as a Zelt killed in the middle of a write leaves it:
// the database with changes of a transaction that never committed, and the journal that
// takes them back, which only a writing open plays back. The uncommitted changes add a table
// named "uncommitted".
void leftByACrash(const std::filesystem::path& root);

// The same for a database of a few rows alone (no library around it), made at the database's
// place under `root`: its path.
std::filesystem::path aSmallDatabaseLeftByACrash(const std::filesystem::path& root);

// The same for a Zelt killed while it rewrote every Apple Health sample of the library (which
// must hold some, as the sample library does), with the journal's body damaged as a failing
// disk damages it (one byte in every 997 from its second 4 KiB on turned over): played back,
// it leaves a database whose header and schema read well and whose tables are damaged.
void leftByACrashWithADamagedJournal(const std::filesystem::path& root);

// The same for a Zelt killed while it retitled every document (in capitals, each title as long
// as before): the database holds some of the new titles, reads whole, and only its journal,
// played back, takes them back. Not `spilled`: killed before the transaction outgrew the page
// cache, which leaves the database as it was and a journal that SQLite never synced (its mark
// and count zero), which SQLite takes for none.
void leftByACrashRetitling(const std::filesystem::path& root, bool spilled = true);

// Leaves the indexed library at `root` (the sample library, or one with Apple Health samples) as
// two writers killed one after the other leave it, in SQLite's own way of reusing a journal
// file without cutting it: the first, killed before it synced its journal while it rewrote every
// sample, leaves a long journal whose first byte is zero, which SQLite passes over; the next,
// which retitles the first document, writes its own journal over the start of that one and is
// killed at its commit's end, its journal synced and the database written, as SQLite would
// delete the journal. SQLite plays back the part the second writer synced, ends its reading
// where the first writer's bytes begin, and the library is as it was before either.
void leftByACrashAtItsCommitsEnd(const std::filesystem::path& root);

// Makes the journal the killed writer left in the library at `root` one that would make the
// database `pagesMore` pages longer than it is: its header gives that many pages more for the
// database when the write began, and it adds a page past the database's end to those it plays
// back (the rest, of zeros, none of its pages).
void journalGrowsTheDatabase(const std::filesystem::path& root, std::uint32_t pagesMore);

// Changes the first byte of the database of the library at `root` to 0xA6: SQLite no longer
// reads its header (unless a journal played back restores it).
void databaseFirstByteDamaged(const std::filesystem::path& root);

// Cuts the database of the library at `root` to no bytes, its journal left beside it.
void databaseEmptied(const std::filesystem::path& root);

// Moves the database of the library at `root` and what lies beside it under its name to
// "kept.sqlite" beside it, reached through a symbolic link at the database's place: SQLite
// keeps the journal and log beside the link's target.
void reachedThroughALink(const std::filesystem::path& root);

// What may become of the journal the killed writer left in the library at `root`, which no Zelt
// writes: a super-journal record appended, naming `file` (the lock-byte page's number, the name,
// its length, its checksum and the journal's mark, from the next 512-byte boundary on); cut to
// half its size; its mark changed; its first sector zeroed.
void journalNamesASuperJournal(const std::filesystem::path& root, const std::filesystem::path& file);
// A file of the user's outside the library, for such a journal to name: `folder` / "papers" /
// "important.pdf", holding `usersOwnBytes`.
std::filesystem::path aFileOfTheUsers(const std::filesystem::path& folder);
extern const std::string usersOwnBytes;
void journalCutInHalf(const std::filesystem::path& root);
void journalMarkChanged(const std::filesystem::path& root);
void journalFirstSectorZeroed(const std::filesystem::path& root);

// Puts the write-ahead log of another database beside the sound database of the library at
// `root`: a log with valid checksums that a writer of that other database left, which holds that
// database's first page among others.
void logOfAnotherDatabase(const std::filesystem::path& root);

// Leaves the database of the library at `root` as another program that switched it to
// write-ahead logging leaves it when killed: the database, and its own sound log holding a table
// that program made; no shared-memory file.
void leftInItsLogByAnotherProgram(const std::filesystem::path& root);

// Writes 3,000 random bytes into the database of the indexed library at `root`, 100 bytes past a
// 4 KiB boundary: the one at a third of the way into it, or the first one after it where SQLite's
// copy of the damaged file (VACUUM INTO) fails with "database or disk is full" while the open of
// the library (its header and schema) still reads well. The place; none where no place gives
// that failure (the database is then left as it was).
std::optional<std::uintmax_t> damagedInItsMiddle(const std::filesystem::path& root);

// Leaves the indexed library at `root` as a rebuild of its index that was cut off after its
// first document leaves it: the index emptied but for what the cut-off batch kept, and the
// mark that has the next writing open finish the rebuild.
void rebuildCutOff(const std::filesystem::path& root);

}  // namespace zelt::test
