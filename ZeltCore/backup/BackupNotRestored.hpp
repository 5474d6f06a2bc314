#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace zelt::Backup {

// A file or folder of a backup that a restore could not place: the restore places everything
// else and names each of these with why.
struct NotRestored {
    std::string path;    // as the backup's manifest names it, relative to the Medical folder
    bool isFolder = false;
    std::string reason;  // in words: "this drive does not take its name"

    bool operator==(const NotRestored&) const = default;

    // "Letters/n�v.txt: …", the name made valid UTF-8 for showing; a folder ends in "/".
    std::string description() const;
    // The log's line: "Restore: not restored " and the description, then what the system said
    // (`why`) in brackets unless the reason already says it ("permission denied" is not
    // followed by "(Permission denied)").
    std::string logLine(std::string_view why) const;

    // Why a file whose bytes in the backup disagree with the checksum its list gives is not
    // restored.
    static constexpr std::string_view mismatchReason =
        "its contents in the backup do not match the checksum the backup lists for it (the backup is damaged there)";

    // Why a file or folder that could not be written at its place with `error` is not there.
    static std::string reasonFor(const std::error_code& error);
    // Why a file the manifest lists is not in the backup: one whose name an earlier version
    // wrote into the manifest with its invalid bytes replaced is said to be so.
    static std::string missingReason(const std::string& path);
};

}  // namespace zelt::Backup
