#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelt {

// The rollback journal beside a database ("-journal"), read by Zelt before SQLite may play it
// back, as SQLite reads it. SQLite plays back a journal part after part, each from a header with
// its mark at a sector's start, as many pages as the header counts, and ends where a header lacks
// the mark or no longer fits, whatever follows: a journal file is reused without being cut, so
// what follows may be an earlier writer's. It stops without a word at a page that is missing or
// fails its checksum; it sets the database's size to the pages the first header gives, writing
// what lies between as nothing; once it has played a journal back it deletes the file the
// journal names as its super-journal, wherever that file is (Zelt never writes one: its attached
// databases are only read, or written with their journal off); and it takes a journal whose
// first byte is zero for none at all. It does all that before it reads the database's header,
// which the journal may be what restores. So a journal Zelt did not write is damage, never
// played back, where, whatever the database's header holds:
//
// - it names a super-journal;
// - it lacks the mark SQLite writes at its start, where SQLite takes it for one to play back;
// - its header gives a page or sector size SQLite does not write (SQLite plays a journal back by
//   the page size of its own header, which a write that changed the page size leaves other than
//   the database's);
// - it ends within the first sector its header gives, where SQLite sets the database to the
//   size that header gives and plays nothing back;
// - it holds something of the database beside a database file of no bytes, which SQLite takes
//   for a database of no pages and deletes the journal unplayed;
// - a part holds fewer pages than its header promises (a part whose count SQLite takes from the
//   file's size, ending within a page), or a page it promises fails its checksum;
// - it would make the database longer than the database and the pages it plays back past its
//   end account for;
// - the database already holds a change to a page that the journal keeps, of this write (its
//   checksum holds with the nonce of the header it follows), but does not promise to play back:
//   SQLite writes a page into the database only once the journal holding its old content has
//   been synced with its count, so such a change is one a damaged header no longer counts (its
//   count or mark zeroed, its first sector lost).
//
// A journal that holds nothing (empty, or zeros alone) is no damage, nor is the part a writer
// had not yet synced when it stopped, as long as the database holds none of its changes, nor
// what an earlier writer left past SQLite's end of the journal.
//
// Threads: any thread; nothing is shared.
class RollbackJournal final {
public:
    // Why the journal beside `database` is damage, in words for the log; none where there is
    // none, it holds nothing to play back, or SQLite may play it back as it is. `hot`: SQLite
    // takes it for one to play back (a read-only connection was refused for it). Otherwise only a
    // journal that SQLite passes over for its first byte is read. One that changes or is deleted
    // while it is read (a writer at work, or one that played it back) is left to its writer.
    // Throws std::filesystem::filesystem_error where the disk fails a read.
    static std::optional<std::string> damage(const std::filesystem::path& database, bool hot);
};

}  // namespace zelt
