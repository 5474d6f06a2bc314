#include "ZeltCore/mail/MailImportJournal.hpp"

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/JSONFile.hpp"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::MailImport::journal {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

[[noreturn]] void failJournal(const char* what, const fs::path& file, const std::string& reason) {
    throw FileWriteError(std::string(what) + " the mail import's journal " + file.string() + ": " + reason);
}

std::string kindOfNonFile(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISLNK(mode)) return "it is a link, not a file";
    return "it is not a regular file";
}

// The journal opened with `flags`, only when it is a regular file itself: a link in its place
// is not followed and a pipe does not wait for a writer. -1 when it is missing and `flags`
// does not create it; otherwise throws FileWriteError with what stands in the way.
int openJournal(const fs::path& file, int flags, const char* what) {
    const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && (flags & O_CREAT) == 0) return -1;
        struct stat status {};
        if (::lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            failJournal(what, file, kindOfNonFile(status.st_mode));
        }
        failJournal(what, file, std::strerror(error));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const mode_t mode = status.st_mode;
        ::close(fd);
        failJournal(what, file, kindOfNonFile(mode));
    }
    return fd;
}

const std::string* journalText(const json& line, const char* key) {
    const auto found = line.find(key);
    if (found == line.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

// The export writes every text straight into the "Mail" folder: a name with a folder in it
// points elsewhere.
bool namesATextInTheMailFolder(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

void applyLine(std::string_view text, State& state) {
    if (text.empty()) return;
    const std::optional<json> line = tryParseBoundedJSON(text);
    if (!line || !line->is_object()) return;
    const std::string* id = journalText(*line, "id");
    const std::string* textFile = journalText(*line, "file");
    if (!id || !textFile || !namesATextInTheMailFolder(*textFile)) return;
    state.imported[*id] = *textFile;
    if (const std::string* mailbox = journalText(*line, "mailbox")) state.lastMailbox = *mailbox;
}

}  // namespace

fs::path filePath(const LibraryPaths& paths) { return paths.dataDir() / "mail-import.journal"; }

void checkWritable(const fs::path& file) {
    const int fd = openJournal(file, O_RDWR | O_APPEND | O_CREAT, "Could not write to");
    if (::close(fd) != 0) failJournal("Could not write to", file, std::strerror(errno));
}

void append(const fs::path& file, const std::string& id, const std::string& textFile, const std::string& mailboxName) {
    // Identities made of file paths may hold bytes that are not UTF-8: replaced, as in the state file.
    std::string line = encodeCompactJSON(json{{"id", id}, {"file", textFile}, {"mailbox", mailboxName}}) + "\n";
    const int fd = openJournal(file, O_RDWR | O_APPEND | O_CREAT, "Could not write to");
    const off_t before = ::lseek(fd, 0, SEEK_END);
    // A line that a crash cut short stays alone on its line, so that only it is lost.
    char last = '\n';
    if (before > 0 && ::pread(fd, &last, 1, before - 1) == 1 && last != '\n') line.insert(line.begin(), '\n');
    std::string_view left = line;
    while (!left.empty()) {
        const ssize_t written = ::write(fd, left.data(), left.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            if (before >= 0 && ::ftruncate(fd, before) != 0) {
                // The cut line stays; the next append starts on a line of its own all the same.
            }
            ::close(fd);
            failJournal("Could not write to", file, std::strerror(error));
        }
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0) failJournal("Could not write to", file, std::strerror(errno));
}

State read(const fs::path& file) {
    State state;
    const int fd = openJournal(file, O_RDONLY, "Could not read");
    if (fd < 0) return state;
    // Read in pieces, one line at a time: a line past the bound is skipped to its end, never held.
    std::string line;
    bool tooLong = false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            failJournal("Could not read", file, std::strerror(error));
        }
        if (n == 0) break;
        std::string_view rest(buffer, static_cast<std::size_t>(n));
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view piece = rest.substr(0, end);
            if (!tooLong && line.size() + piece.size() > kMaxLineBytes) {
                tooLong = true;
                std::string().swap(line);
            }
            if (!tooLong) line.append(piece);
            if (end == std::string_view::npos) break;
            if (!tooLong) applyLine(line, state);
            line.clear();
            tooLong = false;
            rest.remove_prefix(end + 1);
        }
    }
    ::close(fd);
    if (!tooLong) applyLine(line, state);
    return state;
}

void remove(const fs::path& file) noexcept { ::unlink(file.c_str()); }

}  // namespace zelt::MailImport::journal
