#pragma once

// Turns a picture file and its adjustment into the bitmap one image canvas shows. Decoding
// (through the shared ImageDecoder) and adjusting run one job at a time for all canvases on
// one serial queue; a result is shown only while its request is still the newest one. An
// adjustment of a picture decoded in detail is shown first on the smaller first decode.
//
// Threads: constructed, updated and destroyed on the main thread. The generation is the only
// state the queue's jobs read; it sits behind a mutex in a block the jobs hold weakly, and is
// tested before a job starts, between its steps and again on the main thread before a result
// is shown. The kept unadjusted bitmaps are touched on the main thread only (jobs get copies).

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Zeltara/Views/DecodedImage.hpp"
#include "Zeltara/Views/ImageAdjustment.hpp"

class QThreadPool;

namespace zeltara {

class ImageDecoder;

class CanvasRenderer final {
public:
    // What a finished job hands back: the picture to show (adjusted), or nothing and the words
    // for its place (none while the next picture is on its way).
    using Show = std::function<void(std::optional<DecodedImage> shown, const std::string& refusal)>;

    // `owner` is the canvas: results arrive on the main thread only while it exists.
    CanvasRenderer(QObject* owner, Show show, ImageDecoder& decoder);
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Requests the picture of `file` with `adjustment`, decoded at most at `longSide` pixels.
    // Does nothing when nothing changed. Returns true when the file differs from the last one
    // (the canvas fits the next picture again).
    bool update(const std::optional<std::filesystem::path>& file, const ImageAdjustment& adjustment, int longSide);

    std::int64_t generation() const;
    // The decoded, unadjusted bitmap of the current file, once a job has delivered it.
    const std::optional<DecodedImage>& original() const { return original_; }

    // The one serial queue of all canvases.
    static QThreadPool& queue();

private:
    struct Shared {
        mutable std::mutex lock;
        std::int64_t generation = 0;
    };

    std::int64_t nextGeneration();

    QPointer<QObject> owner_;
    Show show_;
    ImageDecoder& decoder_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::optional<std::filesystem::path> file_;
    std::string requestKey_;
    std::optional<DecodedImage> original_;
    int originalLongSide_ = 0;
    std::optional<DecodedImage> preview_;  // the first decode of the current file
};

}  // namespace zeltara
