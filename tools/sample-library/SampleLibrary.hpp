#pragma once

// Makes the sample library: writes a fictional patient's Medical folder, then runs the real
// scan, processing (against a fake model server that answers from the same facts the
// documents were drawn from), imports and user edits on it. The same program always gives
// the same bytes. Needs a QGuiApplication and the TZ of UTC.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zelt::sample {

struct Counts {
    std::int64_t documents = 0;   // rows of `documents`
    std::int64_t processed = 0;
    std::int64_t pages = 0;       // page files
    std::int64_t observations = 0;
    std::int64_t manualMeasurements = 0;
    std::int64_t healthSamples = 0;
    std::int64_t studies = 0;
    std::int64_t images = 0;
};

// Replaces whatever is at `root` with the sample library. Throws on any failure.
Counts generate(const std::filesystem::path& root, const std::function<void(const std::string&)>& progress = {});

}  // namespace zelt::sample
