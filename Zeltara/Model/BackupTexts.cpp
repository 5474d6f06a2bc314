#include "Zeltara/Model/BackupTexts.hpp"

#include <algorithm>

#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/backup/BackupReport.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/ByteCount.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::BackupTexts {

namespace {

std::string grouped(std::int64_t count) { return Fmt::grouped(zelt::numbers::integer(count)); }

}  // namespace

std::string backedUp(const zelt::Backup::Manifest& manifest, std::int64_t bytes) {
    using zelt::numbers::integer;
    const auto files = static_cast<std::int64_t>(manifest.files.size());
    return "Backed up " + grouped(files) + " files — " + integer(manifest.documents) + " documents, " +
           integer(manifest.pages) + " pages, " + grouped(manifest.healthSamples) + " Apple Health samples — " +
           byteCount(bytes) + (manifest.encrypted ? ", encrypted" : "") + ".";
}

std::string verified(const zelt::Backup::Manifest& manifest, const zelt::Backup::Report& report) {
    if (report.failedFiles.empty()) return "All " + grouped(report.verifiedFiles) + " files match their checksums ✓";
    std::string text = grouped(static_cast<std::int64_t>(report.failedFiles.size())) + " of " +
                       grouped(static_cast<std::int64_t>(manifest.files.size())) + " files don't match: ";
    const std::size_t shown = std::min<std::size_t>(report.failedFiles.size(), 5);
    for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + report.failedFiles[i];
    return text;
}

}  // namespace zeltara::BackupTexts
