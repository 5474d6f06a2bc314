#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelt {

// The rollback journal beside a database ("-journal"), read by Zelt before SQLite may play it
// back. SQLite plays back what a journal's header promises as far as the journal holds it and
// its checksums pass, and stops there without a word; once it has played a journal back it
// deletes the file the journal names as its super-journal, wherever that file is (Zelt never
// writes one: its attached databases are only read, or written with their journal off); and it
// takes a journal whose first byte is zero for none at all. So a journal Zelt did not write is
// damage, never played back, where:
//
// - it names a super-journal;
// - it lacks the mark SQLite writes at the start of each part it has synced, where SQLite would
//   have written it: at its start, when SQLite takes it for one to play back, or where the part
//   before ends;
// - its header gives a page or sector size SQLite does not write, or pages of another size than
//   the database's;
// - a part holds fewer pages than its header promises (a part whose count SQLite takes from the
//   file's size, ending within a page), or a page it promises fails its checksum;
// - the database already holds a change to a page that the journal keeps but does not promise to
//   play back: SQLite writes a page into the database only once the journal holding its old
//   content has been synced with its count, so such a change is one a damaged header no longer
//   counts (its count or mark zeroed, its first sector lost).
//
// A journal that holds nothing (empty, or zeros alone) is no damage, nor is the part a writer
// had not yet synced when it stopped, as long as the database holds none of its changes.
//
// Threads: any thread; nothing is shared.
class RollbackJournal final {
public:
    // Why the journal beside `database` is damage, in words for the log; none where there is
    // none, it holds nothing to play back, or SQLite may play it back as it is. `hot`: SQLite
    // takes it for one to play back (a read-only connection was refused for it), and no writer
    // is at work on it. Otherwise only a journal that SQLite passes over for its first byte is
    // read, and one that changes while it is read (a writer at work) is left to its writer.
    // Throws std::filesystem::filesystem_error where the disk fails a read.
    static std::optional<std::string> damage(const std::filesystem::path& database, bool hot);
};

}  // namespace zelt
