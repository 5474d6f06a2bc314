#pragma once

// Which documents are spreadsheets or delimited text imported as measurement logs: their file,
// by its path in the Medical folder, has a row in `manual_imports`. Such a document has been
// read, whatever its status says (a spreadsheet's type is not one the processing reads, and
// delimited text is read as a document only when asked for by name): nothing about it waits.

#include <set>
#include <string>

namespace zelt {

class Database;

// The ids of those documents. Throws DatabaseError when the statement fails.
std::set<std::string> importedLogDocuments(Database& db);

}  // namespace zelt
