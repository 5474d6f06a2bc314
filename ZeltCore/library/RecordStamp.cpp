/*
 * Takes a record file's time and size from one stat, and hashes a record's compact JSON, starting
 * either from the object or from the file's text.
 */
#include "ZeltCore/library/RecordStamp.hpp"

#include <sys/stat.h>

#include "ZeltCore/platform/Sha256.hpp"
#include "ZeltCore/store/RecordFile.hpp"
#include "ZeltCore/util/JSONFile.hpp"

namespace zelt {

std::optional<RecordStamp> RecordStamp::ofFile(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    RecordStamp stamp;
    // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    stamp.byteSize = status.st_size;
    return stamp;
}

std::string RecordStamp::digestOf(const RecordFile& record) {
    Sha256 hash;
    hash.update(encodeCompactJSON(record.toJSON()));
    return hash.finish();
}

std::string RecordStamp::digestOfEncoded(std::string_view encoded) {
    Sha256 hash;
    // Must yield the same text as encodeCompactJSON, or equal records would differ in digest.
    hash.update(compactFromEncoded(encoded));
    return hash.finish();
}

}  // namespace zelt
