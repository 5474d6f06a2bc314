#pragma once

// A file of the user's folders opened for reading. A name there may stand for a named pipe, a
// device or a socket (made by another program, or put in place of a file meanwhile); opening
// one of those the ordinary way waits until another program opens its other end, and reading
// it may never end. So the name is examined first, the file is opened without blocking and
// checked again on the open descriptor (the name may have changed in between), and only a
// regular file is handed on; its descriptor then blocks again, as reads of a file do.
//
// Move-only; the descriptor is closed with the value. A value is used by one thread.

#include <cstdint>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace zelt {

class RegularFile final {
public:
    enum class Links { follow, refuse };

    // Throws NotRegularFileError for anything but a regular file, std::filesystem::filesystem_error
    // when the file cannot be opened or examined (ENOENT when it is gone; ELOOP for a symbolic
    // link that `links` refuses).
    static RegularFile open(const std::filesystem::path& path, Links links = Links::follow);
    // The same with nothing in place of either error.
    static std::optional<RegularFile> tryOpen(const std::filesystem::path& path, Links links = Links::follow) noexcept;

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int descriptor() const { return fd_; }
    // What fstat said of the open file.
    const struct stat& status() const { return status_; }
    std::int64_t size() const { return static_cast<std::int64_t>(status_.st_size); }

    // Hands the descriptor to the caller, who closes it from then on: for a library that takes
    // one over.
    int release();
    // A name that opens this very file again (/proc/self/fd/N), for a library that reads only
    // by name: it then reads the file that was checked, whatever the original name stands for
    // by now. The original name where the system offers no such names. Valid while the value
    // holds its descriptor.
    std::filesystem::path reopenablePath() const;

private:
    RegularFile(int fd, const struct stat& status) : fd_(fd), status_(status) {}

    int fd_ = -1;
    struct stat status_ {};
    std::filesystem::path path_;
};

}  // namespace zelt
