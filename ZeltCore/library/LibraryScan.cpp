// The folder scan: every file of the Medical folder that can be a document gets a record,
// identified by the SHA-256 of its bytes.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/library/FolderWalk.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t hashChunk = 1 << 20;
constexpr auto cacheBatchTime = std::chrono::milliseconds(200);

// A file the walk selected as a possible document.
struct Candidate {
    fs::path path;
    std::string relative;
    std::string name;
    std::string type;
};

// A candidate whose bytes were identified.
struct Identified {
    const Candidate* candidate = nullptr;
    std::int64_t size = 0;
    std::optional<Instant> modified;
    std::string hash;
    std::string id;
};

std::optional<std::string_view> fileType(std::string_view lowerExtension) {
    for (const auto& [extension, type] : Library::documentExtensions) {
        if (extension == lowerExtension) return type;
    }
    return std::nullopt;
}

bool isIgnoredName(std::string_view name) {
    const auto& names = Library::ignoredNames;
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

[[noreturn]] void throwFileError(const char* what, const fs::path& file, int error) {
    throw fs::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

class Descriptor final {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }  // a failing close changes nothing for a reader
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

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

}  // namespace

std::string Library::sha256(const fs::path& file) {
    // Non-blocking, so that a named pipe with a document's name cannot stall the scan.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throwFileError("Cannot open", file, errno);
    const Descriptor descriptor(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) throwFileError("Cannot read", file, errno);
    if (!S_ISREG(status.st_mode)) throwFileError("Not a regular file", file, EINVAL);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    // One buffer per thread: a fresh mebibyte for every file would cost page faults on each.
    thread_local std::unique_ptr<unsigned char[]> buffer(new unsigned char[hashChunk]);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), hashChunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwFileError("Cannot read", file, errno);
        if (got == 0) break;
        EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);

    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0F];
    }
    return text;
}

std::string Library::cachedHash(const fs::path& file, std::string_view relativePath, std::int64_t byteSize,
                                std::optional<Instant> modified) {
    const double mtime = modified ? std::chrono::duration<double>(modified->time_since_epoch()).count() : 0.0;
    const auto rows = db_.query("SELECT sha256 FROM file_cache WHERE path = ? AND byte_size = ? AND mtime = ?",
                                {relativePath, byteSize, mtime});
    if (!rows.empty()) {
        const SQLValue& cell = rows.front()["sha256"];
        if (cell.kind() == SQLValue::Kind::text) return std::get<std::string>(cell.value);
    }
    std::string hash = sha256(file);
    db_.run("INSERT OR REPLACE INTO file_cache(path, byte_size, mtime, sha256) VALUES (?,?,?,?)",
            {relativePath, byteSize, mtime, hash});
    return hash;
}

ScanSummary Library::scan(const Clock& clock) {
    ScanSummary summary;
    const auto roots = findImagingRoots();

    std::vector<Candidate> candidates;
    const bool walked = folders::walk(paths_.root(), [&](const folders::Entry& entry) {
        std::string relative = paths_.relative(entry.path);
        if (entry.isFolder) return !skipsFolder(entry, relative, roots);
        const auto type = fileType(text::lower(folders::extension(entry.name)));
        if (!type || isIgnoredName(entry.name) || entry.name.ends_with(".en.md")) return false;
        // Reports lying in a disc folder are documents; the disc's pictures and files are not.
        if (insideDisc(relative, roots) && *type != "pdf" && *type != "office") return false;
        candidates.push_back(Candidate{entry.path, std::move(relative), entry.name, std::string(*type)});
        return false;
    });
    if (!walked) return summary;

    // Identify every file first: a file that cannot be read is passed over (and its record is
    // not taken for missing), and every path of each id is known before records are updated.
    std::vector<Identified> files;
    std::set<std::string> unreadablePaths;
    std::map<std::string, std::set<std::string>> pathsByID;
    auto passOver = [&](const Candidate& candidate, const std::string& reason) {
        std::clog << "Scan: passed over " << candidate.relative << ": " << reason << '\n';
        summary.unreadable.push_back(candidate.relative + ": " + reason);
        unreadablePaths.insert(candidate.relative);
    };
    auto identify = [&](const Candidate& candidate) {
        struct stat status {};
        if (::stat(candidate.path.c_str(), &status) != 0) return passOver(candidate, std::generic_category().message(errno));
        if (!S_ISREG(status.st_mode)) return passOver(candidate, "not a regular file");
        Identified file{&candidate, static_cast<std::int64_t>(status.st_size), modificationTime(status), {}, {}};
        try {
            file.hash = cachedHash(candidate.path, candidate.relative, file.size, file.modified);
        } catch (const fs::filesystem_error& error) {
            return passOver(candidate, error.code().message());
        }
        file.id = file.hash.substr(0, 16);
        pathsByID[file.id].insert(candidate.relative);
        files.push_back(std::move(file));
    };
    // The file-cache rows go in short transactions: a commit for each row would cost more than
    // hashing a typical document. A transaction ends with the first file that finishes after
    // its time is up, so other work on the database is not held up for long.
    for (std::size_t next = 0; next < candidates.size();) {
        db_.transaction([&] {
            const auto deadline = std::chrono::steady_clock::now() + cacheBatchTime;
            do identify(candidates[next++]);
            while (next < candidates.size() && std::chrono::steady_clock::now() < deadline);
        });
    }

    std::set<std::string> seen;
    for (const Identified& file : files) {
        const Candidate& candidate = *file.candidate;
        seen.insert(file.id);
        if (auto record = loadRecord(file.id)) {
            const bool wasMissing = record->status == DocumentStatus::missing;
            // Identical copies share one record: it keeps its path while that path is still one
            // of the copies, instead of following whichever copy was listed last.
            const bool keepsPath = pathsByID[file.id].count(record->path) > 0;
            if (wasMissing || !keepsPath) {
                if (!keepsPath) {
                    record->path = candidate.relative;
                    record->filename = candidate.name;
                }
                if (wasMissing) record->status = record->statusWhenFoundAgain();
                saveRecord(*record);
                summary.moved += 1;
                index(file.id);
            } else if (db_.scalar("SELECT COUNT(*) FROM documents WHERE id = ?", {file.id}) == 0) {
                index(file.id);
            }
        } else {
            moveAsideDamagedRecord(recordURL(file.id));
            saveRecord(RecordFile(file.id, file.hash, candidate.relative, candidate.type, file.size, file.modified, clock));
            index(file.id);
            summary.added += 1;
        }
    }

    for (const std::string& id : allRecordIDs()) {
        if (seen.count(id)) continue;
        auto record = loadRecord(id);
        if (!record || record->status == DocumentStatus::missing || unreadablePaths.count(record->path)) continue;
        record->status = DocumentStatus::missing;
        saveRecord(*record);
        index(id);
        summary.missing += 1;
    }

    summary.imagingStudies = refreshImaging(roots);
    summary.total = static_cast<std::int64_t>(seen.size());
    return summary;
}

}  // namespace zelt
