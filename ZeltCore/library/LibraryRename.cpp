// Proposing a tidy file name for a document and renaming its file in place.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>

#include "ZeltCore/library/FolderWalk.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view stopWords[] = {"and", "the", "for", "with", "of", "a", "an", "to", "in", "on", "dr", "mudr"};
constexpr std::size_t titleWords = 5;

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
        if (kept.size() == titleWords) break;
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

}  // namespace

std::optional<std::string> Library::suggestedFilename(std::string_view id) {
    try {
        const auto record = loadRecord(id);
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
        return std::nullopt;
    }
}

std::string Library::rename(std::string_view id, std::string_view newName) {
    auto record = loadRecord(id);
    if (!record) throw ManagementError::notFound(std::string(id));

    std::string name = text::trim(newName);
    // A NUL would silently cut the name short in the system call.
    if (name.empty() || name.find('/') != std::string::npos || name.starts_with('.') ||
        name.find('\0') != std::string::npos) {
        throw ManagementError::invalidName();
    }
    const std::string extension(folders::extension(record->filename));
    if (!extension.empty() && text::lower(folders::extension(name)) != text::lower(extension)) {
        name += "." + extension;
    }

    // A document's file is never a folder.
    const auto file = documentFile(*record);
    struct stat status {};
    if (!file || (::lstat(file->c_str(), &status) == 0 && S_ISDIR(status.st_mode))) {
        throw ManagementError::notFound(std::string(id));
    }
    const fs::path oldURL = *file;
    const fs::path newURL = oldURL.parent_path() / name;
    if (oldURL == newURL) return record->path;
    moveFile(oldURL, newURL, name);

    const std::string oldPath = record->path;
    record->path = paths_.relative(newURL);
    record->filename = name;
    saveRecord(*record);
    // The cached hash moves with the file. OR REPLACE: a stale row left at the new path by a
    // file that was there once must not make the rename fail after the file has moved.
    db_.run("UPDATE OR REPLACE file_cache SET path = ? WHERE path = ?", {record->path, oldPath});
    index(id);
    return record->path;
}

}  // namespace zelt
