#pragma once

#include <QImage>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"
#include "Zeltara/Background/NewestJob.hpp"

namespace zeltara {

// The DICOM viewer's work on the thread pool: listing a folder's series, decoding one picture
// and rendering a picture too large to render at once. Each job works on copies of what it
// needs; its result comes back on the main thread, and only while `owner` lives. A new decode
// supersedes the one running (its Stop requested, its result dropped), and a new render the
// render before. Every member runs on the main thread.
class DicomJobs final {
public:
    using Decoded = std::function<void(const std::filesystem::path& path, std::optional<zelt::DICOMPixels> pixels,
                                       std::optional<std::string> failure)>;

    explicit DicomJobs(QObject& owner)
        : owner_(&owner), decodeJob_(&owner, JobPriority::visible), renderJob_(&owner, JobPriority::visible) {}
    DicomJobs(const DicomJobs&) = delete;
    DicomJobs& operator=(const DicomJobs&) = delete;

    void listSeries(const std::filesystem::path& folder, std::function<void(zelt::DICOMFile::Listing)> done);
    // Cancels the decode that is running, if any.
    void cancelDecode();
    // Cancels the decode that is running and starts one of `file`'s first frame.
    void decode(const zelt::DICOMFile& file, Decoded done);
    // Starts a render; `done` gets the picture unless a newer render started.
    void renderInBackground(const zelt::DICOMPixels& pixels, double center, double width, bool invert,
                            std::function<void(QImage)> done);
    // Renders started so far.
    std::uint64_t renderGeneration() const { return renders_; }

    static QImage toQImage(const zelt::GreyImage& grey);

private:
    QObject* owner_;
    NewestJob decodeJob_;
    NewestJob renderJob_;
    std::uint64_t renders_ = 0;
};

}  // namespace zeltara
