/*
 * Decides which folder is the library root and derives the paths inside it. locate tries the
 * environment, the saved choice, a search upwards from the program and the working directory, and
 * lastly a default under the home folder. Roots pass through standardized when a LibraryPaths is
 * built, and relative relies on that because it compares paths as text. Asking for the support
 * folder can itself move an older one into place.
 */
#include "ZeltCore/store/LibraryPaths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace fs = std::filesystem;

namespace {

bool itemExists(const fs::path& path) {
    std::error_code error;
    // symlink_status does not follow a link, so a link whose target is gone still counts as an
    // existing item.
    return fs::exists(fs::symlink_status(path, error));
}

std::optional<fs::path> executablePath() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return std::nullopt;
    return exe;
}

}  // namespace

// "Zelt_ROOT" decides alone when it is set, even to the empty text.
std::string LibraryPaths::environmentRoot() {
    if (const char* zelt = std::getenv("Zelt_ROOT")) return zelt;
    // Reached only when "Zelt_ROOT" is unset. Set but empty, it hides this variable as well, and
    // locate goes on to the saved choice.
    if (const char* older = std::getenv("QUORBEL_ROOT")) return older;
    return {};
}

LibraryPaths::LibraryPaths(const fs::path& root) : root_(standardized(root)) {}

fs::path LibraryPaths::appDir() const { return root_ / "Zelt"; }
fs::path LibraryPaths::dataDir() const { return root_ / "Zelt" / "Data"; }
fs::path LibraryPaths::databasePath() const { return dataDir() / "health.sqlite"; }
fs::path LibraryPaths::recordsDir() const { return dataDir() / "records"; }
fs::path LibraryPaths::recordDir(std::string_view id) const { return recordsDir() / fs::path(std::string(id)); }
fs::path LibraryPaths::chatsDir() const { return dataDir() / "chats"; }

std::string LibraryPaths::relative(const fs::path& file) const {
    std::string prefix = root_.string();
    // The closing slash keeps a sibling out: with the root /a/Medical, the file /a/Medical2/x.pdf
    // does not match /a/Medical/ and comes back whole. The root "/" already ends in one.
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    const std::string path = standardized(file).string();
    if (path.starts_with(prefix)) return path.substr(prefix.size());
    return path;
}

fs::path LibraryPaths::absolute(std::string_view relativePath) const {
    // A stored path is always joined below the root, also one written with a leading "/".
    return root_ / fs::path(std::string(relativePath)).relative_path();
}

fs::path LibraryPaths::standardized(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) absolute = path;
    fs::path clean = absolute.lexically_normal();
    // Normalizing /a/b/../c/ gives /a/c/, which has no filename, so its parent /a/c is taken. "/"
    // has no relative part and stays as it is.
    if (!clean.has_filename() && clean.has_relative_path()) clean = clean.parent_path();
    return clean;
}

fs::path LibraryPaths::home() {
    if (const char* value = std::getenv("HOME"); value && *value) return value;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        // pw_dir points into buffer; the returned path copies the text before buffer is released.
        return found->pw_dir;
    }
    return "/";
}

std::string LibraryPaths::expandTilde(std::string_view path) {
    if (path == "~") return home().string();
    if (path.starts_with("~/")) return (home() / fs::path(std::string(path.substr(2)))).string();
    return std::string(path);
}

fs::path LibraryPaths::supportDir() {
    fs::path base;
    // A relative XDG_CONFIG_HOME is passed over, as the XDG base directory specification asks.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        base = config;
    } else {
        base = home() / ".config";
    }
    const fs::path support = base / "Zelt";
    const fs::path legacy = base / "Tamblewick";
    // The move happens only while the new name is free, so an existing "Zelt" folder is never
    // replaced. The returned folder may not exist yet.
    if (!itemExists(support) && itemExists(legacy)) {
        std::error_code ignored;  // a failed move leaves the old folder where it was
        fs::rename(legacy, support, ignored);
    }
    return support;
}

fs::path LibraryPaths::savedRootFile() { return supportDir() / "library-folder.txt"; }
fs::path LibraryPaths::sampleCopy() { return supportDir() / "Sample Library"; }

std::optional<fs::path> LibraryPaths::savedRoot() {
    const std::optional<std::string> bytes = readFile(savedRootFile());
    if (!bytes || !text::isValidUTF8(*bytes)) return std::nullopt;
    const std::string path = expandTilde(text::trim(*bytes));
    if (path.empty()) return std::nullopt;
    std::error_code error;
    // A saved folder that has since gone, such as one on an unmounted disk, counts as no choice,
    // and locate continues its search.
    if (!fs::is_directory(path, error)) return std::nullopt;
    return fs::path(path);
}

void LibraryPaths::saveRoot(const fs::path& root) {
    const fs::path folder = supportDir();
    // supportDir only names the folder, so it has to be created before the file is written into
    // it.
    createPrivateFolder(folder);
    writeFileAtomically(folder / "library-folder.txt", standardized(root).string());
}

std::optional<fs::path> LibraryPaths::searchNear(const fs::path& start) {
    fs::path folder = standardized(start);
    // The start itself is the first of the eight. From /m/Zelt/build/zelt the folders tried are
    // that path, /m/Zelt/build, /m/Zelt and then /m, where the marker is found.
    for (int examined = 0; examined < 8; ++examined) {
        if (folder.extension() == ".app") {
            const fs::path parent = folder.parent_path();
            if (itemExists(parent / "Zelt" / "Data") || itemExists(parent / checkoutMarker)) return standardized(parent);
            // A folder named *.app ends the search either way; nothing above its parent is
            // examined.
            return std::nullopt;
        }
        if (itemExists(folder / checkoutMarker)) return standardized(folder);
        const fs::path parent = folder.parent_path();
        // The parent of "/" is "/" itself, which marks the top.
        if (parent == folder) return std::nullopt;
        folder = parent;
    }
    return std::nullopt;
}

LibraryPaths LibraryPaths::locate() {
    // A root from the environment is used without checking that it exists.
    if (const std::string value = environmentRoot(); !value.empty()) return LibraryPaths(expandTilde(value));
    if (const auto saved = savedRoot()) return LibraryPaths(*saved);

    std::vector<fs::path> candidates;
    if (const auto exe = executablePath()) candidates.push_back(*exe);
    std::error_code error;
    if (fs::path cwd = fs::current_path(error); !error) candidates.push_back(cwd);
    for (const fs::path& candidate : candidates) {
        if (const auto found = searchNear(candidate)) return LibraryPaths(*found);
    }
    return LibraryPaths(home() / "Documents" / "Medical");
}

bool LibraryPaths::needsSetup() {
    if (!environmentRoot().empty()) return false;
    if (savedRoot()) return false;
    // With neither an environment root nor a saved one, locate can only return a searched folder
    // or the default; setup is needed when that has no data folder.
    return !itemExists(locate().dataDir());
}

std::optional<fs::path> LibraryPaths::bundledSample() {
    const auto exe = executablePath();
    if (!exe) return std::nullopt;
    // For /usr/bin/zelt this gives /usr/share/zelt/Sample Library.
    const fs::path sample = exe->parent_path().parent_path() / "share" / "zelt" / "Sample Library";
    if (!itemExists(sample)) return std::nullopt;
    return sample;
}

}  // namespace zelt
