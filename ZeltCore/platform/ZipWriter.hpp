#pragma once

// Writing a zip archive (libzip), entries stored uncompressed: the archive is built in a
// temporary file beside the target, owner-only and named partialPrefix + six letters and
// digits, and renamed over the target only when complete, so a failure leaves whatever was at
// the target untouched. The temporary is locked while it is written: the next archive written
// into that folder removes those that a killed run left, never one still being written.
//
// A file added is checked there and then through the checked open (a named pipe or a device is
// refused, never waited on) and closed again, its identity (device, inode) and size noted.
// When the archive is written it is opened the same way once more, one file at a time, and
// read only when it is still that file, exactly as many bytes as it had when added: whatever
// took its name meanwhile is never read, and a file replaced, grown or shrunk since fails the
// archive (a prefix or a short copy of a document is no copy of it). Not for use by two
// threads at once.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "ZeltCore/platform/ZipArchive.hpp"

namespace zelt {

class ZipWriter final {
public:
    static constexpr std::string_view partialPrefix = ".zelt-zip-";

    // Removes the stale temporaries in the target's folder, then starts the archive. Throws
    // ZipError when the temporary archive cannot be created.
    explicit ZipWriter(const std::filesystem::path& target);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    // Without commit() the temporary archive is removed.
    ~ZipWriter();

    // Names are relative, "/"-separated, never absolute or with "..": ZipError otherwise.
    void addFolder(std::string_view name);
    void addBytes(std::string_view name, std::string bytes);
    // The file is checked now and read when the archive is committed; a ZipError when it
    // cannot be opened or is not a regular file.
    void addFile(std::string_view name, const std::filesystem::path& file);

    // Writes the archive and moves it into place, replacing the target. Throws ZipError, which
    // names an added file that changed or could not be read; the temporary is removed then.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelt
