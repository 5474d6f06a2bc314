#include "ZeltCore/library/IndexFreshness.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "ZeltCore/library/Indexer.hpp"
#include "ZeltCore/library/RecordStamp.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/TransactionBatch.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt {
namespace {

using Stamps = std::unordered_map<std::string, RecordStamp>;

// What the index knew of each record it holds rows of. A stamp whose documents row is gone
// (deleted by a tool that does not keep the foreign keys) stands for nothing.
Stamps stampsOf(Database& db) {
    Stamps stamps;
    for (const Row& row : db.query("SELECT r.doc_id, r.modified_ns, r.byte_size, r.digest FROM indexed_records r "
                                   "JOIN documents d ON d.id = r.doc_id",
                                   {})) {
        stamps.insert_or_assign(row.string("doc_id").value_or(""),
                                RecordStamp{row.integer("modified_ns").value_or(0), row.integer("byte_size").value_or(0),
                                            row.string("digest").value_or("")});
    }
    return stamps;
}

// Whether the record's file has not been written since the index derived its rows from it.
bool unchangedFile(const Stamps& stamps, const std::string& id, const RecordStamp& file) {
    const auto known = stamps.find(id);
    return known != stamps.end() && known->second.sameFile(file);
}

// Whether the record, read, is the one the index knew.
bool sameRecord(const Stamps& stamps, const std::string& id, const RecordFile& record) {
    const auto known = stamps.find(id);
    return known != stamps.end() && known->second.digest == RecordStamp::digestOf(record);
}

}  // namespace

IndexFreshness::IndexFreshness(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer)
    : paths_(paths), db_(db), records_(records), indexer_(indexer) {}

std::int64_t IndexFreshness::catchUp(std::stop_token stop) { return catchUp(std::move(stop), records_.allRecordIDs()); }

std::int64_t IndexFreshness::catchUp(std::stop_token stop, const std::vector<std::string>& ids) {
    // Read at the first record to look at: after a first scan, which indexed every record itself,
    // there is none.
    std::optional<Stamps> known;
    // Begun at the first record that needs a write: a scan that finds every record as the index
    // knew it takes no write lock for it.
    std::optional<TransactionBatch> batch;
    std::optional<MailImport::Rules> rules;
    std::int64_t indexed = 0;
    for (const std::string& id : ids) {
        throwIfCancelled(stop);
        if (!RecordFile::isDocumentID(id)) continue;
        if (!known) known = stampsOf(db_);
        const Stamps& stamps = *known;
        const std::filesystem::path file = records_.recordPath(id);
        const std::optional<RecordStamp> seen = RecordStamp::ofFile(file);
        if (!seen || unchangedFile(stamps, id, *seen)) continue;
        if (!batch) batch.emplace(db_);
        // Inside the batch only tried: the writer that holds the document may be waiting for the
        // connection, and it indexes the document itself.
        const RecordLocks::Hold hold = records_.locks().tryLock(id);
        if (!hold || records_.locks().isProcessing(id)) continue;
        // Stat'ed again under the lock, before the read, for the stamp of what is read.
        const std::optional<RecordStamp> now = RecordStamp::ofFile(file);
        const std::optional<RecordFile> record = records_.loadRecord(id);
        if (!now || !record) continue;  // no readable record: nothing to index
        if (sameRecord(stamps, id, *record)) {
            db_.run("UPDATE indexed_records SET modified_ns = ?, byte_size = ? WHERE doc_id = ?",
                    {now->modifiedNs, now->byteSize, id});
        } else {
            if (!rules) rules = MailImport::State::load(paths_).rules;
            indexer_.index(id, *rules);
            indexed += 1;
        }
        batch->unitDone();
    }
    if (batch) batch->commit();
    if (indexed > 0) {
        log::write("Scan: indexed again " +
                   text::counted(indexed, "document whose record file changed since it was indexed",
                                 "documents whose record files changed since they were indexed"));
        // Indexing a document clears its about-other mark, which depends on other documents.
        indexer_.propagateAboutOther();
    }
    return indexed;
}

bool IndexFreshness::behind() {
    const Stamps stamps = stampsOf(db_);
    for (const std::string& id : records_.allRecordIDs()) {
        if (!RecordFile::isDocumentID(id)) continue;
        const std::optional<RecordStamp> seen = RecordStamp::ofFile(records_.recordPath(id));
        if (!seen || unchangedFile(stamps, id, *seen)) continue;
        const std::optional<RecordFile> record = records_.loadRecord(id);
        if (record && !sameRecord(stamps, id, *record)) return true;
    }
    return false;
}

std::vector<std::string> IndexFreshness::unloadable() {
    const Stamps stamps = stampsOf(db_);
    std::vector<std::string> ids;
    for (std::string& id : records_.allRecordIDs()) {
        if (!RecordFile::isDocumentID(id)) continue;
        const std::optional<RecordStamp> seen = RecordStamp::ofFile(records_.recordPath(id));
        if (!seen || unchangedFile(stamps, id, *seen)) continue;
        if (!records_.loadRecord(id)) ids.push_back(std::move(id));
    }
    return ids;
}

}  // namespace zelt
