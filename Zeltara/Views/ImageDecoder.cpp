#include "Zeltara/Views/ImageDecoder.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "ZeltCore/processing/ImageFile.hpp"

namespace zeltara {

namespace {

QImage toImage(const zelt::RGBImage& rgb) {
    QImage image(rgb.width, rgb.height, QImage::Format_RGB32);
    if (image.isNull()) return image;
    const std::uint8_t* in = rgb.pixels.data();
    for (int y = 0; y < rgb.height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < rgb.width; ++x, in += 3) out[x] = qRgb(in[0], in[1], in[2]);
    }
    return image;
}

std::int64_t costOf(const QImage& image) { return std::int64_t(image.bytesPerLine()) * image.height(); }

}  // namespace

ImageDecoder& ImageDecoder::shared() {
    static ImageDecoder decoder;
    return decoder;
}

ImageDecoder::ImageDecoder(Decode decode, std::int64_t costLimit) : decode_(std::move(decode)), costLimit_(costLimit) {}

std::optional<DecodedImage> ImageDecoder::decodeFile(const std::filesystem::path& file, int longSide) {
    const auto picture = zelt::ImageFile::open(file);
    if (!picture) return std::nullopt;
    const auto size = picture->orientedSize(0);
    if (!size) return std::nullopt;
    const auto rgb = picture->thumbnail(0, std::max(1, longSide));
    if (!rgb) return std::nullopt;
    DecodedImage decoded{toImage(*rgb), QSize(size->width, size->height)};
    if (decoded.image.isNull()) return std::nullopt;
    return decoded;
}

int ImageDecoder::detailLongSide(QSize pictureSize) {
    const double pixels = double(pictureSize.width()) * pictureSize.height();
    const int longSide = std::max(pictureSize.width(), pictureSize.height());
    if (pixels <= double(detailPixelLimit)) return longSide;
    return int(std::floor(longSide * std::sqrt(double(detailPixelLimit) / pixels)));
}

int ImageDecoder::screenLongSide(const QWidget& view) {
    const QScreen* shownOn = view.screen() ? view.screen() : QGuiApplication::primaryScreen();
    if (!shownOn) return 2048;
    const QSize size = shownOn->geometry().size() * shownOn->devicePixelRatio();
    return std::max({size.width(), size.height(), 256});
}

std::optional<ImageDecoder::Key> ImageDecoder::keyOf(const std::filesystem::path& file, int longSide) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return Key{file.string(), bytes, std::int64_t(ticks), longSide};
}

std::optional<DecodedImage> ImageDecoder::lookUp(const Key& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    recency_.splice(recency_.begin(), recency_, found->second.recency);
    return found->second.picture;
}

void ImageDecoder::store(const Key& key, const DecodedImage& picture) {
    const std::int64_t cost = costOf(picture.image);
    if (cost > costLimit_) return;
    if (const auto old = entries_.find(key); old != entries_.end()) {
        cost_ -= old->second.cost;
        recency_.erase(old->second.recency);
        entries_.erase(old);
    }
    while (cost_ + cost > costLimit_ && !recency_.empty()) {
        const auto last = entries_.find(recency_.back());
        cost_ -= last->second.cost;
        entries_.erase(last);
        recency_.pop_back();
    }
    recency_.push_front(key);
    entries_.emplace(key, Entry{picture, cost, recency_.begin()});
    cost_ += cost;
}

std::optional<DecodedImage> ImageDecoder::cached(const std::filesystem::path& file, int longSide) {
    const auto key = keyOf(file, longSide);
    if (!key) return std::nullopt;
    std::lock_guard lock(mutex_);
    return lookUp(*key);
}

std::optional<DecodedImage> ImageDecoder::image(const std::filesystem::path& file, int longSide) {
    const auto key = keyOf(file, longSide);
    if (!key) return std::nullopt;
    std::shared_ptr<InFlight> flight;
    {
        std::unique_lock lock(mutex_);
        if (auto hit = lookUp(*key)) return hit;
        if (const auto running = inFlight_.find(*key); running != inFlight_.end()) {
            // Another caller decodes this very file: its result serves both.
            const std::shared_ptr<InFlight> other = running->second;
            finished_.wait(lock, [&] { return other->finished; });
            return other->result;
        }
        flight = std::make_shared<InFlight>();
        inFlight_.emplace(*key, flight);
        ++decodes_;
    }
    std::optional<DecodedImage> result;
    try {
        result = decode_(file, longSide);
    } catch (...) {
        result.reset();  // a failing decoder must not leave the waiters hanging
    }
    {
        std::lock_guard lock(mutex_);
        if (result) store(*key, *result);
        flight->result = result;
        flight->finished = true;
        inFlight_.erase(*key);
    }
    finished_.notify_all();
    return result;
}

void ImageDecoder::load(const std::filesystem::path& file, int longSide, QObject* context,
                        std::function<void(std::optional<DecodedImage>)> done, int priority) {
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [this, file, longSide, guard, done = std::move(done)] {
            auto result = image(file, longSide);
            QCoreApplication* application = QCoreApplication::instance();
            if (!application) return;
            QMetaObject::invokeMethod(
                application,
                [guard, done, result = std::move(result)] {
                    if (guard) done(result);
                },
                Qt::QueuedConnection);
        },
        priority);
}

std::int64_t ImageDecoder::totalCost() const {
    std::lock_guard lock(mutex_);
    return cost_;
}

int ImageDecoder::entryCount() const {
    std::lock_guard lock(mutex_);
    return int(entries_.size());
}

int ImageDecoder::decodeCount() const {
    std::lock_guard lock(mutex_);
    return decodes_;
}

void ImageDecoder::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    recency_.clear();
    cost_ = 0;
    decodes_ = 0;
}

}  // namespace zeltara
