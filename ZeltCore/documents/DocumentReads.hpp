#pragma once

// The reads of document rows that the screens need. Each runs on the connection it is given
// (in the application the read-only one) and throws DatabaseError when a statement fails.

#include <string>
#include <vector>

#include "ZeltCore/documents/DocRow.hpp"
#include "ZeltCore/documents/MailDocument.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::DocumentReads {

// Every document that is not missing, newest document date first, then by file name; a row
// whose status or file type this program does not know is left out, and `unknownRow` of its
// path goes to `failures`. A row whose file has been imported as a measurement log says so.
std::vector<DocRow> listed(Database& db, ReadFailures* failures);

// What is said of a document row left out: its path in the library.
std::string unknownRow(const std::string& path);

// The documents under "Mail/" that are not missing, in no particular order.
std::vector<MailDocument> mailDocuments(Database& db);

// A text standing for every part of the index that a folder scan can change (the documents'
// ids, statuses, paths and page counts, and the imaging studies); equal texts, no change.
std::string scanSignature(Database& db);

}  // namespace zelt::DocumentReads
