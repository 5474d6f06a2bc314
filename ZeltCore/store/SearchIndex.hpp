#pragma once

#include <optional>

#include "ZeltCore/store/DatabaseError.hpp"

namespace zelt {

class Database;

// The full-text indexes of a library's database (the FTS5 table `search`, and any other FTS5
// table its schema holds), checked and mended with FTS5's own commands. SQLite's integrity
// check does not read into an FTS5 index: a leaf of its data overwritten inside a row passes
// quick_check while every search that meets it fails. FTS5's 'integrity-check' reads the whole
// index against the table's own text; 'rebuild' makes the index anew from that text alone,
// without reading the old one.
//
// Both are run as an INSERT, so they need a connection that may write: 'integrity-check'
// writes nothing, so the file and the files beside it stay as they are.
//
// Threads: those of the Database passed.
class SearchIndex final {
public:
    // Whether the schema holds an FTS5 table; read by any connection.
    static bool present(Database& db);
    // FTS5's 'integrity-check' of every FTS5 table: the damage it met (DatabaseError::damaged),
    // none where every index agrees with its text. A connection that cannot write (a read-only
    // library) cannot tell: none, said in the log. Any other failure throws DatabaseError.
    static std::optional<DatabaseError> damage(Database& db);
    // FTS5's 'rebuild' of every FTS5 table, from the text the table holds. Throws DatabaseError.
    static void rebuild(Database& db);
};

}  // namespace zelt
