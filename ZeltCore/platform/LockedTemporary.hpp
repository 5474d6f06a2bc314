#pragma once

// A file or folder that one operation keeps only while it runs (a backup's partial file or its
// database snapshot, a restore's extracted files), named "<prefix>XXXXXX" with six random
// letters and digits, owner-only from the moment it exists. It is held under an exclusive
// lock (flock) for its whole life, so that a later run can tell one that a killed process
// left behind (nobody holds it: stale) from one that a running operation, of this process or
// another, is still using. Locks belong to each open file, so a second holder in the same
// process counts as another user. An object is used by one thread; removeStale may run on any.

#include <filesystem>
#include <string_view>

namespace zelt {

class LockedTemporary final {
public:
    enum class Kind { file, folder };

    // Creates it in `parent` (which must exist) and takes its lock. Throws
    // std::filesystem::filesystem_error. On a file system without locks it is made unlocked,
    // and removeStale then never takes it for stale.
    LockedTemporary(const std::filesystem::path& parent, std::string_view prefix, Kind kind);
    // Removes it, a folder with everything in it, unless it was disowned; then lets go of the
    // lock. Failures are ignored.
    ~LockedTemporary();
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The file's descriptor, open for reading and writing; for a folder, the folder's.
    int fd() const { return fd_; }
    // The name no longer holds it (it was renamed into place): nothing is removed at the end.
    void disown() { owned_ = false; }

    // Removes the entries of `folder` named `prefix` followed by six letters and digits that
    // belong to this user and that nobody holds: regular files, and folders with everything
    // in them. Links, other users' entries and anything whose lock cannot be tested are left
    // alone. Never throws.
    static void removeStale(const std::filesystem::path& folder, std::string_view prefix);

private:
    std::filesystem::path path_;
    Kind kind_;
    int fd_ = -1;
    bool owned_ = true;
};

}  // namespace zelt
