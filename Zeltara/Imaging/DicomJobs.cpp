/*
 * Each task pairs a worker lambda, which captures values and not `this`, with a completion lambda
 * that passes the result on. Listing is a plain background call, while decoding and rendering each
 * have a job of their own, so starting a render leaves a decode running.
 */
#include "Zeltara/Imaging/DicomJobs.hpp"

#include <cstring>
#include <exception>

namespace zeltara {

void DicomJobs::listSeries(const std::filesystem::path& folder, std::function<void(zelt::DICOMFile::Listing)> done) {
    runInBackground(
        owner_, [folder] { return zelt::DICOMFile::listing(folder); }, std::move(done));
}

void DicomJobs::cancelDecode() { decodeJob_.cancel(); }

void DicomJobs::decode(const zelt::DICOMFile& file, Decoded done) {
    struct Outcome {
        std::optional<zelt::DICOMPixels> pixels;
        std::optional<std::string> failure;
    };
    decodeJob_.run(
        [decoded = file](std::stop_token stop) {
            Outcome outcome;
            // A decode stopped before it begins skips the costly read; the token isn't looked at
            // again once pixels() has started.
            if (stop.stop_requested()) return outcome;
            try {
                outcome.pixels = decoded.pixels(0);
            } catch (const std::exception& error) {
                // The exception becomes text here, so a failure reaches `done` as ordinary data.
                outcome.failure = error.what();
            }
            return outcome;
        },
        [path = file.path, done = std::move(done)](Outcome outcome) {
            done(path, std::move(outcome.pixels), std::move(outcome.failure));
        });
}

void DicomJobs::renderInBackground(const zelt::DICOMPixels& pixels, double center, double width, bool invert,
                                   std::function<void(QImage)> done) {
    ++renders_;
    renderJob_.run([values = pixels, center, width, invert] { return values.image(center, width, invert); },
                   [done = std::move(done)](std::optional<zelt::GreyImage> image) {
                       if (image) done(toQImage(*image));
                   });
}

QImage DicomJobs::toQImage(const zelt::GreyImage& grey) {
    QImage image(grey.width, grey.height, QImage::Format_Grayscale8);
    // Copied row by row: QImage pads its lines to multiples of 4 bytes while the source rows are
    // packed, so 510 pixels fill a 512-byte line.
    for (int y = 0; y < grey.height; ++y)
        std::memcpy(image.scanLine(y), grey.pixels.data() + std::size_t(y) * std::size_t(grey.width), std::size_t(grey.width));
    return image;
}

}  // namespace zeltara
