#pragma once

#include "ZeltCore/util/Error.hpp"
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace zelt {

// An office file whose text cannot be had. The Kind tells the caller which of its own
// messages to give; what() is only for logs.
class OfficeTextError final : public Error {
public:
    enum class Kind { unreadable, unsupported };
    OfficeTextError(Kind kind, const std::string& detail) : Error(detail), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The plain text of an office document (UTF-8). Word (.docx) and OpenDocument (.odt) files
// are read in-process (zip + XML), RTF by a small reader of its own, and old Word (.doc)
// files through the `antiword` converter when it is installed. The content decides where it
// is clear (an RTF or zip file carrying another extension); otherwise the extension does.
class OfficeText final {
public:
    struct Options {
        // The .doc converter; empty: `antiword` on PATH. It is run as
        // <converter> -m UTF-8.txt -w 0 <absolute path> and must write UTF-8 text to stdout.
        std::filesystem::path docConverter;
        // A converter that runs longer is killed and the file counts as unreadable.
        std::chrono::milliseconds timeLimit{60'000};
    };

    // Largest XML part or converter output that is read; anything larger is unreadable.
    static constexpr std::size_t maxTextBytes = 64 * 1024 * 1024;
    // Largest RTF file that is read.
    static constexpr std::uintmax_t maxRTFBytes = 256 * 1024 * 1024;

    // Throws OfficeTextError (unreadable: damaged, too large, converter failed or timed out;
    // unsupported: an extension no reader handles, or .doc without a converter; unreadable also
    // for a named pipe or anything else that is no regular file, never waited on), Cancelled
    // when `stop` is requested while a converter runs, and std::system_error when the
    // converter exists but cannot be started.
    static std::string extract(const std::filesystem::path& file, const Options& options, std::stop_token stop = {});
    static std::string extract(const std::filesystem::path& file, std::stop_token stop = {}) {
        return extract(file, Options{}, std::move(stop));
    }
};

}  // namespace zelt
