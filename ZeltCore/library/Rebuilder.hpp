#pragma once

#include <filesystem>
#include <stop_token>

#include "ZeltCore/util/Progress.hpp"

namespace zelt {

class Database;
class Indexer;
class LibraryPaths;
class RecordStore;

// Rebuilds the whole derived index from the record files, and finishes a rebuild that was cut off.
//
// Threads: runs on the thread that calls it, in transaction batches on the writing connection
// (other threads' calls on that connection wait at most one batch). It takes no document lock:
// a writer that changes a record meanwhile re-indexes it after the batch and so wins.
class Rebuilder final {
public:
    Rebuilder(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer);
    Rebuilder(const Rebuilder&) = delete;
    Rebuilder& operator=(const Rebuilder&) = delete;

    // Empties the index, indexes every record in batches and propagates the about-other marks;
    // the search index made so must then pass FTS5's own check (SearchIndex). Not one
    // transaction: readers see the index fill up batch by batch. `passOverFailures` goes on past
    // a document whose indexing fails instead of stopping there. Reports one step per document.
    // Throws the first failure, or Cancelled between documents on Stop; either way the mark
    // stays and the next writing open of the library finishes the rebuild.
    void reindexAll(bool passOverFailures, const Progress& progress = {}, std::stop_token stop = {});
    // Runs `reindexAll` passing over failures when an earlier rebuild did not finish. Never throws.
    void finishUnfinished();
    // Whether a rebuild of the library's index was cut off (the next writing open finishes it).
    static bool unfinished(const LibraryPaths& paths);
    // Has the next writing open rebuild the whole index, as it finishes a rebuild that was cut
    // off: for a database made anew in place of one that could not be read. Throws FileWriteError.
    static void requestOnNextOpen(const LibraryPaths& paths);
    // Takes that request back (a set-aside that was undone). Never throws.
    static void withdrawRequest(const LibraryPaths& paths);

private:
    // Present from the start of a rebuild until its index is whole.
    std::filesystem::path mark() const;

    const LibraryPaths& paths_;
    Database& db_;
    const RecordStore& records_;
    Indexer& indexer_;
};

}  // namespace zelt
