#pragma once

// The Medical folder (the library root) and every path derived from it, plus the per-user
// support folder that remembers which root the user chose.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

class LibraryPaths final {
public:
    // `root` is made absolute and cleaned of "." and ".." components and a trailing "/".
    explicit LibraryPaths(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path appDir() const;        // root/Zelt
    std::filesystem::path dataDir() const;       // root/Zelt/Data
    std::filesystem::path databasePath() const;  // root/Zelt/Data/health.sqlite
    std::filesystem::path recordsDir() const;    // root/Zelt/Data/records
    std::filesystem::path recordDir(std::string_view id) const;
    std::filesystem::path chatsDir() const;      // root/Zelt/Data/chats

    // The path of `file` relative to the root (no leading "/"), or its whole cleaned path when
    // it is not below the root. The root itself gives its whole path.
    std::string relative(const std::filesystem::path& file) const;
    // The root joined with a stored relative path.
    std::filesystem::path absolute(std::string_view relativePath) const;

    bool operator==(const LibraryPaths&) const = default;

    // The root to open at start-up: "Zelt_ROOT" (or, when that is unset, "QUORBEL_ROOT"),
    // then the saved choice, then a source checkout near the program, then ~/Documents/Medical.
    static LibraryPaths locate();
    // The root the environment names for this run ("Zelt_ROOT", else "QUORBEL_ROOT"), as
    // written; empty when neither is set.
    static std::string environmentRoot();
    // $XDG_CONFIG_HOME/Zelt (default ~/.config/Zelt). A support folder of an earlier version
    // ("Tamblewick" beside it) is moved here first when "Zelt" does not exist yet.
    static std::filesystem::path supportDir();
    static std::filesystem::path savedRootFile();  // supportDir/library-folder.txt
    static std::filesystem::path sampleCopy();     // supportDir/Sample Library
    // The saved root when the file names an existing folder.
    static std::optional<std::filesystem::path> savedRoot();
    // Remembers `root`; throws std::filesystem::filesystem_error or FileWriteError.
    static void saveRoot(const std::filesystem::path& root);
    static bool needsSetup();
    // share/zelt/Sample Library beside the executable's bin/ folder, when it exists.
    static std::optional<std::filesystem::path> bundledSample();

    // The folder that holds a development checkout (or, for a folder named *.app, a library)
    // at or above `start`, looking at most eight folders up.
    static std::optional<std::filesystem::path> searchNear(const std::filesystem::path& start);
    // Absolute, without "." and ".." components or a trailing "/"; the file system is not asked.
    static std::filesystem::path standardized(const std::filesystem::path& path);
    // The user's home folder, and `path` with a leading "~" expanded to it.
    static std::filesystem::path home();
    static std::string expandTilde(std::string_view path);

    // Relative to a candidate folder: exists only in a source checkout placed in the library's
    // "Zelt" folder.
    static constexpr const char* checkoutMarker = "Zelt/ZeltCore/CMakeLists.txt";

private:
    std::filesystem::path root_;
};

}  // namespace zelt
