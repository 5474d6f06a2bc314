#pragma once

// A record made anew in place of one that could not be read (cut short by a failed sync or a
// disk error, or not the record of its folder), made as what it was, so that nothing is sent to
// the model twice and none of the user's work that the library still knows is lost.

#include <string>
#include <string_view>

namespace zelt {

class Database;
class RecordStore;
struct RecordFile;

// Gives `fresh` (the record the scan makes for the document's file: added now, new, no edits)
// what the index's documents row and the document's own processing files tell of the record it
// replaces. From the row: the user's edits (userEditsInIndex), when it was added, its page count,
// and its status with its detail where the row holds a record's status ("processing", a run cut
// off, waits again as "new"); its processed date and OCR model. From the files, where the row
// tells no processing (no row, or one that says "ignored", "duplicate" or "missing"): a run that
// got to its end left "extraction.json" and then "document.en.md", processed when that was
// written, with the model and pipeline version its page files name. A document that was
// processed stays processed. The tokens and the extraction model are not known elsewhere: the
// counts start again at 0, the model is left out. True when the user's edits came from the row.
// Throws DatabaseError.
bool carryIntoRecordMadeAnew(Database& db, const RecordStore& records, RecordFile& fresh);

// "Labs/a.pdf: its record could not be read and was made anew with the edits the index held; the
// old one is kept as Zelt/Data/records/…/record.json.damaged", for the log and what a run names.
std::string recordMadeAnewLine(std::string_view documentPath, bool editsFromIndex, std::string_view keptRelative);

}  // namespace zelt
