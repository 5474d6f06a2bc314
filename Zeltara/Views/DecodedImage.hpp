#pragma once

#include <QImage>
#include <QSize>

#include <optional>
#include <string>

namespace zeltara {

// A picture file decoded for display: `image` may be scaled down from the picture's own size,
// which `pictureSize` keeps (turned by the stored orientation), so that geometry and zoom
// always count the picture's real pixels.
struct DecodedImage {
    QImage image;
    QSize pictureSize;

    // Whether the bitmap holds every pixel of the picture.
    bool isFullSize() const { return image.size() == pictureSize; }

    bool operator==(const DecodedImage&) const = default;
};

// What a decode gives a view: the picture, or none and the words that take its place, said on
// the picture's place ("The picture in scan.png is damaged: …"); no words when the file is gone.
struct DecodeOutcome {
    std::optional<DecodedImage> picture;
    std::string refusal;
    bool damaged = false;  // the refusal is of a picture cut short or corrupt

    bool operator==(const DecodeOutcome&) const = default;
};

}  // namespace zeltara
