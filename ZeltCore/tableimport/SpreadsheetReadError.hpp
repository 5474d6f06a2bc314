#pragma once

#include <string>
#include <string_view>

#include "ZeltCore/util/Error.hpp"

namespace zelt::Spreadsheet {

// The reader's own failures: a kind of file it cannot read, or a file it cannot make sense of.
class ReadError final : public Error {
public:
    enum class Kind { unsupported, unreadable };

    // `extension` exactly as written in the file name (empty when there is none).
    static ReadError unsupported(std::string_view extension);
    static ReadError unreadable(std::string_view detail);

    Kind kind() const { return kind_; }
    // The extension or the detail text.
    const std::string& payload() const { return payload_; }

private:
    ReadError(Kind kind, std::string payload, const std::string& message);
    Kind kind_;
    std::string payload_;
};

// A delimited-text file that cannot be read, or is not UTF-8 text.
class FileError final : public Error {
public:
    using Error::Error;
};

}  // namespace zelt::Spreadsheet
