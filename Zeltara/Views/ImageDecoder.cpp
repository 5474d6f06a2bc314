/*
 * Turns picture files into bitmaps and keeps them in a least-recently-used cache bounded by bytes.
 * Every request starts by stamping the file, and the stamp with the long side makes the key.
 * decode() then answers from the cache, waits for a running decode of the same key, or decodes
 * itself with the mutex released and publishes the result to both. image() and load() go through
 * decode(), while cached() stops after the lookup.
 */
#include "Zeltara/Views/ImageDecoder.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <system_error>

#include "ZeltCore/processing/DamagedPictureError.hpp"
#include "ZeltCore/processing/ImageFile.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara {

namespace {

// Format_RGB32 reads each pixel as one native 32-bit word, so the byte order in memory depends on
// the machine; on a big-endian one the channels would come out swapped.
static_assert(std::endian::native == std::endian::little, "screen pixels are laid out as 0xffRRGGBB words");

// The decoded bytes are shown as they are: the image keeps them alive instead of copying them
// (read-only: a write would copy them first).
QImage toImage(const zelt::ScreenImage& screen) {
    // This heap-held copy of the shared pointer is one more reference to the pixels. QImage calls
    // the cleanup function when the last image sharing the buffer goes, which deletes the copy and
    // drops the reference.
    auto* keep = new std::shared_ptr<const std::uint8_t>(screen.pixels);
    return QImage(
        screen.pixels.get(), screen.width, screen.height, qsizetype(screen.width) * 4,
        QImage::Format_RGB32, [](void* kept) { delete static_cast<std::shared_ptr<const std::uint8_t>*>(kept); }, keep);
}

// Widened before multiplying, since bytes times rows can pass the range of int: a 4000 × 3000
// bitmap at 4 bytes a pixel costs 48,000,000.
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
    // A long side of zero or less asks for one pixel.
    const auto screen = picture->screenImage(0, std::max(1, longSide));
    if (!screen) return std::nullopt;
    DecodedImage decoded{toImage(*screen), QSize(screen->pictureWidth, screen->pictureHeight)};
    if (decoded.image.isNull()) return std::nullopt;
    // A cheap JPEG reduction may hold up to twice the long side asked for; past the bound of a
    // detail decode that is resampled, so that a huge picture stays within it.
    if (std::int64_t(decoded.image.width()) * decoded.image.height() > detailPixelLimit &&
        std::max(decoded.image.width(), decoded.image.height()) > longSide) {
        // Fits the bitmap into a square of the long side. For a 12000 × 9000 picture
        // detailLongSide() gives 8164; if the decoder returned all 108 million pixels, this brings
        // them down to about 8164 × 6123, just under the limit.
        decoded.image = decoded.image.scaled(longSide, longSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (decoded.image.isNull()) return std::nullopt;
    }
    return decoded;
}

std::string ImageDecoder::unreadable(const std::filesystem::path& file) {
    return "The picture in " + zelt::text::toValidUTF8(file.filename().string()) + " cannot be read.";
}

// Pixels grow with the square of the side, hence the square root; rounding down keeps the result
// from passing the limit. The product is taken in double so that it cannot overflow int.
int ImageDecoder::detailLongSide(QSize pictureSize) {
    const double pixels = double(pictureSize.width()) * pictureSize.height();
    const int longSide = std::max(pictureSize.width(), pictureSize.height());
    if (pixels <= double(detailPixelLimit)) return longSide;
    return int(std::floor(longSide * std::sqrt(double(detailPixelLimit) / pixels)));
}

int ImageDecoder::screenLongSide(const QWidget& view) {
    const QScreen* shownOn = view.screen() ? view.screen() : QGuiApplication::primaryScreen();
    // Without any screen a fixed size stands in. With one, logical size times pixel ratio counts:
    // 1920 × 1080 at ratio 2 gives 3840.
    if (!shownOn) return 2048;
    const QSize size = shownOn->geometry().size() * shownOn->devicePixelRatio();
    return std::max({size.width(), size.height(), 256});
}

// The error_code overloads report a missing file as no stamp instead of throwing.
std::optional<ImageDecoder::FileStamp> ImageDecoder::stampOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return FileStamp{bytes, std::int64_t(ticks)};
}

std::optional<ImageDecoder::Key> ImageDecoder::keyOf(const std::filesystem::path& file, int longSide) {
    const auto stamp = stampOf(file);
    if (!stamp) return std::nullopt;
    return Key{file.string(), stamp->bytes, stamp->modified, longSide};
}

std::optional<DecodedImage> ImageDecoder::lookUp(const Key& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    // splice moves the list node without invalidating iterators, so the one kept in the entry
    // still points to it.
    recency_.splice(recency_.begin(), recency_, found->second.recency);
    return found->second.picture;
}

void ImageDecoder::store(const Key& key, const DecodedImage& picture) {
    const std::int64_t cost = costOf(picture.image);
    // A bitmap larger than the whole limit is left out before anything is evicted for it.
    if (cost > costLimit_) return;
    // An entry under the same key goes first, or its cost would be counted twice and its list node
    // left behind.
    if (const auto old = entries_.find(key); old != entries_.end()) {
        cost_ -= old->second.cost;
        recency_.erase(old->second.recency);
        entries_.erase(old);
    }
    // Evicts from the least recently used end until the newcomer fits. With a limit of 600, 500
    // held and 200 to add, entries go until at most 400 remain.
    while (cost_ + cost > costLimit_ && !recency_.empty()) {
        const auto last = entries_.find(recency_.back());
        cost_ -= last->second.cost;
        entries_.erase(last);
        recency_.pop_back();
    }
    // The key enters the list first because the entry stores the iterator to it.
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
    return decode(file, longSide).picture;
}

DecodeOutcome ImageDecoder::decode(const std::filesystem::path& file, int longSide) {
    // Stamped before decoding: if the file is replaced meanwhile, the result is stored under the
    // old stamp, and a call that sees the new stamp decodes again.
    const auto key = keyOf(file, longSide);
    if (!key) return {};
    std::shared_ptr<InFlight> flight;
    {
        std::unique_lock lock(mutex_);
        if (auto hit = lookUp(*key)) return {std::move(hit), {}};
        if (const auto running = inFlight_.find(*key); running != inFlight_.end()) {
            // Another caller decodes this very file: its result serves both.
            const std::shared_ptr<InFlight> other = running->second;
            // One condition variable serves all decodes, so the predicate checks this one's flag.
            // The shared pointer keeps the result alive after the decoding thread has erased it
            // from the map.
            finished_.wait(lock, [&] { return other->finished; });
            return other->result;
        }
        flight = std::make_shared<InFlight>();
        inFlight_.emplace(*key, flight);
        ++decodes_;
    }
    DecodeOutcome result;
    try {
        result.picture = decode_(file, longSide);
    } catch (const zelt::DamagedPictureError& damaged) {
        result.refusal = zelt::text::toValidUTF8(damaged.what());
        result.damaged = true;
    } catch (...) {
        // A failing decoder must not leave the waiters hanging.
    }
    // Covers a decoder that returned nothing, one that threw something else, and a damage report
    // without words.
    if (!result.picture && result.refusal.empty()) result.refusal = unreadable(file);
    {
        // Storing, finishing and erasing happen under one lock, so no caller can find the key
        // neither cached nor in flight while a good result is being handed over.
        std::lock_guard lock(mutex_);
        if (result.picture) store(*key, *result.picture);
        flight->result = result;
        flight->finished = true;
        inFlight_.erase(*key);
    }
    finished_.notify_all();
    return result;
}

void ImageDecoder::load(const std::filesystem::path& file, int longSide, QObject* context,
                        std::function<void(std::optional<DecodedImage>)> done, JobPriority priority) {
    // The job holds a plain pointer to this decoder, which must therefore outlive it; the path is
    // copied. Going through image() drops the refusal words.
    runInBackground(context, [this, file, longSide] { return image(file, longSide); }, std::move(done), priority);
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

// Decodes in flight are left alone: they still serve their waiters and store their pictures in the
// emptied cache.
void ImageDecoder::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    recency_.clear();
    cost_ = 0;
    decodes_ = 0;
}

}  // namespace zeltara
