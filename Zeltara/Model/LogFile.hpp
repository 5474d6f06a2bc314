#pragma once

// The application's log file: every line of the activity log and the libraries' own texts
// (libcurl's, OpenSSL's, SQLite's message and statement), which the screen never shows, each
// after the date and time. It is private to its user (mode 600) and stays small: past
// `limit` bytes it is moved to "<name>.1", replacing the one before, and begun again. Writing
// never fails the work that logs: a line that cannot be written is dropped. Main thread only.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zeltara {

class LogFile final {
public:
    static constexpr std::uintmax_t standardLimit = 1024 * 1024;

    explicit LogFile(std::filesystem::path file, std::uintmax_t limit = standardLimit);

    const std::filesystem::path& path() const { return file_; }
    void append(std::string_view line);

private:
    std::filesystem::path file_;
    std::uintmax_t limit_;
};

}  // namespace zeltara
