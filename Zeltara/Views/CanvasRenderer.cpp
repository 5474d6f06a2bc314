#include "Zeltara/Views/CanvasRenderer.hpp"

#include <QCoreApplication>
#include <QThreadPool>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"

namespace zeltara {

QThreadPool& CanvasRenderer::queue() {
    // Made after the shared decoder, so that at exit the pool (waiting for its last job) goes
    // first and the decoder that job uses is still there.
    ImageDecoder::shared();
    static QThreadPool pool;
    static const bool serial = [] {
        pool.setMaxThreadCount(1);
        pool.setObjectName(QStringLiteral("zelt.image-canvas"));
        return true;
    }();
    (void)serial;
    return pool;
}

CanvasRenderer::CanvasRenderer(QObject* owner, Show show, ImageDecoder& decoder)
    : owner_(owner), show_(std::move(show)), decoder_(decoder) {}

CanvasRenderer::~CanvasRenderer() { nextGeneration(); }

std::int64_t CanvasRenderer::generation() const {
    std::lock_guard lock(shared_->lock);
    return shared_->generation;
}

std::int64_t CanvasRenderer::nextGeneration() {
    std::lock_guard lock(shared_->lock);
    return ++shared_->generation;
}

bool CanvasRenderer::update(const std::optional<std::filesystem::path>& file, const ImageAdjustment& adjustment,
                            int longSide) {
    const std::string key = (file ? file->string() : std::string()) + "|" + adjustment.key() + "|" +
                            zelt::numbers::integer(longSide);
    if (key == requestKey_) return false;
    requestKey_ = key;
    const bool newFile = file != file_;
    if (newFile) {
        file_ = file;
        original_.reset();
        originalLongSide_ = 0;
    }
    // The kept bitmap serves unless a larger decode was asked for.
    std::optional<DecodedImage> snapshot;
    if (original_ && (originalLongSide_ >= longSide || original_->isFullSize())) snapshot = original_;
    const std::int64_t number = nextGeneration();
    std::weak_ptr<Shared> weak = shared_;
    QPointer<QObject> owner = owner_;
    ImageDecoder* decoder = &decoder_;
    queue().start([weak, owner, number, snapshot, file, adjustment, longSide, decoder, this] {
        const auto current = [weak, number] {
            const auto shared = weak.lock();
            if (!shared) return false;
            std::lock_guard lock(shared->lock);
            return shared->generation == number;
        };
        if (!current()) return;
        std::optional<DecodedImage> picture = snapshot;
        if (!picture && file) picture = decoder->image(*file, longSide);
        std::optional<DecodedImage> shown = picture;
        if (shown) shown->image = adjustment.applied(shown->image);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [weak, owner, number, picture, shown, longSide, current, this] {
                // `this` lives exactly as long as its owner, which is checked first.
                if (!owner || !current()) return;
                original_ = picture;
                originalLongSide_ = picture ? std::max(originalLongSide_, longSide) : 0;
                show_(shown);
            },
            Qt::QueuedConnection);
    });
    return newFile;
}

}  // namespace zeltara
