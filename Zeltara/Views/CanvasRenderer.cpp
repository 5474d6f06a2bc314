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
        preview_.reset();
    }
    // The kept bitmap serves unless a larger decode was asked for.
    std::optional<DecodedImage> snapshot;
    if (original_ && (originalLongSide_ >= longSide || original_->isFullSize())) snapshot = original_;
    // Adjusting a detail decode: the smaller first decode of the same file is adjusted and
    // shown first, so a drag answers at the cost of what the view shows fitted.
    std::optional<DecodedImage> preview;
    if (snapshot && preview_ && !adjustment.isIdentity() && preview_->image.size() != snapshot->image.size()) {
        preview = preview_;
    }
    const std::int64_t number = nextGeneration();
    std::weak_ptr<Shared> weak = shared_;
    QPointer<QObject> owner = owner_;
    ImageDecoder* decoder = &decoder_;
    queue().start([weak, owner, number, snapshot, preview, file, adjustment, longSide, decoder, this] {
        const auto current = [weak, number] {
            const auto shared = weak.lock();
            if (!shared) return false;
            std::lock_guard lock(shared->lock);
            return shared->generation == number;
        };
        // Hands a result to the main thread, where it counts only while still the newest.
        const auto deliver = [owner, current, this](std::optional<DecodedImage> picture,
                                                    std::optional<DecodedImage> shown, std::string refusal,
                                                    int decodedFor) {
            QCoreApplication* application = QCoreApplication::instance();
            if (!application) return;
            QMetaObject::invokeMethod(
                application,
                [owner, current, picture = std::move(picture), shown = std::move(shown), refusal = std::move(refusal),
                 decodedFor, this] {
                    // `this` lives exactly as long as its owner, which is checked first.
                    if (!owner || !current()) return;
                    if (decodedFor > 0) {
                        original_ = picture;
                        originalLongSide_ = picture ? std::max(originalLongSide_, decodedFor) : 0;
                        if (!preview_) preview_ = picture;
                    }
                    show_(shown, refusal);
                },
                Qt::QueuedConnection);
        };
        if (!current()) return;
        if (preview) {
            auto quick = preview;
            quick->image = adjustment.applied(quick->image);
            deliver(std::nullopt, std::move(quick), {}, 0);
            if (!current()) return;
        }
        DecodeOutcome decoded{snapshot, {}};
        if (!decoded.picture && file) decoded = decoder->decode(*file, longSide);
        std::optional<DecodedImage> shown = decoded.picture;
        if (shown) shown->image = adjustment.applied(shown->image);
        deliver(std::move(decoded.picture), std::move(shown), std::move(decoded.refusal), longSide);
    });
    return newFile;
}

}  // namespace zeltara
