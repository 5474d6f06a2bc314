#pragma once

// Small helpers for the backup suites: what a folder holds, and a clock fixed at one moment.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::test {

// Relative path → contents of every regular file below `root`.
inline std::map<std::string, std::string> filesUnder(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(root).string()] = readFile(entry.path()).value_or("");
    return files;
}

inline Clock fixedClock(Instant instant) {
    return [instant] { return instant; };
}

// Bytes that do not compress, the same for the same seed.
inline std::string randomBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// A backup written by hand, for manifests that a real backup never has; `padding` follows
// the manifest's text.
inline void handMadeBackup(const std::filesystem::path& file, const Backup::Manifest& manifest,
                           const std::vector<std::pair<std::string, std::string>>& files,
                           const std::string& padding = {}) {
    BackupImage::Writer writer(file, std::nullopt);
    for (const auto& [path, bytes] : files) writer.addData("Medical/" + path, bytes, 0);
    writer.addData(std::string(Backup::manifestName), manifest.encoded() + padding, 0);
    writer.commit();
}

// The backup `file` as an earlier version wrote it, at `earlier`: the same files, its manifest
// listing each name that is no UTF-8 with those bytes replaced (and no more exactly).
inline void asEarlierVersionWroteIt(const std::filesystem::path& file, const std::filesystem::path& earlier) {
    std::vector<std::pair<std::string, std::string>> files;
    const std::string medical = "Medical/";
    BackupImage::read(file, std::nullopt, [&](const BackupImage::Item& item, const BackupImage::ReadData& readData) {
        if (item.isFolder || !item.path.starts_with(medical)) return;
        std::string bytes;
        readData([&](std::string_view block) { bytes.append(block); });
        files.emplace_back(item.path.substr(medical.size()), std::move(bytes));
    });
    Backup::Manifest manifest = Backup::manifestOf(file, std::nullopt);
    for (Backup::FileEntry& entry : manifest.files) entry.path = text::toValidUTF8(entry.path);
    handMadeBackup(earlier, manifest, files);
}

struct ProgressLog {
    std::vector<ProgressStep> steps;
    std::vector<std::string> lines;  // the steps' texts
    Progress callback() {
        return [this](const ProgressStep& step) {
            steps.push_back(step);
            lines.push_back(step.text);
        };
    }
};

}  // namespace zelt::test
