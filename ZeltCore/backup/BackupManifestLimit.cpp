#include "ZeltCore/backup/BackupManifestLimit.hpp"

#include "ZeltCore/backup/BackupError.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::Backup {

namespace {

// The keys and values outside "files", with room for a long "app" text.
constexpr std::uint64_t fixedBytes = 64u << 10;
// One entry is about 150 bytes of keys, indentation, checksum and size besides its path; a
// path byte takes at most six when written escaped ("\u001f").
constexpr std::uint64_t entryBytes = 256;
constexpr std::uint64_t escapedPathByte = 6;

}  // namespace

ManifestLimit::ManifestLimit() : bytes_(fixedBytes) {}

void ManifestLimit::count(const BackupImage::Item& item) {
    constexpr std::string_view medical = "Medical/";
    if (item.isFolder || !item.path.starts_with(medical)) return;
    ++files_;
    bytes_ += entryBytes + escapedPathByte * (item.path.size() - medical.size());
}

void ManifestLimit::check(std::uint64_t size) const {
    if (size <= bytes_) return;
    throw BackupError::hdiutil("the backup file is damaged (its manifest is larger than a list of its " +
                               numbers::integer(static_cast<std::int64_t>(files_)) + " files can be)");
}

}  // namespace zelt::Backup
