#include "Zeltara/Imaging/DicomJobs.hpp"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstring>
#include <exception>

namespace zeltara {
namespace {

// Runs `delivered` on the main thread, if `owner` still lives by then.
void postWhileAlive(QPointer<QObject> owner, std::function<void()> delivered) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application, [owner, delivered = std::move(delivered)] {
            if (owner) delivered();
        },
        Qt::QueuedConnection);
}

}  // namespace

DicomJobs::~DicomJobs() { cancelDecode(); }

void DicomJobs::listSeries(const std::filesystem::path& folder,
                           std::function<void(std::vector<zelt::DICOMFile::Series>)> done) {
    QThreadPool::globalInstance()->start([owner = owner_, folder, done = std::move(done)] {
        auto found = zelt::DICOMFile::series(folder);
        postWhileAlive(owner, [found = std::move(found), done]() mutable { done(std::move(found)); });
    });
}

void DicomJobs::cancelDecode() {
    if (decodeCancelled_) decodeCancelled_->store(true);
}

void DicomJobs::decode(const zelt::DICOMFile& file, Decoded done) {
    cancelDecode();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    decodeCancelled_ = cancelled;
    QThreadPool::globalInstance()->start([owner = owner_, cancelled, decoded = file, done = std::move(done)] {
        if (cancelled->load()) return;
        std::optional<zelt::DICOMPixels> pixels;
        std::optional<std::string> failure;
        try {
            pixels = decoded.pixels(0);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        postWhileAlive(owner, [cancelled, path = decoded.path, pixels = std::move(pixels),
                               failure = std::move(failure), done]() mutable {
            if (!cancelled->load()) done(path, std::move(pixels), std::move(failure));
        });
    });
}

void DicomJobs::renderInBackground(const zelt::DICOMPixels& pixels, double center, double width, bool invert,
                                   std::function<void(QImage)> done) {
    const std::uint64_t generation = ++renderGeneration_;
    QThreadPool::globalInstance()->start(
        [this, owner = owner_, generation, values = pixels, center, width, invert, done = std::move(done)] {
            auto image = values.image(center, width, invert);
            // `this` lives as long as its owner and is read on the main thread only.
            postWhileAlive(owner, [this, generation, image = std::move(image), done] {
                if (generation == renderGeneration_ && image) done(toQImage(*image));
            });
        });
}

QImage DicomJobs::toQImage(const zelt::GreyImage& grey) {
    QImage image(grey.width, grey.height, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height; ++y)
        std::memcpy(image.scanLine(y), grey.pixels.data() + std::size_t(y) * std::size_t(grey.width), std::size_t(grey.width));
    return image;
}

}  // namespace zeltara
