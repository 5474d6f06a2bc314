/*
 * Maps document ids to files in their record folders, reads those files leniently and writes them
 * strictly. Loading turns a bad file into an empty result, while listing the records folder and
 * writing throw. The changes to an existing record run through one path: take the document's lock,
 * load, let a callback edit, write, then run the caller's follow-up while the lock is still held.
 * A record that does not load is moved aside before a processing run's save takes its place.
 */
#include "ZeltCore/library/RecordStore.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

// The paths are held by reference and must outlive the store; the locks are shared with whoever
// else works on the folder.
RecordStore::RecordStore(const LibraryPaths& paths, std::shared_ptr<RecordLocks> locks)
    : paths_(paths), locks_(std::move(locks)) {}

fs::path RecordStore::recordPath(std::string_view id) const { return paths_.recordDir(id) / "record.json"; }
fs::path RecordStore::extractionPath(std::string_view id) const { return paths_.recordDir(id) / "extraction.json"; }
fs::path RecordStore::pagesDir(std::string_view id) const { return paths_.recordDir(id) / "pages"; }

std::optional<RecordFile> RecordStore::loadRecord(std::string_view id) const {
    // Checked before a path is built from the id, so that a malformed id cannot name a file
    // elsewhere.
    if (!RecordFile::isDocumentID(id)) return std::nullopt;
    std::optional<RecordFile> record = readJSONFileAs<RecordFile>(recordPath(id));
    // A record whose id is not its folder's would send every later write elsewhere: damaged.
    if (record && !record->belongsTo(id)) return std::nullopt;
    return record;
}

namespace {

// Whether something is at `path`: a file that did not read but is there is damaged, not absent.
bool present(const fs::path& path) {
    // lstat does not follow links, so a dangling link counts as present. So does a path that fails
    // with, say, a permission error: only "no such file" and "not a directory" prove absence.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// Reads one of the document's files; one that is there and does not read is named in `unreadable`.
template <class Type>
std::optional<Type> readNoting(const fs::path& path, const std::string& name, std::vector<std::string>* unreadable) {
    std::optional<Type> value = readJSONFileAs<Type>(path);
    if (!value && unreadable && present(path)) unreadable->push_back(name);
    return value;
}

}  // namespace

// Does not parse the record itself, so it is meant to be asked after loadRecord has returned
// nothing.
std::optional<std::string> RecordStore::whyRecordUnreadable(std::string_view id) const {
    if (!RecordFile::isDocumentID(id) || !present(recordPath(id))) return std::nullopt;
    return unreadable::whyUnreadable(recordPath(id)).value_or("damaged");
}

std::optional<Extraction> RecordStore::loadExtraction(std::string_view id, std::vector<std::string>* unreadable) const {
    return readNoting<Extraction>(extractionPath(id), "extraction.json", unreadable);
}

std::vector<std::pair<std::string, PageFile>> RecordStore::readPageFiles(std::string_view id,
                                                                         std::vector<std::string>* unreadable) const {
    std::vector<std::pair<std::string, PageFile>> pages;
    std::error_code error;
    fs::directory_iterator entries(pagesDir(id), error);
    // No folder: no page written yet. Any other failure hides every page there is.
    if (error) {
        if (unreadable && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            unreadable->push_back("pages");
        return pages;
    }
    for (fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) break;
        const fs::path& path = entries->path();
        if (path.extension() != ".json") continue;  // case-sensitive: 0001.JSON is not a page file
        std::string name = path.filename().string();
        if (auto page = readNoting<PageFile>(path, "pages/" + name, unreadable))
            pages.emplace_back(std::move(name), std::move(*page));
    }
    // An iterator that fails to advance becomes the end iterator, so the loop may simply stop and
    // the error has to be looked at here. The pages read before it are still returned.
    if (error && unreadable) unreadable->push_back("pages");
    return pages;
}

std::vector<PageFile> RecordStore::loadPages(std::string_view id, std::vector<std::string>* unreadable) const {
    std::vector<PageFile> pages;
    for (auto& [name, page] : readPageFiles(id, unreadable)) pages.push_back(std::move(page));
    // Files that claim the same page number stay in listing order.
    std::stable_sort(pages.begin(), pages.end(), [](const PageFile& a, const PageFile& b) { return a.page < b.page; });
    return pages;
}

std::vector<std::string> RecordStore::allRecordIDs() const {
    std::vector<std::string> ids;
    std::error_code error;
    const auto unlisted = [&] {
        return Error("The folder of the library's record files (" + text::toValidUTF8(paths_.recordsDir().string()) +
                     ") could not be listed: " + unreadable::reasonFor(error) + ".");
    };
    fs::directory_iterator entries(paths_.recordsDir(), error);
    // No folder yet: no document has a record. Any other failure would pass for a library
    // without records, and a rebuild would empty the index.
    if (error == std::errc::no_such_file_or_directory) return ids;
    if (error) throw unlisted();
    for (fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) throw unlisted();
        std::string name = entries->path().filename().string();
        // Dot files are no records. Other names are returned without an id check, which loadRecord
        // makes later.
        if (!name.starts_with('.')) ids.push_back(std::move(name));
    }
    // Catches a listing that broke off midway, since the failed iterator equals the end and leaves
    // the loop. A short list returned as complete would make a rebuild drop the remaining
    // documents from the index.
    if (error) throw unlisted();
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<fs::path> RecordStore::documentFile(const RecordFile& record) const {
    // A leading slash is dropped and dots are folded, so ".." can remain only at the front:
    // "Labs/../../x.pdf" becomes "../x.pdf" and is refused below by its first part alone.
    const fs::path relative = fs::path(record.path).relative_path().lexically_normal();
    if (relative.empty() || relative == "." || relative.begin()->string() == ".." || relative.begin()->string() == "Zelt") {
        return std::nullopt;
    }
    // Every folder on the way must be a real one: through a symbolic link, a move or rename
    // would act on a file outside the Medical folder.
    fs::path folder = paths_.root();
    // For "Labs/2020/a.pdf" this checks Labs, then Labs/2020. The file itself is not checked, so a
    // returned path may name nothing.
    for (const fs::path& part : relative.parent_path()) {
        folder /= part;
        struct stat status {};
        if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
    }
    return paths_.absolute(relative.string());
}

void RecordStore::saveRecord(const RecordFile& record) const {
    const RecordLocks::Hold hold = locks_->lock(record.id);
    writeRecord(record);
}

// Takes no lock; the caller must already hold the document's.
void RecordStore::writeRecord(const RecordFile& record) const {
    if (!RecordFile::isDocumentID(record.id)) throw FileWriteError("Not a document id: " + text::toValidUTF8(record.id));
    write(record.toJSON(), recordPath(record.id));
}

fs::path RecordStore::pagePath(std::string_view id, std::int64_t page) const {
    char name[32];
    // Four digits are a minimum, not a limit: page 7 gives "0007.json", page 12345 gives
    // "12345.json". The buffer has room for any 64-bit number.
    std::snprintf(name, sizeof name, "%04lld.json", static_cast<long long>(page));
    return pagesDir(id) / name;
}

RecordStore::Found RecordStore::modify(std::string_view id,
                                       const std::function<bool(std::optional<RecordFile>&)>& edit) const {
    std::optional<RecordFile> record = loadRecord(id);
    const bool existed = record.has_value();
    // The edit runs even when no record loaded, so that it can supply one; returning true while
    // leaving the record empty still writes nothing. Whether one existed is noted beforehand
    // because the edit may change that.
    if (!edit(record) || !record) return existed ? Found::unchanged : Found::absent;
    writeRecord(*record);
    return Found::saved;
}

bool RecordStore::update(std::string_view id, const std::function<bool(RecordFile&)>& change,
                         const std::function<void()>& then) const {
    const RecordLocks::Hold hold = locks_->lock(id);
    const Found found = modify(id, [&](std::optional<RecordFile>& record) { return record && change(*record); });
    // A failed write throws before this, so the follow-up never sees an unsaved record. If the
    // follow-up throws, the record stays saved.
    if (found == Found::saved && then) then();
    return found != Found::absent;
}

RecordStore::Found RecordStore::tryUpdate(std::string_view id, const std::function<bool(RecordFile&)>& change,
                                          const std::function<void(Found)>& then) const {
    const RecordLocks::Hold hold = locks_->tryLock(id);
    // Both tests are needed: a run holds the lock only for its saves, so a free lock does not mean
    // that no run is under way. The follow-up is skipped when busy.
    if (!hold || locks_->isProcessing(id)) return Found::busy;
    const Found found = modify(id, [&](std::optional<RecordFile>& record) { return record && change(*record); });
    if (then) then(found);
    return found;
}

void RecordStore::saveKeepingUserEdits(RecordFile& record, const std::function<void()>& then,
                                       const UnreadableKept& unreadable) const {
    const RecordLocks::Hold hold = locks_->lock(record.id);
    // The result can be ignored: the edit always fills in the record and returns true, so this
    // either writes or throws. The caller's own copy receives the user block too, and so matches
    // what is on disk.
    modify(record.id, [&](std::optional<RecordFile>& current) {
        if (current) {
            // The file is moved aside whether or not a callback was given, and before the write
            // that would replace it. If the move throws, nothing is written.
            record.user = std::move(current->user);
        } else if (const std::optional<fs::path> kept = keepUnreadableRecord(record.id); kept && unreadable) {
            unreadable(record, *kept);
        }
        current = record;
        return true;
    });
    if (then) then();
}

std::optional<fs::path> RecordStore::keepUnreadableRecord(std::string_view id) const {
    if (!RecordFile::isDocumentID(id)) return std::nullopt;  // its path would lead elsewhere
    const fs::path record = recordPath(id);
    // Here only a successful lstat counts as present. Were other errors counted too, a folder that
    // denies access would make every name look taken and the search below would not end.
    const auto present = [](const fs::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
    };
    if (!present(record)) return std::nullopt;
    fs::path aside = record;
    aside += ".damaged";
    // A rename would silently replace an existing file, so a free name is found first: with
    // ".damaged" and ".damaged-2" taken, the record goes to ".damaged-3".
    for (int counter = 2; present(aside); ++counter) {
        aside = record;
        aside += ".damaged-" + std::to_string(counter);
    }
    fs::rename(record, aside);
    return aside;
}

void RecordStore::write(const nlohmann::json& value, const fs::path& target) const {
    // Needed for a document's first file, when its folder is not there yet; an existing folder is
    // left as it is.
    fs::create_directories(target.parent_path());
    writeJSONFile(target, value);
}

}  // namespace zelt
