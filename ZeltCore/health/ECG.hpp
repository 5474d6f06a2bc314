#pragma once

#include <optional>
#include <string>

namespace zelt::health {

// One ECG recording copied out of an export: the header of its CSV file.
struct ECG {
    std::string file;                          // file name, unique in health_ecg
    std::optional<std::string> recorded;       // "Recorded Date", ISO
    std::optional<std::string> classification; // none when empty
    std::optional<std::string> symptoms;       // none when empty
    std::optional<double> sampleRate;          // samples per second; none unless positive and finite
    std::optional<std::string> device;         // an empty value stays empty
    std::string path;                          // relative to the Medical folder

    bool operator==(const ECG&) const = default;
};

}  // namespace zelt::health
