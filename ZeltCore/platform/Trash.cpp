#include "ZeltCore/platform/Trash.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::trash {

namespace fs = std::filesystem;

namespace {

// Enough for any real clash of names; a folder that is full of them is not worth more tries.
constexpr int maxNameTries = 10000;

[[noreturn]] void failTrash(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// The device of `path`, or of its nearest ancestor that exists.
dev_t deviceOf(fs::path path) {
    for (;;) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) return status.st_dev;
        if (path == path.parent_path()) failTrash("Cannot find the Trash", path, errno);
        path = path.parent_path();
    }
}

// The highest folder above `item` that is still on `device`: where its device is mounted.
fs::path mountTop(const fs::path& item, dev_t device) {
    fs::path top = item.parent_path();
    while (top != top.parent_path()) {
        const fs::path up = top.parent_path();
        struct stat status {};
        if (::stat(up.c_str(), &status) != 0 || status.st_dev != device) break;
        top = up;
    }
    return top;
}

void makeFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) failTrash("Cannot create the Trash", folder, errno);
}

// ".Trash-<uid>" at the top of the device; an existing one that is a link or someone else's
// is never used.
fs::path deviceTrash(const fs::path& top) {
    const fs::path trash = top / (".Trash-" + std::to_string(::getuid()));
    makeFolder(trash);
    struct stat status {};
    if (::lstat(trash.c_str(), &status) != 0) failTrash("Cannot use the Trash", trash, errno);
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) failTrash("Cannot use the Trash", trash, EPERM);
    return trash;
}

// The longest name an item keeps in the Trash: its info file adds ".trashinfo" and a clash
// adds up to ".10000", and a folder entry holds at most 255 bytes.
constexpr std::size_t maxTrashedName = 255 - std::string_view(".trashinfo").size() - 6;

// A name short enough for the Trash: a longer stem is cut at a character boundary, keeping
// the extension. The info file's Path keeps the full name, so a restore brings it back.
std::string fitted(const std::string& name) {
    if (name.size() <= maxTrashedName) return name;
    const auto dot = name.rfind('.');
    const bool keepsExtension = dot != std::string::npos && dot != 0 && name.size() - dot <= maxTrashedName / 2;
    const std::string extension = keepsExtension ? name.substr(dot) : std::string();
    const std::string stem = keepsExtension ? name.substr(0, dot) : name;
    const std::size_t budget = maxTrashedName - extension.size();
    std::size_t count = text::graphemeCount(stem);
    std::string prefix = text::graphemePrefix(stem, count);
    while (prefix.size() > budget) prefix = text::graphemePrefix(stem, --count);
    // A single character longer than the budget (a run of combining marks): cut its bytes.
    if (prefix.empty()) {
        std::size_t cut = budget;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        prefix = stem.substr(0, cut);
    }
    return prefix + extension;
}

// "report.pdf", then "report.2.pdf", "report.3.pdf", ...
std::string numbered(const std::string& name, int number) {
    if (number == 1) return name;
    const auto dot = name.rfind('.');
    std::string suffix(1, '.');
    suffix += std::to_string(number);
    if (dot == std::string::npos || dot == 0) return name + suffix;
    std::string out = name.substr(0, dot);
    out += suffix;
    out.append(name, dot);
    return out;
}

std::string escaped(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

void writeAll(int fd, const std::string& text, const fs::path& file) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) failTrash("Cannot write", file, errno);
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

fs::path homeTrash() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "Trash";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / ".local/share/Trash";
}

std::string trashInfo(const std::string& path, Instant deletedAt) {
    const calendar::LocalFields local = calendar::localFields(calendar::dateOf(deletedAt));
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", local.year, local.month, local.day, local.hour,
                  local.minute, local.second);
    return "[Trash Info]\nPath=" + escaped(path) + "\nDeletionDate=" + date + "\n";
}

fs::path moveToTrash(const fs::path& item, const Clock& clock) {
    fs::path source = fs::absolute(item).lexically_normal();
    if (!source.has_filename()) source = source.parent_path();
    struct stat status {};
    if (::lstat(source.c_str(), &status) != 0) failTrash("Cannot move to the Trash", source, errno);

    fs::path trash = homeTrash();
    std::string restorePath;
    if (deviceOf(trash) == status.st_dev) {
        fs::create_directories(trash.parent_path());
        makeFolder(trash);
        restorePath = source.string();
    } else {
        // A move never crosses devices: the item goes to the trash of its own device, and its
        // path there is written relative to the top of that device.
        const fs::path top = mountTop(source, status.st_dev);
        trash = deviceTrash(top);
        restorePath = source.lexically_relative(top).string();
    }
    makeFolder(trash / "files");
    makeFolder(trash / "info");
    const std::string info = trashInfo(restorePath, clock());

    const std::string name = fitted(source.filename().string());
    for (int number = 1; number <= maxNameTries; ++number) {
        const std::string candidate = numbered(name, number);
        // The info file is created first and exclusively: it reserves the name.
        const fs::path infoFile = trash / "info" / (candidate + ".trashinfo");
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) failTrash("Cannot move to the Trash", infoFile, errno);
        try {
            writeAll(fd, info, infoFile);
        } catch (...) {
            ::close(fd);
            ::unlink(infoFile.c_str());
            throw;
        }
        ::close(fd);

        const fs::path target = trash / "files" / candidate;
        const int error = renameNoReplace(source, target);
        if (error == 0) return target;
        ::unlink(infoFile.c_str());
        if (error == EEXIST) continue;
        throw fs::filesystem_error("Cannot move to the Trash", source, target, std::error_code(error, std::generic_category()));
    }
    failTrash("Cannot move to the Trash", source, EEXIST);
}

}  // namespace zelt::trash
