#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/tableimport/SpreadsheetLimits.hpp"

namespace zelt {
class ZipArchive;
}

namespace zelt::Spreadsheet {

// The zip archive of an xlsx workbook or a Numbers document, its entries extracted into
// memory one at a time. A file that is no archive (or is missing) lists no entries, so the
// readers report their own "not found" errors; the zip reader's words go to the log. Entry
// names are matched exactly, never as patterns. Not for use by two threads at once.
class SpreadsheetArchive final {
public:
    // `name`: the spreadsheet's file name as the user knows it, for messages (a Numbers
    // package's, not its "Index.zip").
    SpreadsheetArchive(const std::filesystem::path& file, const Limits& limits, std::string name);
    ~SpreadsheetArchive();
    SpreadsheetArchive(const SpreadsheetArchive&) = delete;
    SpreadsheetArchive& operator=(const SpreadsheetArchive&) = delete;

    // The entry names in the archive's order.
    const std::vector<std::string>& entries() const { return entries_; }
    bool contains(std::string_view name) const;
    // The entry's bytes; empty when it is absent. Throws ReadError::damaged when the entry
    // cannot be read to its end (damaged, encrypted), never giving the part before the damage
    // as the whole; ReadError::unreadable when the entry, or everything extracted from this
    // archive so far, passes the limits.
    std::string data(std::string_view name);

    // The spreadsheet's file name given to the constructor.
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<ZipArchive> zip_;
    std::vector<std::string> entries_;
    Limits limits_;
    std::uint64_t extracted_ = 0;
};

}  // namespace zelt::Spreadsheet
