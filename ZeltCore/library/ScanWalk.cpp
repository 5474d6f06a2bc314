/*
 * Walks the library's root folder and sorts what it meets: a folder is entered or pruned, and a
 * file becomes a candidate by its extension, its name and its place. Both callbacks given to
 * folders::walk write into the one result being built and into the caller's passedOver, so
 * problems are noted where they are met. For a folder the first callback's answer decides whether
 * the walk goes in; for a file it is false whether or not a candidate was added.
 */
#include "ZeltCore/library/ScanWalk.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include "ZeltCore/library/FolderScanner.hpp"
#include "ZeltCore/library/FolderWalk.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view notUTF8 = "the name is not valid UTF-8; rename it so that it can be scanned";

std::optional<FileType> fileType(std::string_view lowerExtension) {
    for (const auto& [extension, type] : FolderScanner::documentExtensions) {
        if (extension == lowerExtension) return parse<FileType>(type);
    }
    return std::nullopt;
}

bool isIgnoredName(std::string_view name) {
    const auto& names = FolderScanner::ignoredNames;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Inside a radiology disc folder, not the disc folder itself.
bool insideDisc(std::string_view relative, const std::vector<std::string>& roots) {
    // The slash test keeps a sibling out: with the root "CT", "CT/a" is inside but "CT2/a" is not.
    return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
        return relative.size() > root.size() && relative.starts_with(root) && relative[root.size()] == '/';
    });
}

bool entryPresent(const fs::path& path) {
    // lstat does not follow links, so a dangling link counts as present; a failure of whatever
    // kind counts as absent.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Folders whose contents are never documents: the support folder, application bundles, the
// Apple Health export (read by its own importer) and the insides of radiology discs.
bool skipsFolder(const folders::Entry& entry, const std::string& relative, const std::vector<std::string>& roots) {
    // The whole relative path is compared, so a folder named "Zelt" further down is still walked.
    if (relative == "Zelt" || folders::extension(entry.name) == "app") return true;
    if (entry.name == "apple_health_export") return true;
    if (entryPresent(entry.path / "export.zip")) return true;
    // Subfolders of a disc are pruned here, so with the root "CT" the walk reaches "CT/report.pdf"
    // but not "CT/sub/report.pdf".
    return insideDisc(relative, roots);
}

}  // namespace

std::string unlistedFolderLine(const std::string& relative, int error) {
    return unreadable::folderLine(text::toValidUTF8(relative), unreadable::reasonFor({error, std::generic_category()}));
}

std::optional<ScanWalk> walkForScan(const LibraryPaths& paths, const std::vector<std::string>& discRoots,
                                    std::vector<std::string>& passedOver) {
    ScanWalk walk;
    std::vector<ScanCandidate>& candidates = walk.candidates;
    auto validName = [&](const folders::Entry& entry, const std::string& relative) {
        if (text::isValidUTF8(entry.name)) return true;
        passedOver.push_back(text::toValidUTF8(relative) + ": " + std::string(notUTF8));
        return false;
    };
    const auto unlisted = [&](const fs::path& folder, int error) {
        std::string relative = paths.relative(folder);
        passedOver.push_back(unlistedFolderLine(relative, error));
        // The root itself goes into unlistedFolders only. The move of `relative` has to come last,
        // after the other uses of it.
        if (folder != paths.root())
            walk.unlistedBelowRoot.push_back({relative, unreadable::reasonFor({error, std::generic_category()})});
        walk.unlistedFolders.push_back(std::move(relative));
    };
    const bool walked = folders::walk(
        paths.root(),
        [&](const folders::Entry& entry) {
            std::string relative = paths.relative(entry.path);
            // The skip test comes first, so a pruned folder with a bad name adds no line to
            // passedOver.
            if (entry.isFolder) return !skipsFolder(entry, relative, discRoots) && validName(entry, relative);
            const auto type = fileType(text::lower(folders::extension(entry.name)));
            if (!type || isIgnoredName(entry.name) || entry.name.ends_with(".en.md")) return false;
            // Reports lying in a disc folder are documents; the disc's pictures and files are not.
            if (insideDisc(relative, discRoots) && *type != FileType::pdf && *type != FileType::office) return false;
            // Checked last, so that a bad name is reported only for a file that would otherwise be
            // a candidate.
            if (!validName(entry, relative)) return false;
            candidates.push_back(ScanCandidate{entry.path, std::move(relative), entry.name, *type});
            return false;
        },
        unlisted);
    // What was added to passedOver by now stays there, though no walk is returned.
    if (!walked) return std::nullopt;
    return walk;
}

}  // namespace zelt
