#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

namespace zelt {

class Database;
class Indexer;
class LibraryPaths;
class RecordStore;

// Whether the index agrees with the record files it is derived from, and bringing it back where
// it does not: a record written since its rows were derived (the database put back from an
// older copy, record files synced or restored from elsewhere), or a record the index lacks. One
// stat per record tells an unchanged one, which is not read; a record whose file was written
// since is read, and indexed again only when it differs from the record the index knew (its
// digest): a file only touched or copied gets its stamp brought up to date instead.
//
// Threads: `catchUp` is the scan's (one at a time per library) and writes as the scan does: in
// transaction batches, trying each document's lock and leaving a document another writer
// holds, which that writer indexes itself. `behind` only reads, on any library, read-only ones
// included.
class IndexFreshness final {
public:
    IndexFreshness(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer);
    IndexFreshness(const IndexFreshness&) = delete;
    IndexFreshness& operator=(const IndexFreshness&) = delete;

    // Indexes again every readable record that the index lacks or that changed since its rows
    // were derived, then refreshes the about-other marks when any was. How many were indexed
    // again. Throws DatabaseError, or Cancelled on Stop; what was written before stays.
    std::int64_t catchUp(std::stop_token stop = {});
    // The same for the records of `ids` alone: the scan's, which has just listed the records and
    // indexed some of them itself, with the stamps of what it wrote or read.
    std::int64_t catchUp(std::stop_token stop, const std::vector<std::string>& ids);
    // Whether `catchUp` would index any record again; writes nothing. Throws DatabaseError.
    bool behind();
    // The records `catchUp` would read and passes over, as they do not load (cut short, not a
    // record, unreadable): the ids of those the index lacks or whose file was written since it
    // was indexed. Reads only those, as `behind` does; writes nothing. Throws DatabaseError.
    std::vector<std::string> unloadable();

private:
    const LibraryPaths& paths_;
    Database& db_;
    const RecordStore& records_;
    Indexer& indexer_;
};

}  // namespace zelt
