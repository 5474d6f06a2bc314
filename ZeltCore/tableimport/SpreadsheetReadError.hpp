#pragma once

#include <string>
#include <string_view>

#include "ZeltCore/util/Error.hpp"

namespace zelt::Spreadsheet {

// The reader's own failures: a kind of file it cannot read, a file it cannot make sense of, or
// a file with a part that is damaged.
class ReadError final : public Error {
public:
    enum class Kind { unsupported, unreadable, damaged };

    // `extension` exactly as written in the file name (empty when there is none).
    static ReadError unsupported(std::string_view extension);
    static ReadError unreadable(std::string_view detail);
    // A part of the file `fileName` that could not be read to its end: the rows before the
    // damage are not the whole table. The zip or XML reader's own words are for the log alone.
    static ReadError damaged(std::string_view fileName);

    Kind kind() const { return kind_; }
    // The extension, the detail text or the file name.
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
