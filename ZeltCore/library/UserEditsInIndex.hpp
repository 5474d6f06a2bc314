#pragma once

#include <optional>
#include <string_view>

#include "ZeltCore/store/UserEdits.hpp"

namespace zelt {

class Database;
class RecordStore;

// The user's edits of a document as its documents row still tells them, for a record made anew in
// place of one that could not be read. Only what the row tells apart from what the index derives
// otherwise: the notes and tags (only ever the user's), the ignore (the status "ignored"), the
// date set by hand (dated by "user"), the main document of a duplicate, and a title or document
// type unlike the one the index would have taken from the extraction the row was derived with
// (the title from the file name, and no type, without one). Where the row cannot tell whether a
// title or type was set by hand (the extraction file is not the one the row was derived with: it
// was written since, or is gone), the one of `known` is taken, which is all that is known of the
// user's edits otherwise. Nothing when the index holds no row of the document. Throws
// DatabaseError.
std::optional<UserEdits> userEditsInIndex(Database& db, const RecordStore& records, std::string_view id,
                                          const UserEdits& known = {});

}  // namespace zelt
