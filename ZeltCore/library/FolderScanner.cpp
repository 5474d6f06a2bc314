// The folder scan: every file of the Medical folder that can be a document gets a record,
// identified by the SHA-256 of its bytes.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "ZeltCore/library/FileHashing.hpp"
#include "ZeltCore/library/FolderWalk.hpp"
#include "ZeltCore/library/FolderScanner.hpp"
#include "ZeltCore/library/HashingPool.hpp"
#include "ZeltCore/library/ImagingIndex.hpp"
#include "ZeltCore/library/IndexFreshness.hpp"
#include "ZeltCore/library/Indexer.hpp"
#include "ZeltCore/library/RecordMadeAnew.hpp"
#include "ZeltCore/library/RecordStamp.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/library/ScanWalk.hpp"
#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/mail/MailImportExport.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/TransactionBatch.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

// How many of what one scan passes over are named in the log, a line each; the rest are
// counted in one line. Every scan names them again (they are still left out), but a folder of
// many such names (an old archive unpacked) must not push all else out of the activity log.
constexpr std::size_t namedPerScan = 20;

// Files identified together: their cache lookups share a read, they are hashed while the
// records of the chunk before are written, and their records share one transaction (as many
// as a batch holds).
constexpr std::size_t chunkFiles = TransactionBatch::defaultUnits;
constexpr std::int64_t chunkBytes = 128 << 20;

// A candidate whose bytes were identified, or why they could not be.
struct Identified {
    const ScanCandidate* candidate = nullptr;
    std::int64_t size = 0;
    std::optional<Instant> modified;
    std::string hash;
    bool hashedNow = false;  // not found in the file cache
    std::string id;
    std::string error;
};

// The files of one chunk and, for those the file cache does not know, a hashing job each.
struct Chunk {
    std::vector<Identified> files;
    std::vector<hashing::Job> jobs;
    std::vector<std::size_t> hashedFiles;  // the file of each job
};

// The kind of what a name holds that is no regular file, as the backup tells it.
fs::file_type typeOf(mode_t mode) {
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    if (S_ISBLK(mode)) return fs::file_type::block;
    if (S_ISCHR(mode)) return fs::file_type::character;
    if (S_ISDIR(mode)) return fs::file_type::directory;
    return fs::file_type::unknown;
}

// A file or folder the scan leaves out, "path: reason" in valid UTF-8: in the summary, and in
// the log after `lead` while the scan has not named its share.
void notePassedOver(ScanSummary& summary, std::string entry, std::string_view lead = "Scan: passed over ") {
    if (summary.unreadable.size() < namedPerScan) log::write(std::string(lead) + entry);
    summary.unreadable.push_back(std::move(entry));
}

// The line of a folder of a radiology disc that cannot be listed, unless `named` holds it already
// (the walk names a disc folder itself that cannot be listed).
std::optional<std::string> unlistedInDiscEntry(const std::vector<std::string>& named, const LibraryPaths& paths,
                                               const fs::path& folder, int error) {
    std::string entry = unlistedFolderLine(paths.relative(folder), error);
    if (std::find(named.begin(), named.end(), entry) != named.end()) return std::nullopt;
    return entry;
}

// A record that does not load, named by its document's path as the index knows it, else by its
// file.
// The line naming a record that does not load, and whether the index holds its document.
struct UnloadableRecord {
    std::string entry;
    bool indexed = false;
};

UnloadableRecord unloadableRecordEntry(Database& db, const LibraryPaths& paths, const RecordStore& records,
                                       const std::string& id) {
    const std::vector<Row> rows = db.query("SELECT path FROM documents WHERE id = ?", {id});
    if (std::optional<std::string> path = rows.empty() ? std::nullopt : rows.front().string("path"))
        return {text::toValidUTF8(*path) + ": its record could not be read", true};
    return {unreadable::fileLine(paths.relative(records.recordPath(id)), "it could not be read"), false};
}

// The line that counts what the scan passed over beyond those it named.
void countTheUnnamed(const ScanSummary& summary) {
    if (summary.unreadable.size() <= namedPerScan) return;
    const auto unnamed = static_cast<std::int64_t>(summary.unreadable.size() - namedPerScan);
    log::write("Scan: passed over " + text::counted(unnamed, "more file or folder", "more files and folders") +
               " besides those named.");
}

Instant modificationTime(const struct stat& status) {
    const auto since1970 =
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    return Instant(std::chrono::duration_cast<Instant::duration>(since1970));
}

// The next files from `next` on, with what the file cache knows of them; the files it does
// not know get a hashing job each.
void lookUp(Database& db, const std::vector<ScanCandidate>& candidates, std::size_t& next, Chunk& chunk) {
    chunk.files.clear();
    chunk.jobs.clear();
    chunk.hashedFiles.clear();
    std::int64_t unknownBytes = 0;
    // Outside a transaction a savepoint is a deferred transaction: the chunk's lookups share
    // one read lock instead of taking and dropping the database's file locks once each.
    db.savepoint([&] {
        while (next < candidates.size() && chunk.files.size() < chunkFiles && unknownBytes < chunkBytes) {
            const ScanCandidate& candidate = candidates[next++];
            Identified& file = chunk.files.emplace_back(Identified{&candidate});
            struct stat status {};
            if (::stat(candidate.path.c_str(), &status) != 0) {
                file.error = unreadable::reasonFor({errno, std::generic_category()});
            } else if (!S_ISREG(status.st_mode)) {
                file.error = unreadable::notAFile(typeOf(status.st_mode));
            } else {
                file.size = status.st_size;
                file.modified = modificationTime(status);
                file.hash = hashing::cachedHash(db, candidate.relative, file.size, hashing::cacheTime(file.modified))
                                .value_or("");
                if (file.hash.empty()) unknownBytes += file.size;
            }
        }
    });
    for (std::size_t i = 0; i < chunk.files.size(); ++i) {
        const Identified& file = chunk.files[i];
        if (!file.hash.empty() || !file.error.empty()) continue;
        chunk.jobs.push_back(hashing::Job{file.candidate->path});
        chunk.hashedFiles.push_back(i);
    }
}

// Why a scan would pass over a file the walk found, told without reading it whole: what the
// scan finds before it reads (its stat, no regular file); then, for a file the file cache does
// not know at its size and time, which the scan would read, its open and first read.
std::optional<std::string> whyAScanPassesOver(Database& db, const ScanCandidate& candidate) {
    struct stat status {};
    if (::stat(candidate.path.c_str(), &status) != 0) return unreadable::reasonFor({errno, std::generic_category()});
    if (!S_ISREG(status.st_mode)) return unreadable::notAFile(typeOf(status.st_mode));
    const double mtime = hashing::cacheTime(modificationTime(status));
    if (hashing::cachedHash(db, candidate.relative, status.st_size, mtime)) return std::nullopt;
    return unreadable::whyUnreadable(candidate.path, hashing::chunkSize);
}

// Takes the hashing jobs' outcomes into the chunk's files once the pool is done with them.
void takeHashes(Chunk& chunk) {
    for (std::size_t j = 0; j < chunk.jobs.size(); ++j) {
        Identified& file = chunk.files[chunk.hashedFiles[j]];
        file.error = std::move(chunk.jobs[j].error);
        file.hash = std::move(chunk.jobs[j].hash);
        file.hashedNow = file.error.empty();
    }
}

// A record written for a file seen for the first time.
struct NewRecord {
    // The record folder was made just now, and so holds no other file of the document.
    bool madeFolder = false;
    // The folder was there: the record takes the place of one that could not be read (or was
    // gone), and is made as what it was, not as a new document's.
    bool madeAnew = false;
    // Where a record that could not be read was kept, when the new one took its place.
    std::optional<fs::path> damagedKept;
    // The user's edits in the new record came from the index's row of the document.
    bool editsFromIndex = false;
    // The file as written: the index's stamp of it, without looking at it again.
    RecordStamp stamp;
};

// Writes the record of a file seen for the first time, maybe in place of one that could not be
// read, which is then kept aside and made anew as the index and the document's files tell it. A
// new record can always be written again, so it is flushed with its batch, not here.
NewRecord writeNewRecord(Database& db, const RecordStore& records, const LibraryPaths& paths, RecordFile& fresh) {
    NewRecord written;
    const fs::path folder = paths.recordDir(fresh.id);
    written.madeFolder = ::mkdir(folder.c_str(), 0777) == 0;
    if (!written.madeFolder && errno == EEXIST) {
        written.madeAnew = true;
        written.damagedKept = records.keepUnreadableRecord(fresh.id);
        written.editsFromIndex = carryIntoRecordMadeAnew(db, records, fresh);
    } else if (!written.madeFolder) {
        fs::create_directories(folder);  // the records folder itself was gone; or throws why not
    }
    const std::string bytes = encodeJSON(fresh.toJSON());
    const WrittenFile file = writeFileAtomically(records.recordPath(fresh.id), bytes, {.flush = false});
    written.stamp = RecordStamp{file.modifiedNs, file.byteSize, RecordStamp::digestOfEncoded(bytes)};
    return written;
}

// The records side of one scan: the files are identified chunk by chunk, and while the pool
// hashes one chunk, the records of the chunk before are written. A file that cannot be read is
// passed over (and its record is not taken for missing).
//
// Records are written and indexed in batches of transactions (a commit per document would cost
// more than the document); each document's rows stay atomic within. No batch is open while the
// scan waits for the pool, so other work on the connection goes on meanwhile.
class ScanPass {
public:
    ScanPass(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer, const Clock& clock,
             std::stop_token stop, ScanSummary& summary, std::vector<std::string> unlistedFolders)
        : paths_(paths),
          db_(db),
          records_(records),
          indexer_(indexer),
          clock_(clock),
          stop_(std::move(stop)),
          summary_(summary),
          rules_(MailImport::State::load(paths).rules),
          unlistedFolders_(std::move(unlistedFolders)) {}

    // Identifies every candidate and brings the records of those it can up to date.
    void identify(const std::vector<ScanCandidate>& candidates, const Progress& progress) {
        const auto candidateCount = static_cast<std::int64_t>(candidates.size());
        // Declared before the pool, which is stopped first: its workers may still hold a job.
        std::array<Chunk, 2> chunks;
        hashing::HashingPool pool;
        std::size_t next = 0;
        Chunk* hashed = &chunks[0];
        lookUp(db_, candidates, next, *hashed);
        pool.start(hashed->jobs);
        while (!hashed->files.empty()) {
            pool.wait();
            Chunk& chunk = *hashed;
            takeHashes(chunk);
            throwIfCancelled(stop_);
            reportProgress(progress, static_cast<std::int64_t>(next), candidateCount, "Identifying files");
            takeIdentities(chunk);

            hashed = &chunk == &chunks[0] ? &chunks[1] : &chunks[0];
            lookUp(db_, candidates, next, *hashed);
            pool.start(hashed->jobs);

            writeRecords(chunk);
        }
    }

    // Once every file is identified: the records that waited for it, then the records whose
    // file is gone; and the leftovers of cut-off writes in the record folders. Keeps the records
    // this scan did not index for the catch-up.
    void settle() {
        TransactionBatch batch(db_);
        flushNewRecordsBeforeCommit(batch);
        for (const Identified& file : waiting_) update(batch, file, true);
        for (const std::string& id : records_.allRecordIDs()) {
            throwIfCancelled(stop_);
            if (!made_.count(id)) {
                removeStaleTemporaries(paths_.recordDir(id));
                removeStaleTemporaries(records_.pagesDir(id));
            }
            if (!seen_.count(id) && markMissing(id)) batch.unitDone();
            if (!indexed_.count(id)) notIndexed_.push_back(id);
        }
        batch.commit();
    }

    std::int64_t identified() const { return identified_; }
    // The records this scan found but did not index itself (those it did are stamped with what
    // it wrote or read), once it has settled.
    const std::vector<std::string>& notIndexed() const { return notIndexed_; }
    std::int64_t documentCount() const { return static_cast<std::int64_t>(seen_.size()); }

private:
    void passOver(const ScanCandidate& candidate, const std::string& reason) {
        notePassedOver(summary_, candidate.relative + ": " + reason);
        unreadablePaths_.insert(candidate.relative);
    }

    // The file is there as far as the scan can tell: it could not be read, or lies in a folder
    // that could not be listed.
    bool passedOver(const std::string& path) const {
        if (unreadablePaths_.count(path)) return true;
        return std::any_of(unlistedFolders_.begin(), unlistedFolders_.end(), [&](const std::string& folder) {
            return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
        });
    }

    // Gives each hashed file of the chunk its id, and passes over the others.
    void takeIdentities(Chunk& chunk) {
        for (Identified& file : chunk.files) {
            if (!file.error.empty()) {
                passOver(*file.candidate, file.error);
                continue;
            }
            file.id = file.hash.substr(0, 16);
            pathsByID_[file.id].push_back(file.candidate->relative);
            seen_.insert(file.id);
            identified_ += 1;
        }
    }

    // The hashes learnt and the records of one identified chunk, in one batch.
    void writeRecords(const Chunk& chunk) {
        TransactionBatch batch(db_);
        flushNewRecordsBeforeCommit(batch);
        for (const Identified& file : chunk.files) {
            if (file.hashedNow) {
                hashing::storeHash(db_, file.candidate->relative, file.size, hashing::cacheTime(file.modified),
                                   file.hash);
            }
        }
        for (const Identified& file : chunk.files) {
            if (file.error.empty() && !update(batch, file, false)) waiting_.push_back(file);
        }
        batch.commit();
    }

    // The new records of a batch are flushed to disk together, before the rows that refer to
    // them are committed: two flushes for each of thousands of new files would take longer
    // than everything else the scan does.
    void flushNewRecordsBeforeCommit(TransactionBatch& batch) {
        batch.beforeCommit([this] {
            if (!std::exchange(unflushed_, false)) return;
            flushFileSystem(paths_.recordsDir());
        });
    }

    // Brings the record of an identified file up to date, in the open batch: a new record, a
    // moved or returning one, or a row missing from the index. Identical copies share one record,
    // which keeps its path while that path is one of the copies instead of following whichever
    // copy was listed last; a record whose path is not a copy seen so far waits (false) until
    // every file is identified (`complete`), as its path may yet turn out to be one.
    bool update(TransactionBatch& batch, const Identified& file, bool complete) {
        throwIfCancelled(stop_);
        const ScanCandidate& candidate = *file.candidate;
        bool waits = false;
        // The record as written is indexed as it is, without reading it back.
        std::optional<RecordFile> changed;
        // A document being processed or edited keeps its record; the next scan brings its
        // path up to date. Only tried: the batch holds the connection, which the writer that
        // holds the document's lock may be waiting for.
        const auto found = records_.tryUpdate(
            file.id,
            [&](RecordFile& record) {
                const bool wasMissing = record.status == DocumentStatus::missing;
                const std::vector<std::string>& copies = pathsByID_[file.id];
                const bool keepsPath = std::find(copies.begin(), copies.end(), record.path) != copies.end();
                if (!keepsPath && !complete) {
                    waits = true;
                    return false;
                }
                if (!wasMissing && keepsPath) return false;
                if (!keepsPath) {
                    record.path = candidate.relative;
                    record.filename = candidate.name;
                }
                if (wasMissing) record.status = record.statusWhenFoundAgain();
                changed = record;
                return true;
            },
            [&](RecordStore::Found outcome) {
                if (waits) return;
                if (outcome == RecordStore::Found::saved) {
                    summary_.moved += 1;
                    indexer_.index(*changed, rules_);
                    indexed_.insert(file.id);
                } else if (outcome == RecordStore::Found::unchanged) {
                    if (!indexer_.hasRows(file.id)) {
                        indexer_.index(file.id, rules_);
                        indexed_.insert(file.id);
                    }
                } else {
                    addRecord(file);
                }
            });
        if (found != RecordStore::Found::busy) batch.unitDone();
        return !waits;
    }

    // The record of a file seen for the first time. One put in place of a record that could not
    // be read is named, with where the old one is kept: what it held beyond the index is there alone.
    void addRecord(const Identified& file) {
        const ScanCandidate& candidate = *file.candidate;
        RecordFile fresh(file.id, file.hash, candidate.relative, candidate.type, file.size, file.modified, clock_);
        const NewRecord written = writeNewRecord(db_, records_, paths_, fresh);
        if (written.madeFolder) made_.insert(file.id);
        unflushed_ = true;
        indexer_.index(fresh, written.stamp, rules_,
                       written.madeFolder ? Indexer::OtherFiles::noneYet : Indexer::OtherFiles::read);
        indexed_.insert(file.id);
        if (!written.madeAnew) summary_.added += 1;
        if (written.damagedKept) {
            std::string entry =
                recordMadeAnewLine(candidate.relative, written.editsFromIndex, paths_.relative(*written.damagedKept));
            summary_.madeAnew.push_back(entry);
            notePassedOver(summary_, std::move(entry), "Scan: ");
        }
    }

    // Marks the record of a file no longer found missing, unless it is already, or its file
    // was there but could not be read or listed. True when it was marked.
    bool markMissing(const std::string& id) {
        std::optional<RecordFile> changed;
        const auto found = records_.tryUpdate(
            id,
            [&](RecordFile& record) {
                if (record.status == DocumentStatus::missing || passedOver(record.path)) return false;
                record.status = DocumentStatus::missing;
                changed = record;
                return true;
            },
            [&](RecordStore::Found outcome) {
                if (outcome != RecordStore::Found::saved) return;
                indexer_.index(*changed, rules_);
                indexed_.insert(id);
            });
        if (found != RecordStore::Found::saved) return false;
        summary_.missing += 1;
        return true;
    }

    const LibraryPaths& paths_;
    Database& db_;
    const RecordStore& records_;
    Indexer& indexer_;
    const Clock& clock_;
    std::stop_token stop_;
    ScanSummary& summary_;
    const MailImport::Rules rules_;
    std::unordered_set<std::string> unreadablePaths_;
    const std::vector<std::string> unlistedFolders_;
    // The paths of each id, most often one.
    std::unordered_map<std::string, std::vector<std::string>> pathsByID_;
    std::unordered_set<std::string> seen_;
    // Record folders made by this scan: nothing was cut off in them.
    std::unordered_set<std::string> made_;
    std::unordered_set<std::string> indexed_;
    std::vector<std::string> notIndexed_;
    // Files whose record waits for every file to be identified.
    std::vector<Identified> waiting_;
    std::int64_t identified_ = 0;
    bool unflushed_ = false;
};

}  // namespace

std::string FolderScanner::sha256(const fs::path& file) {
    // One buffer per thread: a fresh mebibyte for every file would cost page faults on each.
    thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[hashing::chunkSize]);
    return hashing::sha256(file, buffer.get());
}

FolderScanner::FolderScanner(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer,
                             ImagingIndex& imaging)
    : paths_(paths), db_(db), records_(records), indexer_(indexer), imaging_(imaging) {}

std::string FolderScanner::cachedHash(const fs::path& file, std::string_view relativePath, std::int64_t byteSize,
                                      std::optional<Instant> modified) {
    const double mtime = hashing::cacheTime(modified);
    if (auto cached = hashing::cachedHash(db_, relativePath, byteSize, mtime)) return std::move(*cached);
    std::string hash = sha256(file);
    hashing::storeHash(db_, relativePath, byteSize, mtime, hash);
    return hash;
}

std::vector<std::string> FolderScanner::passedOverWithoutAScan(std::vector<std::string>* unreadRecords) {
    const auto roots = imaging_.findImagingRoots();
    std::vector<std::string> passedOver;
    const std::optional<ScanWalk> walk = walkForScan(paths_, roots, passedOver);
    if (!walk) return passedOver;
    // The cache's lookups share one read lock, as the scan's do.
    db_.savepoint([&] {
        for (const ScanCandidate& candidate : walk->candidates) {
            if (std::optional<std::string> why = whyAScanPassesOver(db_, candidate))
                passedOver.push_back(unreadable::fileLine(candidate.relative, *why));
        }
    });
    for (const std::string& id : IndexFreshness(paths_, db_, records_, indexer_).unloadable()) {
        UnloadableRecord record = unloadableRecordEntry(db_, paths_, records_, id);
        (unreadRecords && record.indexed ? *unreadRecords : passedOver).push_back(std::move(record.entry));
    }
    // Only the folders of the discs are listed, as the imaging index lists them; no file is read.
    const folders::Unlisted unlistedInDisc = [&](const fs::path& folder, int error) {
        if (std::optional<std::string> entry = unlistedInDiscEntry(passedOver, paths_, folder, error))
            passedOver.push_back(std::move(*entry));
    };
    const auto intoFolders = [](const folders::Entry& entry) { return entry.isFolder; };
    for (const std::string& root : roots) folders::walk(paths_.absolute(root), intoFolders, unlistedInDisc);
    return passedOver;
}

ScanSummary FolderScanner::scan(const Clock& clock, const Progress& progress, std::stop_token stop) {
    ScanSummary summary;
    const auto roots = imaging_.findImagingRoots();
    // The walk passes over hidden names, so what a cut-off mail export left is swept here.
    MailImport::removeStaleExportTemporaries(paths_);
    std::vector<std::string> passedOver;
    std::optional<ScanWalk> walk = walkForScan(paths_, roots, passedOver);
    for (std::string& entry : passedOver) notePassedOver(summary, std::move(entry));
    if (!walk) {
        countTheUnnamed(summary);
        return summary;
    }

    summary.unlistedFolders = std::move(walk->unlistedBelowRoot);
    ScanPass pass(paths_, db_, records_, indexer_, clock, stop, summary, std::move(walk->unlistedFolders));
    pass.identify(walk->candidates, progress);
    pass.settle();
    // The records the rows were not derived from as they are now: the database put back from an
    // older copy, record files synced or restored from elsewhere.
    // Those this scan indexed itself are as their stamps say, unless written since by another
    // program, which the next scan finds.
    summary.reindexed = IndexFreshness(paths_, db_, records_, indexer_).catchUp(stop, pass.notIndexed());
    reportProgress(progress, pass.identified(), pass.identified(), "Updating records");

    // The insides of the discs are the imaging index's to list: what it cannot list is named as
    // the walk names it, once.
    const auto unlistedInDisc = [&](const fs::path& folder, int error) {
        if (std::optional<std::string> entry = unlistedInDiscEntry(summary.unreadable, paths_, folder, error))
            notePassedOver(summary, std::move(*entry));
    };
    summary.imagingStudies = imaging_.refreshImaging(roots, {}, stop, unlistedInDisc);
    countTheUnnamed(summary);
    summary.total = pass.documentCount();
    return summary;
}

}  // namespace zelt
