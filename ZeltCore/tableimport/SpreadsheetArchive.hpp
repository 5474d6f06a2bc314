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
// readers report their own "not found" errors. Entry names are matched exactly, never as
// patterns. Not for use by two threads at once.
class SpreadsheetArchive final {
public:
    SpreadsheetArchive(const std::filesystem::path& file, const Limits& limits);
    ~SpreadsheetArchive();
    SpreadsheetArchive(const SpreadsheetArchive&) = delete;
    SpreadsheetArchive& operator=(const SpreadsheetArchive&) = delete;

    // The entry names in the archive's order.
    const std::vector<std::string>& entries() const { return entries_; }
    bool contains(std::string_view name) const;
    // The entry's bytes; empty when it is absent. A damaged entry gives what could be read
    // before the damage. Throws ReadError::unreadable when the entry, or everything extracted
    // from this archive so far, passes the limits.
    std::string data(std::string_view name);

private:
    std::unique_ptr<ZipArchive> zip_;
    std::vector<std::string> entries_;
    Limits limits_;
    std::uint64_t extracted_ = 0;
};

}  // namespace zelt::Spreadsheet
