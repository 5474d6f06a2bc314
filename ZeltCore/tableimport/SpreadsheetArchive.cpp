#include "ZeltCore/tableimport/SpreadsheetArchive.hpp"

#include <algorithm>

#include "ZeltCore/platform/ZipArchive.hpp"

namespace zelt::Spreadsheet {

SpreadsheetArchive::SpreadsheetArchive(const std::filesystem::path& file, const Limits& limits) : limits_(limits) {
    try {
        zip_ = std::make_unique<ZipArchive>(file);
    } catch (const ZipError&) {
        return;  // not an archive: nothing listed
    }
    for (const ZipArchive::Entry& entry : zip_->entries()) entries_.push_back(entry.name);
}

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
            const std::uint64_t size = bytes.size() + block.size();
            if (size > limits_.partBytes) passed = limits_.partBytes;
            else if (extracted_ + size > limits_.documentBytes) passed = limits_.documentBytes;
            if (passed != 0) return false;
            bytes.append(block);
            return true;
        });
    } catch (const ZipError&) {
        // A damaged or encrypted entry: keep what came out before the failure.
    }
    if (passed != 0) throwTooLarge(passed);
    extracted_ += bytes.size();
    return bytes;
}

}  // namespace zelt::Spreadsheet
