#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/library/RecordStamp.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "ZeltCore/store/RecordFile.hpp"

namespace zelt {

class Database;
class LibraryPaths;
class RecordStore;

namespace MailImport {
struct Rules;
}

// The database rows of each document, derived from its record files, and the about-other marks
// that depend on several documents at once.
//
// Threads: as shared as the connection it writes through (Database serialises every call);
// a caller that must keep the rows in step with a record it just wrote indexes while it still
// holds the document's lock (RecordStore::update).
class Indexer final {
public:
    Indexer(const LibraryPaths& paths, Database& db, const RecordStore& records);
    Indexer(const Indexer&) = delete;
    Indexer& operator=(const Indexer&) = delete;

    // Replaces every row of the document with rows derived from its record files, in one
    // immediate transaction, with the stamp of its "record.json" (RecordStamp) by which a
    // later scan tells whether the record changed since. A missing or damaged "record.json"
    // changes nothing. Throws DatabaseError; the document then keeps its earlier rows.
    void index(std::string_view id);
    // `index` with the family rules of the mail import already read (a rebuild reads them once).
    // Inside an open transaction (a batch of the scan or rebuild) the document is a savepoint.
    void index(std::string_view id, const MailImport::Rules& rules);
    // What indexing reads beside the record: the document's page and extraction files, or
    // nothing when the caller has just made the document's folder, which so holds neither.
    enum class OtherFiles { read, noneYet };
    // `index` of the record exactly as the caller has just written it, under the document's
    // lock, without reading it back (its file is stat'ed for the stamp).
    void index(const RecordFile& record, const MailImport::Rules& rules, OtherFiles files = OtherFiles::read);
    // The same with the stamp of what the caller wrote (its digest too), which is taken as it is.
    void index(const RecordFile& record, RecordStamp written, const MailImport::Rules& rules, OtherFiles files);
    // Removes the document's row and every row derived from it, search rows included; runs
    // inside the caller's transaction.
    void deleteDocumentRows(const std::string& id);
    // Marks exported mail texts all of whose saved attachments are another person's record.
    void propagateAboutOther();

    // The user's birth year: the health profile's date of birth, else the birth year found in
    // most documents. Query failures give nothing, on purpose.
    std::optional<std::string> ownerBirthYear();
    // A two-letter language code for what the model wrote ("Slovak", "SK ", "sk, en").
    static std::optional<std::string> languageCode(const std::optional<std::string>& text);
    // The page language with the most transcribed characters.
    static std::optional<std::string> dominantLanguage(const std::vector<PageFile>& pages);
    // Whether the index holds any row of the document.
    bool hasRows(std::string_view id);

private:
    // `stamp` comes complete with its digest; none leaves the document without one, which the
    // next scan takes for a change.
    void indexStamped(const RecordFile& record, const MailImport::Rules& rules, OtherFiles files,
                      std::optional<RecordStamp> stamp);

    const LibraryPaths& paths_;
    Database& db_;
    const RecordStore& records_;
};

}  // namespace zelt
