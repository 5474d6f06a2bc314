/*
 * Opens the zip file once, copies its entry names, and extracts entries on request while keeping a
 * running total of bytes. If opening fails, `zip_` stays null and the name list empty, which the
 * lookups treat as an entry that is absent.
 */
#include "ZeltCore/tableimport/SpreadsheetArchive.hpp"

#include <algorithm>
#include <utility>

#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/tableimport/SpreadsheetReadError.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt::Spreadsheet {

SpreadsheetArchive::SpreadsheetArchive(const std::filesystem::path& file, const Limits& limits, std::string name)
    : name_(std::move(name)), limits_(limits) {
    try {
        zip_ = std::make_unique<ZipArchive>(file);
    } catch (const ZipError& error) {
        log::writeLibraryText("Spreadsheet " + name_ + ": " + error.what());
        return;  // not an archive: nothing listed
    }
    for (const ZipArchive::Entry& entry : zip_->entries()) entries_.push_back(entry.name);
}

// Defined here because the header only declares ZipArchive, and unique_ptr needs the complete type
// to delete it.
SpreadsheetArchive::~SpreadsheetArchive() = default;

bool SpreadsheetArchive::contains(std::string_view name) const {
    return std::find(entries_.begin(), entries_.end(), name) != entries_.end();
}

std::string SpreadsheetArchive::data(std::string_view name) {
    std::string bytes;
    if (!zip_ || !contains(name)) return bytes;
    std::uint64_t passed = 0;  // the limit the entry passed, if any
    try {
        zip_->read(name, [&](std::string_view block) {
            // Tested before the block is appended, so `bytes` stays within both limits. Returning
            // false stops the read, and the error is thrown after it.
            const std::uint64_t size = bytes.size() + block.size();
            if (size > limits_.partBytes) passed = limits_.partBytes;
            else if (extracted_ + size > limits_.documentBytes) passed = limits_.documentBytes;
            if (passed != 0) return false;
            bytes.append(block);
            return true;
        });
    } catch (const ZipError& error) {
        // What came out before the damage is no whole part: rows cut there would pass for the table.
        log::writeLibraryText("Spreadsheet " + name_ + ": " + error.what());
        throw ReadError::damaged(name_);
    }
    if (passed != 0) throwTooLarge(passed);
    // Reading the same entry twice counts its bytes twice.
    extracted_ += bytes.size();
    return bytes;
}

}  // namespace zelt::Spreadsheet
