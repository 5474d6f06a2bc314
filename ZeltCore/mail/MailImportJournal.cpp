#include "ZeltCore/mail/MailImportJournal.hpp"

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/JSONFile.hpp"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace zelt::MailImport::journal {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

[[noreturn]] void failJournal(const char* what, const fs::path& file, int error) {
    throw FileWriteError(std::string(what) + " " + file.string() + ": " + std::strerror(error));
}

const std::string* journalText(const json& line, const char* key) {
    const auto found = line.find(key);
    if (found == line.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

}  // namespace

fs::path filePath(const LibraryPaths& paths) { return paths.dataDir() / "mail-import.journal"; }

void append(const fs::path& file, const std::string& id, const std::string& textFile, const std::string& mailboxName) {
    // Identities made of file paths may hold bytes that are not UTF-8: replaced, as in the state file.
    std::string line = encodeCompactJSON(json{{"id", id}, {"file", textFile}, {"mailbox", mailboxName}}) + "\n";
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) failJournal("Could not open", file, errno);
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
            failJournal("Could not write", file, error);
        }
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0) failJournal("Could not close", file, errno);
}

void applyTo(const fs::path& file, State& state) {
    const std::optional<std::string> content = readFile(file);
    if (!content) return;
    std::string_view rest = *content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (text.empty()) continue;
        const std::optional<json> line = tryParseBoundedJSON(text);
        if (!line || !line->is_object()) continue;
        const std::string* id = journalText(*line, "id");
        const std::string* textFile = journalText(*line, "file");
        if (!id || !textFile) continue;
        state.imported[*id] = *textFile;
        if (const std::string* mailbox = journalText(*line, "mailbox")) state.lastMailbox = *mailbox;
    }
}

void remove(const fs::path& file) noexcept { ::unlink(file.c_str()); }

}  // namespace zelt::MailImport::journal
