#pragma once

// Which documents are spreadsheets imported as measurement logs: their file, by its path in the
// Medical folder, has a row in `manual_imports`. Such a document has been read, whatever its
// status says (its type is not one the processing reads): nothing about it waits to be read.

#include <set>
#include <string>

namespace zelt {

class Database;

// The ids of those documents. Throws DatabaseError when the statement fails.
std::set<std::string> importedLogDocuments(Database& db);

}  // namespace zelt
