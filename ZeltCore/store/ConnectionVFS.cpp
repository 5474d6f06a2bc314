#include "ZeltCore/store/ConnectionVFS.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "ZeltCore/store/DatabaseError.hpp"

namespace zelt {

namespace {

// What SQLite keeps beside a database under its name, and deletes.
constexpr std::array<std::string_view, 3> companionSuffixes{"-journal", "-wal", "-shm"};

std::atomic<std::uint64_t> registered{0};

// What ends a journal that names a super-journal: the name's length, its checksum and this mark.
constexpr std::string_view superJournalRecordMark("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

// The name the journal open as `file` gives its super-journal, read from its end as SQLite reads
// it, the checksum aside: a name it would pass over is refused all the same. None where it names
// none.
std::optional<std::string> superJournalNamedIn(sqlite3_file* file, int longest) {
    sqlite3_int64 size = 0;
    if (!file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK || size < 16) return std::nullopt;
    std::array<char, 16> end{};
    if (file->pMethods->xRead(file, end.data(), 16, size - 16) != SQLITE_OK ||
        std::string_view(end.data() + 8, 8) != superJournalRecordMark)
        return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(end[static_cast<std::size_t>(i)]);
    if (length == 0 || static_cast<sqlite3_int64>(length) > size - 16 || length > static_cast<std::uint32_t>(longest))
        return std::nullopt;
    std::string name(length, '\0');
    if (file->pMethods->xRead(file, name.data(), static_cast<int>(length), size - 16 - length) != SQLITE_OK)
        return std::nullopt;
    name.resize(std::min(name.find('\0'), name.size()));
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace

struct ConnectionVFS::Files {
    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr;
    std::string name;

    std::mutex lock;
    std::vector<std::string> databases;  // as SQLite named them to xOpen; under `lock`
    std::optional<std::string> refused;  // the last file refused, until a delete is let through; under `lock`
    // The super-journal each journal of its databases named when it was last opened; under `lock`.
    std::map<std::string, std::string> superJournals;

    // Whether `path` is the journal, log or shared memory of a database opened; under `lock`.
    bool isCompanion(std::string_view path) const {
        for (const std::string& database : databases) {
            if (!path.starts_with(database)) continue;
            const std::string_view suffix = path.substr(database.size());
            for (const std::string_view companion : companionSuffixes) {
                if (suffix == companion) return true;
            }
        }
        return false;
    }
    bool isOwn(std::string_view path) const {
        for (const std::string& database : databases) {
            if (path == database) return true;
        }
        return isCompanion(path);
    }
    // Whether a journal of its databases names `path` as its super-journal; under `lock`.
    bool isNamedSuperJournal(std::string_view path) const {
        for (const auto& [journal, named] : superJournals) {
            if (path == named) return true;
        }
        return false;
    }
};

namespace {

using Files = ConnectionVFS::Files;

Files& filesOf(sqlite3_vfs* vfs) { return *static_cast<Files*>(vfs->pAppData); }
sqlite3_vfs* baseOf(sqlite3_vfs* vfs) { return filesOf(vfs).base; }

int openFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    Files& files = filesOf(vfs);
    const int result = files.base->xOpen(files.base, name, file, flags, outFlags);
    // A database, main or attached, under the full name SQLite derives its journal's and log's from.
    if (result == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB)) {
        const std::lock_guard guard(files.lock);
        if (!files.isOwn(name)) files.databases.emplace_back(name);
    }
    // SQLite opens a journal before it plays it back, and only then looks up the super-journal
    // it names.
    if (result == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_JOURNAL)) {
        std::optional<std::string> named = superJournalNamedIn(file, files.base->mxPathname);
        const std::lock_guard guard(files.lock);
        if (named) {
            files.superJournals.insert_or_assign(name, std::move(*named));
        } else {
            files.superJournals.erase(name);
        }
    }
    return result;
}

int deleteFile(sqlite3_vfs* vfs, const char* path, int syncFolder) {
    Files& files = filesOf(vfs);
    {
        const std::lock_guard guard(files.lock);
        if (!files.isCompanion(path)) {
            files.refused = path;
            return SQLITE_IOERR_DELETE;
        }
        files.refused.reset();
    }
    return files.base->xDelete(files.base, path, syncFolder);
}

int lookUp(sqlite3_vfs* vfs, const char* path, int flags, int* result) {
    Files& files = filesOf(vfs);
    {
        // SQLite looks up by name its databases' companions, a super-journal a journal names and
        // the journals that one lists: only the first are the connection's to look at. A
        // super-journal is never one of them, whatever it is named: SQLite would delete it.
        const std::lock_guard guard(files.lock);
        if (!files.isOwn(path) || files.isNamedSuperJournal(path)) {
            files.refused = path;
            *result = 0;
            return SQLITE_IOERR_ACCESS;
        }
    }
    return files.base->xAccess(files.base, path, flags, result);
}

// The rest is the default VFS's own, called as itself.
int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return baseOf(vfs)->xFullPathname(baseOf(vfs), name, size, out);
}
void* dlOpen(sqlite3_vfs* vfs, const char* name) { return baseOf(vfs)->xDlOpen(baseOf(vfs), name); }
void dlError(sqlite3_vfs* vfs, int size, char* out) { baseOf(vfs)->xDlError(baseOf(vfs), size, out); }
void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return baseOf(vfs)->xDlSym(baseOf(vfs), library, symbol);
}
void dlClose(sqlite3_vfs* vfs, void* library) { baseOf(vfs)->xDlClose(baseOf(vfs), library); }
int randomness(sqlite3_vfs* vfs, int size, char* out) { return baseOf(vfs)->xRandomness(baseOf(vfs), size, out); }
int pause(sqlite3_vfs* vfs, int microseconds) { return baseOf(vfs)->xSleep(baseOf(vfs), microseconds); }
int currentTime(sqlite3_vfs* vfs, double* now) { return baseOf(vfs)->xCurrentTime(baseOf(vfs), now); }
int lastError(sqlite3_vfs* vfs, int size, char* out) { return baseOf(vfs)->xGetLastError(baseOf(vfs), size, out); }
int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) { return baseOf(vfs)->xCurrentTimeInt64(baseOf(vfs), now); }

}  // namespace

ConnectionVFS::ConnectionVFS() : files_(std::make_unique<Files>()) {
    Files& files = *files_;
    files.base = sqlite3_vfs_find(nullptr);
    if (!files.base || files.base->iVersion < 2)
        throw DatabaseError::open("SQLite has no default VFS", SQLITE_CANTOPEN);
    files.name = "zelt-" + std::to_string(registered.fetch_add(1, std::memory_order_relaxed));
    sqlite3_vfs& vfs = files.vfs;
    // Version 2: the system-call overrides of version 3 are for SQLite's own tests.
    vfs.iVersion = 2;
    vfs.szOsFile = files.base->szOsFile;
    vfs.mxPathname = files.base->mxPathname;
    vfs.zName = files.name.c_str();
    vfs.pAppData = &files;
    vfs.xOpen = &openFile;
    vfs.xDelete = &deleteFile;
    vfs.xAccess = &lookUp;
    vfs.xFullPathname = &fullPathname;
    vfs.xDlOpen = &dlOpen;
    vfs.xDlError = &dlError;
    vfs.xDlSym = &dlSym;
    vfs.xDlClose = &dlClose;
    vfs.xRandomness = &randomness;
    vfs.xSleep = &pause;
    vfs.xCurrentTime = &currentTime;
    vfs.xGetLastError = &lastError;
    vfs.xCurrentTimeInt64 = &currentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) throw DatabaseError::open("SQLite took no VFS", SQLITE_CANTOPEN);
}

ConnectionVFS::~ConnectionVFS() { sqlite3_vfs_unregister(&files_->vfs); }

const char* ConnectionVFS::name() const { return files_->name.c_str(); }

std::optional<std::string> ConnectionVFS::refusalBehind(sqlite3* connection) {
    const int code = sqlite3_extended_errcode(connection);
    if (code != SQLITE_IOERR_ACCESS && code != SQLITE_IOERR_DELETE) return std::nullopt;
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs ||
        vfs->xOpen != &openFile)
        return std::nullopt;
    Files& files = filesOf(vfs);
    const std::lock_guard guard(files.lock);
    return files.refused;
}

}  // namespace zelt
