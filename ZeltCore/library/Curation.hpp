#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/library/TagCount.hpp"
#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/store/RecordFile.hpp"

namespace zelt {

class Database;
class Indexer;
class RecordStore;

// The user's bookkeeping on documents: edits, ignore, tags, merging versions and likely
// duplicates. Every change goes into the record file first, under the document's lock
// (RecordStore::update), and reaches the database through a re-index under the same lock.
//
// Threads: any thread; each document's read-modify-write is serialised with every other
// writer of that document, and never two documents' locks are held at once.
class Curation final {
public:
    Curation(Database& db, const RecordStore& records, Indexer& indexer);
    Curation(const Curation&) = delete;
    Curation& operator=(const Curation&) = delete;

    // The edits change each document's record. One whose record does not read is left
    // unchanged, the others are changed all the same, and then ManagementError says which were
    // not: notFound for the one document asked for without a record file, unreadableRecord
    // where its record is there and does not read, or for several documents.
    // The edit form's save: changes the user block, writes the record and re-indexes it.
    void updateUserEdits(std::string_view id, const std::function<void(UserEdits&)>& edit);
    void setIgnored(const std::vector<std::string>& ids, bool ignored);
    void addTags(const std::vector<std::string>& tags, const std::vector<std::string>& ids);
    void removeTags(const std::vector<std::string>& tags, const std::vector<std::string>& ids);
    // Re-derives the forwarded-mail marks after the owner's "mine" tag changed.
    void refreshForwardedMarks();
    // Makes every other document a version of `keep`, carrying tags and notes over to it.
    // Throws ManagementError when keep has no readable record (nothing is changed), or, once
    // the rest is merged, when another document or one of its versions had none.
    void merge(const std::vector<std::string>& ids, const std::string& keep);
    void unmerge(const std::vector<std::string>& ids);

    // The readers give what a list can show: a failed query reads as an empty result on purpose
    // (the lists stay empty and nothing fails), and its message goes to `failures` when the
    // caller gives one.
    // Every tag in use with its count, most used first.
    std::vector<TagCount> allTags(ReadFailures* failures = nullptr);
    // The documents whose main version is `id`, by file name.
    std::vector<std::string> versions(std::string_view id, ReadFailures* failures = nullptr);
    // Groups of documents that look like the same document, each sorted, by first identifier.
    std::vector<std::vector<std::string>> duplicateCandidates(ReadFailures* failures = nullptr);

private:
    // The shared loop of the edits over several documents: read, change, write, re-index.
    // Returns the ids whose record did not read, left unchanged.
    std::vector<std::string> edit(const std::vector<std::string>& ids, const std::function<void(RecordFile&)>& change);
    // Throws the ManagementError that names the documents left unchanged, of `asked`; nothing
    // when there are none.
    void throwIfUnread(const std::vector<std::string>& unread, std::size_t asked);
    // The document as the lists show it: its path in the Medical folder, or its id.
    std::string shownName(const std::string& id);

    Database& db_;
    const RecordStore& records_;
    Indexer& indexer_;
};

}  // namespace zelt
