// Proposing a tidy file name for a document and renaming its file in place, unlocking a
// password-protected PDF with a password the user typed, and moving documents to the Trash
// with their record folders and index rows.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>

#include "ZeltCore/library/Curation.hpp"
#include "ZeltCore/library/DocumentActions.hpp"
#include "ZeltCore/library/FolderWalk.hpp"
#include "ZeltCore/library/Indexer.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/platform/Trash.hpp"
#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/platform/RenderError.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view stopWords[] = {"and", "the", "for", "with", "of", "a", "an", "to", "in", "on", "dr", "mudr"};
constexpr std::size_t maxTitleWords = 5;

bool isStopWord(std::string_view word) {
    return std::find(std::begin(stopWords), std::end(stopWords), word) != std::end(stopWords);
}

bool isWordCharacter(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// 2023-04-12 becomes 2023-0412, which the file-name date reader takes back; partial dates stay.
std::string datePart(const std::string& date) {
    const auto pieces = text::split(date, "-");
    if (pieces.size() == 3) return pieces[0] + "-" + pieces[1] + pieces[2];
    return text::join(pieces, "-");
}

// The first words of the title, folded to plain lower case, without stop words.
std::string titlePart(const std::string& title) {
    std::vector<std::string> kept;
    for (auto& word : text::splitRuns(text::lower(text::fold(title)), isWordCharacter)) {
        if (!isStopWord(word)) kept.push_back(std::move(word));
        if (kept.size() == maxTitleWords) break;
    }
    return text::join(kept, "-");
}

[[noreturn]] void throwMoveError(const fs::path& from, const fs::path& to, int error) {
    throw fs::filesystem_error("Cannot rename", from, to, std::error_code(error, std::generic_category()));
}

// Never replaces a file: a target that appears meanwhile makes the move fail with EEXIST.
bool moveWithoutReplacing(const fs::path& from, const fs::path& to, int& error) {
    error = renameNoReplace(from, to);
    return error == 0;
}

// `to` already names `from` itself: a volume that ignores letter case. Renaming straight to
// the new spelling would change nothing there, so the file goes through a temporary name.
void changeLetterCase(const fs::path& from, const fs::path& to, const std::string& name) {
    const fs::path temporary = from.parent_path() / (".zelt-rename-" + std::to_string(::getpid()) + "-" + name);
    int error = 0;
    if (!moveWithoutReplacing(from, temporary, error)) throwMoveError(from, temporary, error);
    if (moveWithoutReplacing(temporary, to, error)) return;
    // The new spelling still names another entry (a second link to the file): put it back.
    int ignored = 0;
    moveWithoutReplacing(temporary, from, ignored);
    if (error == EEXIST) throw ManagementError::exists(name);
    throwMoveError(from, to, error);
}

void moveFile(const fs::path& from, const fs::path& to, const std::string& name) {
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) {
        // Only a change of letter case may go ahead, and only when the "existing" target is
        // the file itself; on a volume that tells letter cases apart it is another file.
        if (text::fold(from.string(), true, false) != text::fold(to.string(), true, false)) {
            throw ManagementError::exists(name);
        }
        struct stat source {};
        if (::lstat(from.c_str(), &source) != 0) throwMoveError(from, to, errno);
        if (source.st_dev != target.st_dev || source.st_ino != target.st_ino) throw ManagementError::exists(name);
        changeLetterCase(from, to, name);
        return;
    }
    int error = 0;
    if (moveWithoutReplacing(from, to, error)) return;
    if (error == EEXIST) throw ManagementError::exists(name);
    throwMoveError(from, to, error);
}

bool entryExists(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// A document's file is never a folder: a stored path that names one moves nothing.
bool fileExists(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool isRefusal(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
           code == std::errc::read_only_file_system;
}

}  // namespace

DocumentActions::DocumentActions(const LibraryPaths& paths, Database& db, const RecordStore& records, Indexer& indexer,
                                 Curation& curation)
    : paths_(paths), db_(db), records_(records), indexer_(indexer), curation_(curation) {}

std::optional<std::string> DocumentActions::suggestedFilename(std::string_view id) {
    try {
        const auto record = records_.loadRecord(id);
        if (!record) return std::nullopt;
        const auto rows = db_.query("SELECT title, doc_date FROM documents WHERE id = ?", {id});
        if (rows.empty()) return std::nullopt;
        const auto date = rows.front().string("doc_date");
        const std::string dates = date ? datePart(*date) : std::string();
        const std::string title = titlePart(rows.front().string("title").value_or(record->filename));
        std::string name = dates;
        if (!name.empty() && !title.empty()) name += '-';
        name += title;
        if (name.empty()) return std::nullopt;
        const std::string_view extension = folders::extension(record->filename);
        if (!extension.empty()) {
            name += '.';
            name += text::lower(extension);
        }
        return name;
    } catch (const std::exception&) {
        // No suggestion is offered, and none is claimed: the sheet keeps the name as it is, and
        // the rename itself goes through the change path, which says its own failures.
        return std::nullopt;
    }
}

std::string DocumentActions::rename(std::string_view id, std::string_view newName) {
    std::string oldPath;
    std::string newPath;
    const bool found = records_.update(
        id,
        [&](RecordFile& record) {
            std::string name = text::trim(newName);
            // A NUL would silently cut the name short in the system call.
            if (name.empty() || name.find('/') != std::string::npos || name.starts_with('.') ||
                name.find('\0') != std::string::npos) {
                throw ManagementError::invalidName();
            }
            const std::string extension(folders::extension(record.filename));
            if (!extension.empty() && text::lower(folders::extension(name)) != text::lower(extension)) {
                name += "." + extension;
            }

            // A document's file is never a folder.
            const auto file = records_.documentFile(record);
            struct stat status {};
            if (!file || (::lstat(file->c_str(), &status) == 0 && S_ISDIR(status.st_mode))) {
                throw ManagementError::notFound(std::string(id));
            }
            const fs::path oldFile = *file;
            const fs::path newFile = oldFile.parent_path() / name;
            newPath = record.path;
            if (oldFile == newFile) return false;
            moveFile(oldFile, newFile, name);

            oldPath = record.path;
            record.path = newPath = paths_.relative(newFile);
            record.filename = name;
            return true;
        },
        [&] {
            // The cached hash moves with the file. OR REPLACE: a stale row left at the new path by a
            // file that was there once must not make the rename fail after the file has moved.
            db_.run("UPDATE OR REPLACE file_cache SET path = ? WHERE path = ?", {newPath, oldPath});
            indexer_.index(id);
        });
    if (!found) throw ManagementError::notFound(std::string(id));
    return newPath;
}

std::optional<SecretsPlace> DocumentActions::unlock(std::string_view id, const std::string& password,
                                                    Settings& settings, const SettingsSaver& save) {
    std::optional<SecretsPlace> saved;
    const bool found = records_.update(
        id,
        [&](RecordFile& record) {
            auto pdf = PDFDocument::open(paths_.absolute(record.path));
            if (!pdf) throw RenderError::unreadable(record.filename);
            // A document that is not locked counts as unlocked.
            if (pdf->isLocked() && !pdf->unlock(password)) throw ManagementError::wrongPassword();

            // A blank password would be tried on every protected PDF for nothing: it is never saved.
            auto& known = settings.pdfPasswords;
            const bool blank =
                std::all_of(password.begin(), password.end(), [](unsigned char c) { return std::isspace(c); });
            if (!blank && std::find(known.begin(), known.end(), password) == known.end()) {
                known.push_back(password);
                saved = save ? save(settings) : settings.save();
                settings.secretsPlace = *saved;
            }
            record.pageCount = pdf->pageCount();
            if (record.status == DocumentStatus::locked) {
                record.status = DocumentStatus::new_;
                record.statusDetail.reset();
            }
            return true;
        },
        [&] { indexer_.index(id); });
    if (!found) throw ManagementError::notFound(std::string(id));
    return saved;
}

void DocumentActions::moveToTrash(const fs::path& item) {
    try {
        trash::moveToTrash(item);
    } catch (const fs::filesystem_error& error) {
        if (isRefusal(error.code())) throw ManagementError::trashDenied(item.filename().string(), error.code().message());
        throw;
    }
}

void DocumentActions::trash(const std::vector<std::string>& ids, const Progress& progress, std::stop_token stop) {
    const auto total = static_cast<std::int64_t>(ids.size());
    std::int64_t done = 0;
    for (const std::string& id : ids) {
        throwIfCancelled(stop);
        reportProgress(progress, done++, total);
        {
            const RecordLocks::Hold hold = records_.locks().lock(id);
            const auto record = records_.loadRecord(id);
            if (!record) continue;
            if (const auto file = records_.documentFile(*record); file && fileExists(*file)) moveToTrash(*file);
            const fs::path folder = paths_.recordDir(id);
            if (entryExists(folder)) moveToTrash(folder);

            db_.transaction([&] {
                indexer_.deleteDocumentRows(id);
                db_.run("DELETE FROM file_cache WHERE path = ?", {record->path});
            });
        }

        // The versions of a trashed document become ordinary documents again. A failed read of
        // them leaves them as they are, as the read promises.
        for (const std::string& version : curation_.versions(id)) {
            records_.update(
                version,
                [](RecordFile& versionRecord) {
                    versionRecord.user.duplicateOf.reset();
                    return true;
                },
                [&] { indexer_.index(version); });
        }
    }
    reportProgress(progress, total, total);
}

}  // namespace zelt
