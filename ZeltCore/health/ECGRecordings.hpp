#pragma once

// The ECG recordings of a health export: copied out of the zip into the library's ECG folder,
// their headers read into ECG records, and one recording's samples read for the viewer.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/health/ECG.hpp"

namespace zelt {
class LibraryPaths;
class ZipArchive;
}  // namespace zelt

namespace zelt::health {

// Zelt/Data/apple-health/ecg in the Medical folder.
std::filesystem::path ecgFolder(const LibraryPaths& paths);

// The file name an entry of the zip's ECG folder is copied to: the last part of its name
// (folders inside the zip are dropped). Empty names, ".", ".." and names holding a NUL give
// nothing, so no entry can land outside the ECG folder.
std::optional<std::string> ecgFileName(std::string_view entryName);

// Removes the temporary files that cut-off writes left in the ECG folder (those untouched for a
// minute; younger ones may belong to a write under way). Never throws.
void removeStaleECGTemporaries(const LibraryPaths& paths);

// Removes the temporary files that cut-off writes left in the ECG folder, copies every entry
// under "apple_health_export/electrocardiograms/" into it (replacing files of the same name
// atomically), then reads the header of every CSV file there, earlier imports' included, in the
// order of their names (the order gives their rows' ids, which must not depend on how the file
// system lists the folder). Entries that cannot be read or saved are left out, each named in
// the log with `leftOutRecording` (the reader's own words go to the log file only); the folder
// not being creatable is thrown (std::filesystem::filesystem_error).
std::vector<ECG> extractECGs(const ZipArchive& zip, const LibraryPaths& paths, std::stop_token stop);

// What the log says of a recording left out: its file name.
std::string leftOutRecording(const std::string& file);

// The header of one recording file; nothing when it cannot be read.
std::optional<ECG> readECGHeader(const std::filesystem::path& file, const LibraryPaths& paths);

struct ECGSamples {
    std::vector<double> samples;
    double rate = 512;  // samples per second; always positive and finite

    bool operator==(const ECGSamples&) const = default;
};

// The samples of one recording file, in file order, and its rate; a file that cannot be read
// gives no samples and 512. Never fails.
ECGSamples ecgSamples(const std::filesystem::path& file);

}  // namespace zelt::health
