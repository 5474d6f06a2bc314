#pragma once

// A synthetic health export ("export.zip") for the import benchmark: about six years of a
// phone, a watch and a glucose sensor (heart rate with motion metadata, steps from two sources,
// energy, distance, stand hours, sleep stages, blood pressure correlations, weight, breathing
// and heart rate variability, mindfulness, glucose every five minutes, workouts with events and
// statistics) and ECG recordings, laid out as the phone writes it. Deterministic: the same size
// gives the same bytes.

#include <cstdint>
#include <filesystem>

namespace zelt::bench {

struct SyntheticHealthExport {
    std::int64_t xmlBytes = 0;  // size of export.xml
    std::int64_t records = 0;   // Record elements
    std::int64_t ecgFiles = 0;
};

// Writes `zip` holding "apple_health_export/export.xml" of at least `xmlBytes` bytes (whole
// days are written) and `ecgFiles` recordings. export.xml is written to a temporary file
// beside the zip first and removed afterwards. Throws std::runtime_error.
SyntheticHealthExport writeSyntheticHealthExport(const std::filesystem::path& zip, std::int64_t xmlBytes,
                                                 int ecgFiles = 20);

}  // namespace zelt::bench
