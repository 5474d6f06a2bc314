// The folder scan: every file of the Medical folder that can be a document gets a record,
// identified by the SHA-256 of its bytes.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "ZeltCore/library/FileHashing.hpp"
#include "ZeltCore/library/FolderWalk.hpp"
#include "ZeltCore/library/FolderScanner.hpp"
#include "ZeltCore/library/ImagingIndex.hpp"
#include "ZeltCore/library/Indexer.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/TransactionBatch.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view notUTF8 = "the name is not valid UTF-8; rename it so that it can be scanned";

// Files identified together: their new cache rows share one transaction.
constexpr std::size_t chunkFiles = 256;
constexpr std::int64_t chunkBytes = 256 << 20;

// A file the walk selected as a possible document.
struct Candidate {
    fs::path path;
    std::string relative;
    std::string name;
    FileType type;
};

// A candidate whose bytes were identified, or why they could not be.
struct Identified {
    const Candidate* candidate = nullptr;
    std::int64_t size = 0;
    std::optional<Instant> modified;
    std::string hash;
    std::string id;
    std::string error;
};

std::optional<FileType> fileType(std::string_view lowerExtension) {
    for (const auto& [extension, type] : FolderScanner::documentExtensions) {
        if (extension == lowerExtension) return parse<FileType>(type);
    }
    return std::nullopt;
}

bool isIgnoredName(std::string_view name) {
    const auto& names = FolderScanner::ignoredNames;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Inside a radiology disc folder, not the disc folder itself.
bool insideDisc(std::string_view relative, const std::vector<std::string>& roots) {
    return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
        return relative.size() > root.size() && relative.starts_with(root) && relative[root.size()] == '/';
    });
}

bool entryExists(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Folders whose contents are never documents: the support folder, application bundles, the
// Apple Health export (read by its own importer) and the insides of radiology discs.
bool skipsFolder(const folders::Entry& entry, const std::string& relative, const std::vector<std::string>& roots) {
    if (relative == "Zelt" || folders::extension(entry.name) == "app") return true;
    if (entry.name == "apple_health_export") return true;
    if (entryExists(entry.path / "export.zip")) return true;
    return insideDisc(relative, roots);
}

Instant modificationTime(const struct stat& status) {
    const auto since1970 = std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    return Instant(std::chrono::duration_cast<Instant::duration>(since1970));
}

// Identifies the next files from `next` on: the cache is asked about each, the files it does
// not know are hashed several at a time, and their rows are stored in one short transaction (a
// commit for each row would cost more than hashing a typical document).
std::vector<Identified> identifyChunk(Database& db, const std::vector<Candidate>& candidates, std::size_t& next) {
    std::vector<Identified> chunk;
    std::int64_t unknownBytes = 0;
    while (next < candidates.size() && chunk.size() < chunkFiles && unknownBytes < chunkBytes) {
        const Candidate& candidate = candidates[next++];
        Identified& file = chunk.emplace_back(Identified{&candidate});
        struct stat status {};
        if (::stat(candidate.path.c_str(), &status) != 0) {
            file.error = std::generic_category().message(errno);
        } else if (!S_ISREG(status.st_mode)) {
            file.error = "not a regular file";
        } else {
            file.size = status.st_size;
            file.modified = modificationTime(status);
            file.hash =
                hashing::cachedHash(db, candidate.relative, file.size, hashing::cacheTime(file.modified)).value_or("");
            if (file.hash.empty()) unknownBytes += file.size;
        }
    }
    std::vector<hashing::Job> jobs;
    std::vector<Identified*> unknown;
    for (Identified& file : chunk) {
        if (!file.hash.empty() || !file.error.empty()) continue;
        jobs.push_back(hashing::Job{file.candidate->path});
        unknown.push_back(&file);
    }
    if (jobs.empty()) return chunk;
    hashing::hashAll(jobs);
    db.transaction([&] {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            Identified& file = *unknown[i];
            file.error = std::move(jobs[i].error);
            if (!file.error.empty()) continue;
            file.hash = std::move(jobs[i].hash);
            hashing::storeHash(db, file.candidate->relative, file.size, hashing::cacheTime(file.modified), file.hash);
        }
    });
    return chunk;
}

// A record.json that does not decode is kept beside the fresh one, never overwritten.
void moveAsideDamagedRecord(const fs::path& recordFile) {
    if (!entryExists(recordFile)) return;
    fs::path aside = recordFile;
    aside += ".damaged";
    for (int counter = 2; entryExists(aside); ++counter) {
        aside = recordFile;
        aside += ".damaged-" + std::to_string(counter);
    }
    fs::rename(recordFile, aside);
}

// The record of a file seen for the first time, in place of a damaged one. A new record can
// always be written again, so it is flushed with its batch, not here.
void writeNewRecord(const RecordStore& records, const LibraryPaths& paths, const RecordFile& fresh) {
    moveAsideDamagedRecord(records.recordPath(fresh.id));
    fs::create_directories(paths.recordDir(fresh.id));
    writeJSONFile(records.recordPath(fresh.id), fresh.toJSON(), {.flush = false});
}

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

ScanSummary FolderScanner::scan(const Clock& clock, const Progress& progress, std::stop_token stop) {
    ScanSummary summary;
    const auto roots = imaging_.findImagingRoots();

    std::vector<Candidate> candidates;
    // A name that is not UTF-8 (Linux names are bytes) cannot be stored in a record as it is: the
    // file or folder is passed over, the same way at every scan.
    auto validName = [&](const folders::Entry& entry, const std::string& relative) {
        if (text::isValidUTF8(entry.name)) return true;
        summary.unreadable.push_back(text::toValidUTF8(relative) + ": " + std::string(notUTF8));
        return false;
    };
    const bool walked = folders::walk(paths_.root(), [&](const folders::Entry& entry) {
        std::string relative = paths_.relative(entry.path);
        if (entry.isFolder) return !skipsFolder(entry, relative, roots) && validName(entry, relative);
        const auto type = fileType(text::lower(folders::extension(entry.name)));
        if (!type || isIgnoredName(entry.name) || entry.name.ends_with(".en.md")) return false;
        // Reports lying in a disc folder are documents; the disc's pictures and files are not.
        if (insideDisc(relative, roots) && *type != FileType::pdf && *type != FileType::office) return false;
        if (!validName(entry, relative)) return false;
        candidates.push_back(Candidate{entry.path, std::move(relative), entry.name, *type});
        return false;
    });
    if (!walked) return summary;

    // Identify every file first: a file that cannot be read is passed over (and its record is
    // not taken for missing), and every path of each id is known before records are updated.
    std::vector<Identified> files;
    std::set<std::string> unreadablePaths;
    std::map<std::string, std::set<std::string>> pathsByID;
    auto passOver = [&](const Candidate& candidate, const std::string& reason) {
        log::write("Scan: passed over " + candidate.relative + ": " + reason);
        summary.unreadable.push_back(candidate.relative + ": " + reason);
        unreadablePaths.insert(candidate.relative);
    };
    const auto candidateCount = static_cast<std::int64_t>(candidates.size());
    for (std::size_t next = 0; next < candidates.size();) {
        throwIfCancelled(stop);
        reportProgress(progress, static_cast<std::int64_t>(next), candidateCount, "Identifying files");
        for (Identified& file : identifyChunk(db_, candidates, next)) {
            if (!file.error.empty()) {
                passOver(*file.candidate, file.error);
                continue;
            }
            file.id = file.hash.substr(0, 16);
            pathsByID[file.id].insert(file.candidate->relative);
            files.push_back(std::move(file));
        }
    }

    // Records are written and indexed in batches of transactions (a commit per document would
    // cost more than the document); each document's rows stay atomic within.
    const MailImport::Rules rules = MailImport::State::load(paths_).rules;
    TransactionBatch batch(db_);
    // The new records of a batch are flushed to disk together, before the rows that refer to
    // them are committed: two flushes for each of thousands of new files would take longer
    // than everything else the scan does.
    bool unflushed = false;
    batch.beforeCommit([&] {
        if (!std::exchange(unflushed, false)) return;
        flushFileSystem(paths_.recordsDir());
    });
    std::set<std::string> seen;
    const auto fileCount = static_cast<std::int64_t>(files.size());
    std::int64_t updated = 0;
    for (const Identified& file : files) {
        throwIfCancelled(stop);
        reportProgress(progress, updated++, fileCount, "Updating records");
        const Candidate& candidate = *file.candidate;
        seen.insert(file.id);
        // A document being processed or edited keeps its record; the next scan brings its
        // path up to date. Only tried: the batch holds the connection, which the writer that
        // holds the document's lock may be waiting for.
        const auto found = records_.tryUpdate(
            file.id,
            [&](RecordFile& record) {
                const bool wasMissing = record.status == DocumentStatus::missing;
                // Identical copies share one record: it keeps its path while that path is still
                // one of the copies, instead of following whichever copy was listed last.
                const bool keepsPath = pathsByID[file.id].count(record.path) > 0;
                if (!wasMissing && keepsPath) return false;
                if (!keepsPath) {
                    record.path = candidate.relative;
                    record.filename = candidate.name;
                }
                if (wasMissing) record.status = record.statusWhenFoundAgain();
                return true;
            },
            [&](RecordStore::Found outcome) {
                if (outcome == RecordStore::Found::saved) {
                    summary.moved += 1;
                    indexer_.index(file.id, rules);
                } else if (outcome == RecordStore::Found::unchanged) {
                    if (db_.scalar("SELECT COUNT(*) FROM documents WHERE id = ?", {file.id}) == 0) {
                        indexer_.index(file.id, rules);
                    }
                } else {
                    writeNewRecord(records_, paths_,
                                   RecordFile(file.id, file.hash, candidate.relative, candidate.type, file.size,
                                              file.modified, clock));
                    unflushed = true;
                    indexer_.index(file.id, rules);
                    summary.added += 1;
                }
            });
        if (found != RecordStore::Found::busy) batch.unitDone();
    }

    for (const std::string& id : records_.allRecordIDs()) {
        throwIfCancelled(stop);
        removeStaleTemporaries(paths_.recordDir(id));
        removeStaleTemporaries(records_.pagesDir(id));
        if (seen.count(id)) continue;
        const auto found = records_.tryUpdate(
            id,
            [&](RecordFile& record) {
                if (record.status == DocumentStatus::missing || unreadablePaths.count(record.path)) return false;
                record.status = DocumentStatus::missing;
                return true;
            },
            [&](RecordStore::Found outcome) {
                if (outcome == RecordStore::Found::saved) indexer_.index(id, rules);
            });
        if (found != RecordStore::Found::saved) continue;
        summary.missing += 1;
        batch.unitDone();
    }
    batch.commit();
    reportProgress(progress, fileCount, fileCount, "Updating records");

    summary.imagingStudies = imaging_.refreshImaging(roots, {}, stop);
    summary.total = static_cast<std::int64_t>(seen.size());
    return summary;
}

}  // namespace zelt
