#pragma once

#include <QImage>
#include <QSize>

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

}  // namespace zeltara
