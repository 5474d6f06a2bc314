#pragma once

// The files one SQLite connection may reach by name: SQLite's default VFS (unix), through which
// the connection opens, reads and writes every file as before, except that it deletes only the
// journal, write-ahead log and shared-memory files ("<db>-journal", "-wal", "-shm") of the
// databases this connection opened (its main database and those it attached), and looks at no
// other file by name than these and the databases themselves, nor at one of these that a journal
// of its databases names as its super-journal (a super-journal is never the connection's own).
//
// Why: a hot journal names its super-journal, and SQLite, once it has played the journal back,
// deletes the file of that name wherever it lies. Zelt reads a journal before SQLite plays it
// back (RollbackJournal); this stands beneath that reader for whatever it misses. SQLite asks
// whether the named super-journal exists before it plays back a page, so a refusal there ends
// the play-back with nothing written to the database and the journal kept beside it; a refused
// delete is the last guard. The refusal surfaces as SQLite's I/O error (SQLITE_IOERR_ACCESS or
// SQLITE_IOERR_DELETE), which `refusalBehind` tells apart from a real one, so that Zelt tells it
// as the journal's damage (SQLiteMessage). The default VFS itself never fails a look-up, so
// SQLITE_IOERR_ACCESS comes only from here. Zelt never commits across files (an attached
// database's journal is off), so SQLite never makes a super-journal of its own under Zelt; one
// that it would make is refused like any other, and its commit fails rather than delete a file.
// Temporary files have no name here: the default VFS removes them itself as it opens them.
//
// One VFS, registered once for each connection under a name of its own (sqlite3_vfs_register,
// never as the default; Database passes the name to sqlite3_open_v2): SQLite tells a VFS which
// connection calls it only through the VFS object it calls, and a delete that one connection
// may do (its own journal) is one that another must not (a journal naming it as a
// super-journal). It goes only once the connection that uses it is closed.
//
// Threads: a ConnectionVFS belongs to one connection. SQLite calls it on whichever thread runs a
// call of that connection (Database serialises them); what it knows of the connection's files
// (the databases opened, the last file refused) is guarded by a mutex of its own all the same.
// Registering and unregistering go through SQLite's own global lock. Nothing else is shared:
// the default VFS beneath is SQLite's, safe from any thread.

#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace zelt {

class ConnectionVFS final {
public:
    // Throws DatabaseError (open) where SQLite has no default VFS or takes no other.
    ConnectionVFS();
    ~ConnectionVFS();
    ConnectionVFS(const ConnectionVFS&) = delete;
    ConnectionVFS& operator=(const ConnectionVFS&) = delete;

    // The name it is registered under, for sqlite3_open_v2.
    const char* name() const;

    // The file this VFS refused to `connection` where its last error is that refusal (a look-up
    // or a delete of a file that is none of its databases'); none for any other error, or a
    // connection opened through another VFS. Called with the connection's lock held, as the
    // error belongs to the last call made on it.
    static std::optional<std::string> refusalBehind(sqlite3* connection);

    // What it knows of the connection's files; defined with the VFS's methods.
    struct Files;

private:
    std::unique_ptr<Files> files_;
};

}  // namespace zelt
