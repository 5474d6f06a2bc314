#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelt {

// The write-ahead log beside a database ("-wal"), read by Zelt before SQLite reads the database
// with it. Zelt keeps its database with a rollback journal and never writes such a log, and
// SQLite reads one with the database whenever it lies beside it, and writes it into the file when
// it closes. A database SQLite keeps with a rollback journal (its header says so) has no log of
// its own: a log beside it comes from another database, or another program, and is damage, never
// read with it; so is a log whose header SQLite reads beside a database whose header cannot be
// read (SQLite reads the log first, and nothing tells it is the database's). A log beside a
// database kept with one is damage where its header gives pages of another size than the
// database's. (What such a log holds is
// read with a copy of the database and checked page by page: DatabaseCheck.)
//
// Threads: any thread; nothing is shared.
class WriteAheadLog final {
public:
    // Why the log beside `database` is damage, in words for the log file; none where there is
    // none, it is empty, or it may be read with the database. Throws
    // std::filesystem::filesystem_error where the disk fails a read.
    static std::optional<std::string> damage(const std::filesystem::path& database);
};

}  // namespace zelt
